#pragma once
// Push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons (BS_OWNERDRAW: the class's DrawItem paints it, reflected from the parent).

#include "platform/ui/Wnd.h"

class CBitmap;

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;
    void SetState(BOOL highlight);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
    HBITMAP SetBitmap(HBITMAP bitmap);
    HBITMAP GetBitmap() const;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
