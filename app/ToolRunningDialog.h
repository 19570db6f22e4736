#pragma once
// The modal box shown while an external tool runs: the windows stay painted
// and answer, and Stop waiting ends the tool (our child only).

#include "app/CustomDialog.h"

class CToolRunningDialog : public CCustomDialog {
public:
    CToolRunningDialog(HANDLE process, CWnd* parent);

    BOOL OnInitDialog() override;
    // Stop waiting.
    void OnCancel() override;

    BOOL m_Stopped = FALSE;

protected:
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    HANDLE m_Process;
};

// Runs the box until the process ends or the user stops waiting (the
// process is then ended). Returns once the process is gone.
void WaitForToolInModalBox(HANDLE process, CWnd* parent);
