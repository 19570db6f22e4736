#pragma once
// Asks for an audio clip's panning on a slider from left (0) to right
// (100), and whether it is muted. Near the middle the slider snaps to 50
// unless Ctrl is held.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipPanningDialog : public CCustomDialog {
public:
    explicit ClipPanningDialog(CWnd* parent = nullptr);

    int m_Mute = 0;
    float m_Pan = 50.0f;   // 0..100

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowValues();

    CCustomSliderCtrl m_PanSlider;
    CCustomCheckButton m_MuteButton;
};
