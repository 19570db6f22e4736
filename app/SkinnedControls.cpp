/*
 * Gives the standard rebar, toolbar, slider, tab control and check box the look of the dark
 * scheme. Erase and colour messages are mostly passed to the shared helpers of SkinPaint, with the
 * control's own brushes, gradient colours and erase mode as arguments. The tab control and the
 * check box also take over WM_PAINT: the first draws itself entirely, the second lets the system
 * draw and then replaces the text. The brushes are members because Windows goes on using a brush
 * after the colour handler has returned it.
 */
#include "app/SkinnedControls.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"
#include "app/TCImageList.h"

// --- Rebar ---

BEGIN_MESSAGE_MAP(CCustomRebar, CReBar)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCustomRebar::CCustomRebar()
    : m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT), m_GradientA(TOOLBAR_BK_HI),
      m_GradientB(TOOLBAR_BK_LOW)
{
}

BOOL CCustomRebar::OnEraseBkgnd(CDC* dc)
{
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    // Reached for ERASE_DEFAULT, where the helper paints nothing and answers FALSE.
    return CReBar::OnEraseBkgnd(dc);
}

HBRUSH CCustomRebar::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    // The base handler runs first, while the arguments are evaluated, so the scheme's colours
    // replace what it set in the DC. Its brush survives only for control kinds the helper does not
    // know.
    return SkinCtlColor(dc, ctlColor, CReBar::OnCtlColor(dc, wnd, ctlColor), m_BackgroundBrush, m_EditBrush);
}

// --- Toolbar ---

BEGIN_MESSAGE_MAP(CCustomToolBar, CToolBar)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCustomToolBar::CCustomToolBar() : m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT) {}

BOOL CCustomToolBar::SetImageLists(int imageSize, UINT normalId, UINT hotId, UINT disabledId, COLORREF mask)
{
    struct ListMessage {
        UINT id;
        UINT message;
    };
    const ListMessage lists[] = {
        {normalId, TB_SETIMAGELIST}, {hotId, TB_SETHOTIMAGELIST}, {disabledId, TB_SETDISABLEDIMAGELIST}};
    BOOL all = TRUE;
    for (const ListMessage& l : lists) {
        // Only the disabled list may be left out. An id of 0 for the normal or hot list is still
        // tried, and a failure there counts in the result.
        if (l.id == 0 && l.message == TB_SETDISABLEDIMAGELIST)
            continue;
        CTCImageList list;
        // A failed list does not stop the others, so FALSE means that at least one is missing, not
        // that none was set.
        if (!list.CreateSquare(l.id, imageSize, mask)) {
            all = FALSE;
            continue;
        }
        // The toolbar keeps the list; the wrapper lets go of it.
        SendMessage(l.message, 0, (LPARAM)list.Detach());
    }
    return all;
}

BOOL CCustomToolBar::SetPadding(int cx, int cy)
{
    SendMessage(TB_SETPADDING, 0, MAKELPARAM(cx, cy));
    return TRUE;
}

BOOL CCustomToolBar::OnEraseBkgnd(CDC* dc)
{
    RECT client;
    GetClientRect(&client);
    // The toolbar has no erase mode: it paints this vertical gradient every time and never calls
    // the base handler.
    FillGradient(dc, client, TOOLBAR_BK_HI, TOOLBAR_BK_LOW, true);
    dc->SetTextColor(COLOR_FG_TEXT);
    return TRUE;
}

HBRUSH CCustomToolBar::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    return SkinCtlColor(dc, ctlColor, CToolBar::OnCtlColor(dc, wnd, ctlColor), m_BackgroundBrush, m_EditBrush);
}

// --- Slider ---

BEGIN_MESSAGE_MAP(CCustomSliderCtrl, CSliderCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCustomSliderCtrl::CCustomSliderCtrl()
    : m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT), m_GradientA(TOOLBAR_BK_HI),
      m_GradientB(TOOLBAR_BK_LOW)
{
}

BOOL CCustomSliderCtrl::OnEraseBkgnd(CDC* dc)
{
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    return CSliderCtrl::OnEraseBkgnd(dc);
}

HBRUSH CCustomSliderCtrl::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    return SkinCtlColor(dc, ctlColor, CSliderCtrl::OnCtlColor(dc, wnd, ctlColor), m_BackgroundBrush, m_EditBrush);
}

// --- Tab control ---

BEGIN_MESSAGE_MAP(CCustomTabCtrl, CTabCtrl)
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_PAINT()
    ON_WM_RBUTTONDOWN()
    ON_WM_RBUTTONUP()
END_MESSAGE_MAP()

CCustomTabCtrl::CCustomTabCtrl()
    : m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT), m_GradientA(WTOOLBAR_BK_HI),
      m_GradientB(WTOOLBAR_BK_LOW)
{
}

void CCustomTabCtrl::DrawItem(LPDRAWITEMSTRUCT dis)
{
    char text[256] = {};
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // At most 255 characters are asked for, and the zeroed buffer leaves an empty text if GetItem
    // fails.
    item.cchTextMax = sizeof text - 1;
    GetItem((int)dis->itemID, &item);
    CDC* dc = CDC::FromHandle(dis->hDC);
    dc->SetBkMode(TRANSPARENT);
    const int x = dis->rcItem.left + 5, y = dis->rcItem.top + 5;
    // The grey text goes down first and a selected tab gets green text at the same spot. The
    // second test also accepts ODA_SELECT alone, when only the selection has changed.
    if (dis->itemAction & ODA_DRAWENTIRE) {
        dc->SetTextColor(COLOR_GRAYHI_TEXT);
        dc->TextOut(x, y, CString(text));
    }
    if ((dis->itemState & ODS_SELECTED) && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        dc->SetTextColor(RGB(90, 255, 90));
        dc->TextOut(x, y, CString(text));
    }
}

