// The ruler's bars, scale and painting.

#include "timeline/TimelineTimeBand.h"

#include "app/ColorScheme.h"
#include "app/MemDC.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/Component.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Timecode.h"
#include "res/CommandIds.h"
#include "res/TimelineResource.h"
#include "timeline/TimelineTracks.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Rows of the client area, from the top.
constexpr int kSegmentBarTop = 0;
constexpr int kMovieBarTop = 13;
// One pixel more than the 13 pixel spacing of the rows, so each bar reaches one line into the row
// below: the segment bar covers 0 to 13, the movie bar 13 to 26.
constexpr int kBarHeight = 14;
constexpr int kTrackRecordHeight = 13;
constexpr int kTickTop = 26;
constexpr int kMinorTickBottom = 30;
constexpr int kMajorTickBottom = 33;
constexpr int kLabelTop = 33;
constexpr int kPlayheadTop = 30;
constexpr int kPlayheadBandTop = 34;
constexpr int kPlayheadStripTop = 28;
// The movie clip is the only clip of the movie track record.
constexpr int64_t kMovieClipId = 1;
// A playhead that stood still for this many polls is no longer redrawn.
constexpr int kStillPollsRedrawn = 4;
const COLORREF kMarkerYellow = RGB(250, 250, 0);
const COLORREF kMarkerSelected = RGB(255, 90, 90);

// One zoom level. A unit is the distance between two neighbouring ticks; majors are counted in
// units and labels in majors.
struct ScaleRow {
    float seconds;  // frames per unit in seconds of the default rate; 0: one frame
    int pixels;     // pixels per unit before the fine percent stretches it
    int unitsPerMajor;
    int majorsPerLabel;
};
// Indexed by zoom level minus 1. Level 4 is {1, 2, 20, 2}: a tick each second, 2 pixels apart, a
// major tick every 20 seconds and a label every 40 seconds, or 80 pixels. From level 9 on a unit
// is a single frame: {0, 2, 15, 4} labels every 60 frames, or 120 pixels.
const ScaleRow kScale[16] = {
    {30, 5, 10, 2}, {12, 4, 10, 2}, {10, 8, 6, 2}, {1, 2, 20, 2}, {1, 4, 10, 2}, {1, 10, 4, 2},
    {1, 20, 2, 2},  {1, 40, 1, 2},  {0, 2, 15, 4}, {0, 3, 12, 4}, {0, 4, 10, 2}, {0, 5, 8, 2},
    {0, 5, 6, 4},   {0, 10, 4, 2},  {0, 20, 2, 2}, {0, 40, 1, 2},
};
}  // namespace

BEGIN_MESSAGE_MAP(CTimelineTimeBand, CChildDialog)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONUP()
    ON_WM_CAPTURECHANGED()
    ON_COMMAND(ID_TIMELINE_START_MOVE, OnStartMove)
    ON_COMMAND(ID_TIMELINE_START_SET_IN, OnStartSetIn)
    ON_COMMAND(ID_TIMELINE_START_SET_OUT, OnStartSetOut)
    ON_COMMAND(ID_TIMELINE_UPDATE_MOVE, OnUpdateMove)
    ON_COMMAND(ID_TIMELINE_UPDATE_SET_IN, OnUpdateSetIn)
    ON_COMMAND(ID_TIMELINE_UPDATE_SET_OUT, OnUpdateSetOut)
    ON_COMMAND(ID_TIMELINE_END_MOVE, OnEndMove)
    ON_COMMAND(ID_TIMELINE_END_SET_IN, OnEndSetIn)
    ON_COMMAND(ID_TIMELINE_END_SET_OUT, OnEndSetOut)
    ON_COMMAND(ID_MARKER_RLSTARTMOVE, OnMarkerStartMove)
    ON_COMMAND(ID_MARKER_RLUPDATEMOVE, OnMarkerUpdateMove)
    ON_COMMAND(ID_MARKER_RLENDMOVE, OnMarkerEndMove)
    ON_COMMAND(ID_TIMELINE2_GO_TO_END, OnGoToEnd)
