#pragma once
// The one-channel VU strip of one audio track: title, level display with its
// scale, a fader and the fader's value. The view's display thread sets the
// level and fader; painting stays on the UI thread.

#include "app/ChildDialog.h"
#include "platform/ui/BitmapSlider.h"

#include <atomic>
#include <cstdint>
#include <thread>

extern std::atomic<int64_t> g_LastFaderTrackId;

// Draws a meter: the unlit half of the bitmap over the whole rectangle, the
// lit half bottom-aligned for the level, then the scale.
void DrawMeterBar(CDC* dc, CDC* bitmapDc, int bitmapWidth, int bitmapHeight, const RECT& meter, int x, int width,
                  float level);
void DrawMeterScale(CDC* dc, const RECT& meter, COLORREF color);
// The meter part of a strip (below the texts) is painted again; any thread.
void InvalidateMeter(CWnd* strip);
constexpr int kMeterTop = 37;

class VUMeterDialog1C : public CChildDialog {
public:
    explicit VUMeterDialog1C(CWnd* parent);
    ~VUMeterDialog1C() override;

    void SetFader(float value);
    bool ApplyPendingFader();  // whether a value was pending
    void GetFader(float* out);
    void SetLevel(float value);
    void UpdateFaderText();
    void LayoutControls();
    CString FaderText() const { return m_FaderText; }

    int m_NoFader = 0;
    std::atomic<float> m_FaderValue{0};
    std::atomic<float> m_Level{0};
    std::atomic<float> m_LastLevel{-1.0f};
    RECT m_MeterRect{0, 0, 0, 0};
    RECT m_TextRect{0, 0, 0, 0};
    CBitmapSlider m_Fader;
    CStatic m_Title;
    CString m_TitleText;
    CBitmap m_LevelBitmap;
    int64_t m_TrackId = 0;
    CString m_FaderText = "000";
    std::atomic<int> m_FaderPending{0};
    std::thread::id m_UiThread = std::this_thread::get_id();

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    afx_msg LRESULT OnFaderMoved(WPARAM id, LPARAM pos);
    DECLARE_MESSAGE_MAP()
};
