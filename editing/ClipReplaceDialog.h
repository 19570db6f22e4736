#pragma once
// Asks how a clip dropped onto another takes its length (the source's or
// the target's) and its effects. The effects choice is remembered.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipReplaceDialog : public CCustomDialog {
public:
    explicit ClipReplaceDialog(CWnd* parent = nullptr);

    int m_DurationChoice = 0;          // 0 source duration, 1 target duration
    int m_SourceDurationAllowed = 1;
    int m_TargetDurationAllowed = 1;
    int m_EffectOption = -1;           // 0 target's, 1 copy source's, 2 none; -1: the remembered one

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CCustomCheckButton m_Buttons[5];
};
