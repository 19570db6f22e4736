#pragma once
// Asks for a clip's new playback speed in percent, with the frame mode of
// variable speed, the bandwidth trimmer and whether the clip keeps its
// length. At exactly 100 % it starts from the remembered defaults.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipSpeedDialog : public CCustomDialog {
public:
    explicit ClipSpeedDialog(CWnd* parent = nullptr);

    int m_KeepDur = 0;
    float m_NewSpeed = 100.0f;       // percent, 1..20000
    float m_CurrentSpeed = 100.0f;   // percent, set by the caller
    int m_VarSpeedMode = 0;          // 0 both fields, 1 field 1, 2 field 2, 3 progressive
    int m_CurTrimVal = 0;            // 0..100
    int m_SaveAsDefault = 0;
    // The mode and trimmer the dialog showed when it opened: at normal speed
    // the remembered ones, so an answer equal to them is no choice of the user's.
    int m_ShownVarSpeedMode = 0;
    int m_ShownTrimVal = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnReset();
    afx_msg void OnTakeCurrentSpeed();
    afx_msg void OnSpinDelta(NMHDR* header, LRESULT* result);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowTrimValue();

    CCustomSliderCtrl m_TrimSlider;
    CCustomCheckButton m_Buttons[6];
};