END_MESSAGE_MAP()

CTimelineTimeBand::CTimelineTimeBand(CWnd* host, const CTimeline* timeline)
    : CChildDialog(IDD_TIMELINE_TIME_BAND, host)
{
    if (timeline)
        m_Timeline = *timeline;
    // These two track records belong to the ruler itself. The movie record holds one clip built
    // from the timeline's movie range, see RebuildMovieClip.
    m_MovieTrack.type = TRACK_MOVIE;
    m_MovieTrack.height = kTrackRecordHeight;
    m_SegmentTrack.type = TRACK_SEGMENT;
    m_SegmentTrack.height = kTrackRecordHeight;
    m_ScaleFont.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    m_MarkerFont.CreateFont(10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
}

CTimelineTimeBand::~CTimelineTimeBand()
{
    // The window goes first, while the bars still exist, because handlers such as OnPaint and
    // OnSize reach them through these pointers.
    DestroyChild();
    delete m_pMovieBar;
    m_pMovieBar = nullptr;
    delete m_pSegmentBar;
    m_pSegmentBar = nullptr;
}

// The bars are created here and not in the constructor, so until this has run both pointers are
// null and the other methods test them. The segment bar gets its track once, here; the movie bar
// gets its track from Reload. ApplyZoom then sets the ruler's own scale, which Reload leaves
// alone.
BOOL CTimelineTimeBand::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pMovieBar = new CTimelineMovieTrack(this);
    m_pMovieBar->m_Label = "Movie";
    m_pMovieBar->SetHeaderWidth(0);
    m_pMovieBar->Show();
    m_pSegmentBar = new CTimelineSegmentTrack(this);
    m_pSegmentBar->SetHeaderWidth(0);
    m_pSegmentBar->SetTrack(&m_SegmentTrack, TRUE);
    m_pSegmentBar->Show();
    LayoutBars();
    Reload(TRUE);
    ApplyZoom();
    return 1;
}

void CTimelineTimeBand::OnSize(UINT type, int cx, int cy)
{
    CChildDialog::OnSize(type, cx, cy);
    LayoutBars();
}

void CTimelineTimeBand::LayoutBars()
{
    // A size message can arrive while the window is being created, before OnInitDialog has made
    // the bars.
    if (!m_hWnd || !m_pMovieBar || !m_pSegmentBar)
        return;
    RECT client{};
    GetClientRect(&client);
    m_pSegmentBar->SetRect(0, kSegmentBarTop, client.right + 1, kBarHeight, 0);
    m_pMovieBar->SetRect(0, kMovieBarTop, client.right + 1, kBarHeight, 0);
    m_pSegmentBar->LayoutItems();
    m_pMovieBar->LayoutItems();
}

void CTimelineTimeBand::SetScrollX(int x)
{
    // An unchanged position costs no repaint. A new one is handed to both bars, so that they stay
    // in line with the tick scale.
    if (x == m_ScrollX)
        return;
    m_ScrollX = x;
    if (m_pMovieBar)
        m_pMovieBar->SetScrollX(x);
    if (m_pSegmentBar)
        m_pSegmentBar->SetScrollX(x);
    // The labels, the end line and the bars all move with the scroll; the
    // parent's invalidation does not reach this child window.
    if (m_hWnd)
        Invalidate(FALSE);
}

