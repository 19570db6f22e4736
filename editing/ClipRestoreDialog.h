#pragma once
// Asks what to do with a clip whose media file is missing: look for it in
// another folder (Retry), skip it, or skip all the rest.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipRestoreDialog : public CCustomDialog {
public:
    explicit ClipRestoreDialog(CWnd* parent = nullptr);

    int m_Action = 0;            // 0 retry, 1 skip this, 2 skip all
    CString m_RetryDirectory;    // ends with a backslash once picked
    CString m_FileName;
    CString m_CurrentPath;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    afx_msg void OnRetry();
    DECLARE_MESSAGE_MAP()

private:
    CCustomCheckButton m_Buttons[3];
};
