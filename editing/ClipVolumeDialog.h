#pragma once
// Asks for a clip's gain on a vertical slider: 0 at the top is +20, 20 is
// unity, 100 at the bottom is -80.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipVolumeDialog : public CCustomDialog {
public:
    explicit ClipVolumeDialog(CWnd* parent = nullptr);

    float m_Gain = 20.0f;   // slider position, 0..100

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnClear();
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    DECLARE_MESSAGE_MAP()

private:
    void ShowValue();

    CCustomSliderCtrl m_GainSlider;
};