// Turns the movie range of the timeline copy into the one clip that the movie bar shows. The copy
// must be fresh, which is why Reload reads the project first. A range starting at 2000 with length
// 5000 gives a clip from 2000 to 5000 + 2000 = 7000.
void CTimelineTimeBand::RebuildMovieClip()
{
    // Held across the removal and the addition, so that code taking the same lock does not find
    // the list empty in between.
    CLightLockHolder hold(m_MovieTrack.m_Components.m_OuterLock);
    m_MovieTrack.m_Components.RemoveAll();
    auto* movie = new CComponent;
    movie->id = kMovieClipId;
    movie->type = COMPONENT_MOVIE;
    SetRecordText(movie->title, sizeof movie->title, "Movie");
    movie->duration = m_Timeline.movieLength;
    movie->start = m_Timeline.movieStart;
    movie->stop = m_Timeline.movieStart + m_Timeline.movieLength;
    movie->speed = 1.0f;
    m_MovieTrack.m_Components.Add(movie);
    m_MovieTrack.rangeStart = m_Timeline.startOffset;
    m_MovieTrack.rangeLength = m_Timeline.length;
}

// Without rebuild only the timeline copy is refreshed, and nothing is redrawn. With it the movie
// clip is made anew and both bars get the zoom. The ruler's own pixels per frame are not
// recomputed, so a zoom change needs ApplyZoom too. The result is 0 in either case.
int CTimelineTimeBand::Reload(BOOL rebuild)
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    if (!rebuild)
        return 0;
    RebuildMovieClip();
    if (m_pMovieBar) {
        // Set again after each rebuild, because the clip the bar showed before has been removed
        // from the record.
        m_pMovieBar->SetTrack(&m_MovieTrack, TRUE);
        m_pMovieBar->SetZoom(m_Timeline.zoomLevel, m_Timeline.zoomFine);
        m_pMovieBar->LayoutItems();
    }
    if (m_pSegmentBar)
        m_pSegmentBar->SetZoom(m_Timeline.zoomLevel, m_Timeline.zoomFine);
    if (m_hWnd)
        Invalidate(FALSE);
    return 0;
}

// Invalidates from the tick row down and leaves the two bars above it alone. With update set, the
// repaint happens before the call returns.
void CTimelineTimeBand::InvalidateTickArea(BOOL update)
{
    if (!m_hWnd)
        return;
    RECT area{};
    GetClientRect(&area);
    area.top = kTickTop;
    InvalidateRect(&area, FALSE);
    if (update)
        UpdateWindow();
}

void CTimelineTimeBand::ApplyZoom()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    if (m_pMovieBar)
        m_pMovieBar->SetZoom(m_Timeline.zoomLevel, m_Timeline.zoomFine);
    if (m_pSegmentBar)
        m_pSegmentBar->SetZoom(m_Timeline.zoomLevel, m_Timeline.zoomFine);
    // Invalidating before the scale is set is fine because FALSE paints nothing yet: the later
    // paint message already finds the new scale. With TRUE the ticks would be drawn at the old
    // one.
    InvalidateTickArea(FALSE);
    SetScale(m_Timeline.zoomLevel, m_Timeline.zoomFine);
}

void CTimelineTimeBand::RefreshMarkers()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    // Painted at once, so the new markers are on screen before the cursor command is sent.
    InvalidateTickArea(TRUE);
    // Sent to this window itself. The message map above has no entry for this command, so its
    // handling is left to the base class.
    if (m_hWnd)
        SendMessage(WM_COMMAND, ID_TIMELINE2_UPDATE_CURSOR, 0);
}

