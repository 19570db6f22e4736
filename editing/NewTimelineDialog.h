#pragma once
// Names and describes a timeline: a new one (mode 0), one whose file name
// is fixed (1), or one shown for information only (2, "Timeline Recapture").

#include "app/CustomDialog.h"

class NewTimelineDialog : public CCustomDialog {
public:
    explicit NewTimelineDialog(int mode, CWnd* parent = nullptr);

    CString m_FileName;
    CString m_Folder;        // where timeline files are kept, ending with a backslash
    int m_Mode;              // 0 new, 1 file name fixed, 2 information only
    CString m_Title;
    CString m_Note;
    CString m_StartTime;     // clock text
    CString m_Duration;      // clock text
    CString m_Info;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnFileNameKillFocus();
    DECLARE_MESSAGE_MAP()
};
