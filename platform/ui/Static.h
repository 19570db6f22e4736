#pragma once
// Static texts, frames, pictures and placeholders whose only use is their rectangle.

#include "platform/ui/Wnd.h"

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    BOOL Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