void CTimelineTimeBand::SetScale(int level, int percent)
{
    // Clamped as the track windows clamp them, so ruler and tracks line up.
    level = std::clamp(level, 1, 16);
    percent = std::clamp(percent, 0, 100);
    // The fine percent stretches a level up to double its width: level 4 at 100 gives 2 * 2 = 4
    // pixels per second, the same as level 5 at 0.
    const float stretch = 1.0f + static_cast<float>(percent) / 100.0f;
    const float fps = static_cast<float>(TimelineFrameRate());
    const ScaleRow& row = kScale[level - 1];
    m_ZoomLevel = level;
    m_ZoomPercent = percent;
    // A row with 0 seconds counts single frames, whatever the frame rate.
    m_FramesPerUnit = row.seconds > 0 ? row.seconds * fps : 1.0f;
    // Cut to whole pixels so that ticks fall on exact multiples: 5 pixels at 50 percent become 7,
    // not 7.5.
    m_PixelsPerUnit = static_cast<int>(static_cast<float>(row.pixels) * stretch);
    m_UnitsPerMajor = row.unitsPerMajor;
    m_MajorsPerLabel = row.majorsPerLabel;
    // Derived from the truncated pixel count and not from the exact stretch. Otherwise frame
    // positions would drift away from the ticks as the timeline gets longer.
    m_PixelsPerFrame = static_cast<float>(m_PixelsPerUnit) / m_FramesPerUnit;
}

int CTimelineTimeBand::GetScrollableWidth()
{
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const double lengthPx = static_cast<double>(FrameOfMs(m_Timeline.length)) * m_PixelsPerFrame;
    // With 1000 frames at 2 pixels each and a window 800 wide this is 2000 - 750 = 1250. Before
    // the window exists the client width counts as 0.
    const double width = lengthPx - (client.right - 50);
    return static_cast<int>(std::clamp(width, 0.0, 2.0e9));
}

int CTimelineTimeBand::FrameToX(int64_t frame)
{
    // Rounds to the nearest pixel and adds the same 1 pixel shift that DrawScale gives its ticks.
    // Frame 10 at 2 pixels per frame with scroll 5 gives 15.499, cut to 15, plus 1 is 16; the tick
    // at pixel 20 also lands on 20 - 5 + 1 = 16.
    return static_cast<int>(static_cast<double>(m_PixelsPerFrame) * static_cast<double>(frame) + 0.499 - m_ScrollX) + 1;
}

int CTimelineTimeBand::GetPlayheadX()
{
    // Without a play kernel the playhead rests at the left edge.
    if (!g_pPlayKernel)
        return 0;
    return FrameToX(static_cast<int64_t>(std::llround(g_pPlayKernel->GetDisplayedFrame())));
}

