// The editor view's navigation: the play position goes to a typed timecode,
// to the time of day, by a page, to the next or previous timeline marker,
// segment or level point, or to the mark in and out; play up to the next
// marker; the zoom keys.

#include "timeline/TimelineView.h"

#include "app/MainFrm.h"
#include "editing/GotoSelTcDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/LevelPointList.h"
#include "model/MarkerPointList.h"
#include "model/Project.h"
#include "model/RegistryHelper.h"
#include "model/Timecode.h"
#include "platform/win32/Clock.h"
#include "res/CommandIds.h"
#include "res/NavigationIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelinePanels.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>

// Turns a navigation command into a new position of the play kernel. A command works out its
// target from typed text, the clock, the view's width, the markers or a clip's level points, then
// locates the kernel there, pausing it first except when paging. Typed text and the clock are both
// parsed against the timeline's start offset. Playing up to a marker runs in two stages, with a
// timer between them when the kernel has to be paused first. Without a kernel the play position
// stays as it is.
int64_t g_DmxEditClipId = 0;
int g_GotoClockOffset = 0;

namespace {

// A kernel paused from play settles this long before a run is set up.
constexpr UINT kPauseSettleMs = 100;

// The zoom panel's "+" and "-" buttons.
constexpr UINT kZoomInButton = 1035;
constexpr UINT kZoomOutButton = 1037;
// The level point that closes a clip's curve.
constexpr uint8_t kEndAnchor = 2;

const char kConfigurationKey[] = "Qor\\Tessaro\\Configuration";
const char kClockOffsetValue[] = "iGotoCurTimecodeDiff";
// Serves when the registry holds no offset yet; the kernel then goes to two seconds before the
// time of day.
constexpr int32_t kDefaultClockOffsetMs = 2000;

CRegistryHelper& Registry()
{
    static CRegistryHelper helper;
    helper.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return helper;
}

int64_t FramesOfMs(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    return tc.GetFrames();
}

double MsOfFrames(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}

}  // namespace

// --- Timecode and time of day ---

void CTimelineView::OnGotoTimecode()
{
    if (!g_pPlayKernel)
        return;
    CTimecode shown;
    // The start offset, scaled by 1000, goes in before the time is formatted. GotoTimecodeText
    // sets the same one before parsing, so a text confirmed unchanged leads back to about the same
    // place.
    shown.m_DisplayOffset = static_cast<int64_t>(m_Timeline.startOffset * 1000.0);
    shown.SetMilliseconds(g_pPlayKernel->GetDisplayedTime());
    GotoSelTcDialog dialog(this);
    shown.FormatClock(&dialog.m_Timecode);
    if (dialog.DoModal() != IDOK)
        return;
    GotoTimecodeText(dialog.m_Timecode);
}

void CTimelineView::GotoTimecodeText(const char* text)
{
    if (!g_pPlayKernel || !text)
        return;
    CTimecode tc;
    tc.m_DisplayOffset = static_cast<int64_t>(m_Timeline.startOffset * 1000.0);
    tc.ParseRelative(text);
    g_pPlayKernel->Pause();
    g_pPlayKernel->Locate(tc.GetMilliseconds(), 1);
    RefreshView();
    PostToHost(ID_TIMELINE_CENTER_TIMELINE_CURSOR);
}

void CTimelineView::OnGotoClockTime()
{
    if (!g_pPlayKernel)
        return;
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    g_GotoClockOffset = Registry().GetDword(kConfigurationKey, kClockOffsetValue, kDefaultClockOffsetMs);
    Registry().SetDword(kConfigurationKey, kClockOffsetValue, g_GotoClockOffset);

    CTimecode clock;
    clock.SetHMSF(now.wHour, now.wMinute, now.wSecond, 0);
    char text[16] = {};
    clock.FormatClockText(text);
    CTimecode relative;
    relative.m_DisplayOffset = static_cast<int64_t>(m_Timeline.startOffset * 1000.0);
    relative.ParseRelative(text);
    // Position of the time of day on the timeline. With a timeline that starts at 10:00:00, a
    // clock of 10:01:00 gives 60000, and with an offset of 2000 the kernel goes to 58000.
    const double x = relative.GetMilliseconds();
    if (x < 0 || x > m_Timeline.length) {
        CString message;
        message.LoadString(IDS_CURRENT_TIME_OUT_OF_RANGE);
        ::MessageBox(m_hWnd, message, "Warning", MB_OK | MB_ICONWARNING);
        return;
    }
    g_pPlayKernel->Pause();
    g_pPlayKernel->Locate(x - g_GotoClockOffset, 1);
    RefreshView();
    PostToHost(ID_TIMELINE_CENTER_TIMELINE_CURSOR);
}

