/*
 * Wraps a pen handle held in m_hObject; the three-argument constructor drops CreatePen's result,
 * which direct callers can test.
 */
#pragma once
#include "platform/ui/GdiObject.h"

class CPen : public CGdiObject {
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color);
    operator HPEN() const { return m_hObject; }
    static CPen* FromHandle(HPEN h);
};
