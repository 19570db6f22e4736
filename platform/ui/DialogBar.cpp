/*
 * Makes a child window from a dialog template and ties its controls to the surrounding frame.
 * Clicks the bar does not handle itself are sent to the parent as commands, and an idle message
 * from the frame's side makes the bar update its controls against the frame's handlers. Keys are
 * offered to the focused control before accelerators see them.
 */
#include "platform/ui/DialogBar.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WindowSystem.h"

IMPLEMENT_DYNAMIC(CDialogBar, CWnd)

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    const UiDialogRes* res = UiFindDialogResource((int)templateId);
    if (!res || !parent)
        return FALSE;
    m_dwStyle = style;
    m_sizeDefault = CSize(UiDialogUnitsToPixelsX(res->cx, res), UiDialogUnitsToPixelsY(res->cy, res));
    RECT r{0, 0, m_sizeDefault.cx, m_sizeDefault.cy};
    // Only the visible bit of style reaches the window; the full value stays in m_dwStyle. The bar
    // starts at the origin and a frame parent then lays it out.
    if (!CWnd::CreateEx(0, "#32770", "", WS_CHILD | (style & WS_VISIBLE) | WS_CLIPCHILDREN, r, parent, id))
        return FALSE;
    SendMessage(WM_SETFONT, (WPARAM)UiTemplateFont(res), FALSE);
    UiCreateTemplateControls(m_hWnd, res);
    UpdateData(FALSE);
    if (auto* frame = dynamic_cast<CFrameWnd*>(parent))
        frame->RecalcLayout();
    return TRUE;
}

BOOL CDialogBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    // The bar's buttons stand for the frame's commands.
    if (CWnd* owner = GetParent()) {
        // The zero lParam makes the click look like a menu command, with no control behind it.
        owner->SendMessage(WM_COMMAND, wParam, 0);
        return TRUE;
    }
    return FALSE;
}

BOOL CDialogBar::PreTranslateMessage(MSG* pMsg)
{
    // Keys its controls take (digits in an edit) are theirs; the rest go on to
    // the frame's accelerators, Tab moving between the controls.
    if (pMsg->message < WM_KEYDOWN || pMsg->message > WM_SYSCHAR || !m_hWnd)
        return FALSE;
    if (::UiDispatchKeyToControl(m_hWnd, pMsg))
        return TRUE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && ::IsChild(m_hWnd, pMsg->hwnd))
        return ::IsDialogMessageA(m_hWnd, pMsg);
    return FALSE;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    std::vector<HWND> kids;
    {
        // Handles are copied under the lock and used after its release, as update handlers may
        // change the window tree.
        std::lock_guard<std::recursive_mutex> guard(uiwin::TreeLock());
        if (UiWindow* w = uiwin::Lookup(m_hWnd))
            for (UiWindow* c : w->children)
                kids.push_back(ToHandle(c));
    }
    for (HWND k : kids) {
        const int id = ::GetDlgCtrlID(k);
        // Controls without a usable id, such as labels with 0xFFFF, stand for no command.
        if (id <= 0 || id == 0xFFFF)
            continue;
        CCmdUI ui;
        ui.m_nID = (UINT)id;
        ui.m_pOther = CWnd::FromHandle(k);
        // Only buttons follow their commands' enabled state; other controls keep theirs.
        const bool button = !strcmp(GetUiClassName(k), "Button");
        ui.DoUpdate(target, disableIfNoHandler && button);
    }
}

LRESULT CDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IDLEUPDATECMDUI) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
            OnUpdateCmdUI(frame, m_bAutoDisable);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
