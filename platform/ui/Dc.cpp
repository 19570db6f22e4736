// CDC: handles, selected objects, attributes, coordinates and clipping.

#include "platform/ui/Dc.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Brush.h"
#include "platform/ui/DcPixels.h"
#include "platform/ui/Font.h"
#include "platform/ui/Pen.h"
#include "platform/ui/Rgn.h"
#include "platform/ui/Wnd.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

using namespace uidc;

namespace uidc {

// Returns false only for R2_NOP. *mode is then left unset, and the caller must draw nothing. A
// value that matches no case is treated as R2_COPYPEN.
bool CompositionFor(int rop2, QPainter::CompositionMode* mode, bool* forceBlack, bool* forceWhite)
{
    *forceBlack = *forceWhite = false;
    switch (rop2) {
    case R2_BLACK: *mode = QPainter::CompositionMode_Source; *forceBlack = true; return true;
    case R2_WHITE: *mode = QPainter::CompositionMode_Source; *forceWhite = true; return true;
    case R2_NOP: return false;
    case R2_NOT: *mode = QPainter::RasterOp_NotDestination; return true;
    case R2_XORPEN: *mode = QPainter::RasterOp_SourceXorDestination; return true;
    case R2_NOTXORPEN: *mode = QPainter::RasterOp_NotSourceXorDestination; return true;
    case R2_MASKPEN: *mode = QPainter::RasterOp_SourceAndDestination; return true;
    case R2_MERGEPEN: *mode = QPainter::RasterOp_SourceOrDestination; return true;
    case R2_NOTCOPYPEN: *mode = QPainter::RasterOp_NotSource; return true;
    // The inverted pairs follow De Morgan: not (P and D) equals (not P) or (not D). With P = 0xF0
    // and D = 0xCC both forms give 0x3F.
    case R2_NOTMASKPEN: *mode = QPainter::RasterOp_NotSourceOrNotDestination; return true;
    case R2_NOTMERGEPEN: *mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case R2_MASKNOTPEN: *mode = QPainter::RasterOp_NotSourceAndDestination; return true;
    case R2_MASKPENNOT: *mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case R2_MERGENOTPEN: *mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    case R2_MERGEPENNOT: *mode = QPainter::RasterOp_SourceOrNotDestination; return true;
    case R2_COPYPEN:
    default: *mode = QPainter::CompositionMode_Source; return true;
    }
}

// Runs fn with a painter that takes device units; the translation by offset turns them into pixels
// of the image. The painter exists only inside the callback, so fn must not keep it. Under R2_NOP
// fn is not called, yet the return value still comes from DcWithImage.
bool Paint(HDC dc, bool useRop, const std::function<void(QPainter&)>& fn)
{
    return DcWithImage(dc, [&](QImage& image, QPoint offset, const QRegion& clip) {
        QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
        bool black = false, white = false;
        if (useRop && !CompositionFor(dc->s.rop2, &mode, &black, &white))
            return;
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // Qt reads a clip region through the current transform, so this has to come before
        // translate. With offset 5, a clip edge at 10 lands on pixel 15; set afterwards, it would
        // be shifted twice, to 20.
        p.setClipRegion(clip.translated(offset));
        p.translate(offset);
        p.setCompositionMode(useRop ? mode : QPainter::CompositionMode_Source);
        fn(p);
        p.end();
    });
}

// Takes device units. The bounds are tested in image pixels and the clip in device units, hence
// the two forms of the point. The bounds test has to come before scanLine, as it keeps the write
// inside the row. With simpleClip set the bounds alone decide, which saves a region search for
// each pixel.
void PixelWriter::Put(int x, int y, COLORREF colour) const
{
    const int px = x + offset.x(), py = y + offset.y();
    if (!bounds.contains(px, py))
        return;
    if (!simpleClip && !clip->contains(QPoint(x, y)))
        return;
    auto* line = reinterpret_cast<QRgb*>(image->scanLine(py));
    line[px] = ApplyRop2(rop, ToRgb(colour), line[px]);
}

}  // namespace uidc