// --- Pages ---

void CTimelineView::PageBy(int direction)
{
    if (!g_pPlayKernel)
        return;
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    float ppf = 0;
    GetTrackGeometry(&ppf, nullptr);
    if (ppf <= 0)
        return;
    // Two thirds of the view's width, in whole pixels: a width of 1000 gives 333 * 2 = 666, and at
    // 2 pixels a frame the page is 333 frames.
    const int page = (client.right - client.left) / 3 * 2;
    const int64_t frames = static_cast<int64_t>(page / ppf);
    const double current = g_pPlayKernel->GetCurrentFrame();
    g_pPlayKernel->LocateFrame(current + static_cast<double>(direction * frames));
    PostToHost(ID_TIMELINE2_ZOOM_CHANGE);
}

void CTimelineView::OnPagePrev() { PageBy(-1); }

void CTimelineView::OnPageNext() { PageBy(1); }

// --- Timeline markers ---

void CTimelineView::GotoMarker(BOOL next)
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    g_pProject->GetTimelineMarkers(&m_Timeline);
    const int64_t t = static_cast<int64_t>(g_pPlayKernel->GetDisplayedTime());
    // -1 stands for no marker: m keeps it if the search writes nothing, and the test further down
    // then ends the command without a move.
    int64_t m = -1;
    {
        CLightLockHolder hold(m_Timeline.m_Markers.m_OuterLock);
        if (next)
            m_Timeline.m_Markers.GetNextTime(t, &m);
        else
            m_Timeline.m_Markers.GetPrevTime(t, &m);
    }
    // The search answers the last marker when none lies ahead: going there
    // would jump backwards.
    if (next && m >= 0 && m <= t) {
        CString text;
        text.LoadString(IDS_NO_NEXT_MARKER);
        if (g_StatusBar.m_hWnd)
            g_StatusBar.SetPaneText(0, text);
        return;
    }
    if (m < 0)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->LocateFrame(static_cast<double>(FramesOfMs(static_cast<double>(m))));
}

void CTimelineView::OnGotoNextMark() { GotoMarker(TRUE); }

void CTimelineView::OnGotoPrevMark() { GotoMarker(FALSE); }

void CTimelineView::OnPlayToNextMark()
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    {
        // PlayToNextMarkFromPause raises this flag, so a second command while the range is active
        // does nothing. The lock is let go before the kernel is called.
        CLightLockHolder hold(g_HighlightRange.lock);
        if (g_HighlightRange.active)
            return;
    }
    // A playing kernel is paused first and the run set up once it has
    // settled, from a timer, so the window thread never blocks.
    if (g_pPlayKernel->GetState() != KERNEL_PAUSED) {
        g_pPlayKernel->Pause();
        // If no timer can be started, SetTimer answers 0 and the run is set up at once, without
        // the settling time.
        if (m_hWnd && SetTimer(kPlayToMarkTimer, kPauseSettleMs, nullptr))
            return;
    }
    PlayToNextMarkFromPause();
}

void CTimelineView::PlayToNextMarkFromPause()
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    g_pProject->GetTimelineMarkers(&m_Timeline);
    const int64_t frameMs = static_cast<int64_t>(MsOfFrames(1));
    g_pPlayKernel->Pause();
    const int64_t t = static_cast<int64_t>(g_pPlayKernel->GetCurrentTime());
    const double f = g_pPlayKernel->GetCurrentFrame();
    g_pPlayKernel->LocateFrame(f);
    // The search starts one frame past the cursor, so a marker just reached is not taken again.
    // With a frame of 40 ms and the cursor at 1000, markers up to 1040 are refused and one at 1080
    // is played to.
    const int64_t ahead = t + frameMs;
    int64_t m = -1;
    {
        CLightLockHolder hold(m_Timeline.m_Markers.m_OuterLock);
        m_Timeline.m_Markers.GetNextTime(ahead, &m);
    }
    // The search answers a marker behind, or the time asked, when none lies
    // ahead: playing to it would play the stretch behind the cursor.
    if (m < 0 || m <= ahead)
        return;
    g_HighlightRange.Clear();
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        g_HighlightRange.active = 1;
    }
    const int64_t from = static_cast<int64_t>(f);
    const int64_t to = FramesOfMs(static_cast<double>(m));
    g_pPlayKernel->Play(MsOfFrames(std::min(from, to)), MsOfFrames(std::max(from, to)), PLAYEND_PLAY_TO_MARK, 1.0f);
}

