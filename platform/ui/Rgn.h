/*
 * Wraps a region handle as a GDI object: creators for rectangles and ellipses, combining, hit and
 * bounding-box queries, and implicit conversion to the raw HRGN.
 */
#pragma once
#include "platform/ui/GdiObject.h"

class CRgn : public CGdiObject {
    DECLARE_DYNAMIC(CRgn)
public:
    CRgn() = default;
    BOOL CreateRectRgn(int l, int t, int r, int b);
    BOOL CreateRectRgnIndirect(const RECT* rect);
    BOOL CreateEllipticRgn(int l, int t, int r, int b);
    int CombineRgn(CRgn* a, CRgn* b, int mode);
    BOOL PtInRegion(int x, int y) const;
    int GetRgnBox(RECT* rect) const;
    operator HRGN() const { return m_hObject; }
    static CRgn* FromHandle(HRGN h);
};