// CreateCompatibleDC sets the ownership flag, while Attach and FromHandle do not, so a DC that was
// only wrapped outlives its wrapper.
CDC::~CDC()
{
    if (m_ownsHandle && m_hDC)
        DeleteDC();
}

// Keeps one wrapper per handle in hdc->object, so repeated calls give the same pointer. Ownership
// runs from the handle to the wrapper here: ownsObject is set, but m_ownsHandle stays false, so
// destroying the wrapper does not delete the DC.
CDC* CDC::FromHandle(HDC hdc)
{
    if (!DcIsValid(hdc))
        return nullptr;
    if (!hdc->object) {
        hdc->object = new CDC;
        hdc->object->m_hDC = hdc;
        hdc->object->m_hAttribDC = hdc;
        hdc->ownsObject = true;
    }
    return hdc->object;
}

BOOL CDC::Attach(HDC hdc)
{
    if (!DcIsValid(hdc))
        return FALSE;
    m_hDC = m_hAttribDC = hdc;
    // The first wrapper stays registered. A second CDC can attach and draw, but FromHandle goes on
    // returning the first.
    if (!hdc->object)
        hdc->object = this;
    return TRUE;
}

// Hands the DC to the caller, since clearing m_ownsHandle stops the destructor from deleting it.
// The registration is removed only if it names this object, so a second wrapper cannot unregister
// the first.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (DcIsValid(h) && h->object == this)
        h->object = nullptr;
    m_hDC = m_hAttribDC = nullptr;
    m_ownsHandle = false;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detaching first means that DcDelete does not find this wrapper through the handle, and that
    // the destructor has nothing left to delete.
    HDC h = Detach();
    DcDelete(h);
    return TRUE;
}

// An owned DC is deleted first, so one CDC can be used for this again and again. A borrowed handle
// is just replaced.
BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    if (m_hDC && m_ownsHandle)
        DeleteDC();
    HDC h = DcCreateMemory(dc ? dc->m_hDC : nullptr);
    Attach(h);
    // Attach leaves an existing registration alone; the new DC has to answer to this CDC, so it is
    // set outright.
    h->object = this;
    m_ownsHandle = true;
    return TRUE;
}

CWnd* CDC::GetWindow() const { return DcIsValid(m_hDC) ? CWnd::FromHandle(m_hDC->hwnd) : nullptr; }

// The kind stored in the object picks the slot, not the type the caller had. The result is the
// handle that was in that slot, to be selected back later. The DC keeps the handle and not a copy,
// so drawing looks the object up when it needs it.
HGDIOBJ CDC::SelectObject(HGDIOBJ object)
{
    if (!DcIsValid(m_hDC))
        return nullptr;
    UiGdiObject* o = uigdi::Lookup(object);
    if (!o)
        return nullptr;
    UiDcState& s = m_hDC->s;
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case UiGdiObject::Pen: old = s.pen; s.pen = object; break;
    case UiGdiObject::Brush: old = s.brush; s.brush = object; break;
    case UiGdiObject::Font: old = s.font; s.font = object; break;
    case UiGdiObject::Bitmap:
        if (!m_hDC->memory)
            return nullptr;   // only memory DCs take bitmaps
        old = s.bitmap;
        s.bitmap = object;
        break;
    // A region becomes the clip and fills no slot, so there is no old handle to return. The CRgn
    // overload returns the region kind instead.
    case UiGdiObject::Region:
        SelectClipRgn(CRgn::FromHandle(object));
        return nullptr;
    }
    return old;
}

// A null pointer leaves the DC as it is and gives null; the pen, brush, font and bitmap forms
// below do the same.
CGdiObject* CDC::SelectObject(CGdiObject* object)
{
    return object ? CGdiObject::FromHandle(SelectObject(object->m_hObject)) : nullptr;
}
CPen* CDC::SelectObject(CPen* pen) { return pen ? CPen::FromHandle(SelectObject(pen->m_hObject)) : nullptr; }
CBrush* CDC::SelectObject(CBrush* brush) { return brush ? CBrush::FromHandle(SelectObject(brush->m_hObject)) : nullptr; }
CFont* CDC::SelectObject(CFont* font) { return font ? CFont::FromHandle(SelectObject(font->m_hObject)) : nullptr; }
CBitmap* CDC::SelectObject(CBitmap* bitmap)
{
    return bitmap ? CBitmap::FromHandle(SelectObject(bitmap->m_hObject)) : nullptr;
}
// Unlike the other overloads, null has an effect here: it removes the clip.
int CDC::SelectObject(CRgn* region) { return SelectClipRgn(region); }
CGdiObject* CDC::SelectStockObject(int index) { return CGdiObject::FromHandle(SelectObject(GetStockObject(index))); }

