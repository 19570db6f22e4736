#pragma once
// Asks for a transition length as clock timecode text; it starts from the
// remembered length.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipTransitionDurDialog : public CCustomDialog {
public:
    explicit ClipTransitionDurDialog(CWnd* parent = nullptr);

    // The remembered length into the text (also for callers that never run it).
    void LoadDefault();

    CString m_Duration = "00:00:01:00";
    int m_SaveAsDefault = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnClear();
    DECLARE_MESSAGE_MAP()

private:
    CCustomCheckButton m_SaveButton;
};
