/*
 * Declares a GDI object wrapper for brushes, made empty, from a colour or from a system colour
 * index.
 */
#pragma once
#include "platform/ui/GdiObject.h"

class CBrush : public CGdiObject {
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateSysColorBrush(int index);
    operator HBRUSH() const { return m_hObject; }
    static CBrush* FromHandle(HBRUSH h);
};