CPen* CDC::GetCurrentPen() const { return DcIsValid(m_hDC) ? CPen::FromHandle(m_hDC->s.pen) : nullptr; }
CBrush* CDC::GetCurrentBrush() const { return DcIsValid(m_hDC) ? CBrush::FromHandle(m_hDC->s.brush) : nullptr; }
CFont* CDC::GetCurrentFont() const { return DcIsValid(m_hDC) ? CFont::FromHandle(m_hDC->s.font) : nullptr; }
CBitmap* CDC::GetCurrentBitmap() const { return DcIsValid(m_hDC) ? CBitmap::FromHandle(m_hDC->s.bitmap) : nullptr; }

// Leaves the method when the handle is not valid and otherwise declares s, so it must stand as a
// full statement, once in a scope. It cannot be wrapped in a block, because s has to stay visible
// after it. Void methods pass an empty value.
#define DC_STATE_OR(value) \
    if (!DcIsValid(m_hDC)) \
        return value;      \
    UiDcState& s = m_hDC->s

// The mask drops the top byte, so 0x020000FF is stored as 0x000000FF. A stored colour therefore
// cannot equal CLR_INVALID, which marks failure.
COLORREF CDC::SetTextColor(COLORREF c) { DC_STATE_OR(CLR_INVALID); COLORREF o = s.textColor; s.textColor = c & 0xFFFFFF; return o; }
COLORREF CDC::GetTextColor() const { DC_STATE_OR(CLR_INVALID); return s.textColor; }
COLORREF CDC::SetBkColor(COLORREF c) { DC_STATE_OR(CLR_INVALID); COLORREF o = s.bkColor; s.bkColor = c & 0xFFFFFF; return o; }
COLORREF CDC::GetBkColor() const { DC_STATE_OR(CLR_INVALID); return s.bkColor; }
int CDC::SetBkMode(int mode) { DC_STATE_OR(0); int o = s.bkMode; s.bkMode = mode; return o; }
int CDC::GetBkMode() const { DC_STATE_OR(0); return s.bkMode; }
int CDC::SetROP2(int mode)
{
    DC_STATE_OR(0);
    // A mode outside the range changes nothing. The valid modes start at 1, so 0 is clear as an
    // error.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    int o = s.rop2;
    s.rop2 = mode;
    return o;
}
int CDC::GetROP2() const { DC_STATE_OR(0); return s.rop2; }
UINT CDC::SetTextAlign(UINT flags) { DC_STATE_OR(0); UINT o = s.textAlign; s.textAlign = flags; return o; }
int CDC::SetMapMode(int mode) { DC_STATE_OR(0); int o = s.mapMode; s.mapMode = mode; return o; }
int CDC::GetMapMode() const { DC_STATE_OR(0); return s.mapMode; }

