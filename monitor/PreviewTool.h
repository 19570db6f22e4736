#pragma once
// The transport panel under the trim preview: Play/Pause, frame steps,
// segment jumps, the loop switch and the large timecode of the frame on show.
// A poll thread reads the kernel's status; a UI-thread timer brings what it
// read onto the controls, so no window is touched from the poll thread.

#include "app/ChildDialog.h"
#include "app/GradientButton.h"
#include "app/PollPace.h"
#include "model/LightLock.h"
#include "model/Timeline.h"
#include "monitor/StaticTimecode.h"

#include <atomic>

class CPreviewTool : public CChildDialog {
public:
    explicit CPreviewTool(CWnd* parent);
    ~CPreviewTool() override;

    // SetLoop with the copy's loop flag and SetRange over the copy's whole
    // length; the timeline window calls it after it handed over a timeline.
    int ApplyPlayRange();
    // One poll: what the kernel shows now, kept for the next timer tick.
    void UpdateFromKernel();
    // The timer's work: the polled text, faces and loop switch onto the controls;
    // answers whether the text changed.
    bool ApplyPolledStatus();
    // The text the poll made for the timecode control.
    CString PolledText();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnHideChild() override;

    // The poll runs while the kernel is up (see MonitorThreadsMayRun).
    void StartPoll();
    void StopPoll();

    CTimeline m_Timeline;          // the active timeline, handed over by the timeline window
    char m_LastText[40] = {};
    GradientButton m_LoopButton, m_PrevSegmentButton, m_BackFrameButton, m_PlayButton, m_PauseButton,
        m_ForwardFrameButton, m_NextSegmentButton, m_DmxButton, m_RenderModeButton;
    CStaticTimecode m_Timecode;
    HANDLE m_StopEvent = nullptr;
    HANDLE m_PollThread = nullptr;
    int m_UpdateCounter = 0;
    CPollPace m_ApplyPace{30};     // the timer's and the poll's period
    std::atomic<UINT> m_PollPeriodMs{30};

    static constexpr UINT_PTR kApplyTimer = 1;
    static constexpr DWORD kPollStopWait = 2000;

protected:
    BOOL OnInitDialog() override;
    void ShowPlayFace();
    void ShowPauseFace();
    void UpdateRenderModeButton();
    static DWORD WINAPI PollThread(LPVOID panel);

    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnBackFrame();
    afx_msg void OnForwardFrame();
    afx_msg void OnPrevSegment();
    afx_msg void OnNextSegment();
    afx_msg void OnLoop();
    afx_msg void OnDmx();
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    CLightLock m_PolledLock;       // guards m_PolledText
    char m_PolledText[40] = {};
    std::atomic<int> m_PolledState{0};
    std::atomic<int> m_PolledLoop{0};
    std::atomic<int> m_PolledValid{0};
    std::atomic<double> m_TimecodeOffsetMs{0};   // the copy's, read by the poll
};

extern CPreviewTool* g_pPreviewTool;
// The kernel's render-mode indicator; nothing sets it in this program.
extern uint8_t g_RenderModeIndicator;
