#pragma once
// The time ruler above the editor view of a timeline tab: the segment bar,
// the movie bar (the movie range as one draggable clip), the tick scale with
// its labels, the timeline's ruler markers and the playhead. Clicks and drags
// on the scale scrub the kernel; the movie bar's drags change the movie
// range; ruler markers are selected and dragged here.

#include "app/ChildDialog.h"
#include "model/Timeline.h"
#include "model/Track.h"

class CTimelineMovieTrack;
class CTimelineSegmentTrack;

class CTimelineTimeBand : public CChildDialog {
public:
    CTimelineTimeBand(CWnd* host, const CTimeline* timeline);
    ~CTimelineTimeBand() override;

    BOOL OnInitDialog() override;
    void SetScrollX(int x);
    int Reload(BOOL rebuild);
    void ApplyZoom();
    void RefreshMarkers();
    // The timeline's length in pixels beyond what the ruler shows (less a
    // margin of 50 pixels), never negative.
    int GetScrollableWidth();
    int GetPlayheadX();
    int FrameToX(int64_t frame);
    // Called by the dialog's update pass: invalidates the playhead's strips
    // while it moves (and for four more polls after it stopped).
    void UpdatePlayhead(BOOL force);
    void SetScale(int level, int percent);
    void ExportChaptersText();
    void ExportChaptersDvd();

    // The index of the ruler marker nearest to (x, y) within 6 pixels, or -1.
    int HitTestMarker(int x, int y);
    void SelectMarkersInRange(double a, double b);
    void DeselectAllMarkers();

    CTimeline m_Timeline;
    int m_ZoomPercent = 0;
    int m_ZoomLevel = 0;
    int m_ScrollX = 0;
    double m_MarkerAnchorTime = 0;   // ms
    double m_MarkerCurrentTime = 0;  // ms
    float m_FramesPerUnit = 1.0f;
    float m_PixelsPerFrame = 1.0f;
    int m_PixelsPerUnit = 1;
    int m_UnitsPerMajor = 10;
    int m_MajorsPerLabel = 2;
    int m_PolledPlayheadX = -1;
    int m_StillPolls = 0;
    int m_DrawnPlayheadX = -1;
    CTrack m_MovieTrack;
    CTrack m_SegmentTrack;
    CTimelineMovieTrack* m_pMovieBar = nullptr;
    CTimelineSegmentTrack* m_pSegmentBar = nullptr;

protected:
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnStartMove();
    afx_msg void OnStartSetIn();
    afx_msg void OnStartSetOut();
    afx_msg void OnUpdateMove();
    afx_msg void OnUpdateSetIn();
    afx_msg void OnUpdateSetOut();
    afx_msg void OnEndMove();
    afx_msg void OnEndSetIn();
    afx_msg void OnEndSetOut();
    afx_msg void OnMarkerStartMove();
    afx_msg void OnMarkerUpdateMove();
    afx_msg void OnMarkerEndMove();
    afx_msg void OnGoToEnd();
    DECLARE_MESSAGE_MAP()

private:
    void LayoutBars();
    void RebuildMovieClip();
    void DrawScale(CDC* dc, const RECT& client);
    void DrawMarkers(CDC* dc, const RECT& client);
    void DrawPlayhead(CDC* dc, const RECT& client);
    void InvalidateTickArea(BOOL update);
    void SeekToX(int x);
    // The kernel paused, scrubbing and on the frame.
    void LocateScrub(int64_t frame);
    // The clip start or end frame of any timeline of the project nearest to
    // target within 7 pixels of the movie bar, or -1.
    int64_t FindSnapFrame(int64_t target);
    // Movie bar drags: the re-read copy and the snap before each step, and
    // the copy's movie range given to the movie bar after it.
    void BeginMovieUpdate();
    void EndMovieUpdate();
    void UpdateMovieTrim(bool inPoint);
    void StartMovieDrag(int state);
    void EndMovieDrag();
    void ExportChapters(bool dvdFormat);

    CTimeline m_MarkerDragStart;       // the timeline when a marker drag began; id 0 between drags
    bool m_ReleasingCapture = false;   // our own release: the button-up ends the drag
    CFont m_ScaleFont;
    CFont m_MarkerFont;
};
