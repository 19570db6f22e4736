// DC handles: which picture they draw into, their clip, and the calls the
// window layer makes on them.

#include "platform/ui/DcEngine.h"
#include "platform/ui/Dc.h"
#include "platform/ui/WinUser.h"
#include "platform/ui/WindowSystem.h"

#include <mutex>
#include <unordered_set>

namespace {
// Guards the set of live handles only, not the fields inside a handle.
std::mutex g_dcLock;
std::unordered_set<UiDcHandle*>& LiveDcs()
{
    // Allocated once and never freed, so the set can still be used while static objects are being
    // destroyed at exit. Callers hold g_dcLock around each use.
    static auto& live = *new std::unordered_set<UiDcHandle*>;
    return live;
}

void InitState(UiDcHandle* d)
{
    d->s.pen = GetStockObject(BLACK_PEN);
    d->s.brush = GetStockObject(WHITE_BRUSH);
    d->s.font = GetStockObject(DEFAULT_GUI_FONT);
}
}  // namespace

// Looks the address up without reading through it, so a handle already deleted can be asked about.
// The answer holds for the moment of the call, as the lock is released on return.
bool DcIsValid(HDC dc)
{
    if (!dc)
        return false;
    std::lock_guard<std::mutex> guard(g_dcLock);
    return LiveDcs().count(dc) != 0;
}