// --- Segments and the mark in and out ---

void CTimelineView::GotoSegment(BOOL next)
{
    if (g_pPlayKernel) {
        g_pPlayKernel->Pause();
        if (next)
            g_pPlayKernel->LocateNextSegment();
        else
            g_pPlayKernel->LocatePrevSegment();
        // The drag context takes over the frame the kernel has reached, so the edit state agrees
        // with the play position after the jump.
        g_DragContext.currentFrame = g_pPlayKernel->GetCurrentFrame();
    }
    PostToHost(ID_TIMELINE_CENTER_TIMELINE_CURSOR);
}

void CTimelineView::OnPrevSegment() { GotoSegment(FALSE); }

void CTimelineView::OnNextSegment() { GotoSegment(TRUE); }

void CTimelineView::GotoMark(double ms)
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->Locate(ms, 1);
    InvalidateTrackHeaders();
    UpdatePlayCursor(FALSE);
    RefreshView();
    PostToHost(ID_TIMELINE_CENTER_TIMELINE_CURSOR);
}

void CTimelineView::OnGotoMarkIn() { GotoMark(m_Timeline.markIn); }

void CTimelineView::OnGotoMarkOut() { GotoMark(m_Timeline.markOut); }

// --- Level points of the DMX clip in edit ---

void CTimelineView::GotoLevelPoint(BOOL next)
{
    const int64_t id = g_DmxEditClipId;
    if (id == 0 || !g_pPlayKernel || !g_pProject)
        return;
    // The clip in edit has its selection state set before the focused component is read, so these
    // calls must keep their order.
    SetFocusedSelState(1);
    SetComponentSelState(id, 2);
    CComponent clip;
    if (!GetFocusedComponent(&clip))
        return;
    const double t = g_pPlayKernel->GetDisplayedTime();
    const double start = clip.start;
    const double trimIn = clip.trimIn;
    const float speed = clip.speed;
    // Timeline time becomes time along the clip's curve, which the points are searched by: at t
    // 5000, with start 4000, trim 500 and speed 1, it is 1500. Adding 0.499 rounds to the nearest
    // unit, with an exact half going down.
    const int64_t position = static_cast<int64_t>((t - start + trimIn) * speed + 0.499);
    int32_t index = -1;
    {
        CLightLockHolder hold(clip.m_LevelPoints.m_OuterLock);
        if (clip.m_LevelPoints.GetCount() == 0)
            return;
        if (next)
            clip.m_LevelPoints.GetPointAfter(position, &index, nullptr);
        else
            clip.m_LevelPoints.GetPointBefore(position, &index, nullptr);
    }
    const CLevelPoint* point = clip.m_LevelPoints.GetAt(index);
    // An index without a point ends the command here, before the kernel is paused.
    if (!point)
        return;
    double target = static_cast<double>(point->time) + start - trimIn;
    // Going forward to the closing point, the kernel stops 25 ms short of it: a target of 5500
    // becomes 5475. Going back, no such shift is made.
    if (next && point->kind == kEndAnchor)
        target -= 25;
    g_pPlayKernel->Pause();
    g_pPlayKernel->Locate(target, 0);
}

void CTimelineView::OnGotoNextLevelPoint() { GotoLevelPoint(TRUE); }

void CTimelineView::OnGotoPrevLevelPoint() { GotoLevelPoint(FALSE); }

// --- Cursor text and zoom ---

void CTimelineView::OnUpdateRelativeTc()
{
    InvalidateTrackHeaders();
    UpdatePlayCursor(FALSE);
}

void CTimelineView::OnZoomIn()
{
    // The zoom panel does the zooming. SendMessage returns once the panel has handled its button,
    // so the repaint asked for below comes after that.
    if (g_pActiveZoom && g_pActiveZoom->m_hWnd)
        g_pActiveZoom->SendMessage(WM_COMMAND, kZoomInButton, 0);
    if (m_hWnd) {
        Invalidate(TRUE);
        // The focus returns to the view, so the next keys reach it and not the panel.
        SetFocus();
    }
}

void CTimelineView::OnZoomOut()
{
    if (g_pActiveZoom && g_pActiveZoom->m_hWnd)
        g_pActiveZoom->SendMessage(WM_COMMAND, kZoomOutButton, 0);
    if (m_hWnd) {
        Invalidate(TRUE);
        SetFocus();
    }
}
