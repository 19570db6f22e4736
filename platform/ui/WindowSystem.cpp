/*
 * Tracks live windows in three containers under one recursive lock: a set that tells whether a
 * handle is still good, a list in creation order, and the Z order of top-level windows. Register
 * and Unregister keep them in step; every move in the Z order puts a window at one end and lets
 * Settle restore the owner and topmost rules. Drawing and layout changes are gathered as notes and
 * counted in a generation number, so a presenter can notice the number move and then collect the
 * notes in one call. Geometry helpers walk the parent links of the records and take no lock
 * themselves.
 */
#include "platform/ui/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace uiwin {

namespace {
std::unordered_set<UiWindow*>& Live()
{
    // Allocated once and not freed, so a window destroyed during static destruction at exit still
    // finds the set.
    static auto& live = *new std::unordered_set<UiWindow*>;
    return live;
}
std::vector<UiWindow*>& Order()
{
    static auto& order = *new std::vector<UiWindow*>;
    return order;
}
std::vector<UiWindow*>& TopZ()
{
    static auto& z = *new std::vector<UiWindow*>;
    return z;
}

bool OwnedBy(const UiWindow* w, const UiWindow* owner)
{
    for (const UiWindow* o = w->owner; o; o = o->owner)
        if (o == owner)
            return true;
    return false;
}

// Owned windows above their owners, topmost windows above all, keeping the
// order otherwise.
void Settle(std::vector<UiWindow*>& z)
{
    // Each pass lifts at most one window to just above the first one it must precede, then starts
    // over: [A, B, C] with C owned by A becomes [C, A, B], and the next pass finds nothing to
    // move. The pass limit matters when rules contradict, as with a topmost owner of a window that
    // is not topmost: the two would swap places forever.
    for (size_t pass = 0; pass < z.size(); ++pass) {
        bool moved = false;
        for (size_t i = 0; i < z.size() && !moved; ++i)
            for (size_t j = i + 1; j < z.size(); ++j)
                if (OwnedBy(z[j], z[i]) || ((z[j]->exStyle & WS_EX_TOPMOST) && !(z[i]->exStyle & WS_EX_TOPMOST))) {
                    UiWindow* up = z[j];
                    z.erase(z.begin() + (long)j);
                    z.insert(z.begin() + (long)i, up);
                    moved = true;
                    break;
                }
        if (!moved)
            return;
    }
}
}  // namespace

std::recursive_mutex& TreeLock()
{
    static std::recursive_mutex lock;
    return lock;
}

UiWindow* Lookup(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto* w = reinterpret_cast<UiWindow*>(hwnd);
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    // The pointer is compared as a value before anything is read through it, so a destroyed
    // window's handle yields null.
    if (!Live().count(w))
        return nullptr;
    return w;
}

void Register(UiWindow* w)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    Live().insert(w);
    Order().push_back(w);
    if (!w->parent) {
        TopZ().insert(TopZ().begin(), w);
        Settle(TopZ());
    }
}

void Unregister(UiWindow* w)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    Live().erase(w);
    auto& o = Order();
    o.erase(std::remove(o.begin(), o.end(), w), o.end());
    auto& z = TopZ();
    z.erase(std::remove(z.begin(), z.end(), w), z.end());
}

std::vector<UiWindow*> TopLevelZOrder()
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    return TopZ();
}

void RaiseTopLevel(UiWindow* w)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    auto& z = TopZ();
    auto it = std::find(z.begin(), z.end(), w);
    if (it == z.end())
        return;
    z.erase(it);
    // The window goes above everything first and Settle corrects that. With D owned by A, raising
    // A in [D, A, B] gives [A, D, B] and then [D, A, B].
    z.insert(z.begin(), w);
    Settle(z);
}

void LowerTopLevel(UiWindow* w)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    auto& z = TopZ();
    auto it = std::find(z.begin(), z.end(), w);
    if (it == z.end())
        return;
    z.erase(it);
    z.push_back(w);
    Settle(z);
}

void SetTopLevel(UiWindow* w, bool topLevel)
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    auto& z = TopZ();
    // Removing first keeps a window from being listed twice when it is already top-level.
    z.erase(std::remove(z.begin(), z.end(), w), z.end());
    if (topLevel) {
        z.insert(z.begin(), w);
        Settle(z);
    }
}

std::vector<UiWindow*> TopLevelWindows()
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    std::vector<UiWindow*> out;
    for (UiWindow* w : Order())
        if (!w->parent)
            out.push_back(w);
    return out;
}

std::vector<UiWindow*> AllWindows()
{
    std::lock_guard<std::recursive_mutex> guard(TreeLock());
    return Order();
}

