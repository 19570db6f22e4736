#pragma once
// The transport panel under the timeline tabs: loop, segment and frame steps,
// play and pause, the large timecode of the play position, the two info lines
// the clip items fill, the duration of the mark range and the shuttle label.
// A 30 ms status pass on the UI thread's timer keeps the timecode, the faces,
// the loop switch, the buffer bar and the shuttle label in step with the
// kernel, so no window is touched from another thread.

#include "app/ChildDialog.h"
#include "app/GradientButton.h"
#include "app/SkinnedControls.h"
#include "model/Timeline.h"
#include "monitor/StaticTimecode.h"

class CTimelineTool : public CChildDialog {
public:
    CTimelineTool(CWnd* host, const CTimeline* timeline);
    ~CTimelineTool() override;

    // The active timeline, handed over by the tab view.
    void SetTimeline(const CTimeline* timeline);
    // The kernel takes the copy's loop switch and its whole length as play range.
    void ApplyPlayRange();
    // Mark in, mark out and the mark range's duration from the project's timeline.
    void UpdateMarkTexts();
    // The two info lines; a null text counts as empty.
    void SetInfoText(const char* caption, const char* values);
    // The label of a shuttle step: twice its rate, "0.25" or "4x"; empty at 0.
    static CString ShuttleText(int step);

    void StartStatusThread();
    void StopStatusThread();
    // One status pass (the timer runs it every 30 ms).
    void PollStatus();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnHideChild() override;

    CTimeline m_Timeline;
    double m_TimecodeOffsetMs = 0;     // the copy's start, the timecodes' display offset
    CString m_InfoCaption;
    CString m_InfoValues;
    CString m_StartText = "00:00:00:00";
    char m_LastText[40] = {};
    int m_Refresh = 1;                 // the next status pass refreshes the mark texts
    int m_TickA = 0;                   // every eleventh pass: the shuttle label
    int m_TickB = 0;                   // every fifth pass: buffer bar, faces, loop switch
    int m_LastShuttleStep = 0;
    int m_StatusRunning = 0;

    GradientButton m_LoopButton, m_PlayButton, m_PauseButton, m_PrevSegmentButton, m_BackFrameButton,
        m_ForwardFrameButton, m_NextSegmentButton, m_SetMarkInButton, m_SetMarkOutButton, m_GotoMarkInButton,
        m_GotoMarkOutButton;
    CStaticTimecode m_Timecode, m_InfoLine1, m_InfoLine2;
    CStatic m_ShuttleLabel, m_MarkDuration;
    CCustomSliderCtrl m_Slider;
    CProgressCtrl m_BufferBar;
    CEdit m_MarkInEdit, m_MarkOutEdit;

    static constexpr UINT_PTR kStatusTimer = 1;
    static constexpr UINT kStatusPeriodMs = 30;

    afx_msg void OnLoop();
    afx_msg void OnPrevSegment();
    afx_msg void OnBackFrame();
    afx_msg void OnPlay();
    afx_msg void OnPause();
    afx_msg void OnForwardFrame();
    afx_msg void OnNextSegment();
    afx_msg void OnSetMarkIn();
    afx_msg void OnSetMarkOut();
    afx_msg void OnGotoMarkIn();
    afx_msg void OnGotoMarkOut();
    afx_msg void OnKillFocusMarkIn();
    afx_msg void OnKillFocusMarkOut();

protected:
    BOOL OnInitDialog() override;
    void ReadProjectCopy();
    void ShowPlayFace();
    void ShowPauseFace();
    void PostRelativeTimecode();
    void GotoMark(double ms);
    void CommitMarkEdit(CEdit& edit, bool markIn);
    CString FormatWithOffset(double ms) const;

    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};

extern CTimelineTool* g_pTimelineTool;
