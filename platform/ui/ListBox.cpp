/*
 * Implements a list box as a window procedure over per-window data, with CListBox as a thin layer
 * that turns each call into a message. Messages change the strings, the caret or the first visible
 * row, then invalidate the window, and painting reads that same data afterwards. Mouse and
 * keyboard changes also notify the parent, while changes made through LB_ messages do not. Indexes
 * shift when strings come and go, so the caret is adjusted along with them.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/InnerScrollBar.h"
#include "platform/ui/ItemStrings.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace {

// In a single-selection box cur alone is the selection; in a multi-selection box it is the caret,
// and the selection is the flag on each item.
struct ListData : UiControlData {
    ItemStrings items;
    int cur = -1;       // the caret (and the selection of a single-selection box)
    int top = 0;
    int itemHeight = 16;
    InnerScrollBar bar;
};

// Both multi-selection styles count alike, so an extended box also toggles rows on a plain click.
bool Multi(HWND h) { return (GetWindowLongStyle(h) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
std::string Arg(LPARAM l) { return l ? reinterpret_cast<const char*>(l) : ""; }

// Counts whole rows: a client height of 100 with 16-pixel rows gives 6. The answer is at least 1,
// so paging still moves in a very low box.
int VisibleRows(HWND h, ListData* d)
{
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, (int)r.bottom / std::max(1, d->itemHeight));
}

// Scrolls no further than needed: with 6 rows and top 0, index 8 sets top to 3. The clamp keeps
// the last page full, and holds top at 0 when everything fits.
void KeepVisible(HWND h, ListData* d, int index)
{
    const int rows = VisibleRows(h, d);
    if (index < d->top)
        d->top = index;
    else if (index >= d->top + rows)
        d->top = index - rows + 1;
    d->top = std::clamp(d->top, 0, std::max(0, d->items.Count() - rows));
}

// Without LBS_NOTIFY the parent hears nothing of selections or double clicks.
void NotifySel(HWND h, UINT code)
{
    if (GetWindowLongStyle(h) & LBS_NOTIFY)
        uictl::Command(h, code);
}

void Paint(HWND h, ListData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    uictl::FillBackground(h, hdc, WM_CTLCOLORLISTBOX, GetSysColor(COLOR_WINDOW));
    RECT r;
    GetClientRect(h, &r);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    dc->SetBkMode(TRANSPARENT);
    // Read before the loop, which sets the text colour anew for each row.
    const COLORREF text = dc->GetTextColor();
    for (int i = d->top; i < d->items.Count(); ++i) {
        RECT row{0, (i - d->top) * d->itemHeight, r.right, (i - d->top + 1) * d->itemHeight};
        // Stops at the first row wholly below the client area, so a partly visible last row is
        // still drawn.
        if (row.top >= r.bottom)
            break;
        const bool sel = Multi(h) ? d->items.At(i).selected : i == d->cur;
        if (sel)
            dc->FillSolidRect(&row, GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT t{row.left + 3, row.top, row.right - 2, row.bottom};
        const std::string& s = d->items.At(i).text;
        dc->DrawText(s.c_str(), (int)s.size(), &t, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        // A single-selection box shows its caret by the highlight, so the focus frame is for
        // multi-selection boxes.
        if (i == d->cur && GetFocus() == h && Multi(h))
            dc->DrawFocusRect(&row);
    }
    if (old)
        dc->SelectObject(old);
    // Painted after the rows, which run the full width and would otherwise cover it.
    if (InnerScrollBar::Needed(d->items.Count(), VisibleRows(h, d)))
        d->bar.Paint(dc, InnerScrollBar::Area(r), d->items.Count(), VisibleRows(h, d), d->top);
    if (GetWindowLongStyle(h) & WS_BORDER) {
        RECT frame = r;
        dc->DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);
    }
    EndPaint(h, &ps);
}

// Call after the item is gone. With cur 4, deleting item 2 makes it 3, and deleting item 4 itself
// leaves no caret. The clamp keeps top on an existing row.
void FixAfterDelete(ListData* d, int index)
{
    if (d->cur == index)
        d->cur = -1;
    else if (d->cur > index)
        --d->cur;
    d->top = std::clamp(d->top, 0, std::max(0, d->items.Count() - 1));
}

}  // namespace

// Index parameters arrive as WPARAM, so -1 is recovered by the cast to int. LB_ERR is itself -1,
// the same value that stands for no selection or no match.
LRESULT UiListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ListData* d = uictl::DataOf<ListData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_CREATE:
        d->items.SetSorted((GetWindowLongStyle(h) & LBS_SORT) != 0);
        return 0;
    case WM_PAINT:
        Paint(h, d);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erase as done, since Paint fills the background itself; erasing here too
        // would flicker.
        return 1;
    case LB_ADDSTRING: {
        const int at = d->items.Add(Arg(l));
        // A string sorted in at or before the caret pushes the caret's item down by one: cur 2
        // with an insertion at 1 becomes 3. An unsorted add goes to the end and moves nothing.
        if (d->cur >= at && d->items.Count() > 1 && (GetWindowLongStyle(h) & LBS_SORT))
            ++d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case LB_INSERTSTRING: {
        const int at = d->items.Insert((int)w, Arg(l));
        if (at >= 0 && d->cur >= at)
            ++d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return at < 0 ? LB_ERR : at;
    }
    case LB_DELETESTRING:
        if (!d->items.Delete((int)w))
            return LB_ERR;
        FixAfterDelete(d, (int)w);
        InvalidateRect(h, nullptr, TRUE);
        return d->items.Count();
    case LB_RESETCONTENT:
        d->items.Clear();
        d->cur = -1;
        d->top = 0;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETCOUNT:
        return d->items.Count();
    case LB_GETCURSEL:
        return d->cur;
    case LB_SETCURSEL:
        if (Multi(h))
            return LB_ERR;
        // Both -1 and a bad index clear the selection, and both return -1.
        d->cur = d->items.Valid((int)w) ? (int)w : -1;
        if (d->cur >= 0)
            KeepVisible(h, d, d->cur);
        InvalidateRect(h, nullptr, TRUE);
        return d->cur < 0 && (int)w != -1 ? LB_ERR : d->cur;
    case LB_GETSEL:
        if (!d->items.Valid((int)w))
            return LB_ERR;
        return Multi(h) ? d->items.At((int)w).selected : (int)w == d->cur;
    case LB_SETSEL:
        if (!Multi(h))
            return LB_ERR;
        // An index of -1 sets or clears the whole box and leaves the caret in place; a single
        // index also moves the caret there.
        if ((int)l == -1) {
            for (int i = 0; i < d->items.Count(); ++i)
                d->items.At(i).selected = w != 0;
        } else if (d->items.Valid((int)l)) {
            d->items.At((int)l).selected = w != 0;
            d->cur = (int)l;
        } else {
            return LB_ERR;
        }
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETSELCOUNT: {
        if (!Multi(h))
            return LB_ERR;
        int n = 0;
        for (int i = 0; i < d->items.Count(); ++i)
            n += d->items.At(i).selected;
        return n;
    }
    case LB_GETSELITEMS: {
        if (!Multi(h))
            return LB_ERR;
        auto* out = reinterpret_cast<int*>(l);
        int n = 0;
        // Writes indexes in ascending order and stops at the w entries the caller has room for. A
        // null buffer gives 0.
        for (int i = 0; out && i < d->items.Count() && n < (int)w; ++i)
            if (d->items.At(i).selected)
                out[n++] = i;
        return n;
    }
    case LB_GETTEXT:
        if (!d->items.Valid((int)w) || !l)
            return LB_ERR;
        // The message carries no buffer size, so the caller must provide the text length plus one
        // for the terminator; LB_GETTEXTLEN tells the length.
        return uictl::CopyText(d->items.At((int)w).text, reinterpret_cast<char*>(l), (int)d->items.At((int)w).text.size() + 1);
    case LB_GETTEXTLEN:
        return d->items.Valid((int)w) ? (LRESULT)d->items.At((int)w).text.size() : LB_ERR;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return d->items.Find((int)w, Arg(l), m == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        const int at = d->items.Find((int)w, Arg(l), false);
        // A multi-selection box still gets the index of the match, but its selection and caret
        // stay unchanged.
        if (at >= 0 && !Multi(h)) {
            d->cur = at;
            KeepVisible(h, d, at);
            InvalidateRect(h, nullptr, TRUE);
        }
        return at;
    }
    case LB_GETITEMDATA:
        // Stored data with all bits set looks the same as LB_ERR to the caller.
        return d->items.Valid((int)w) ? (LRESULT)d->items.At((int)w).data : LB_ERR;
    case LB_SETITEMDATA:
        if (!d->items.Valid((int)w))
            return LB_ERR;
        d->items.At((int)w).data = (uintptr_t)l;
        return 0;
    case LB_GETTOPINDEX:
        return d->top;
    case LB_SETTOPINDEX:
        if (!d->items.Valid((int)w))
            return LB_ERR;
        // Takes any existing row, even one so near the end that blank space shows below it.
        d->top = (int)w;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        if (!d->items.Valid((int)w) || !l)
            return LB_ERR;
        RECT r;
        GetClientRect(h, &r);
        // Not clipped to the window: with top 5 and 16-pixel rows, item 3 runs from -32 to -16.
        const int y = ((int)w - d->top) * d->itemHeight;
        *reinterpret_cast<RECT*>(l) = {0, y, r.right, y + d->itemHeight};
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return d->itemHeight;
    case LB_SETITEMHEIGHT:
        d->itemHeight = std::clamp((int)LOWORD(l), 1, 255);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The double-click test further down uses the message as ClickMessage answers it, not as
        // it arrived.
        m = uictl::ClickMessage(h, m, l);
        SetFocus(h);
        RECT client;
        GetClientRect(h, &client);
        const int rows = VisibleRows(h, d);
        // Tested before the rows, because they extend under the bar and a press there would select
        // one. Needed guarantees more items than rows, which keeps the clamp's upper limit
        // positive.
        if (InnerScrollBar::Needed(d->items.Count(), rows) && GET_X_LPARAM(l) >= client.right - InnerScrollBar::kWidth) {
            const int top = d->bar.Press(h, InnerScrollBar::Area(client), GET_Y_LPARAM(l), d->items.Count(), rows, d->top);
            d->top = std::clamp(top, 0, d->items.Count() - rows);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        // With top 5 and 16-pixel rows, y 40 hits row 5 + 2 = 7. A press below the last item is
        // ignored.
        const int i = d->top + GET_Y_LPARAM(l) / std::max(1, d->itemHeight);
        if (!d->items.Valid(i))
            return 0;
        if (m == WM_LBUTTONDBLCLK) {
            NotifySel(h, LBN_DBLCLK);
            return 0;
        }
        if (Multi(h)) {
            d->items.At(i).selected = !d->items.At(i).selected;
            d->cur = i;
        } else if (i == d->cur) {
            // Pressing the row already selected changes nothing, so the parent gets no
            // LBN_SELCHANGE.
            return 0;
        } else {
            d->cur = i;
        }
        InvalidateRect(h, nullptr, TRUE);
        // Sent after cur and the flags are set, so a parent that asks for the selection in its
        // handler gets the new one.
        NotifySel(h, LBN_SELCHANGE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->bar.dragging) {
            RECT client;
            GetClientRect(h, &client);
            const int rows = VisibleRows(h, d);
            // Items may be deleted during a drag until they all fit, so the upper limit is held at
            // 0 or more.
            d->top = std::clamp(d->bar.Drag(InnerScrollBar::Area(client), GET_Y_LPARAM(l), d->items.Count(), rows), 0,
                                std::max(0, d->items.Count() - rows));
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        d->bar.Release();
        return 0;
    case WM_MOUSEWHEEL: {
        const int rows = VisibleRows(h, d);
        // Moves three rows a notch, upwards for a positive delta. The division comes first: 240
        // scrolls 6 rows, while 60 is less than a notch and scrolls none.
        d->top = std::clamp(d->top - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3, 0, std::max(0, d->items.Count() - rows));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_KEYDOWN: {
        if (d->items.Count() == 0)
            return 0;
        // With no caret, cur is -1, and both Up and Down then land on row 0.
        int next = d->cur;
        switch (w) {
        case VK_UP: next = std::max(0, d->cur - 1); break;
        case VK_DOWN: next = std::min(d->items.Count() - 1, d->cur + 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = d->items.Count() - 1; break;
        case VK_PRIOR: next = std::max(0, d->cur - VisibleRows(h, d)); break;
        case VK_NEXT: next = std::min(d->items.Count() - 1, d->cur + VisibleRows(h, d)); break;
        case VK_SPACE:
            if (Multi(h) && d->items.Valid(d->cur)) {
                d->items.At(d->cur).selected = !d->items.At(d->cur).selected;
                InvalidateRect(h, nullptr, TRUE);
                NotifySel(h, LBN_SELCHANGE);
            }
            return 0;
        default: return 0;
        }
        // At either end the key moves nothing, so there is no repaint and no notification.
        if (next == d->cur)
            return 0;
        d->cur = next;
        KeepVisible(h, d, next);
        InvalidateRect(h, nullptr, TRUE);
        // In a multi-selection box these keys move the caret and leave the flags alone; Space
        // changes the selection and notifies above.
        if (!Multi(h))
            NotifySel(h, LBN_SELCHANGE);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus frame in Paint depends on GetFocus, so gaining or losing focus needs a
        // repaint.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Makes a dialog pass arrow keys and characters to the list instead of using them for
        // navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return DefWindowProcA(h, m, w, l);
}

// Registers the window classes up front, as Create asks for the "ListBox" class by name.
CListBox::CListBox() { uictl::RegisterClasses(); }

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ListBox", "", style, rect, parent, id);
}
int CListBox::AddString(const char* text) { return (int)SendMessage(LB_ADDSTRING, 0, (LPARAM)text); }
int CListBox::InsertString(int index, const char* text) { return (int)SendMessage(LB_INSERTSTRING, (WPARAM)index, (LPARAM)text); }
int CListBox::DeleteString(UINT index) { return (int)SendMessage(LB_DELETESTRING, index); }
void CListBox::ResetContent() { SendMessage(LB_RESETCONTENT); }
int CListBox::GetCount() const { return (int)SendMessage(LB_GETCOUNT); }
int CListBox::GetCurSel() const { return (int)SendMessage(LB_GETCURSEL); }
int CListBox::SetCurSel(int index) { return (int)SendMessage(LB_SETCURSEL, (WPARAM)index); }
int CListBox::GetSel(int index) const { return (int)SendMessage(LB_GETSEL, (WPARAM)index); }
// LB_SETSEL takes the state first and the index second, the reverse of this method's parameters.
int CListBox::SetSel(int index, BOOL select) { return (int)SendMessage(LB_SETSEL, select, index); }
int CListBox::GetSelCount() const { return (int)SendMessage(LB_GETSELCOUNT); }
int CListBox::GetSelItems(int maxItems, int* items) const { return (int)SendMessage(LB_GETSELITEMS, (WPARAM)maxItems, (LPARAM)items); }
int CListBox::GetText(int index, char* buffer) const { return (int)SendMessage(LB_GETTEXT, (WPARAM)index, (LPARAM)buffer); }
// Asks for the length first to size the buffer, with one byte more for the terminator. A bad index
// gives an empty text.
void CListBox::GetText(int index, CString& text) const
{
    const int n = GetTextLen(index);
    if (n < 0) {
        text = "";
        return;
    }
    std::string buffer((size_t)n + 1, '\0');
    GetText(index, buffer.data());
    text = buffer.c_str();
}
int CListBox::GetTextLen(int index) const { return (int)SendMessage(LB_GETTEXTLEN, (WPARAM)index); }
int CListBox::FindString(int start, const char* text) const { return (int)SendMessage(LB_FINDSTRING, (WPARAM)start, (LPARAM)text); }
int CListBox::FindStringExact(int start, const char* text) const { return (int)SendMessage(LB_FINDSTRINGEXACT, (WPARAM)start, (LPARAM)text); }
int CListBox::SelectString(int start, const char* text) { return (int)SendMessage(LB_SELECTSTRING, (WPARAM)start, (LPARAM)text); }
// A bad index comes back as LB_ERR cast to unsigned, with all bits set.
uintptr_t CListBox::GetItemData(int index) const { return (uintptr_t)SendMessage(LB_GETITEMDATA, (WPARAM)index); }
int CListBox::SetItemData(int index, uintptr_t data) { return (int)SendMessage(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data); }
int CListBox::GetTopIndex() const { return (int)SendMessage(LB_GETTOPINDEX); }
int CListBox::SetTopIndex(int index) { return (int)SendMessage(LB_SETTOPINDEX, (WPARAM)index); }
int CListBox::GetItemRect(int index, RECT* rect) const { return (int)SendMessage(LB_GETITEMRECT, (WPARAM)index, (LPARAM)rect); }
// Rows share one height, so the index has no effect on the answer.
int CListBox::GetItemHeight(int index) const { return (int)SendMessage(LB_GETITEMHEIGHT, (WPARAM)index); }
// The procedure reads the low word and holds it between 1 and 255, so 0 becomes 1.
int CListBox::SetItemHeight(int index, UINT height) { return (int)SendMessage(LB_SETITEMHEIGHT, (WPARAM)index, MAKELPARAM(height, 0)); }
