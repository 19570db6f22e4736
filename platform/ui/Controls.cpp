// The thin control classes over their window classes' messages.

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/ScrollBar.h"
#include "platform/ui/SliderCtrl.h"
#include "platform/ui/Static.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowSystem.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The class name picks the procedure that answers the BM_ messages sent by the methods below.
    return CWnd::Create("Button", caption, style, rect, parent, id);
}
int CButton::GetCheck() const { return (int)SendMessage(BM_GETCHECK); }
void CButton::SetCheck(int check) { SendMessage(BM_SETCHECK, (WPARAM)check); }
// The answer packs the check state together with the pushed and focus bits, so test it with masks
// rather than comparing it whole.
UINT CButton::GetState() const { return (UINT)SendMessage(BM_GETSTATE); }
void CButton::SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
// The low word holds the button's own style bits and the high word the WS_ ones: 0x50010009 gives
// 0x0009.
UINT CButton::GetButtonStyle() const { return GetStyle() & 0xFFFF; }
void CButton::SetButtonStyle(UINT style, BOOL redraw) { SendMessage(BM_SETSTYLE, style, redraw); }
// By the Win32 rule the answer is the bitmap shown before. Nothing is deleted here, so both
// bitmaps remain the business of whoever owns them.
HBITMAP CButton::SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap)); }
HBITMAP CButton::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
// Draws nothing; the picture of an owner-drawn button has to come from elsewhere, such as a
// derived class.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CStatic::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("Static", text, style, rect, parent, id);
}
// As with the button's bitmap, the earlier handle comes back and is not deleted.
HBITMAP CStatic::SetBitmap(HBITMAP bitmap) { return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, (LPARAM)bitmap)); }
HBITMAP CStatic::GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
void CStatic::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("Edit", "", style, rect, parent, id);
}
void CEdit::LimitText(int maxChars) { SendMessage(EM_LIMITTEXT, (WPARAM)maxChars); }
UINT CEdit::GetLimitText() const { return (UINT)SendMessage(0x00D5); }
// The last argument is ignored. By the Win32 convention 0 and -1 select the whole text.
void CEdit::SetSel(int start, int end, BOOL) { SendMessage(EM_SETSEL, (WPARAM)start, end); }
void CEdit::GetSel(int& start, int& end) const
{
    // The message writes DWORDs through the two pointers, so it gets locals of that type and the
    // caller's ints are filled afterwards.
    DWORD a = 0, b = 0;
    SendMessage(EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    start = (int)a;
    end = (int)b;
}
// The packed form has 16 bits each for start (low word) and end (high word); for longer texts use
// the overload with two references.
DWORD CEdit::GetSel() const { return (DWORD)SendMessage(EM_GETSEL); }
// The undo argument is ignored: wParam is always 0, which asks for a replacement that can't be
// undone.
void CEdit::ReplaceSel(const char* text, BOOL) { SendMessage(EM_REPLACESEL, 0, (LPARAM)text); }
BOOL CEdit::SetReadOnly(BOOL readOnly) { return (BOOL)SendMessage(EM_SETREADONLY, readOnly); }
// Removes the selected text only; with nothing selected the text stays as it is.
void CEdit::Clear() { ReplaceSel(""); }

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("ScrollBar", "", style, rect, parent, id);
}
// SB_CTL because the window is itself the scroll bar, not the owner of one; UiSetScrollInfo
// refuses other kinds.
BOOL CScrollBar::SetScrollInfo(SCROLLINFO* info, BOOL redraw) { return UiSetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
BOOL CScrollBar::GetScrollInfo(SCROLLINFO* info, UINT mask)
{
    if (!info)
        return FALSE;
    // The mask argument replaces whatever the caller had put into the structure.
    info->fMask = mask;
    return UiGetScrollInfo(m_hWnd, SB_CTL, info);
}
int CScrollBar::GetScrollPos() const { return (int)SendMessage(SBM_GETPOS); }
int CScrollBar::SetScrollPos(int pos, BOOL redraw) { return (int)SendMessage(SBM_SETPOS, (WPARAM)pos, redraw); }
void CScrollBar::GetScrollRange(int* minPos, int* maxPos) const { SendMessage(SBM_GETRANGE, (WPARAM)minPos, (LPARAM)maxPos); }
void CScrollBar::SetScrollRange(int minPos, int maxPos, BOOL redraw)
{
    // Both message parameters are taken by the ends of the range, which leaves no room for a
    // redraw flag; hence the separate Invalidate.
    SendMessage(SBM_SETRANGE, (WPARAM)minPos, maxPos);
    if (redraw)
        Invalidate();
}
int CScrollBar::GetScrollLimit()
{
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
    // The last position the thumb can reach, with the final page in full view: a range up to 99
    // with a page of 10 gives 99 - 9 = 90. A page of 0 or 1 takes nothing off, so the limit is
    // nMax itself.
    return si.nMax - std::max<int>(0, (int)si.nPage - 1);
}
void CScrollBar::ShowScrollBar(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
// Works on the whole control: 0 enables it and any other value disables it, with no state for a
// single arrow.
BOOL CScrollBar::EnableScrollBar(UINT arrows) { return EnableWindow(arrows == 0); }

BOOL UiSetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (bar != SB_CTL)
        return FALSE;   // windows' own scroll bars come with the frames of later controls
    return (BOOL)(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, (LPARAM)info) >= 0);
}

