/*
 * Runs a progress bar as a window procedure with a thin class in front. The class's methods pass
 * their arguments on as PBM_ messages; UiProgressProc keeps range, position, step and colours in a
 * ProgressData tied to the window. Position messages go through Move, which clamps and asks for a
 * repaint, while range messages clamp the position again in place. WM_PAINT works out the filled
 * length from that state.
 */
#include "platform/ui/ProgressCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)

namespace {

struct ProgressData : UiControlData {
    int lower = 0, upper = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, back = CLR_DEFAULT;
};

// The ends may come in either order, but std::clamp needs low before high, so they are sorted
// first.
int Clamp(const ProgressData* d, int v) { return std::clamp(v, std::min(d->lower, d->upper), std::max(d->lower, d->upper)); }

// Returns the position before the move, which the callers pass on as the message's answer. A move
// that clamps back to the same place causes no repaint.
LRESULT Move(HWND h, ProgressData* d, int pos)
{
    const int old = d->pos;
    d->pos = Clamp(d, pos);
    if (d->pos != old)
        InvalidateRect(h, nullptr, FALSE);
    return old;
}

}  // namespace

LRESULT UiProgressProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ProgressData* d = uictl::DataOf<ProgressData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        dc->FillSolidRect(&r, d->back == CLR_DEFAULT ? RGB(230, 230, 230) : d->back);
        const int span = d->upper - d->lower;
        const bool vertical = (GetWindowLongStyle(h) & PBS_VERTICAL) != 0;
        const int length = vertical ? r.bottom - 2 : r.right - 2;
        // Multiplied in 64 bits, as a length times a wide range can overflow an int. A 202 pixel
        // bar has 200 inside its edge, so position 25 of 0..100 fills 50. With a reversed range
        // both differences are negative and the quotient stays positive.
        const int filled = span != 0 ? (int)((int64_t)length * (d->pos - d->lower) / span) : 0;
        RECT bar = vertical ? RECT{1, r.bottom - 1 - filled, r.right - 1, r.bottom - 1} : RECT{1, 1, 1 + filled, r.bottom - 1};
        if (filled > 0)
            dc->FillSolidRect(&bar, d->bar == CLR_DEFAULT ? RGB(6, 176, 37) : d->bar);
        dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // WM_PAINT fills the whole client area, so there is nothing to erase first.
        return 1;
    case PBM_SETRANGE: {
        const LRESULT old = MAKELONG((WORD)d->lower, (WORD)d->upper);
        d->lower = (int)(WORD)LOWORD(l);
        d->upper = (int)(WORD)HIWORD(l);
        // A narrower range can leave the position outside: 80 becomes 50 when the range turns to
        // 0..50.
        d->pos = Clamp(d, d->pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_SETRANGE32: {
        // The answer holds 16 bits of each end; PBM_GETRANGE gives wider limits whole.
        const LRESULT old = MAKELONG((WORD)d->lower, (WORD)d->upper);
        d->lower = (int)w;
        d->upper = (int)l;
        d->pos = Clamp(d, d->pos);
        InvalidateRect(h, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        // The structure is optional; w alone picks which end is returned.
        if (auto* range = reinterpret_cast<PBRANGE*>(l)) {
            range->iLow = d->lower;
            range->iHigh = d->upper;
        }
        return w ? d->lower : d->upper;
    }
    case PBM_SETPOS:
        return Move(h, d, (int)w);
    case PBM_GETPOS:
        return d->pos;
    case PBM_DELTAPOS:
        return Move(h, d, d->pos + (int)w);
    case PBM_SETSTEP: {
        const int old = d->step;
        d->step = (int)w;
        return old;
    }
    case PBM_STEPIT: {
        // Stepping past the end starts again from the beginning.
        int next = d->pos + d->step;
        // With 0..100 and step 10, 95 leads to 105 and wraps to 5; with step -10, 5 leads to -5
        // and wraps to 95. Landing exactly on an end does not wrap. The divisor is at least 1, so
        // an empty range does not divide by zero.
        const int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
        if (next > hi)
            next = lo + (next - hi) % std::max(1, hi - lo);
        else if (next < lo)
            next = hi - (lo - next) % std::max(1, hi - lo);
        return Move(h, d, next);
    }
    case PBM_SETBARCOLOR: {
        const COLORREF old = d->bar;
        d->bar = (COLORREF)l;
        InvalidateRect(h, nullptr, FALSE);
        return (LRESULT)old;
    }
    case PBM_SETBKCOLOR: {
        const COLORREF old = d->back;
        d->back = (COLORREF)l;
        InvalidateRect(h, nullptr, FALSE);
        return (LRESULT)old;
    }
    }
    return DefWindowProcA(h, m, w, l);
}

CProgressCtrl::CProgressCtrl() { uictl::RegisterClasses(); }

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("msctls_progress32", "", style, rect, parent, id);
}
void CProgressCtrl::SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
void CProgressCtrl::SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, (WPARAM)lower, upper); }
void CProgressCtrl::GetRange(int& lower, int& upper) const
{
    PBRANGE range{};
    SendMessage(PBM_GETRANGE, 0, (LPARAM)&range);
    lower = range.iLow;
    upper = range.iHigh;
}
int CProgressCtrl::SetPos(int pos) { return (int)SendMessage(PBM_SETPOS, (WPARAM)pos); }
int CProgressCtrl::GetPos() const { return (int)SendMessage(PBM_GETPOS); }
int CProgressCtrl::OffsetPos(int delta) { return (int)SendMessage(PBM_DELTAPOS, (WPARAM)delta); }
int CProgressCtrl::SetStep(int step) { return (int)SendMessage(PBM_SETSTEP, (WPARAM)step); }
int CProgressCtrl::StepIt() { return (int)SendMessage(PBM_STEPIT); }
COLORREF CProgressCtrl::SetBarColor(COLORREF color) { return (COLORREF)SendMessage(PBM_SETBARCOLOR, 0, (LPARAM)color); }
COLORREF CProgressCtrl::SetBkColor(COLORREF color) { return (COLORREF)SendMessage(PBM_SETBKCOLOR, 0, (LPARAM)color); }
