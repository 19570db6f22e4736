/*
 * Extends a tree control with label editing that keeps its keys from the dialog, selection by
 * right click, an optional cursor and scrolling by timer. PreTranslateMessage sees keys before the
 * dialog does and treats them differently while a label edit is open.
 */
#include "app/EditTreeCtrl.h"

IMPLEMENT_DYNAMIC(CEditTreeCtrl, CTreeCtrl)

CTreeType::~CTreeType()
{
    if (!m_Entries)
        return;
    for (int i = 0; i <= m_Count; ++i)
        delete[] m_Entries[i].buffer;
    delete[] m_Entries;
}

BEGIN_MESSAGE_MAP(CEditTreeCtrl, CTreeCtrl)
    ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, OnBeginLabelEdit)
    ON_NOTIFY_REFLECT(NM_RCLICK, OnRightClick)
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDefaultNotify)
    ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnDefaultNotify)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnDefaultNotify)
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_WM_CONTEXTMENU()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CEditTreeCtrl::~CEditTreeCtrl()
{
    if (m_Handle)
        CloseHandle(m_Handle);
}

BOOL CEditTreeCtrl::PreTranslateMessage(MSG* pMsg)
{
    if (CEdit* edit = GetEditControl(); edit && edit->m_hWnd) {
        // The label edit gets every key, Return and Escape included, before
        // the dialog can take them as OK or Cancel.
        if (pMsg->message == WM_KEYDOWN) {
            m_EndedByInsert = pMsg->wParam == VK_INSERT ? 1 : 0;
            // Insert closes the edit and keeps the text, since FALSE means "do not cancel". The
            // flag tells this ending from others, and another key pressed in the edit clears it.
            if (m_EndedByInsert) {
                EndEditLabelNow(FALSE);
                return TRUE;
            }
        }
        TranslateMessage(pMsg);
        DispatchMessageA(pMsg);
        return TRUE;
    }
    // Outside an edit these two keys are swallowed and do not reach the tree.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_SPACE || pMsg->wParam == VK_OEM_PERIOD))
        return TRUE;
    return CTreeCtrl::PreTranslateMessage(pMsg);
}

void CEditTreeCtrl::OnBeginLabelEdit(NMHDR*, LRESULT* result)
{
    // The limit is set anew for each edit, as the tree creates a new edit control each time. The
    // zero result lets editing begin.
    if (CEdit* edit = GetEditControl())
        edit->SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(m_EditLimit), 0);
    *result = 0;
}

void CEditTreeCtrl::OnRightClick(NMHDR*, LRESULT* result)
{
    POINT pt{};
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    // A right click does not move the selection by itself, so the item under the mouse is selected
    // here; a click beside the items changes nothing.
    if (HTREEITEM item = HitTest(CPoint(pt)))
        SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    *result = 0;
}

void CEditTreeCtrl::OnDefaultNotify(NMHDR*, LRESULT* result) { *result = 0; }

BOOL CEditTreeCtrl::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (m_Cursor) {
        ::SetCursor(m_Cursor);
        return FALSE;
    }
    return CTreeCtrl::OnSetCursor(wnd, hitTest, message);
}

void CEditTreeCtrl::OnTimer(UINT_PTR id)
{
    // Timer 256 scrolls one line up, any other id one line down.
    SendMessage(WM_VSCROLL, id == 256 ? SB_LINEUP : SB_LINEDOWN, 0);
    CTreeCtrl::OnTimer(id);
}
