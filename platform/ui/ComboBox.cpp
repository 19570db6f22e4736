/*
 * Runs a combo box as two windows: the field, handled by UiComboBoxProc, and a list window that
 * exists only while dropped, handled by UiComboDropProc. The strings, the selection and the
 * highlighted row sit in one ComboData attached to the field; the list reaches it through the
 * combo handle in its DropData. A choice in the list is posted back to the field, which changes
 * the selection, closes the list and tells the parent. CComboBox holds none of this and turns its
 * calls into CB_ messages.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ItemStrings.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

constexpr int kFieldHeight = 22;
constexpr int kItemHeight = 18;
constexpr int kEditId = 1001;   // the edit field of a CBS_DROPDOWN combo

struct ComboData : UiControlData {
    ItemStrings items;
    // The selected index, or -1 for none; adding or deleting items must shift it so that it stays
    // on the same string.
    int cur = -1;
    // The height the combo was created with, field included; it limits how many rows the list
    // shows.
    int dropHeight = 100;
    HWND drop = nullptr;
    HWND edit = nullptr;
    // The row highlighted in the open list. It follows the mouse and changes nothing in cur until
    // a row is chosen.
    int hot = -1;
};

struct DropData : UiControlData {
    HWND combo = nullptr;
};

// The combo kind is a number in the low two style bits, not a set of flags: CBS_DROPDOWNLIST is 3
// and so contains the bits of both CBS_SIMPLE (1) and CBS_DROPDOWN (2). Hence the mask and the
// comparison.
bool HasEdit(HWND h) { return (GetWindowLongStyle(h) & 3) == CBS_DROPDOWN || (GetWindowLongStyle(h) & 3) == CBS_SIMPLE; }

std::string Arg(LPARAM l) { return l ? reinterpret_cast<const char*>(l) : ""; }

void ShowCurrentInEdit(HWND h, ComboData* d)
{
    if (d->edit && d->items.Valid(d->cur))
        SetWindowTextA(d->edit, d->items.At(d->cur).text.c_str());
}

// Closes the list and reports how it ended: CBN_SELENDOK or CBN_SELENDCANCEL first, then
// CBN_CLOSEUP. It does not touch the selection, so a caller with a new choice calls Select before
// it.
void CloseDrop(HWND h, ComboData* d, bool accept)
{
    if (!d->drop)
        return;
    HWND drop = d->drop;
    // Cleared before the window is destroyed and the parent is told, so that a nested call returns
    // at once and CB_GETDROPPEDSTATE already answers closed.
    d->drop = nullptr;
    if (GetCapture() == drop)
        ReleaseCapture();
    DestroyWindow(drop);
    uictl::Command(h, accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    uictl::Command(h, CBN_CLOSEUP);
    InvalidateRect(h, nullptr, TRUE);
}

void OpenDrop(HWND h, ComboData* d)
{
    if (d->drop)
        return;
    // Sent before the rows are counted, so a parent that fills the list in its CBN_DROPDOWN
    // handler gets a list of the right height.
    uictl::Command(h, CBN_DROPDOWN);
    // The list is a child of the combo's top-level window, above its other
    // children: opening it neither activates a window nor takes the focus.
    HWND top = GetAncestorTopLevel(h);
    if (!top)
        return;
    RECT r;
    GetWindowRect(h, &r);
    POINT tl{r.left, r.top};
    ScreenToClient(top, &tl);
    RECT area;
    GetClientRect(top, &area);
    const int fieldHeight = r.bottom - r.top;
    // With a creation height of 100 and a field of 22, (100 - 22) / 18 leaves 4 rows, so ten items
    // give a list of 4 * 18 + 2 = 74 pixels and two items one of 38. An empty list still gets one
    // row.
    const int rows = std::max(1, std::min(d->items.Count(), std::max(1, (d->dropHeight - fieldHeight) / kItemHeight)));
    const int height = rows * kItemHeight + 2;
    int y = tl.y + fieldHeight;
    if (y + height > area.bottom && tl.y - height >= 0)
        y = tl.y - height;   // no room below: it opens upwards
    d->hot = d->cur;
    d->drop = CreateWindowExA(0, "ComboLBox", "", WS_CHILD | WS_BORDER | WS_CLIPSIBLINGS, tl.x, y, r.right - r.left,
                              height, top, nullptr, nullptr, nullptr);
    if (!d->drop)
        return;
    // The list has no link to its combo until this line; messages sent while it is being created
    // therefore take the default path in UiComboDropProc.
    uictl::DataOf<DropData>(d->drop)->combo = h;
    SetWindowPos(d->drop, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(d->drop, SW_SHOWNA);
    // With the mouse captured, presses outside the list reach it too, which is how it learns that
    // it should close.
    SetCapture(d->drop);
}

// Changes the selection for a user's action. An invalid index or the one already selected does
// nothing, so CBN_SELCHANGE is sent for real changes alone. The CB_ messages set cur directly and
// do not notify.
void Select(HWND h, ComboData* d, int index, bool notify)
{
    if (!d->items.Valid(index) || index == d->cur)
        return;
    d->cur = index;
    ShowCurrentInEdit(h, d);
    InvalidateRect(h, nullptr, TRUE);
    if (notify)
        uictl::Command(h, CBN_SELCHANGE);
}

void PaintField(HWND h, ComboData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    uictl::FillBackground(h, hdc, WM_CTLCOLOREDIT, GetSysColor(COLOR_WINDOW));
    RECT r;
    GetClientRect(h, &r);
    RECT frame = r;
    dc->DrawEdge(&frame, EDGE_SUNKEN, BF_RECT);
    RECT arrow{r.right - 18, r.top + 2, r.right - 2, r.bottom - 2};
    dc->FillSolidRect(&arrow, GetSysColor(COLOR_BTNFACE));
    RECT arrowEdge = arrow;
    dc->DrawEdge(&arrowEdge, d->drop ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
    const COLORREF ink = IsWindowEnabled(h) ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    // Four rows, 7, 5, 3 and 1 pixels wide, each starting one pixel further right, make the
    // downward arrow.
    for (int i = 0; i < 4; ++i)
        dc->FillSolidRect(cx - 3 + i, cy - 1 + i, 7 - 2 * i, 1, ink);
    // With an edit field the child window shows the text; without one the field draws the selected
    // string itself.
    if (!d->edit && d->items.Valid(d->cur)) {
        HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
        RECT text{r.left + 4, r.top + 2, arrow.left - 2, r.bottom - 2};
        const bool focused = GetFocus() == h;
        if (focused) {
            dc->FillSolidRect(&text, GetSysColor(COLOR_HIGHLIGHT));
            dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            dc->SetTextColor(IsWindowEnabled(h) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT));
        }
        dc->SetBkMode(TRANSPARENT);
        RECT inner{text.left + 2, text.top, text.right, text.bottom};
        const std::string& t = d->items.At(d->cur).text;
        dc->DrawText(t.c_str(), (int)t.size(), &inner, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        if (old)
            dc->SelectObject(old);
    }
    EndPaint(h, &ps);
}

}  // namespace

LRESULT UiComboBoxProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ComboData* d = uictl::DataOf<ComboData>(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(l);
        d->items.SetSorted((GetWindowLongStyle(h) & CBS_SORT) != 0);
        // The height asked for at creation covers field and list. It is kept here because the
        // window is cut down to the field's 22 pixels just below.
        d->dropHeight = cs ? std::max(cs->cy, kFieldHeight) : 100;
        RECT r;
        GetClientRect(h, &r);
        // The window is the field; the list drops below it in a window of its own.
        SetWindowPos(h, nullptr, 0, 0, r.right, kFieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The edit field starts at 3 and is 22 narrower than the client area, so it ends one pixel
        // before the arrow button, which begins 18 from the right edge.
        if (HasEdit(h)) {
            d->edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 3, 3,
                                      std::max(0, (int)r.right - 22), kFieldHeight - 6, h,
                                      reinterpret_cast<HMENU>((intptr_t)kEditId), nullptr, nullptr);
        }
        return 0;
    }
    case WM_PAINT:
        PaintField(h, d);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        if (d->edit)
            SendMessageA(d->edit, WM_SETFONT, w, l);
        break;
    // The edit field's text is the combo's text, so the text messages go to it. A drop-down list
    // answers with the selected string, or with length 0 when nothing is selected.
    case WM_SETTEXT:
        if (d->edit)
            return SendMessageA(d->edit, WM_SETTEXT, w, l);
        break;
    case WM_GETTEXT:
        if (d->edit)
            return SendMessageA(d->edit, WM_GETTEXT, w, l);
        return d->items.Valid(d->cur) ? uictl::CopyText(d->items.At(d->cur).text, reinterpret_cast<char*>(l), (int)w) : 0;
    case WM_GETTEXTLENGTH:
        if (d->edit)
            return SendMessageA(d->edit, WM_GETTEXTLENGTH, 0, 0);
        return d->items.Valid(d->cur) ? (LRESULT)d->items.At(d->cur).text.size() : 0;
    case WM_COMMAND:
        if ((HWND)l == d->edit && d->edit) {
            if (HIWORD(w) == EN_CHANGE)
                uictl::Command(h, CBN_EDITCHANGE);
            else if (HIWORD(w) == EN_SETFOCUS)
                uictl::Command(h, CBN_SETFOCUS);
            else if (HIWORD(w) == EN_KILLFOCUS)
                uictl::Command(h, CBN_KILLFOCUS);
        }
        return 0;
    case CB_ADDSTRING: {
        const int at = d->items.Add(Arg(l));
        // A sorted insert can land at or before the selection: with cur at 2 and the new string at
        // 1, the selected string moves to 3. Unsorted strings go to the end and leave cur alone.
        if (d->cur >= at && d->items.Count() > 1 && (GetWindowLongStyle(h) & CBS_SORT))
            ++d->cur;
        return at;
    }
    case CB_INSERTSTRING: {
        const int at = d->items.Insert((int)w, Arg(l));
        if (at >= 0 && d->cur >= at)
            ++d->cur;
        return at < 0 ? CB_ERR : at;
    }
    case CB_DELETESTRING:
        if (!d->items.Delete((int)w))
            return CB_ERR;
        // Deleting the selected item leaves nothing selected; deleting one before it moves the
        // index down by one.
        if (d->cur == (int)w)
            d->cur = -1;
        else if (d->cur > (int)w)
            --d->cur;
        InvalidateRect(h, nullptr, TRUE);
        return d->items.Count();
    case CB_RESETCONTENT:
        d->items.Clear();
        d->cur = -1;
        if (d->edit)
            SetWindowTextA(d->edit, "");
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case CB_GETCOUNT:
        return d->items.Count();
    case CB_GETCURSEL:
        return d->cur;
    case CB_SETCURSEL:
        // An index such as -1 clears the selection, and the answer is CB_ERR even though clearing
        // was what the caller wanted.
        if (!d->items.Valid((int)w)) {
            d->cur = -1;
            InvalidateRect(h, nullptr, TRUE);
            return CB_ERR;
        }
        d->cur = (int)w;
        ShowCurrentInEdit(h, d);
        InvalidateRect(h, nullptr, TRUE);
        return d->cur;
    case CB_GETLBTEXT:
        // The caller's buffer is as long as CB_GETLBTEXTLEN said, plus the NUL.
        if (!d->items.Valid((int)w) || !l)
            return CB_ERR;
        return uictl::CopyText(d->items.At((int)w).text, reinterpret_cast<char*>(l), (int)d->items.At((int)w).text.size() + 1);
    case CB_GETLBTEXTLEN:
        return d->items.Valid((int)w) ? (LRESULT)d->items.At((int)w).text.size() : CB_ERR;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return d->items.Find((int)w, Arg(l), m == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
        const int at = d->items.Find((int)w, Arg(l), false);
        if (at >= 0) {
            d->cur = at;
            ShowCurrentInEdit(h, d);
            InvalidateRect(h, nullptr, TRUE);
        }
        return at;
    }
    case CB_GETITEMDATA:
        return d->items.Valid((int)w) ? (LRESULT)d->items.At((int)w).data : CB_ERR;
    case CB_SETITEMDATA:
        if (!d->items.Valid((int)w))
            return CB_ERR;
        d->items.At((int)w).data = (uintptr_t)l;
        return 0;
    case CB_SHOWDROPDOWN:
        if (w)
            OpenDrop(h, d);
        else
            CloseDrop(h, d, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return d->drop != nullptr;
    case CB_LIMITTEXT:
        if (d->edit)
            SendMessageA(d->edit, EM_LIMITTEXT, w, 0);
        return TRUE;
    case WM_LBUTTONDOWN:
        if (!d->edit)
            SetFocus(h);
        if (d->drop)
            CloseDrop(h, d, false);
        else
            OpenDrop(h, d);
        return 0;
    case WM_KEYDOWN:
        if (w == VK_F4) {
            // F4 closes with acceptance, because the arrow keys have already changed the selection
            // while the list was open. Enter accepts as well, and Escape reports a cancel but does
            // not bring the earlier selection back.
            d->drop ? CloseDrop(h, d, true) : OpenDrop(h, d);
        } else if (w == VK_DOWN || w == VK_UP) {
            // With nothing selected, cur is -1: Down gives 0 and Up gives -2, which is clamped to
            // 0, so either key picks the first item.
            const int next = std::clamp(d->cur + (w == VK_DOWN ? 1 : -1), 0, d->items.Count() - 1);
            Select(h, d, next, true);
        } else if (d->drop && (w == VK_RETURN || w == VK_ESCAPE)) {
            CloseDrop(h, d, w == VK_RETURN);
        }
        return 0;
    case WM_SETFOCUS:
        if (d->edit)
            SetFocus(d->edit);
        else {
            uictl::Command(h, CBN_SETFOCUS);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_KILLFOCUS:
        if (!d->edit) {
            uictl::Command(h, CBN_KILLFOCUS);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_GETDLGCODE: {
        const MSG* msg = reinterpret_cast<const MSG*>(l);
        // While the list is open, or for F4 at any time, the combo asks for all keys; otherwise a
        // dialog would take Enter and Escape for its default and cancel buttons.
        const bool f4 = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F4;
        return DLGC_WANTARROWS | (d->drop || f4 ? DLGC_WANTALLKEYS : 0);
    }
    case WM_DESTROY:
        // The list is a child of the top-level window, not of the combo, so it does not go away
        // with the combo and is destroyed here. No close notifications are sent.
        if (d->drop) {
            HWND drop = d->drop;
            d->drop = nullptr;
            DestroyWindow(drop);
        }
        break;
    // The drop window's choices.
    case WM_USER + 0x7E0:
        // Selecting comes first, so the parent gets CBN_SELCHANGE before CBN_SELENDOK and
        // CBN_CLOSEUP. Choosing the row that is already selected sends just the last two.
        Select(h, d, (int)w, true);
        CloseDrop(h, d, true);
        return 0;
    case WM_USER + 0x7E1:
        CloseDrop(h, d, false);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

LRESULT UiComboDropProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    DropData* dd = uictl::DataOf<DropData>(h);
    ComboData* d = dd && dd->combo ? uictl::DataOf<ComboData>(dd->combo) : nullptr;
    if (!d)
        return DefWindowProcA(h, m, w, l);
    switch (m) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        CDC* dc = CDC::FromHandle(hdc);
        RECT r;
        GetClientRect(h, &r);
        dc->FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
        HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(dd->combo));
        dc->SetBkMode(TRANSPARENT);
        for (int i = 0; i < d->items.Count(); ++i) {
            RECT row{0, i * kItemHeight, r.right, (i + 1) * kItemHeight};
            const bool hot = i == d->hot;
            if (hot)
                dc->FillSolidRect(&row, GetSysColor(COLOR_HIGHLIGHT));
            dc->SetTextColor(GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            row.left += 4;
            const std::string& t = d->items.At(i).text;
            dc->DrawText(t.c_str(), (int)t.size(), &row, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
        if (old)
            dc->SelectObject(old);
        EndPaint(h, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE: {
        const int i = GET_Y_LPARAM(l) / kItemHeight;
        if (d->items.Valid(i) && i != d->hot) {
            d->hot = i;
            InvalidateRect(h, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        RECT r;
        GetClientRect(h, &r);
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        HWND combo = dd->combo;
        // Posted: closing destroys this window, which must not happen inside its own message.
        if (x >= 0 && y >= 0 && x < r.right && y < r.bottom && d->items.Valid(y / kItemHeight))
            PostMessageA(combo, WM_USER + 0x7E0, (WPARAM)(y / kItemHeight), 0);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        RECT r;
        GetClientRect(h, &r);
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        // A press outside the list closes it without a choice.
        if (x < 0 || y < 0 || x >= r.right || y >= r.bottom)
            PostMessageA(dd->combo, WM_USER + 0x7E1, 0, 0);
        return 0;
    }
    }
    return DefWindowProcA(h, m, w, l);
}

CComboBox::CComboBox() { uictl::RegisterClasses(); }

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ComboBox", "", style, rect, parent, id);
}
// These wrappers keep no copy of the items; the answers, CB_ERR included, come straight from
// UiComboBoxProc.
int CComboBox::AddString(const char* text) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)text); }
int CComboBox::InsertString(int index, const char* text) { return (int)SendMessage(CB_INSERTSTRING, (WPARAM)index, (LPARAM)text); }
int CComboBox::DeleteString(UINT index) { return (int)SendMessage(CB_DELETESTRING, index); }
void CComboBox::ResetContent() { SendMessage(CB_RESETCONTENT); }
int CComboBox::GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
int CComboBox::GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
int CComboBox::SetCurSel(int index) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)index); }
int CComboBox::GetLBText(int index, char* buffer) const { return (int)SendMessage(CB_GETLBTEXT, (WPARAM)index, (LPARAM)buffer); }
void CComboBox::GetLBText(int index, CString& text) const
{
    // The length is asked first because the procedure copies the whole string and its NUL without
    // knowing the buffer's size. An invalid index gives an empty text.
    const int n = GetLBTextLen(index);
    if (n < 0) {
        text = "";
        return;
    }
    std::string buffer((size_t)n + 1, '\0');
    GetLBText(index, buffer.data());
    text = buffer.c_str();
}
int CComboBox::GetLBTextLen(int index) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)index); }
int CComboBox::FindString(int start, const char* text) const { return (int)SendMessage(CB_FINDSTRING, (WPARAM)start, (LPARAM)text); }
int CComboBox::FindStringExact(int start, const char* text) const { return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)start, (LPARAM)text); }
int CComboBox::SelectString(int start, const char* text) { return (int)SendMessage(CB_SELECTSTRING, (WPARAM)start, (LPARAM)text); }
// An invalid index gives CB_ERR converted to uintptr_t, that is, all bits set.
uintptr_t CComboBox::GetItemData(int index) const { return (uintptr_t)SendMessage(CB_GETITEMDATA, (WPARAM)index); }
int CComboBox::SetItemData(int index, uintptr_t data) { return (int)SendMessage(CB_SETITEMDATA, (WPARAM)index, (LPARAM)data); }
void CComboBox::ShowDropDown(BOOL show) { SendMessage(CB_SHOWDROPDOWN, show); }
BOOL CComboBox::GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
BOOL CComboBox::LimitText(int maxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)maxChars); }