CPoint CDC::SetViewportOrg(int x, int y)
{
    DC_STATE_OR(CPoint(0, 0));
    CPoint o(s.viewportOrg.x, s.viewportOrg.y);
    s.viewportOrg = {x, y};
    return o;
}
// Returns the origin from before the move: from (10, 20), an offset of (5, -5) sets (15, 15) and
// returns (10, 20).
CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    CPoint o = GetViewportOrg();
    SetViewportOrg(o.x + dx, o.y + dy);
    return o;
}
CPoint CDC::GetViewportOrg() const { DC_STATE_OR(CPoint(0, 0)); return CPoint(s.viewportOrg.x, s.viewportOrg.y); }
CPoint CDC::SetWindowOrg(int x, int y)
{
    DC_STATE_OR(CPoint(0, 0));
    CPoint o(s.windowOrg.x, s.windowOrg.y);
    s.windowOrg = {x, y};
    return o;
}
CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    CPoint o = GetWindowOrg();
    SetWindowOrg(o.x + dx, o.y + dy);
    return o;
}
CPoint CDC::GetWindowOrg() const { DC_STATE_OR(CPoint(0, 0)); return CPoint(s.windowOrg.x, s.windowOrg.y); }
CSize CDC::SetViewportExt(int cx, int cy)
{
    DC_STATE_OR(CSize(0, 0));
    CSize o(s.viewportExt.cx, s.viewportExt.cy);
    // Extents count only in the two scalable modes; in others the call changes nothing and still
    // returns the current extent. Zero becomes 1 because mapping divides by an extent.
    if (s.mapMode == MM_ANISOTROPIC || s.mapMode == MM_ISOTROPIC)
        s.viewportExt = {cx ? cx : 1, cy ? cy : 1};
    return o;
}
CSize CDC::SetWindowExt(int cx, int cy)
{
    DC_STATE_OR(CSize(0, 0));
    CSize o(s.windowExt.cx, s.windowExt.cy);
    if (s.mapMode == MM_ANISOTROPIC || s.mapMode == MM_ISOTROPIC)
        s.windowExt = {cx ? cx : 1, cy ? cy : 1};
    return o;
}
// Without a valid DC the getters answer 1 by 1, so a caller can still divide by the result; the
// setters answer 0 by 0.
CSize CDC::GetViewportExt() const { DC_STATE_OR(CSize(1, 1)); return CSize(s.viewportExt.cx, s.viewportExt.cy); }
CSize CDC::GetWindowExt() const { DC_STATE_OR(CSize(1, 1)); return CSize(s.windowExt.cx, s.windowExt.cy); }

void CDC::LPtoDP(POINT* pts, int count) const
{
    DC_STATE_OR();
    for (int i = 0; i < count; ++i) {
        const QPoint d = ToDevice(s, pts[i].x, pts[i].y);
        pts[i] = {d.x(), d.y()};
    }
}
// A RECT is laid out as two points, left-top and right-bottom. Each corner is mapped by itself, so
// a mapping that flips an axis can leave left greater than right.
void CDC::LPtoDP(RECT* r) const { LPtoDP(reinterpret_cast<POINT*>(r), 2); }
void CDC::DPtoLP(POINT* pts, int count) const
{
    DC_STATE_OR();
    for (int i = 0; i < count; ++i) {
        const QPoint l = ToLogical(s, pts[i].x, pts[i].y);
        pts[i] = {l.x(), l.y()};
    }
}
void CDC::DPtoLP(RECT* r) const { DPtoLP(reinterpret_cast<POINT*>(r), 2); }

// The answers do not depend on the DC, so this works without a handle. An index not listed gives
// 0.
int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    }
    return 0;
}

namespace {
// Empty is tested first, since a region without rectangles would otherwise count as complex.
int RegionKind(const QRegion& r) { return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION; }
}

int CDC::IntersectClipRect(int l, int t, int r, int b)
{
    DC_STATE_OR(ERROR_REGION);
    const QRegion area(ToDeviceRect(s, l, t, r, b));
    // Without an application clip the area itself becomes the clip, as intersecting with the empty
    // placeholder would hide everything. Clips of 0 to 10 and then 5 to 20 leave 5 to 10.
    s.appClip = s.hasAppClip ? s.appClip.intersected(area) : area;
    s.hasAppClip = true;
    return RegionKind(DcEffectiveClip(m_hDC));
}
int CDC::IntersectClipRect(const RECT* r) { return r ? IntersectClipRect(r->left, r->top, r->right, r->bottom) : ERROR_REGION; }

int CDC::ExcludeClipRect(int l, int t, int r, int b)
{
    DC_STATE_OR(ERROR_REGION);
    const QRegion area(ToDeviceRect(s, l, t, r, b));
    // Cutting a piece out needs something to cut from, so the system clip stands in when no
    // application clip is set. The result is a snapshot and does not follow later changes of
    // systemClip.
    s.appClip = (s.hasAppClip ? s.appClip : m_hDC->systemClip).subtracted(area);
    s.hasAppClip = true;
    return RegionKind(DcEffectiveClip(m_hDC));
}
int CDC::ExcludeClipRect(const RECT* r) { return r ? ExcludeClipRect(r->left, r->top, r->right, r->bottom) : ERROR_REGION; }

