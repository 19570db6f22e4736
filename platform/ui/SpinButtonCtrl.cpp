/*
 * Implements the spin control twice over: a window procedure that holds the state and does the
 * work, and a thin class whose methods send it messages. A press on an arrow goes through Step,
 * which reads the buddy's text, asks the parent, moves the position, writes the buddy again and
 * reports a scroll. The range may run either way, so limits are taken with min and max wherever
 * the position is clamped.
 */
#include "platform/ui/SpinButtonCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

namespace {

struct SpinData : UiControlData {
    // With these defaults the upper arrow lowers the position, since upper is the smaller end.
    int lower = 100, upper = 0;   // the control's own default: up counts down
    int pos = 0;
    HWND buddy = nullptr;
    int base = 10;
    int pressed = 0;              // +1 upper arrow, -1 lower arrow
};

bool Horizontal(HWND h) { return (GetWindowLongStyle(h) & UDS_HORZ) != 0; }

// Writes the position only when the style asks for it and the buddy still exists. Base 16 gets a
// 0x prefix, which ReadBuddy accepts again.
void ShowInBuddy(HWND h, SpinData* d)
{
    if (!d->buddy || !(GetWindowLongStyle(h) & UDS_SETBUDDYINT) || !IsWindow(d->buddy))
        return;
    char text[32];
    if (d->base == 16)
        snprintf(text, sizeof text, "0x%X", (unsigned)d->pos);
    else
        snprintf(text, sizeof text, "%d", d->pos);
    SetWindowTextA(d->buddy, text);
}

// The buddy's text, when it is a number, is the position the user typed.
bool ReadBuddy(SpinData* d)
{
    // No buddy, or an empty one, is no error: the stored position stands.
    if (!d->buddy || !IsWindow(d->buddy))
        return true;
    char text[64] = {0};
    GetWindowTextA(d->buddy, text, sizeof text);
    if (!text[0])
        return true;
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, d->base == 16 ? 16 : 10);
    // The whole text must be a number: "12a" stops at the a and fails, leaving the position as it
    // was. Overflow is caught through errno, which is why that is cleared first.
    if (end == text || *end || errno)
        return false;
    // An out-of-range number is pulled to the nearest end and still counts as valid: with 0 to
    // 100, a typed 150 gives 100.
    d->pos = (int)std::clamp<long>(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
    return true;
}

// Remembers the buddy and, with an alignment style, splits the buddy's rectangle between the two
// windows. A null buddy just detaches.
void Attach(HWND h, SpinData* d, HWND buddy)
{
    d->buddy = buddy;
    if (!buddy || !(GetWindowLongStyle(h) & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    // Sits inside the buddy's right (or left) edge, as tall as it.
    RECT b;
    GetWindowRect(buddy, &b);
    // Only the corner needs converting to the parent's coordinates, because both windows are moved
    // within that parent; width and height stay the same.
    POINT tl{b.left, b.top};
    ScreenToClient(GetParent(h), &tl);
    RECT me;
    GetWindowRect(h, &me);
    const int width = std::max(12, (int)(me.right - me.left));
    const int height = b.bottom - b.top;
    const bool right = (GetWindowLongStyle(h) & UDS_ALIGNRIGHT) != 0;
    // For a buddy 100 wide at x 10 and a spin 20 wide, right alignment leaves the buddy 80 wide at
    // 10 and puts the spin at 90.
    const int buddyWidth = std::max(0, (int)(b.right - b.left) - width);
    MoveWindow(buddy, tl.x + (right ? 0 : width), tl.y, buddyWidth, height, TRUE);
    MoveWindow(h, right ? tl.x + buddyWidth : tl.x, tl.y, width, height, TRUE);
}

// The sibling made just before the spin: its buddy in a dialog template.
HWND MadeBefore(HWND h)
{
    std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
    UiWindow* w = uiwin::Lookup(h);
    if (!w || !w->parent)
        return nullptr;
    const auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    // A first child has no earlier sibling, so it gets no buddy.
    return it == kids.end() || it == kids.begin() ? nullptr : ToHandle(*(it - 1));
}

void Step(HWND h, SpinData* d, int direction)
{
    // Starts from what the user typed; unreadable text leaves the last good position as the start.
    ReadBuddy(d);
    // The upper arrow moves towards upper, whichever way the range runs.
    const int delta = d->upper >= d->lower ? direction : -direction;
    NMUPDOWN nm{};
    nm.iPos = d->pos;
    nm.iDelta = delta;
    // A non-zero answer cancels the step. The parent may also rewrite iDelta, which is read back
    // below.
    if (uictl::Notify(h, UDN_DELTAPOS, &nm.hdr))
        return;
    const int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    // Wrapping jumps to the opposite end and drops the excess: with 0 to 10, a step of 3 from 9
    // gives 0, not 1.
    int next = d->pos + nm.iDelta;
    if (next > hi)
        next = (GetWindowLongStyle(h) & UDS_WRAP) ? lo : hi;
    else if (next < lo)
        next = (GetWindowLongStyle(h) & UDS_WRAP) ? hi : lo;
    d->pos = next;
    ShowInBuddy(h, d);
    if (HWND parent = GetParent(h)) {
        const UINT msg = Horizontal(h) ? WM_HSCROLL : WM_VSCROLL;
        // The message carries only the low 16 bits of the position; UDM_GETPOS32 gives the full
        // value.
        SendMessageA(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, (WORD)d->pos), (LPARAM)h);
        SendMessageA(parent, msg, MAKEWPARAM(SB_ENDSCROLL, (WORD)d->pos), (LPARAM)h);
    }
}

}  // namespace

LRESULT UiUpDownProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    SpinData* d = uictl::DataOf<SpinData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_CREATE:
        if (GetWindowLongStyle(h) & UDS_AUTOBUDDY)
            Attach(h, d, MadeBefore(h));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        const bool horz = Horizontal(h);
        RECT a = horz ? RECT{0, 0, r.right / 2, r.bottom} : RECT{0, 0, r.right, r.bottom / 2};
        RECT b = horz ? RECT{r.right / 2, 0, r.right, r.bottom} : RECT{0, r.bottom / 2, r.right, r.bottom};
        const COLORREF ink = IsWindowEnabled(h) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
        for (int k = 0; k < 2; ++k) {
            RECT box = k == 0 ? a : b;
            dc->FillSolidRect(&box, GetSysColor(COLOR_BTNFACE));
            RECT edge = box;
            const bool down = (k == 0 && d->pressed == 1) || (k == 1 && d->pressed == -1);
            dc->DrawEdge(&edge, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
            const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
            // Up/left arrow in the first half, down/right in the second.
            for (int i = 0; i < 3; ++i) {
                // Strips of 1, 3 and 5 pixels build a triangle, the first strip being its tip.
                const int span = 2 * i + 1;
                if (horz)
                    dc->FillSolidRect(k == 0 ? cx - 1 + i : cx + 1 - i, cy - i, 1, span, ink);
                else
                    dc->FillSolidRect(cx - i, k == 0 ? cy - 1 + i : cy + 1 - i, span, 1, ink);
            }
        }
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills both halves, so erasing first would only add flicker.
        return 1;
    case UDM_SETRANGE:
        // The casts to short keep the sign, so a lower limit of -5 survives the packing.
        d->lower = (short)HIWORD(l);
        d->upper = (short)LOWORD(l);
        d->pos = std::clamp(d->pos, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
        return 0;
    case UDM_SETRANGE32:
        d->lower = (int)w;
        d->upper = (int)l;
        d->pos = std::clamp(d->pos, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
        return 0;
    case UDM_GETRANGE:
        return MAKELONG((WORD)d->upper, (WORD)d->lower);
    case UDM_GETRANGE32:
        if (w) *reinterpret_cast<int*>(w) = d->lower;
        if (l) *reinterpret_cast<int*>(l) = d->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        const int old = d->pos;
        const int want = m == UDM_SETPOS ? (int)(short)LOWORD(l) : (int)l;
        d->pos = std::clamp(want, std::min(d->lower, d->upper), std::max(d->lower, d->upper));
        ShowInBuddy(h, d);
        return old;
    }
    case UDM_GETPOS: {
        const bool ok = ReadBuddy(d);
        // The high word is the error flag, 1 when the buddy's text could not be read.
        return MAKELONG((WORD)d->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        const bool ok = ReadBuddy(d);
        if (l)
            *reinterpret_cast<BOOL*>(l) = ok ? FALSE : TRUE;
        return d->pos;
    }
    case UDM_SETBUDDY: {
        HWND old = d->buddy;
        Attach(h, d, reinterpret_cast<HWND>(w));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(d->buddy);
    case UDM_SETBASE: {
        // Other bases are refused with 0 and change nothing.
        if (w != 10 && w != 16)
            return 0;
        const int old = d->base;
        d->base = (int)w;
        ShowInBuddy(h, d);
        return old;
    }
    case WM_LBUTTONDOWN: {
        RECT r;
        GetClientRect(h, &r);
        const bool first = Horizontal(h) ? GET_X_LPARAM(l) < r.right / 2 : GET_Y_LPARAM(l) < r.bottom / 2;
        d->pressed = first ? 1 : -1;
        InvalidateRect(h, nullptr, FALSE);
        // In a vertical spin the upper half moves towards upper; in a horizontal one the right
        // half does, hence the sign change. One press makes one step.
        Step(h, d, Horizontal(h) ? -d->pressed : d->pressed);
        return 0;
    }
    case WM_LBUTTONUP:
        d->pressed = 0;
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// Registering here means the class name is known before Create uses it.
CSpinButtonCtrl::CSpinButtonCtrl() { uictl::RegisterClasses(); }

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("msctls_updown32", "", style, rect, parent, id);
}
void CSpinButtonCtrl::SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
void CSpinButtonCtrl::SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, (WPARAM)lower, upper); }
void CSpinButtonCtrl::GetRange(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, (WPARAM)&lower, (LPARAM)&upper); }
// The position travels in 16 bits here; SetPos32 is for anything outside -32768 to 32767.
int CSpinButtonCtrl::SetPos(int pos) { return (int)SendMessage(UDM_SETPOS, 0, MAKELPARAM(pos, 0)); }
int CSpinButtonCtrl::GetPos() const { return (int)SendMessage(UDM_GETPOS); }
int CSpinButtonCtrl::SetPos32(int pos) { return (int)SendMessage(UDM_SETPOS32, 0, pos); }
int CSpinButtonCtrl::GetPos32(BOOL* error) const { return (int)SendMessage(UDM_GETPOS32, 0, (LPARAM)error); }
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_SETBUDDY, (WPARAM)buddy->GetSafeHwnd())));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(UDM_GETBUDDY))); }
int CSpinButtonCtrl::SetBase(int base) { return (int)SendMessage(UDM_SETBASE, (WPARAM)base); }