HDC DcCreateForWindow(HWND hwnd, bool clientOnly)
{
    auto* d = new UiDcHandle;
    d->hwnd = hwnd;
    d->clientOnly = clientOnly;
    InitState(d);
    {
        // Held from the lookup to the last use of w. If no window is found the DC is still
        // created, but with an empty clip.
        std::lock_guard<std::recursive_mutex> tree(uiwin::TreeLock());
        UiWindow* w = uiwin::Lookup(hwnd);
        if (w) {
            RECT c;
            GetClientRect(hwnd, &c);
            if (clientOnly)
                d->systemClip = QRegion(0, 0, c.right, c.bottom);
            else
                d->systemClip = QRegion(0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
            if (w->font)
                d->s.font = w->font;
        }
    }
    // The handle is registered once it is filled in, and DcIsValid rejects it until then.
    std::lock_guard<std::mutex> guard(g_dcLock);
    LiveDcs().insert(d);
    return d;
}

HDC DcCreateMemory(HDC)
{
    auto* d = new UiDcHandle;
    d->memory = true;
    InitState(d);
    // Remembered apart from s.bitmap, so DcDelete can free this one even after another bitmap was
    // selected, and leaves the caller's bitmap alone.
    d->defaultBitmap = CreateBitmapOfSize(1, 1);
    d->s.bitmap = d->defaultBitmap;
    d->systemClip = QRegion(0, 0, 1, 1);
    std::lock_guard<std::mutex> guard(g_dcLock);
    LiveDcs().insert(d);
    return d;
}

void DcDelete(HDC dc)
{
    {
        std::lock_guard<std::mutex> guard(g_dcLock);
        // Erasing is the gate: null, unknown and already deleted handles stop here, and of two
        // threads deleting the same DC only one goes on.
        if (!LiveDcs().erase(dc))
            return;
    }
    // The wrapper must let go of the handle before either of them is freed.
    if (dc->object && dc->object->m_hDC == dc)
        dc->object->m_hDC = nullptr;
    if (dc->ownsObject)
        delete dc->object;
    if (dc->defaultBitmap)
        DeleteObject(dc->defaultBitmap);
    delete dc;
}

void DcClipToDevice(HDC dc, const RECT& r)
{
    if (!DcIsValid(dc))
        return;
    // This can only narrow the clip. An inverted rectangle gets size zero, which leaves an empty
    // clip and nothing to draw on.
    dc->systemClip = dc->systemClip.intersected(QRegion(r.left, r.top, std::max(0, (int)(r.right - r.left)),
                                                        std::max(0, (int)(r.bottom - r.top))));
}

namespace {
// The clip of a DC; bitmap is the memory DC's selected bitmap, if any.
QRegion EffectiveClip(HDC dc, UiGdiObject* bitmap)
{
    const QRect picture = bitmap ? QRect(0, 0, bitmap->image.width(), bitmap->image.height()) : QRect();
    UiDcHandle::ClipCache& c = dc->clipCache;
    // The cache is checked against its inputs, so code that changes a clip or selects another
    // bitmap need not reset it. The application clip is compared only while it is in force.
    if (c.valid && c.hasBitmap == (bitmap != nullptr) && c.bitmap == picture && c.hasApp == dc->s.hasAppClip && c.system == dc->systemClip &&
        (!c.hasApp || c.app == dc->s.appClip))
        return c.clip;
    // A selected bitmap sets the limits by its own size; systemClip counts only without one.
    QRegion clip = bitmap ? QRegion(picture) : dc->systemClip;
    if (dc->s.hasAppClip)
        clip = clip.intersected(dc->s.appClip);
    // The values follow the member order of ClipCache, so reordering that struct means changing
    // this list too.
    c = {true, dc->systemClip, dc->s.hasAppClip ? dc->s.appClip : QRegion(), dc->s.hasAppClip, bitmap != nullptr,
         picture, clip};
    return clip;
}
}  // namespace

QRegion DcEffectiveClip(HDC dc)
{
    UiGdiObject* bitmap = dc->memory ? uigdi::Lookup(dc->s.bitmap, UiGdiObject::Bitmap) : nullptr;
    return EffectiveClip(dc, bitmap);
}

// fn runs at most once, before this returns and with the locks held, so callers may capture locals
// by reference. For windows the tree lock is taken before the picture lock.
bool DcWithImage(HDC dc, const std::function<void(QImage&, QPoint, const QRegion&)>& fn)
{
    if (!DcIsValid(dc))
        return false;
    if (dc->memory) {
        UiGdiObject* b = uigdi::Lookup(dc->s.bitmap, UiGdiObject::Bitmap);
        if (!b)
            return false;
        std::lock_guard<std::recursive_mutex> guard(b->imageLock);
        const QRegion clip = EffectiveClip(dc, b);
        fn(b->image, QPoint(0, 0), clip);
        return true;
    }
    std::lock_guard<std::recursive_mutex> tree(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(dc->hwnd);
    if (!w)
        return false;
    std::lock_guard<std::recursive_mutex> guard(w->pictureLock);
    uiwin::ResizePicture(w);
    // With margins of 3 left and 20 above, client pixel (0,0) lands on picture pixel (3,20).
    const QPoint offset = dc->clientOnly ? QPoint(w->margins.left, w->margins.top) : QPoint(0, 0);
    QRegion clip = DcEffectiveClip(dc);
    fn(w->picture, offset, clip);
    uiwin::NoteWindowDrawn(w);
    return true;
}

void DcFillRect(HDC dc, const RECT& r, HBRUSH brush)
{
    if (!DcIsValid(dc))
        return;
    CDC* c = CDC::FromHandle(dc);
    UiGdiObject* b = uigdi::Lookup(brush, UiGdiObject::Brush);
    if (c && b && b->brushStyle != BS_NULL)
        c->FillSolidRect(&r, b->color);
}

HBRUSH DcDefaultControlColour(HDC dc, UINT message)
{
    CDC* c = CDC::FromHandle(dc);
    // Edits and list boxes get the window colour, other messages the button face. The text
    // background is set to match the returned brush, so text blends into the filled control.
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX) {
        if (c) {
            c->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
            c->SetBkColor(GetSysColor(COLOR_WINDOW));
        }
        return GetSysColorBrush(COLOR_WINDOW);
    }
    if (c) {
        c->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        c->SetBkColor(GetSysColor(COLOR_BTNFACE));
    }
    return GetSysColorBrush(COLOR_BTNFACE);
}
