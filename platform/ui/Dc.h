/*
 * Declares CDC, a wrapper around an HDC. Attributes, selected objects and clip live in the state
 * behind the handle, not in the wrapper, so wrappers of one handle see the same settings. A caller
 * gets a DC through FromHandle, Attach or CreateCompatibleDC, selects objects and sets attributes,
 * then draws with them. Setters return the old value so that it can be put back, and SaveDC with
 * RestoreDC does this for the whole state at once. Coordinates are logical and are mapped to
 * device units before they meet the clip or the pixels.
 */
#pragma once
// A device context: drawing into a window's lasting picture or a memory bitmap,
// with the pixel rules of GDI (lines leave out their last pixel, rectangles
// fill up to but not including right and bottom, clip rectangles stay where
// they were set in device space, raster operations are bitwise).

#include "platform/afx/Afx.h"
#include "platform/ui/GdiTypes.h"

class CBitmap;
class CBrush;
class CFont;
class CGdiObject;
class CPen;
class CRgn;
class CWnd;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    // Copying is ruled out because two wrappers that both own a handle would delete the same DC
    // twice.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    // Attach, Detach and FromHandle keep this equal to m_hDC, so there is no separate DC for
    // attributes.
    HDC m_hAttribDC = nullptr;
    HDC GetSafeHdc() const { return this ? m_hDC : nullptr; }
    operator HDC() const { return m_hDC; }
    static CDC* FromHandle(HDC hdc);
    BOOL Attach(HDC hdc);
    HDC Detach();
    BOOL DeleteDC();
    BOOL CreateCompatibleDC(CDC* dc);
    CWnd* GetWindow() const;

    // Objects.
    CGdiObject* SelectStockObject(int index);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    // Returns a region kind and not the former region, so the old clip cannot be selected back
    // from it. Use SaveDC and RestoreDC around a temporary clip.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    // The overloads for pens, brushes, fonts, bitmaps and CGdiObject end here.
    HGDIOBJ SelectObject(HGDIOBJ object);
    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    int SetROP2(int mode);
    int GetROP2() const;
    UINT SetTextAlign(UINT flags);
    // Call this before setting extents, which are ignored unless the mode is MM_ISOTROPIC or
    // MM_ANISOTROPIC.
    int SetMapMode(int mode);
    int GetMapMode() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT pt) { return SetViewportOrg(pt.x, pt.y); }
    CPoint OffsetViewportOrg(int dx, int dy);
    CPoint GetViewportOrg() const;
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT pt) { return SetWindowOrg(pt.x, pt.y); }
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint GetWindowOrg() const;
    CSize SetViewportExt(int cx, int cy);
    CSize SetViewportExt(SIZE s) { return SetViewportExt(s.cx, s.cy); }
    CSize SetWindowExt(int cx, int cy);
    CSize SetWindowExt(SIZE s) { return SetWindowExt(s.cx, s.cy); }
    CSize GetViewportExt() const;
    CSize GetWindowExt() const;
    // Converts in place. The default count covers a single point, so an array needs its length
    // passed.
    void LPtoDP(POINT* points, int count = 1) const;
    void LPtoDP(RECT* rect) const;
    void DPtoLP(POINT* points, int count = 1) const;
    void DPtoLP(RECT* rect) const;
    int GetDeviceCaps(int index) const;

    // Clipping.
    int IntersectClipRect(int l, int t, int r, int b);
    int IntersectClipRect(const RECT* rect);
    int ExcludeClipRect(int l, int t, int r, int b);
    int ExcludeClipRect(const RECT* rect);
    int SelectClipRgn(CRgn* region);
    int SelectClipRgn(CRgn* region, int mode);
    int GetClipBox(RECT* rect) const;
    BOOL PtVisible(int x, int y) const;
    BOOL RectVisible(const RECT* rect) const;
    // Keep the result to return to exactly this level later, even if further states are saved in
    // between; RestoreDC(-1) undoes just the latest.
    int SaveDC();
    BOOL RestoreDC(int saved);

    // Lines and shapes.
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT pt) { return MoveTo(pt.x, pt.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT pt) { return LineTo(pt.x, pt.y); }
    CPoint GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    BOOL Rectangle(int l, int t, int r, int b);
    BOOL Rectangle(const RECT* rect);
    BOOL RoundRect(int l, int t, int r, int b, int ex, int ey);
    BOOL Ellipse(int l, int t, int r, int b);
    BOOL Ellipse(const RECT* rect);
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FrameRect(const RECT* rect, CBrush* brush);
    void InvertRect(const RECT* rect);
    void Draw3dRect(const RECT* rect, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight);
    void DrawFocusRect(const RECT* rect);
    void DrawEdge(RECT* rect, UINT edge, UINT flags);
    BOOL FillRgn(CRgn* region, CBrush* brush);
    COLORREF SetPixel(int x, int y, COLORREF color);
    COLORREF GetPixel(int x, int y) const;
    BOOL GradientFill(TRIVERTEX* vertices, ULONG count, void* mesh, ULONG meshCount, ULONG mode);

    // Bitmaps.
    BOOL BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop);
    BOOL StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop);
    BOOL PatBlt(int x, int y, int cx, int cy, DWORD rop);
    int SetStretchBltMode(int mode);
    // Copies src's pixels except those of the transparent colour.
    BOOL TransparentBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, COLORREF transparent);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* bitmap, UINT flags, CBrush* brush = nullptr);

    // Text.
    BOOL TextOut(int x, int y, const char* text, int count);
    BOOL TextOut(int x, int y, const CString& text);
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const int* dx);
    int DrawText(const char* text, int count, RECT* rect, UINT format);
    int DrawText(const CString& text, RECT* rect, UINT format);
    CSize GetTextExtent(const char* text, int count) const;
    CSize GetTextExtent(const CString& text) const;
    // Output and attribute DC are the same here, so both extents agree.
    CSize GetOutputTextExtent(const CString& text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const;

protected:
    // True while this object must delete m_hDC. Detach clears it, passing that duty to the caller.
    bool m_ownsHandle = false;
    friend struct UiDcAccess;
};

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define TA_LEFT 0
#define TA_RIGHT 2
// Contains the bit of TA_RIGHT, so mask with 6 and compare the whole value: testing only for bit 2
// would take centred text as right-aligned.
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
// Contains the bit of TA_BOTTOM (24 = 16 + 8), so it too must be compared as a whole. The zero
// values TA_LEFT and TA_TOP mean that no bit of their group is set.
#define TA_BASELINE 24
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define HALFTONE 4
#define COLORONCOLOR 3
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
// An edge is an outer ring joined with an inner one. Raised is 1 | 4 = 5 and sunken 2 | 8 = 10,
// while etched (6) and bump (9) mix the two directions.
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define DST_BITMAP 0x0004
#define DSS_NORMAL 0x0000
// A bit to be combined with the DST_ type. DSS_NORMAL is 0, so it shows only as the absence of
// this bit.
#define DSS_DISABLED 0x0020