void CTimelineTimeBand::UpdatePlayhead(BOOL force)
{
    const int x = GetPlayheadX();
    // Any movement or a forced call restarts the count, so redrawing goes on for a few polls after
    // the playhead has stopped.
    if (x != m_PolledPlayheadX || force)
        m_StillPolls = 0;
    else
        ++m_StillPolls;
    m_PolledPlayheadX = x;
    if (m_StillPolls > kStillPollsRedrawn || !m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    // The old strip is found from the position last painted, not the one last polled: several
    // polls can pass before a paint, and the line on screen is still where DrawPlayhead left it.
    if (m_DrawnPlayheadX >= client.left && m_DrawnPlayheadX <= client.right) {
        RECT drawn{m_DrawnPlayheadX - 1, kPlayheadStripTop, m_DrawnPlayheadX + 2, client.bottom};
        InvalidateRect(&drawn, FALSE);
    }
    // Three pixels wide, x - 1 to x + 1, to cover the thick part of the playhead; the right edge
    // of a RECT is exclusive.
    RECT now{x - 1, kPlayheadStripTop, x + 2, client.bottom};
    InvalidateRect(&now, FALSE);
}

// --- Painting ---

void CTimelineTimeBand::OnPaint()
{
    CPaintDC paint(this);
    RECT client{};
    GetClientRect(&client);
    CMemDC dc(&paint, &client);
    // DrawScale may narrow the clip region to the end of the timeline and does not undo it, so
    // markers, bars and playhead are cut there as well. RestoreDC lifts the clip again.
    const int saved = dc.SaveDC();
    // The scale comes first because it fills the background, and the playhead last so that it lies
    // over everything else.
    DrawScale(&dc, client);
    DrawMarkers(&dc, client);
    if (m_pSegmentBar)
        m_pSegmentBar->Paint(&dc, nullptr, nullptr);
    if (m_pMovieBar)
        m_pMovieBar->Paint(&dc, nullptr, nullptr);
    DrawPlayhead(&dc, client);
    dc.RestoreDC(saved);
}

void CTimelineTimeBand::DrawScale(CDC* dc, const RECT& client)
{
    CFont* oldFont = dc->SelectObject(&m_ScaleFont);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(COLOR_FG_TEXT);
    dc->FillSolidRect(&client, SFONDO_WINDOW);
    CPen line(PS_SOLID, 1, GRAY_LINE);
    CPen hiLine(PS_SOLID, 1, GRAY_HILINE);
    CPen* oldPen = dc->SelectObject(&line);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.right, client.top);
    dc->MoveTo(client.left, client.bottom - 1);
    dc->LineTo(client.right, client.bottom - 1);
    dc->MoveTo(client.left, client.top);
    dc->LineTo(client.left, client.bottom);

    // Full length of the timeline in pixels, before the scroll is taken off.
    const double w = static_cast<double>(FrameOfMs(m_Timeline.length)) * m_PixelsPerFrame;
    // The timeline ends inside the window: nothing is drawn beyond its end.
    const int end = static_cast<int>(w - m_ScrollX);
    const bool endShown = client.right > w - m_ScrollX;
    if (endShown)
        dc->IntersectClipRect(client.left, client.top, end + 1, client.bottom);

    // A unit k is a major tick when k is a multiple of the units per major,
    // and labelled when its major is a multiple of the majors per label: the
    // phase does not depend on the scroll, so the loop starts at the first
    // unit on screen.
    dc->SelectObject(&hiLine);
    // At least 1, since the loop's start divides by it and its exit relies on positions that grow.
    const int step = std::max(m_PixelsPerUnit, 1);
    const bool frameLabels = g_AppConfig.m_MainConfig.iUseFrameScale != 0;
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.m_DisplayOffset = static_cast<int64_t>(m_Timeline.startOffset * 1000.0);
    // Starts at the last unit at or before the left edge. With scroll 105 and step 10 that is unit
    // 10, which gives x = 100 - 105 + 1 = -4 and is skipped; unit 11 at x = 6 is the first one
    // drawn. The loop ends at the timeline's end or the right edge, whichever comes first.
    for (int64_t k = std::max<int64_t>(0, (m_ScrollX - 1) / step);; ++k) {
        const int64_t r = k * step;
        if (static_cast<double>(r) > w)
            break;
        const int64_t x = r - m_ScrollX + 1;
        if (x > client.right)
            break;
        if (x < 0)
            continue;
        const int ix = static_cast<int>(x);
        if (k % m_UnitsPerMajor != 0) {
            dc->MoveTo(ix, kTickTop);
            dc->LineTo(ix, kMinorTickBottom);
            continue;
        }
        dc->MoveTo(ix, kTickTop);
        dc->LineTo(ix, kMajorTickBottom);
        // With 20 units per major and 2 majors per label, unit 20 gets a long tick only, while
        // units 0 and 40 get a label too.
        if ((k / m_UnitsPerMajor) % m_MajorsPerLabel != 0)
            continue;
        const double frame = static_cast<double>(k) * m_FramesPerUnit;
        char text[32] = {};
        // Frame labels count from 0 at the start of the timeline; the start offset goes only to
        // the timecode object.
        if (frameLabels) {
            std::snprintf(text, sizeof text, "%07d", static_cast<int>(frame));
            dc->TextOut(ix - 21, kLabelTop, text, static_cast<int>(std::strlen(text)));
        } else {
            tc.SetFrames(frame);
            tc.FormatText(text);
            dc->TextOut(ix - 27, kLabelTop, text, static_cast<int>(std::strlen(text)));
        }
    }
    dc->SelectObject(&line);
    if (endShown) {
        dc->MoveTo(end, client.top);
        dc->LineTo(end, client.bottom);
    }
    dc->MoveTo(client.left, kMovieBarTop);
    dc->LineTo(client.right, kMovieBarTop);
    dc->MoveTo(client.left, kTickTop);
    dc->LineTo(client.right, kTickTop);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
}