// The whole control in the scheme: the background by erase mode, a frame
// round each tab (the selected one raised) and the items drawn by DrawItem.
void CCustomTabCtrl::OnPaint()
{
    CPaintDC dc(this);
    // The background is painted directly as part of this pass, before the tabs that lie on it.
    OnEraseBkgnd(&dc);
    const int selected = GetCurSel();
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r;
        if (!GetItemRect(i, &r))
            continue;
        if (i == selected)
            dc.FillSolidRect(&r, COLOR_BK_TEXT);
        dc.Draw3dRect(&r, i == selected ? BORDER_HILINE : GRAY_HILINE, GRAY_LINE);
        // The structure is filled by hand as the system would for an owner-drawn tab, so DrawItem
        // serves both callers. ODA_DRAWENTIRE makes it draw the text of each tab.
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_TAB;
        dis.CtlID = (UINT)GetDlgCtrlID();
        dis.itemID = (UINT)i;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = i == selected ? ODS_SELECTED : 0;
        dis.hwndItem = m_hWnd;
        dis.hDC = dc.m_hDC;
        dis.rcItem = r;
        DrawItem(&dis);
    }
}

BOOL CCustomTabCtrl::OnEraseBkgnd(CDC* dc)
{
    // Here mode 0 means a flat scheme colour rather than the system's background, so the helper
    // below sees only the other modes.
    if (m_EraseMode == ERASE_DEFAULT) {
        RECT client;
        GetClientRect(&client);
        dc->FillSolidRect(&client, COLOR_BK_TEXT_VIDEO);
        return TRUE;
    }
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    return CTabCtrl::OnEraseBkgnd(dc);
}

HBRUSH CCustomTabCtrl::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    return SkinCtlColor(dc, ctlColor, CTabCtrl::OnCtlColor(dc, wnd, ctlColor), m_BackgroundBrush, m_EditBrush);
}

// A right click switches tabs like a left click, so the parent's context
// menu acts on the tab under the pointer.
void CCustomTabCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    const int count = GetItemCount();
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            RECT r;
            // Only x is compared, with both edges included: for tabs spanning 0-60 and 60-120, a
            // click at 60 takes the first.
            if (GetItemRect(i, &r) && point.x >= r.left && point.x <= r.right) {
                SendMessage(TCM_SETCURSEL, (WPARAM)i, 0);
                break;
            }
        }
        // TCM_SETCURSEL does not notify the parent, so TCN_SELCHANGE is sent by hand. It goes out
        // whenever there are tabs, even if the selection stayed the same.
        NMHDR hdr{m_hWnd, (UINT_PTR)GetDlgCtrlID(), (UINT)TCN_SELCHANGE};
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_NOTIFY, (WPARAM)GetDlgCtrlID(), (LPARAM)&hdr);
    }
    (void)flags;
}

void CCustomTabCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    // The button-down handler has already switched the tab when this reaches the parent.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_RBUTTONUP, flags, MAKELPARAM(point.x, point.y));
}

// --- Check box ---

BEGIN_MESSAGE_MAP(CCustomCheckButton, CButton)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CCustomCheckButton::CCustomCheckButton()
{
    // The stock GUI font supplies the face and character set; only size, weight and underline are
    // replaced.
    LOGFONT lf{};
    CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT))->GetLogFont(&lf);
    lf.lfHeight = 12;
    lf.lfWidth = 6;
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = FALSE;
    m_Font.CreateFontIndirect(&lf);
}

// This hides the base method instead of overriding it, so calls must go through this class:
// through a base pointer the window would change but m_Enabled, which picks the text colour, would
// not.
void CCustomCheckButton::EnableWindow(BOOL enable)
{
    m_Enabled = enable ? 1 : 0;
    CButton::EnableWindow(enable);
}

void CCustomCheckButton::OnPaint()
{
    // The low four bits of the style hold the button type. Push buttons and group boxes keep the
    // system's drawing.
    const UINT kind = GetStyle() & 0x0F;
    const bool check = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    Default();   // the system draws the box (and its own text, painted over below)
    if (!check && !radio)
        return;
    RECT r;
    GetClientRect(&r);
    const bool leftText = (GetStyle() & BS_LEFTTEXT) != 0;
    // 15 pixels on the side of the box are left alone. A check box of 100 by 20 with its text on
    // the right gets the text area 15 to 101 across and 0 to 19 down.
    if (!leftText)
        r.left += 15;
    else
        r.right -= 15;
    if (radio) {
        r.top += 1;
        r.bottom += 1;
        r.right += 1;
    } else {
        r.bottom -= 1;
        r.right += 1;
    }
    char text[101] = {};
    GetWindowText(text, sizeof text);
    // Default has already handled the paint cycle, so the text goes on through a client DC.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&m_Font);
    // The fill wipes out the system's text before the new one is drawn.
    dc.FillSolidRect(&r, COLOR_BK_TEXT);
    dc.SetBkColor(COLOR_BK_TEXT);
    dc.SetTextColor(m_Enabled ? COLOR_FG_TEXT : COLOR_GRAY_TEXT);
    dc.DrawText(text, -1, &r, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
    dc.SelectObject(old);
}