int CDC::SelectClipRgn(CRgn* region)
{
    DC_STATE_OR(ERROR_REGION);
    UiGdiObject* r = region ? uigdi::Lookup(region->m_hObject, UiGdiObject::Region) : nullptr;
    if (!r) {
        // The flag tells "no clip" from "empty clip": an empty region with the flag set would let
        // nothing through.
        s.hasAppClip = false;
        s.appClip = QRegion();
    } else {
        // A region is given in device units and copied, as GDI does.
        s.appClip = r->region;
        s.hasAppClip = true;
    }
    return RegionKind(DcEffectiveClip(m_hDC));
}

int CDC::SelectClipRgn(CRgn* region, int mode)
{
    DC_STATE_OR(ERROR_REGION);
    UiGdiObject* r = region ? uigdi::Lookup(region->m_hObject, UiGdiObject::Region) : nullptr;
    // A null region, or a handle that is not a region, removes the clip whatever the mode.
    if (mode == RGN_COPY || !r)
        return SelectClipRgn(region);
    const QRegion current = s.hasAppClip ? s.appClip : m_hDC->systemClip;
    switch (mode) {
    case RGN_AND: s.appClip = current.intersected(r->region); break;
    case RGN_OR: s.appClip = current.united(r->region); break;
    case RGN_XOR: s.appClip = current.xored(r->region); break;
    case RGN_DIFF: s.appClip = current.subtracted(r->region); break;
    }
    s.hasAppClip = true;
    return RegionKind(DcEffectiveClip(m_hDC));
}

int CDC::GetClipBox(RECT* rect) const
{
    DC_STATE_OR(ERROR_REGION);
    const QRegion clip = DcEffectiveClip(m_hDC);
    const QRect b = clip.boundingRect();
    const QPoint a = ToLogical(s, b.left(), b.top());
    // QRect::right() is the last pixel inside, while a RECT ends one past it, so the edge is left
    // plus width: pixels 0 to 9 give 10. It is added before the conversion to logical units.
    const QPoint c = ToLogical(s, b.left() + b.width(), b.top() + b.height());
    if (rect)
        *rect = {a.x(), a.y(), c.x(), c.y()};
    return RegionKind(clip);
}

BOOL CDC::PtVisible(int x, int y) const
{
    DC_STATE_OR(FALSE);
    return DcEffectiveClip(m_hDC).contains(ToDevice(s, x, y));
}

BOOL CDC::RectVisible(const RECT* r) const
{
    DC_STATE_OR(FALSE);
    // Any overlap is enough; the rectangle need not be wholly visible.
    return r && DcEffectiveClip(m_hDC).intersects(ToDeviceRect(s, r->left, r->top, r->right, r->bottom));
}

int CDC::SaveDC()
{
    DC_STATE_OR(0);
    // Copies the whole state, including the application clip and the selected handles, but not the
    // objects behind them. systemClip lies outside s and is not saved. The depth returned starts
    // at 1, which leaves 0 for failure.
    m_hDC->saved.push_back(s);
    return (int)m_hDC->saved.size();
}

BOOL CDC::RestoreDC(int saved)
{
    if (!DcIsValid(m_hDC))
        return FALSE;
    auto& stack = m_hDC->saved;
    const int n = (int)stack.size();
    // With three states saved, both -1 and 3 give index 2, and 1 gives index 0. A value of 0 gives
    // -1 and fails.
    const int index = saved < 0 ? n + saved : saved - 1;   // -1 is the latest
    if (index < 0 || index >= n)
        return FALSE;
    // Copy before shrinking the stack, because the resize drops this entry along with those above
    // it. Restoring level 1 of 3 leaves the stack empty.
    m_hDC->s = stack[(size_t)index];
    stack.resize((size_t)index);
    return TRUE;
}
