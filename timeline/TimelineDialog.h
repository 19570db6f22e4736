#pragma once
// The page of one timeline tab: hosts the editor view, the ruler, the zoom
// panel and the horizontal scroll bar; owns the scroll model they share,
// follows the play cursor, takes the shuttle keys and carries the movie
// range commands.

#include "app/ChildDialog.h"
#include "model/Timeline.h"

class CTimelineView;
class CTimelineZoom;
class CTimelineTimeBand;

// 1 while the user scrolls by hand: the view then does not follow the play cursor.
extern int g_ManualScroll;

class TimeLineScrollBar : public CScrollBar {
public:
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class TimelineDialog : public CChildDialog {
public:
    TimelineDialog(CWnd* host, const CTimeline* timeline);
    ~TimelineDialog() override;

    int GetTimeline(CTimeline* out);
    int SetTimeline(const CTimeline* timeline);
    void ReloadTimeline(BOOL redraw);
    void ReloadView();
    void InvalidateRuler();
    void RefreshRuler();
    void UpdateCursor();
    void LocateToCursor();
    void UpdateLayout(BOOL redraw);
    void UpdateScrollRange();
    void ScrollTo(int pos);
    void CenterCursor();
    // Ruler, view and scroll bar to one scroll position in pixels.
    void ScrollToX(int x);
    void FollowPlayCursor();
    void StopUpdateThread();
    void FocusToTimeline();
    // One pass of the play-cursor update; the dialog's timer runs it every
    // 40 ms on the UI thread.
    void PollTick();

    void SetMovieIn();
    void SetMovieOut();
    void MovieInView();
    void MarkRangeToMovie();
    void ExtendMovieOnAll();
    void ExtendMovieOnSelected();
    void EditMovieRange();
    // The answer of the movie range editor, applied: the start is kept at
    // or after 0 and the range within the timeline's length.
    void SetEditedMovieRange(double startMs, double durationMs);

    CTimelineView* GetView() const { return m_pView; }
    CTimelineTimeBand* GetRuler() const { return m_pRuler; }
    CTimelineZoom* GetZoom() const { return m_pZoom; }
    TimeLineScrollBar& GetScrollBar() { return m_ScrollBar; }
    float GetScrollScale() const { return m_ScrollScale; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CTimelineView* m_pView = nullptr;
    CTimeline m_Timeline;
    CLightLock m_TimelineLock;
    float m_ScrollScale = 1.0f;
    int64_t m_LastPolledMs = 0;
    int m_ThumbnailCounter = 0;
    int m_WaveFormCounter = 0;
    int m_ScrollXPos = 0;
    int m_Tick1 = 0;
    int m_Tick2 = 0;
    int m_Tick3 = 0;
    TimeLineScrollBar m_ScrollBar;
    CStatic m_ZoomPlace;
    CStatic m_RulerPlace;
    CButton m_LengthButton;
    CTimelineZoom* m_pZoom = nullptr;
    CTimelineTimeBand* m_pRuler = nullptr;
    int m_TimerRunning = 0;

protected:
    BOOL OnInitDialog() override;
    void LayoutChildren(int cx, int cy);
    void ShowDuration();
    void CheckServerCounters();
    // Reads the project's copy; false (and a message) is for the callers.
    void RefreshCopyFromProject();
    void ApplyMovieRange();
    void ShowWarning(UINT stringId);
    int ClipAreaLeft();

    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnPaint();
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnIgnore();
    afx_msg void OnPostToParent(UINT id);
    // The chapter exports of the ruler's menu (TimelineTimeBandChapters.cpp).
    afx_msg void OnExportChaptersText();
    afx_msg void OnExportChaptersDvd();
    DECLARE_MESSAGE_MAP()
};