void CTimelineTimeBand::DrawMarkers(CDC* dc, const RECT& client)
{
    // Held until the method returns, because the loop works on pointers into the marker list.
    CLightLockHolder outer(m_Timeline.m_Markers.m_OuterLock);
    const int32_t count = m_Timeline.m_Markers.GetCount();
    if (count == 0)
        return;
    CFont* oldFont = dc->SelectObject(&m_MarkerFont);
    dc->SetBkMode(TRANSPARENT);
    for (int32_t i = 0; i < count; ++i) {
        const CMarkerPoint* marker = m_Timeline.m_Markers.GetAt(i);
        if (!marker)
            continue;
        const int x = static_cast<int>(static_cast<double>(FrameOfMs(static_cast<double>(marker->time))) *
                                           m_PixelsPerFrame -
                                       m_ScrollX);
        // Markers that lie fully to the left or right of the window are skipped before any pen or
        // brush is created.
        if (x + 8 <= 0 || x - 8 >= client.right)
            continue;
        // The fill tells chapter markers from plain ones. Selection changes just the outline and
        // the number, so the kind of a selected marker can still be seen.
        const COLORREF fill = marker->chapter ? COLOR_CHPTMRK_COL : kMarkerYellow;
        const COLORREF outline = marker->selected ? kMarkerSelected : SFONDO_WINDOW_LOW;
        const COLORREF textColor = marker->selected ? kMarkerSelected : fill;
        CPen pen(PS_SOLID, 1, outline);
        CBrush brush(fill);
        CPen* oldPen = dc->SelectObject(&pen);
        CBrush* oldBrush = dc->SelectObject(&brush);
        // The tip is at x + 1, which matches the 1 pixel shift of ticks and playhead. The number
        // sits above it, in the box from 27 to 35.
        const POINT shape[3] = {{x - 5, 40}, {x + 1, 34}, {x + 7, 40}};
        dc->Polygon(shape, 3);
        // The old objects go back before the pen and brush of this pass are destroyed, as GDI
        // objects must not be deleted while selected.
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
        char number[16] = {};
        std::snprintf(number, sizeof number, "%d", static_cast<int>(marker->number));
        RECT box{x - 9, 27, x + 11, 35};
        dc->SetTextColor(textColor);
        dc->DrawText(number, -1, &box, DT_SINGLELINE | DT_BOTTOM | DT_CENTER);
    }
    dc->SelectObject(oldFont);
}

// Draws a 3 pixel band from row 34 down and a thin line from row 30 down over its middle.
void CTimelineTimeBand::DrawPlayhead(CDC* dc, const RECT& client)
{
    const int x = GetPlayheadX();
    CPen band(PS_SOLID, 3, COLOR_TIM_CURSOR);
    CPen line(PS_SOLID, 1, COLOR_TIM_CURSOR);
    CPen* oldPen = dc->SelectObject(&band);
    const int oldMode = dc->SetROP2(R2_COPYPEN);
    dc->MoveTo(x, kPlayheadBandTop);
    dc->LineTo(x, client.bottom);
    dc->SelectObject(&line);
    // XOR with the band's own colour gives black, so the band gets a dark centre line; above the
    // band the line inverts against whatever is there.
    dc->SetROP2(R2_XORPEN);
    dc->MoveTo(x, kPlayheadTop);
    dc->LineTo(x, client.bottom);
    dc->SetROP2(oldMode);
    dc->SelectObject(oldPen);
    // Kept for UpdatePlayhead, which invalidates this strip once the playhead has moved on.
    m_DrawnPlayheadX = x;
}