RECT ClientAreaInPicture(const UiWindow* w)
{
    const int width = w->rect.right - w->rect.left;
    const int height = w->rect.bottom - w->rect.top;
    RECT r{w->margins.left, w->margins.top, width - w->margins.right, height - w->margins.bottom};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

POINT ClientOriginOnScreen(const UiWindow* w)
{
    // Rectangles of children are relative to the parent's client area, so each ancestor adds its
    // position and its margins. A child at x 10 without margins, in a window at x 100 with left
    // margin 4, starts at 114.
    POINT p{w->rect.left + w->margins.left, w->rect.top + w->margins.top};
    for (const UiWindow* p2 = w->parent; p2; p2 = p2->parent) {
        p.x += p2->rect.left + p2->margins.left;
        p.y += p2->rect.top + p2->margins.top;
    }
    return p;
}

bool IsVisibleChain(const UiWindow* w)
{
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    return true;
}

bool IsEnabledChain(const UiWindow* w)
{
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

UiWindow* TopLevelOf(UiWindow* w)
{
    while (w && w->parent)
        w = w->parent;
    return w;
}

namespace {
std::mutex g_uiThreadLock;
std::thread::id g_uiThread;
}

void SetUiThread(std::thread::id id)
{
    std::lock_guard<std::mutex> guard(g_uiThreadLock);
    g_uiThread = id;
}

bool HasUiThread()
{
    std::lock_guard<std::mutex> guard(g_uiThreadLock);
    return g_uiThread != std::thread::id();
}

std::thread::id UiThread()
{
    std::lock_guard<std::mutex> guard(g_uiThreadLock);
    return g_uiThread;
}

SharedState& State()
{
    static SharedState state;
    return state;
}

namespace {
std::atomic<uint64_t> g_cursor{0};
}

POINT CursorPos()
{
    const uint64_t v = g_cursor.load(std::memory_order_relaxed);
    return POINT{(LONG)(int32_t)(uint32_t)(v >> 32), (LONG)(int32_t)(uint32_t)v};
}

void SetCursorPosState(POINT p)
{
    // Both coordinates share one atomic word, so a reader cannot pair an old x with a new y. The
    // cast of y to 32 unsigned bits stops a negative y from spreading its sign over x.
    g_cursor.store(((uint64_t)(uint32_t)p.x << 32) | (uint32_t)p.y, std::memory_order_relaxed);
}

std::atomic<uint64_t>& DrawGeneration()
{
    static std::atomic<uint64_t> generation{1};
    return generation;
}

namespace {
thread_local uint64_t t_screenChanges = 0;
}

uint64_t ScreenChangesOnThisThread() { return t_screenChanges; }
void NoteScreenChange() { ++t_screenChanges; }

namespace {

struct DrawnNotes {
    std::mutex lock;
    std::vector<HWND> windows;
    // Starts true, so the first TakeDrawnWindows asks for a full layout.
    bool layoutChanged = true;
};

DrawnNotes& Notes()
{
    static DrawnNotes notes;
    return notes;
}

}  // namespace

void NoteWindowDrawn(UiWindow* w)
{
    {
        DrawnNotes& n = Notes();
        std::lock_guard<std::mutex> guard(n.lock);
        // The note holds a handle, not a record pointer, because the window may be gone when the
        // notes are taken.
        const HWND h = ToHandle(w);
        if (std::find(n.windows.begin(), n.windows.end(), h) == n.windows.end())
            n.windows.push_back(h);
    }
    NoteScreenChange();
    DrawGeneration()++;
}

void NoteLayoutChanged()
{
    {
        DrawnNotes& n = Notes();
        std::lock_guard<std::mutex> guard(n.lock);
        n.layoutChanged = true;
    }
    NoteScreenChange();
    DrawGeneration()++;
}

std::vector<HWND> TakeDrawnWindows(bool* layoutChanged)
{
    DrawnNotes& n = Notes();
    std::lock_guard<std::mutex> guard(n.lock);
    *layoutChanged = n.layoutChanged;
    n.layoutChanged = false;
    std::vector<HWND> out;
    out.swap(n.windows);
    return out;
}

void ResizePicture(UiWindow* w)
{
    // At least one pixel each way, since a QImage of zero width or height is null.
    const int width = std::max<LONG>(1, w->rect.right - w->rect.left);
    const int height = std::max<LONG>(1, w->rect.bottom - w->rect.top);
    std::lock_guard<std::recursive_mutex> guard(w->pictureLock);
    if (w->picture.width() == width && w->picture.height() == height)
        return;
    QImage next(width, height, QImage::Format_RGB32);
    next.fill(0xFFF0F0F0);
    if (!w->picture.isNull()) {
        const int cw = std::min(width, w->picture.width());
        const int ch = std::min(height, w->picture.height());
        for (int y = 0; y < ch; ++y)
            memcpy(next.scanLine(y), w->picture.constScanLine(y), size_t(cw) * 4);
    }
    w->picture = std::move(next);
}

}  // namespace uiwin
