#pragma once
// The two-channel VU strip of the master output ("Main") and of "Preview":
// two level bars, two faders with their values, a link switch and the
// saturation warning.

#include "app/ChildDialog.h"
#include "app/GradientButton.h"
#include "platform/ui/BitmapSlider.h"

#include <atomic>

class VUMeterDialog2C : public CChildDialog {
public:
    explicit VUMeterDialog2C(CWnd* parent);
    ~VUMeterDialog2C() override;

    void SetFaders(float left, float right);
    void GetFaders(float* left, float* right);
    void SetLevels(float left, float right, BOOL saturated);
    void UpdateFaderTexts();
    void LayoutControls();

    int m_Link = 0;
    int m_Main = 0;
    std::atomic<float> m_LeftFader{0}, m_RightFader{0};
    std::atomic<float> m_LeftLevel{0}, m_RightLevel{0};
    std::atomic<float> m_LastLeft{-1.0f}, m_LastRight{-1.0f};
    RECT m_MeterRect{0, 0, 0, 0};
    CBitmapSlider m_FaderLeft, m_FaderRight;
    GradientButton m_LinkButton;
    CStatic m_LeftText, m_RightText, m_Title;
    CString m_TitleText;
    CBitmap m_LevelBitmap;
    int m_FaderChanged = 0;
    std::atomic<int> m_Saturated{0};

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg void OnLink();
    afx_msg LRESULT OnFaderMoved(WPARAM id, LPARAM pos);
    afx_msg LRESULT OnFaderReleased(WPARAM id, LPARAM pos);
    DECLARE_MESSAGE_MAP()
};
