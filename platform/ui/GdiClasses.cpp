// The drawing object classes over the handle table.

#include "platform/ui/Bitmap.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Font.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Pen.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Rgn.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {
// Lasting wrappers for handles the program did not wrap itself (stock objects,
// fonts of windows, bitmaps selected by the layer).
// A wrapper never deletes the handle it stands for.
struct ReleaseWrapper {
    void operator()(CGdiObject* o) const
    {
        // Detach must come first: the destructor deletes the handle it still holds, and this one
        // belongs to someone else.
        o->Detach();
        delete o;
    }
};

// Returns one lasting wrapper per handle and class, so repeated calls give the same pointer. The
// map owns the wrappers and callers must not delete them. A handle not in the table gives null and
// adds no entry.
template <class T>
T* Wrapper(HGDIOBJ h)
{
    if (!uigdi::Lookup(h))
        return nullptr;
    static std::mutex lock;
    // Allocated once and never destroyed, so wrapper pointers stay valid even while other statics
    // are torn down at exit.
    static auto& wrappers = *new std::map<HGDIOBJ, std::unique_ptr<T, ReleaseWrapper>>;
    std::lock_guard<std::mutex> guard(lock);
    auto& w = wrappers[h];
    if (!w) {
        w.reset(new T);
        w->m_hObject = h;
    }
    return w.get();
}
}  // namespace

// An object owns the handle it holds; call Detach first if the handle must outlive it.
CGdiObject::~CGdiObject() { DeleteObject(); }

// Takes over the handle without freeing an earlier one, so delete or detach that first. A null
// handle is refused and changes nothing.
BOOL CGdiObject::Attach(HGDIOBJ h)
{
    if (!h)
        return FALSE;
    m_hObject = h;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    HGDIOBJ h = m_hObject;
    // Cleared before the delete, so a second call or the destructor finds nothing left to free.
    m_hObject = nullptr;
    return ::DeleteObject(h);
}

BOOL CGdiObject::CreateStockObject(int index)
{
    m_hObject = ::GetStockObject(index);
    return m_hObject != nullptr;
}

int CGdiObject::GetObject(int size, void* out) const { return GetObjectInfo(m_hObject, size, out); }

// Uses the kind recorded in the handle table to pick the wrapper class, so the result can be cast
// to that class.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    UiGdiObject* o = uigdi::Lookup(h);
    if (!o)
        return nullptr;
    switch (o->kind) {
    case UiGdiObject::Pen: return Wrapper<CPen>(h);
    case UiGdiObject::Brush: return Wrapper<CBrush>(h);
    case UiGdiObject::Font: return Wrapper<CFont>(h);
    case UiGdiObject::Bitmap: return Wrapper<CBitmap>(h);
    case UiGdiObject::Region: return Wrapper<CRgn>(h);
    }
    return nullptr;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    // Frees the old handle first, so one object can be created again and again; after a failure it
    // holds null, not the old pen. The brush and font Create methods keep the same order.
    DeleteObject();
    m_hObject = ::CreatePen(style, width, color);
    return m_hObject != nullptr;
}
CPen* CPen::FromHandle(HPEN h) { return Wrapper<CPen>(h); }

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    DeleteObject();
    m_hObject = ::CreateSolidBrush(color);
    return m_hObject != nullptr;
}
// The colour is read now; the brush does not follow a later change of the system colours.
BOOL CBrush::CreateSysColorBrush(int index) { return CreateSolidBrush(GetSysColor(index)); }
CBrush* CBrush::FromHandle(HBRUSH h) { return Wrapper<CBrush>(h); }

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The structure starts zeroed and the copy stops one byte short, so a long face name is cut
    // but stays terminated.
    if (faceName)
        strncpy(lf.lfFaceName, faceName, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    DeleteObject();
    m_hObject = ::CreateFontIndirect(lf);
    return m_hObject != nullptr;
}

BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC*)
{
    LOGFONT lf{};
    // 720 is 72 points per inch times ten, so 120 (12 points) gives -16. A negative height asks
    // for the character height without internal leading.
    lf.lfHeight = -MulDiv(pointSize, 96, 720);
    lf.lfWeight = FW_NORMAL;
    if (faceName)
        strncpy(lf.lfFaceName, faceName, sizeof(lf.lfFaceName) - 1);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
CFont* CFont::FromHandle(HFONT h) { return Wrapper<CFont>(h); }

BOOL CBitmap::LoadBitmap(UINT id)
{
    DeleteObject();
    QImage img = UiLoadBitmapResource(id);
    if (img.isNull())
        return FALSE;
    m_hObject = uigdi::Create(UiGdiObject::Bitmap);
    // The fixed 32-bit format lets LoadMappedBitmap read each row as an array of QRgb.
    m_hObject->image = img.convertToFormat(QImage::Format_RGB32);
    return TRUE;
}

BOOL CBitmap::LoadBitmap(const char* name)
{
    // Only a resource id packed into the pointer works; a real name returns FALSE and leaves the
    // current bitmap alone.
    if (IS_INTRESOURCE(name))
        return LoadBitmap((UINT)(uintptr_t)name);
    return FALSE;
}

BOOL CBitmap::LoadMappedBitmap(UINT id)
{
    if (!LoadBitmap(id))
        return FALSE;
    // The pictures are drawn on the classic greys; map them to the button colours in use.
    const QRgb from[] = {qRgb(0, 0, 0), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 255, 255)};
    // Entries pair up by index with the list above. COLORREF and QRgb order their channels
    // differently, so the pixel is rebuilt channel by channel instead of copied.
    const COLORREF to[] = {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE),
                           GetSysColor(COLOR_BTNHIGHLIGHT)};
    QImage& img = m_hObject->image;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The top byte is forced opaque, as qRgb does, or equal colours would not match.
            // Comparing this copy keeps a pixel already replaced from being mapped a second time.
            const QRgb p = line[x] | 0xFF000000u;
            for (int i = 0; i < 4; ++i)
                if (p == from[i])
                    line[x] = qRgb(GetRValue(to[i]), GetGValue(to[i]), GetBValue(to[i]));
        }
    }
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int cx, int cy)
{
    DeleteObject();
    // A zero or negative size becomes 1, so a window without extent still gets a bitmap.
    m_hObject = CreateBitmapOfSize(std::max(1, cx), std::max(1, cy));
    return m_hObject != nullptr;
}

BOOL CBitmap::CreateBitmap(int cx, int cy, UINT, UINT bitsPerPixel, const void* bits)
{
    DeleteObject();
    m_hObject = CreateBitmapOfSize(cx, cy);
    if (!m_hObject)
        return FALSE;
    // Only 32-bit pixels are copied; with another depth the bitmap is made but the bits are not
    // used.
    if (bits && bitsPerPixel == 32) {
        QImage& img = m_hObject->image;
        // Source rows are packed without padding: at cx 10 each takes 40 bytes and row 3 starts at
        // byte 120. Copying by row leaves the image free to have its own row stride.
        for (int y = 0; y < cy; ++y)
            memcpy(img.scanLine(y), static_cast<const uint8_t*>(bits) + (size_t)y * cx * 4, (size_t)cx * 4);
    }
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* bm) const { return GetObject(sizeof(BITMAP), bm); }

CSize CBitmap::GetBitmapDimension() const
{
    // Zeroed first, so an object without a bitmap reports 0 by 0.
    BITMAP bm{};
    GetBitmap(&bm);
    return CSize(bm.bmWidth, bm.bmHeight);
}

CBitmap* CBitmap::FromHandle(HBITMAP h) { return Wrapper<CBitmap>(h); }

BOOL CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    DeleteObject();
    m_hObject = uigdi::Create(UiGdiObject::Region);
    // QRect takes a width and height, so right and bottom are exclusive: 10 to 50 is 40 wide.
    // Reversed edges give an empty region, not a negative size.
    m_hObject->region = QRegion(QRect(l, t, std::max(0, r - l), std::max(0, b - t)));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* r) { return r && CreateRectRgn(r->left, r->top, r->right, r->bottom); }

BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b)
{
    DeleteObject();
    m_hObject = uigdi::Create(UiGdiObject::Region);
    m_hObject->region = QRegion(QRect(l, t, std::max(0, r - l), std::max(0, b - t)), QRegion::Ellipse);
    return TRUE;
}

// Stores the result in this object, which must already hold a region. It may also be one of the
// sources, since the result is computed before it is assigned. The second source is needed except
// for RGN_COPY.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode)
{
    UiGdiObject* ra = a ? uigdi::Lookup(a->m_hObject, UiGdiObject::Region) : nullptr;
    UiGdiObject* rb = b ? uigdi::Lookup(b->m_hObject, UiGdiObject::Region) : nullptr;
    UiGdiObject* me = uigdi::Lookup(m_hObject, UiGdiObject::Region);
    if (!ra || !me || (mode != RGN_COPY && !rb))
        return ERROR_REGION;
    switch (mode) {
    case RGN_AND: me->region = ra->region.intersected(rb->region); break;
    case RGN_OR: me->region = ra->region.united(rb->region); break;
    case RGN_XOR: me->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: me->region = ra->region.subtracted(rb->region); break;
    case RGN_COPY: me->region = ra->region; break;
    default: return ERROR_REGION;
    }
    return me->region.isEmpty() ? NULLREGION : me->region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    UiGdiObject* me = uigdi::Lookup(m_hObject, UiGdiObject::Region);
    return me && me->region.contains(QPoint(x, y));
}

int CRgn::GetRgnBox(RECT* r) const
{
    UiGdiObject* me = uigdi::Lookup(m_hObject, UiGdiObject::Region);
    if (!me || !r)
        return ERROR_REGION;
    // Adds the width because QRect::right() is the last pixel inside: 10 to 50 must come back as
    // 50, not 49. Any region that isn't empty reports SIMPLEREGION here, even one of several
    // rectangles.
    const QRect b = me->region.boundingRect();
    *r = {b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
    return me->region.isEmpty() ? NULLREGION : SIMPLEREGION;
}

CRgn* CRgn::FromHandle(HRGN h) { return Wrapper<CRgn>(h); }
