/*
 * Keeps a modal box open over a running child process and polls the process handle from a timer,
 * so messages are still handled during the wait. The box closes with IDOK when the process ends by
 * itself, while cancelling ends the process first. The handle is tested before the box opens, so a
 * finished process shows none.
 */
#include "app/ToolRunningDialog.h"

#include "platform/ui/Mfc.h"
#include "res/ExternalToolsIds.h"

namespace {
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT kPollMs = 100;
constexpr DWORD kEndChildMs = 2000;
}

BEGIN_MESSAGE_MAP(CToolRunningDialog, CCustomDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CToolRunningDialog::CToolRunningDialog(HANDLE process, CWnd* parent)
    : CCustomDialog(IDD_TOOL_RUNNING, parent), m_Process(process)
{
}

BOOL CToolRunningDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    SetTimer(kPollTimer, kPollMs);
    return TRUE;
}

void CToolRunningDialog::OnTimer(UINT_PTR id)
{
    if (id != kPollTimer)
        return;
    // A zero timeout only asks for the state and never blocks the message loop.
    if (WaitForSingleObject(m_Process, 0) == WAIT_OBJECT_0) {
        KillTimer(kPollTimer);
        EndDialog(IDOK);
    }
}

void CToolRunningDialog::OnCancel()
{
    KillTimer(kPollTimer);
    m_Stopped = TRUE;
    EndChildProcess(m_Process, kEndChildMs);
    EndDialog(IDCANCEL);
}

void WaitForToolInModalBox(HANDLE process, CWnd* parent)
{
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) {
        CToolRunningDialog box(process, parent);
        box.DoModal();
    }
    // A box ended some other way (a test's hook, a closed owner) still leaves no child behind.
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0)
        EndChildProcess(process, kEndChildMs);
}
