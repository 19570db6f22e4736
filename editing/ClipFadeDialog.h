#pragma once
// Asks for fade-in and fade-out lengths as clock timecode text. Audio and
// DMX fades share one set of remembered lengths, video fades keep their own.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipFadeDialog : public CCustomDialog {
public:
    explicit ClipFadeDialog(CWnd* parent = nullptr);

    // The remembered lengths into the two texts; the commands that fade
    // without asking call it on a dialog they never run.
    void LoadDefaults();

    CString m_FadeIn = "00:00:01:00";
    CString m_FadeOut = "00:00:01:00";
    int m_SaveAsDefault = 0;
    int m_Video = 0;
    int m_Dmx = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnReset();
    DECLARE_MESSAGE_MAP()

private:
    const char* RegistryKey() const;

    CCustomCheckButton m_SaveButton;
};
