#pragma once
// Names the recapture timeline and chooses the head and tail handles of a
// batch recapture; the handles can be kept as the default.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class TimelineRecaptureDialog : public CCustomDialog {
public:
    explicit TimelineRecaptureDialog(CWnd* parent = nullptr);

    CString m_FileName;
    CString m_Title;
    CString m_Note;
    CString m_StartTime;      // clock text
    CString m_Duration;       // clock text
    CString m_Info;
    int m_HandlesIndex = 0;   // frames, 0 to 30
    int m_UseAsDefault = 0;
    CString m_BatchListFileName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnTakeValues();
    DECLARE_MESSAGE_MAP()

private:
    CCustomCheckButton m_UseDefaultButton;
};
