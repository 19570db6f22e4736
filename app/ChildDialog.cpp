/*
 * Keeps one window per panel: CreateOnce makes it, showing and hiding reuse it, and DestroyChild
 * or the destructor ends it. OK, Cancel and closing first call OnHideChild so the derived panel
 * can stop its work.
 */
#include "app/ChildDialog.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"

BEGIN_MESSAGE_MAP(CChildDialog, CDialog)
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CChildDialog::CChildDialog(int templateId, CWnd* host)
    : CDialog(templateId, host), m_pHost(host), m_BackgroundBrush(SFONDO_WINDOW), m_EditBrush(COLOR_BK_TEXT_EDIT),
      m_TemplateId(templateId), m_GradientA(SKIN_GRADIENT_A), m_GradientB(SKIN_GRADIENT_B)
{
}

CChildDialog::~CChildDialog()
{
    // Virtual calls no longer reach the derived class here, so a panel with something to stop
    // calls DestroyChild from its own destructor.
    if (m_hWnd)
        DestroyWindow();
    m_Created = 0;
    m_Shown = 0;
}

void CChildDialog::CreateOnce()
{
    // The flag is set only on success, so a failed creation is tried again at the next call.
    if (!m_Created && Create(m_TemplateId, m_pHost))
        m_Created = 1;
}

void CChildDialog::ShowChild(CWnd* parent)
{
    CreateOnce();
    if (!m_Created)
        return;
    SetParent(parent);
    if (parent)
        m_Closable = 0;
    ShowWindow(SW_SHOW);
    m_Shown = 1;
}

void CChildDialog::CreateHidden(int eraseMode)
{
    // Stored before the window exists, so its first erase already uses this mode.
    m_EraseMode = eraseMode;
    CreateOnce();
    if (m_Created)
        ShowWindow(SW_HIDE);
    m_Shown = 0;
}

void CChildDialog::Hide()
{
    m_Shown = 0;
    if (m_Created)
        ShowWindow(SW_HIDE);
}

void CChildDialog::DestroyChild()
{
    // Destroying the window calls OnHideChild again through OnDestroy, so overrides must bear
    // repeated calls.
    OnHideChild();
    if (m_hWnd)
        DestroyWindow();
    m_Created = 0;
    m_Shown = 0;
}

void CChildDialog::HideAndStop()
{
    OnHideChild();
    if (m_Closable)
        Hide();
}

// One body for OK and Cancel: a panel is never ended like a modal dialog.
void CChildDialog::OnOK() { HideAndStop(); }
void CChildDialog::OnCancel() { HideAndStop(); }

BOOL CChildDialog::PreTranslateMessage(MSG* pMsg)
{
    // Return and Escape are swallowed in an embedded panel before the dialog can turn them into OK
    // or Cancel.
    if (!m_Closable && pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CChildDialog::OnClose()
{
    OnHideChild();
    Hide();
}

void CChildDialog::OnDestroy()
{
    OnHideChild();
    m_Shown = 0;
    CDialog::OnDestroy();
}

BOOL CChildDialog::OnEraseBkgnd(CDC* dc)
{
    if (SkinEraseBackground(this, dc, m_EraseMode, m_GradientA, m_GradientB))
        return TRUE;
    return CDialog::OnEraseBkgnd(dc);
}

HBRUSH CChildDialog::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    const HBRUSH base = CDialog::OnCtlColor(dc, wnd, ctlColor);
    return SkinCtlColor(dc, ctlColor, base, m_BackgroundBrush, m_EditBrush);
}

void CChildDialog::OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis)
{
    CWnd::OnDrawItem(idCtl, dis);
}