BOOL UiGetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (bar != SB_CTL)
        return FALSE;
    // The fMask set by the caller says which fields are wanted, so it must be filled in before the
    // call.
    return (BOOL)SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, (LPARAM)info);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("msctls_trackbar32", "", style, rect, parent, id);
}
void CSliderCtrl::SetRange(int minPos, int maxPos, BOOL redraw)
{
    // The lower end goes in without a redraw, so that changing both ends asks for one repaint at
    // most.
    SendMessage(TBM_SETRANGEMIN, FALSE, minPos);
    SendMessage(TBM_SETRANGEMAX, redraw, maxPos);
}
void CSliderCtrl::GetRange(int& minPos, int& maxPos) const
{
    minPos = GetRangeMin();
    maxPos = GetRangeMax();
}
void CSliderCtrl::SetRangeMin(int minPos, BOOL redraw) { SendMessage(TBM_SETRANGEMIN, redraw, minPos); }
void CSliderCtrl::SetRangeMax(int maxPos, BOOL redraw) { SendMessage(TBM_SETRANGEMAX, redraw, maxPos); }
int CSliderCtrl::GetRangeMin() const { return (int)SendMessage(TBM_GETRANGEMIN); }
int CSliderCtrl::GetRangeMax() const { return (int)SendMessage(TBM_GETRANGEMAX); }
int CSliderCtrl::GetPos() const { return (int)SendMessage(TBM_GETPOS); }
// Here wParam is the redraw flag and lParam the position; TRUE lets the thumb move on screen at
// once.
void CSliderCtrl::SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
int CSliderCtrl::SetPageSize(int size) { return (int)SendMessage(TBM_SETPAGESIZE, 0, size); }
int CSliderCtrl::GetPageSize() const { return (int)SendMessage(TBM_GETPAGESIZE); }
int CSliderCtrl::SetLineSize(int size) { return (int)SendMessage(TBM_SETLINESIZE, 0, size); }
int CSliderCtrl::GetLineSize() const { return (int)SendMessage(TBM_GETLINESIZE); }
void CSliderCtrl::SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, (WPARAM)freq); }

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SysTabControl32", "", style, rect, parent, id);
}
// The mask names only the text, so the image -1 and the parameter 0 are placeholders that don't
// count.
LONG CTabCtrl::InsertItem(int item, const char* text) { return InsertItem(TCIF_TEXT, item, text, -1, 0); }
LONG CTabCtrl::InsertItem(int item, TCITEM* tcItem) { return (LONG)SendMessage(TCM_INSERTITEM, (WPARAM)item, (LPARAM)tcItem); }
LONG CTabCtrl::InsertItem(UINT mask, int item, const char* text, int image, LPARAM param)
{
    TCITEM t{};
    t.mask = mask;
    // The cast is needed because TCITEM also serves for reading text back, where pszText is a
    // buffer to write to; an insertion only reads it.
    t.pszText = const_cast<char*>(text);
    t.iImage = image;
    t.lParam = param;
    return InsertItem(item, &t);
}
BOOL CTabCtrl::DeleteItem(int item) { return (BOOL)SendMessage(TCM_DELETEITEM, (WPARAM)item); }
BOOL CTabCtrl::DeleteAllItems() { return (BOOL)SendMessage(TCM_DELETEALLITEMS); }
int CTabCtrl::GetItemCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
// By the Win32 convention -1 means that no tab is selected.
int CTabCtrl::GetCurSel() const { return (int)SendMessage(TCM_GETCURSEL); }
int CTabCtrl::SetCurSel(int item) { return (int)SendMessage(TCM_SETCURSEL, (WPARAM)item); }
BOOL CTabCtrl::GetItemRect(int item, RECT* rect) const { return (BOOL)SendMessage(TCM_GETITEMRECT, (WPARAM)item, (LPARAM)rect); }
BOOL CTabCtrl::GetItem(int item, TCITEM* tcItem) const { return (BOOL)SendMessage(TCM_GETITEM, (WPARAM)item, (LPARAM)tcItem); }
BOOL CTabCtrl::SetItem(int item, TCITEM* tcItem) { return (BOOL)SendMessage(TCM_SETITEM, (WPARAM)item, (LPARAM)tcItem); }
CSize CTabCtrl::SetItemSize(CSize size)
{
    // Width and height travel as 16-bit halves, 80 by 20 as 0x00140050, and the former size comes
    // back packed the same way. The casts to short keep the sign of each half.
    const LRESULT r = SendMessage(TCM_SETITEMSIZE, 0, MAKELPARAM(size.cx, size.cy));
    return CSize((short)LOWORD(r), (short)HIWORD(r));
}
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // A popup takes the parent as its owner and isn't clipped to it, so a tip can reach past the
    // window's edge. It starts with no size.
    return CWnd::CreateEx(WS_EX_TOPMOST, "tooltips_class32", nullptr, WS_POPUP | style, 0, 0, 0, 0,
                          parent ? parent->m_hWnd : nullptr, nullptr);
}
BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, const RECT* rect, UINT_PTR toolId)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof(ti);
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    // A tool is known by its window and id. With no id the whole window is the tool and its handle
    // serves as the id, which TTF_IDISHWND announces; with an id the tool is the given rectangle
    // inside the window.
    ti.uId = toolId ? toolId : (UINT_PTR)ti.hwnd;
    ti.uFlags = toolId ? 0 : TTF_IDISHWND;
    if (rect)
        ti.rect = *rect;
    ti.lpszText = text;
    return (BOOL)SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti);
}
BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, const RECT* rect, UINT_PTR toolId)
{
    const char* text = UiFindStringResource((int)textId);
    // A missing string still adds the tool, with an empty text.
    return AddTool(wnd, text ? text : "", rect, toolId);
}
void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti{};
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    // Must form the id just as AddTool does, or the tool won't be found.
    ti.uId = toolId ? toolId : (UINT_PTR)ti.hwnd;
    SendMessage(TTM_DELTOOL, 0, (LPARAM)&ti);
}
void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId)
{
    TOOLINFO ti{};
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    // The same pairing of window and id as in AddTool selects the tool whose text changes.
    ti.uId = toolId ? toolId : (UINT_PTR)ti.hwnd;
    ti.lpszText = text;
    SendMessage(TTM_UPDATETIPTEXT, 0, (LPARAM)&ti);
}
// Lets the tip see mouse messages meant for the tools' windows, from which it learns where the
// pointer is.
void CToolTipCtrl::RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, (LPARAM)msg); }
void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate); }
int CToolTipCtrl::GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
