/*
 * Hosts the timeline view, zoom panel and ruler over placeholders in a dialog and keeps them in
 * step with one timeline copy, m_Timeline. A 40 ms timer drives what moves by itself: PollTick
 * reads the play kernel's time, updates both play cursors and lets the view follow playback. The
 * horizontal offset is kept in pixels; m_ScrollScale converts it from and to scroll bar units and
 * must be recomputed by UpdateScrollRange after a zoom or resize. Commands that change the movie
 * range refresh the copy from the project, edit start and length, then go through ApplyMovieRange,
 * which writes the whole copy back and reloads the children.
 */
#include "timeline/TimelineDialog.h"

#include "editing/MovieEditDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "res/CommandIds.h"
#include "res/TimelineResource.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>

// Nonzero while the user works the scroll bar. FollowPlayCursor does nothing meanwhile, so
// playback doesn't pull the view out of the user's hand.
int g_ManualScroll = 0;

namespace {
constexpr UINT_PTR kUpdateTimer = 1;
constexpr UINT kUpdatePeriodMs = 40;
// The bar's range stays fixed whatever the timeline's length; only the pixels per unit change.
// Scroll messages carry the thumb position in 16 bits, and 30000 fits.
constexpr int kScrollUnits = 30000;
constexpr int kRazorState = 9;
constexpr int kZoomToolState = 10;
// The last bar position FollowPlayCursor set, shared by every dialog.
int s_LastFollowPos = -1;

// Gives the control's rectangle in the parent's client coordinates, or all zeros when the parent
// has no such control.
RECT ChildRect(CWnd* parent, int id)
{
    RECT r{};
    if (CWnd* child = parent->GetDlgItem(id)) {
        child->GetWindowRect(&r);
        parent->ScreenToClient(&r);
    }
    return r;
}
}  // namespace

// --- TimeLineScrollBar ---

BEGIN_MESSAGE_MAP(TimeLineScrollBar, CScrollBar)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BOOL TimeLineScrollBar::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONDOWN)
        g_ManualScroll = 1;
    else if (pMsg->message == WM_LBUTTONUP)
        g_ManualScroll = 0;
    return CScrollBar::PreTranslateMessage(pMsg);
}

void TimeLineScrollBar::OnLButtonDown(UINT flags, CPoint point)
{
    // Set before the base call, because the standard scroll bar tracks the mouse in its own loop
    // and the call returns only after the release. SB_ENDSCROLL in the dialog's OnHScroll clears
    // the flag again.
    g_ManualScroll = 1;
    CScrollBar::OnLButtonDown(flags, point);
}

// --- TimelineDialog ---

BEGIN_MESSAGE_MAP(TimelineDialog, CChildDialog)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_PAINT()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_COMMAND(IDC_TIMELINE_LENGTH, OnIgnore)
    ON_COMMAND(32836, OnIgnore)
    ON_COMMAND(32837, OnIgnore)
    ON_COMMAND(33621, OnExportChaptersText)
    ON_COMMAND(33622, OnExportChaptersDvd)
    ON_COMMAND(ID_REPOSITORY_FOCUS_TO_TIMELINE, FocusToTimeline)
    ON_COMMAND(33363, MarkRangeToMovie)
    ON_COMMAND_RANGE(32788, 32789, OnPostToParent)
    ON_COMMAND_RANGE(32791, 32791, OnPostToParent)
    ON_COMMAND_RANGE(32856, 32857, OnPostToParent)
    ON_COMMAND_RANGE(32938, 32938, OnPostToParent)
    ON_COMMAND_RANGE(33043, 33044, OnPostToParent)
    ON_COMMAND_RANGE(33311, 33312, OnPostToParent)
    ON_COMMAND_RANGE(33326, 33327, OnPostToParent)
    ON_COMMAND_RANGE(33352, 33353, OnPostToParent)
    ON_COMMAND_RANGE(33469, 33469, OnPostToParent)
    ON_COMMAND_RANGE(33471, 33471, OnPostToParent)
    ON_COMMAND_RANGE(33548, 33549, OnPostToParent)
    ON_COMMAND_RANGE(33671, 33671, OnPostToParent)
    ON_COMMAND_RANGE(33717, 33717, OnPostToParent)
END_MESSAGE_MAP()

TimelineDialog::TimelineDialog(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_DIALOG, host)
{
    if (timeline)
        m_Timeline = *timeline;
}

TimelineDialog::~TimelineDialog()
{
    StopUpdateThread();
    // The active zoom is shared by the dialogs: it is cleared only when it points to this one's
    // panel, so another dialog's choice survives and no pointer to a deleted panel remains.
    if (m_pZoom && g_pActiveZoom == m_pZoom)
        g_pActiveZoom = nullptr;
    delete m_pZoom;
    m_pZoom = nullptr;
    delete m_pRuler;
    m_pRuler = nullptr;
    DestroyChild();
    delete m_pView;
    m_pView = nullptr;
}

BOOL TimelineDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_ScrollBar.SubclassDlgItem(IDC_TIMELINE_SCROLL, this);
    m_ZoomPlace.SubclassDlgItem(IDC_ZOOM_PLACE, this);
    m_RulerPlace.SubclassDlgItem(IDC_RULER_PLACE, this);
    m_LengthButton.SubclassDlgItem(IDC_TIMELINE_LENGTH, this);

    // The view sits over its placeholder as a child of the dialog, so its
    // notifications reach the dialog and, past it, the tab view.
    // The track headers are as wide as the zoom panel above them, so the
    // clips line up with the ruler beside it: the width is set before the
    // view makes its track windows.
    const RECT zoomRect = ChildRect(this, IDC_ZOOM_PLACE);
    g_TrackHeaderWidth = zoomRect.right;
    m_pView = new CTimelineView(&m_Timeline);
    const RECT viewRect = ChildRect(this, IDC_VIEW_PLACE);
    // The id differs from the placeholder's, so GetDlgItem(IDC_VIEW_PLACE) still finds the
    // placeholder, which LayoutChildren and FocusToTimeline use.
    m_pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, viewRect, this, IDC_VIEW_PLACE + 1000);
    // Called by hand, since a view made outside a frame window doesn't get the initial update a
    // frame would send.
    m_pView->OnInitialUpdate();

    m_pZoom = new CTimelineZoom(this, &m_Timeline);
    m_pZoom->ShowChild(this);
    m_pZoom->MoveWindow(&zoomRect);

    const RECT rulerRect = ChildRect(this, IDC_RULER_PLACE);
    m_pRuler = new CTimelineTimeBand(this, &m_Timeline);
    m_pRuler->ShowChild(this);
    m_pRuler->MoveWindow(&rulerRect);

    m_ScrollBar.SetScrollRange(0, kScrollUnits, TRUE);
    ShowDuration();
    // Needs the ruler, whose scrollable width sets the scale; with no ruler the range would be 0.
    UpdateScrollRange();
    if (SetTimer(kUpdateTimer, kUpdatePeriodMs))
        m_TimerRunning = 1;
    return 1;
}

int TimelineDialog::GetTimeline(CTimeline* out)
{
    if (!out)
        return -1;
    CLightLockHolder hold(m_TimelineLock);
    *out = m_Timeline;
    return 0;
}

// Replaces only the dialog's copy, under the lock. It neither writes the project nor reloads the
// children; returns -1 for null, else 0.
int TimelineDialog::SetTimeline(const CTimeline* timeline)
{
    if (!timeline)
        return -1;
    CLightLockHolder hold(m_TimelineLock);
    m_Timeline = *timeline;
    return 0;
}

// Without a project the copy stays as it was, so callers go on with the last known timeline.
void TimelineDialog::RefreshCopyFromProject()
{
    if (g_pProject) {
        CLightLockHolder hold(m_TimelineLock);
        g_pProject->GetTimeline(&m_Timeline);
    }
}

// With redraw FALSE only the copy is brought up to date, and the child windows are not told to
// reload.
void TimelineDialog::ReloadTimeline(BOOL redraw)
{
    RefreshCopyFromProject();
    if (!redraw)
        return;
    if (m_pView)
        m_pView->ReloadTimeline(TRUE);
    if (m_pZoom)
        m_pZoom->Reload(TRUE);
    if (m_pRuler)
        m_pRuler->Reload(TRUE);
    ShowDuration();
}

void TimelineDialog::ReloadView()
{
    if (m_pView)
        m_pView->Reinitialize();
}

void TimelineDialog::InvalidateRuler()
{
    if (m_pRuler && m_pRuler->m_hWnd)
        m_pRuler->Invalidate(TRUE);
}

void TimelineDialog::RefreshRuler()
{
    if (m_pRuler)
        m_pRuler->RefreshMarkers();
}

void TimelineDialog::UpdateCursor()
{
    if (!m_Shown)
        return;
    if (m_pView)
        m_pView->UpdatePlayCursor(TRUE);
    if (m_pRuler)
        m_pRuler->UpdatePlayhead(TRUE);
}

// Locates to the time stored by the last tick, not to the kernel's present time. PollTick stores
// none while the dialog is hidden, so the value can be older than one timer period.
void TimelineDialog::LocateToCursor()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Locate(static_cast<double>(m_LastPolledMs), 0);
    g_pPlayKernel->Pause();
}

void TimelineDialog::UpdateLayout(BOOL)
{
    if (m_pRuler) {
        m_pRuler->ApplyZoom();
        if (m_pRuler->m_hWnd)
            m_pRuler->Invalidate(TRUE);
    }
    if (m_pView) {
        m_pView->ApplyZoom();
        if (m_pView->m_hWnd)
            m_pView->Invalidate(TRUE);
    }
    // Runs after the ruler has applied the zoom, because the range is read from the ruler's
    // scrollable width.
    UpdateScrollRange();
}

void TimelineDialog::UpdateScrollRange()
{
    // The extra 100 pixels are a margin past the end, which is why a range of 100 or less below
    // means there is nothing to scroll.
    const int range = m_pRuler ? m_pRuler->GetScrollableWidth() + 100 : 0;
    const float scale = m_ScrollScale != 0 ? m_ScrollScale : 1.0f;
    // The page is 100 pixels expressed in bar units by the previous scale, at least 330. For a
    // range of 2967 and a scale of 1 the page is raised from 100 to 330 and the new scale is 2967
    // / 29670 = 0.1; a second call starts from 0.1, gets a page of 1000 and a scale of about
    // 0.102. Repeated calls can therefore shift the scale slightly.
    unsigned page = static_cast<unsigned>(static_cast<int64_t>(100.0 / scale + 0.499));
    // A page of the whole bar or more would leave no units to scroll through
    // and a scale of zero or below.
    page = std::clamp(page, 330u, static_cast<unsigned>(kScrollUnits - 1));
    // Windows stops the thumb about one page before the end of the range, so the range is spread
    // over the units that remain reachable.
    m_ScrollScale = static_cast<float>(range) / static_cast<float>(kScrollUnits - static_cast<int>(page));
    // ScrollToX, FollowPlayCursor and OnHScroll divide by the scale, so it must not stay at 0, as
    // it would without a ruler.
    if (m_ScrollScale <= 0)
        m_ScrollScale = 1.0f;
    if (!m_ScrollBar.m_hWnd)
        return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE;
    info.nPage = page;
    m_ScrollBar.SetScrollInfo(&info, TRUE);
    if (range > 100) {
        m_ScrollBar.EnableWindow(TRUE);
    } else {
        m_ScrollBar.EnableWindow(FALSE);
        // Everything fits: an offset left from a longer or more zoomed timeline is dropped, since
        // the disabled bar could no longer undo it.
        m_ScrollXPos = 0;
        if (m_pRuler)
            m_pRuler->SetScrollX(0);
        if (m_pView)
            m_pView->SetScrollX(0);
    }
}

int TimelineDialog::ClipAreaLeft()
{
    int left = 0;
    if (m_pView)
        m_pView->GetTrackGeometry(nullptr, &left);
    return left;
}

// Takes a position in bar units and turns it into pixels: at a scale of 0.1, position 15000 gives
// an offset of 1500. It doesn't move the thumb; the callers set that first. ScrollToX is the way
// back, from pixels to thumb.
void TimelineDialog::ScrollTo(int pos)
{
    m_ScrollXPos = static_cast<int>(m_ScrollScale * static_cast<float>(pos));
    RECT client{};
    GetClientRect(&client);
    if (m_pRuler && m_pRuler->m_hWnd) {
        RECT ruler{};
        m_pRuler->GetWindowRect(&ruler);
        ScreenToClient(&ruler);
        // Starts the repainted area at the ruler's left edge, which leaves the zoom panel beside
        // it out.
        client.left = ruler.left;
    }
    InvalidateRect(&client, FALSE);
    if (m_pRuler)
        m_pRuler->SetScrollX(m_ScrollXPos);
    if (m_pView) {
        m_pView->SetScrollX(m_ScrollXPos);
        if (m_pView->m_hWnd)
            m_pView->Invalidate(FALSE);
    }
    UpdateWindow();
}

void TimelineDialog::CenterCursor()
{
    if (!m_pRuler || !m_pView)
        return;
    const int x = m_pView->GetPlayheadX(0);
    if (g_EditState == kZoomToolState) {
        // The zoom tool centres on its own frame, which comes with the tool.
    }
    RECT client{};
    GetClientRect(&client);
    // The play cursor's x is relative to the window, so the current offset is added to get its
    // place in the unscrolled timeline before half the clip area's width is taken off.
    ScrollToX(x + m_pView->m_ScrollX - (client.right - ClipAreaLeft()) / 2);
    Invalidate(TRUE);
    if (m_pView->m_hWnd)
        m_pView->Invalidate(TRUE);
}

void TimelineDialog::ScrollToX(int x)
{
    // Only the left end is limited here: a target below 0, as for a cursor near the start, becomes
    // 0.
    const int target = std::max(0, x);
    if (m_pRuler)
        m_pRuler->SetScrollX(target);
    if (m_pView)
        m_pView->SetScrollX(target);
    m_ScrollXPos = target;
    if (m_pRuler && m_pRuler->GetScrollableWidth() > 0 && m_ScrollBar.m_hWnd)
        m_ScrollBar.SetScrollPos(static_cast<int>(static_cast<float>(target) / m_ScrollScale), TRUE);
    if (m_pView && m_pView->m_hWnd)
        m_pView->Invalidate(FALSE);
}

void TimelineDialog::FollowPlayCursor()
{
    if (!m_pRuler || !g_pPlayKernel || g_ManualScroll || m_pRuler->GetScrollableWidth() == 0 || !m_pView)
        return;
    if (!g_AppConfig.m_MainConfig.isAutoScrollEnabled)
        return;
    // In these edit states the view holds still under the user's mouse action, even with automatic
    // scrolling switched on.
    const int state = g_EditState;
    if (state == 2 || state == 3 || state == 4 || state == 8 || state == 12)
        return;
    RECT client{};
    GetClientRect(&client);
    const int left = ClipAreaLeft();
    const int w = client.right - left;
    const int x = m_pView->GetPlayheadX(0);
    // Acts only when the cursor is near an edge or a little past the right one. With left 100 and
    // client.right 1100, w is 1000 and it scrolls for x from 101 to 179 and from 1021 to 1349; in
    // the middle, or farther away, the view stays where the user put it.
    if (x <= left || x >= client.right + w / 4 || (left + 80 <= x && x <= client.right - 80))
        return;
    // Moves a third of the way towards the middle, scaled by the configured percentage, so the
    // view glides over several calls. With w 1000, x 1050, 50 percent and an offset of 200: 550 /
    // 3 * 0.5 is about 91.7, and the new offset is 291. An x below w / 2 gives a negative step and
    // scrolls back.
    int target = static_cast<int>(static_cast<float>(static_cast<float>(x - w / 2) / 3.0f) *
                                      (static_cast<float>(g_AppConfig.m_MainConfig.iAutoScrollSize) / 100.0f) +
                                  static_cast<float>(m_pView->m_ScrollX));
    target = std::max(target, 0);
    ScrollToX(target);
    // Only the armed razor keeps the pointer on the play cursor: in every
    // other state the mouse stays the user's.
    if (target > 0 && state == kRazorState)
        m_pView->MovePointerToTime(g_pPlayKernel->GetDisplayedFrame(), FALSE);
    // The dialog is repainted only when the thumb's position changes, not on each call that ends
    // on the same unit.
    const int pos = static_cast<int>(static_cast<float>(target) / m_ScrollScale);
    if (pos != s_LastFollowPos) {
        s_LastFollowPos = pos;
        m_ScrollBar.SetScrollPos(pos, TRUE);
        Invalidate(FALSE);
    }
}

// Stops the WM_TIMER updates; there is no thread here. OnClose, OnDestroy and the destructor all
// call it, and the flag turns the later calls into no-ops.
void TimelineDialog::StopUpdateThread()
{
    if (m_TimerRunning && m_hWnd)
        KillTimer(kUpdateTimer);
    m_TimerRunning = 0;
}

void TimelineDialog::FocusToTimeline()
{
    if (CWnd* place = GetDlgItem(IDC_VIEW_PLACE))
        place->SetFocus();
    if (m_pView && m_pView->m_hWnd)
        m_pView->SetFocus();
    // Makes this dialog's zoom panel the shared active one; the destructor takes it back.
    g_pActiveZoom = m_pZoom;
}

void TimelineDialog::CheckServerCounters()
{
    // A picture or envelope became ready: the items that wait for it repaint.
    const int thumbnails = g_pThumbnailServer ? g_pThumbnailServer->m_ReadyCounter.load() : 0;
    const int waveForms = g_pWaveFormServer ? g_pWaveFormServer->m_ReadyCounter.load() : 0;
    // Compares for any difference, not for growth, so a server that was replaced or has gone
    // (counted as 0) also triggers one repaint.
    if (thumbnails == m_ThumbnailCounter && waveForms == m_WaveFormCounter)
        return;
    if (m_pView)
        m_pView->InvalidateAllItems();
    m_ThumbnailCounter = thumbnails;
    m_WaveFormCounter = waveForms;
}

// One timer step. The counters spread out the costlier work: each is reset when it fires and then
// incremented at the end, so cursor following runs every 5 ticks (about 200 ms), the selection
// frames every 6 (240 ms) and the server check every 51 (about 2 s). While the dialog is hidden
// the counters stand still too.
void TimelineDialog::PollTick()
{
    if (!m_Shown)
        return;
    if (m_Tick2 > 50) {
        m_Tick2 = 0;
        CheckServerCounters();
    }
    if (g_pPlayKernel) {
        const int64_t now = static_cast<int64_t>(g_pPlayKernel->GetCurrentTime());
        // The headers show the source timecode under the play cursor: it moves with it.
        if (now != m_LastPolledMs && m_pView)
            m_pView->InvalidateTrackHeaders();
        m_LastPolledMs = now;
    }
    if (m_pView)
        m_pView->UpdatePlayCursor(FALSE);
    if (m_pRuler)
        m_pRuler->UpdatePlayhead(FALSE);
    if (m_pView && g_EditState == EDIT_STATE_RUBBER_BAND)
        m_pView->DrawRubberBand(nullptr, FALSE);
    if (m_Tick3 > 4) {
        m_Tick3 = 0;
        FollowPlayCursor();
    }
    if (m_Tick1 > 5) {
        m_Tick1 = 0;
        if (m_pView)
            m_pView->RedrawSelectionFrames();
    }
    ++m_Tick1;
    ++m_Tick2;
    ++m_Tick3;
}

void TimelineDialog::OnTimer(UINT_PTR id)
{
    if (id == kUpdateTimer)
        PollTick();
}

// Shows the length as a timecode at the timeline's frame rate on the length button. Until the
// button is subclassed it does nothing.
void TimelineDialog::ShowDuration()
{
    if (!m_LengthButton.m_hWnd)
        return;
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(m_Timeline.length);
    CString text;
    tc.Format(&text);
    m_LengthButton.SetWindowText(text);
}

// Stacks three rows: zoom panel and ruler on top, the view in between, length button and scroll
// bar at the bottom. With cy 400, a zoom panel 40 high and a bar 20 high, the view gets 340 and
// the bottom row starts at 380. A window too low for the fixed rows gives the view a height of 0.
void TimelineDialog::LayoutChildren(int cx, int cy)
{
    // WM_SIZE can arrive before OnInitDialog has attached the controls; there is nothing to lay
    // out yet.
    if (!m_ScrollBar.m_hWnd)
        return;
    const RECT zoom = ChildRect(this, IDC_ZOOM_PLACE);
    const int zh = zoom.bottom - zoom.top;
    RECT bar{};
    m_ScrollBar.GetWindowRect(&bar);
    const int sh = bar.bottom - bar.top;
    if (m_pRuler && m_pRuler->m_hWnd) {
        RECT ruler{};
        m_pRuler->GetWindowRect(&ruler);
        ScreenToClient(&ruler);
        m_pRuler->MoveWindow(ruler.left, ruler.top, cx - ruler.left, ruler.bottom - ruler.top);
    }
    CWnd* place = GetDlgItem(IDC_VIEW_PLACE);
    if (place && m_pView && m_pView->m_hWnd) {
        const int vh = std::max(cy - sh - zh, 0);
        RECT p = ChildRect(this, IDC_VIEW_PLACE);
        // The placeholder moves with the view because its rectangle is read again as the view's
        // place in the dialog.
        place->MoveWindow(p.left, zh, cx, vh);
        RECT view{};
        m_pView->GetWindowRect(&view);
        ScreenToClient(&view);
        m_pView->MoveWindow(view.left, view.top, cx, vh);
        RECT button = ChildRect(this, IDC_TIMELINE_LENGTH);
        const int bw = button.right - button.left;
        m_LengthButton.MoveWindow(button.left, zh + vh, bw, sh);
        m_ScrollBar.MoveWindow(bw, zh + vh, std::max(cx - bw, 0), sh);
        UpdateScrollRange();
    }
}

void TimelineDialog::OnSize(UINT type, int cx, int cy)
{
    CChildDialog::OnSize(type, cx, cy);
    LayoutChildren(cx, cy);
}

void TimelineDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (bar && bar->m_hWnd == m_ScrollBar.m_hWnd) {
        if (code == SB_ENDSCROLL) {
            // The user let go of the bar: the view follows the play cursor again.
            g_ManualScroll = 0;
            return;
        }
        g_ManualScroll = 1;
        // Arrow and page clicks both move about 100 pixels: at a scale of 0.1 that is 1000 units.
        // The lower limit of 1 keeps a click from doing nothing when a unit covers more than 100
        // pixels.
        const int step = static_cast<int>(std::max(100.0f / m_ScrollScale, 1.0f));
        switch (code) {
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            m_ScrollBar.SetScrollPos(static_cast<int>(pos), TRUE);
            ScrollTo(static_cast<int>(pos));
            return;
        case SB_LINELEFT:
        case SB_PAGELEFT:
            m_ScrollBar.SetScrollPos(m_ScrollBar.GetScrollPos() - step, TRUE);
            // The position is read back because Windows limits it to the bar's range, so the view
            // can't be sent past either end.
            ScrollTo(m_ScrollBar.GetScrollPos());
            return;
        case SB_LINERIGHT:
        case SB_PAGERIGHT:
            m_ScrollBar.SetScrollPos(m_ScrollBar.GetScrollPos() + step, TRUE);
            ScrollTo(m_ScrollBar.GetScrollPos());
            return;
        default: return;
        }
    }
    if (m_pView && (bar == nullptr || bar->m_hWnd == m_pView->m_hWnd)) {
        // The view's wheel: pos holds minus the notches.
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
            // The cast restores the sign lost in the unsigned parameter: 0xFFFE is -2 and moves
            // 200 units to the left. A notch is a fixed number of bar units, so it covers more
            // pixels on a longer timeline.
            const int notches = static_cast<short>(pos);
            m_ScrollBar.SetScrollPos(m_ScrollBar.GetScrollPos() + notches * 100, TRUE);
            ScrollTo(m_ScrollBar.GetScrollPos());
        }
        return;
    }
    CChildDialog::OnHScroll(code, pos, bar);
}

// The dialog draws nothing itself, but the region must be validated or Windows would keep sending
// WM_PAINT.
void TimelineDialog::OnPaint() { ValidateRect(nullptr); }

void TimelineDialog::OnLButtonDblClk(UINT flags, CPoint point)
{
    CChildDialog::OnLButtonDblClk(flags, point);
    EditMovieRange();
}

void TimelineDialog::OnClose()
{
    StopUpdateThread();
    CChildDialog::OnClose();
}

void TimelineDialog::OnDestroy()
{
    StopUpdateThread();
    CChildDialog::OnDestroy();
}

void TimelineDialog::OnIgnore() {}

void TimelineDialog::OnPostToParent(UINT id)
{
    // Posted, not sent, so the parent runs the command after this handler has returned.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, id, 0);
}

BOOL TimelineDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONUP) {
        g_ManualScroll = 0;
        return CChildDialog::PreTranslateMessage(pMsg);
    }
    if (pMsg->message != WM_KEYDOWN)
        return CChildDialog::PreTranslateMessage(pMsg);
    const UINT key = static_cast<UINT>(pMsg->wParam);
    if (key == VK_SPACE) {
        // Space toggles playback and has the parent update its timecode, but the key still goes on
        // to the base class. The shuttle keys below are swallowed, even without a kernel.
        if (g_pPlayKernel) {
            PlayStatus status;
            g_pPlayKernel->GetPlayStatus(&status);
            if (status.state == KERNEL_PLAYING)
                g_pPlayKernel->Pause();
            else
                g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
            if (CWnd* parent = GetParent())
                parent->PostMessage(WM_COMMAND, ID_TIMELINE2_UPDATE_RELATIVE_TC, 0);
        }
        return CChildDialog::PreTranslateMessage(pMsg);
    }
    if (key != 'J' && key != 'K' && key != 'L' && key != 'P' && key != 'U')
        return CChildDialog::PreTranslateMessage(pMsg);
    if (!g_pPlayKernel)
        return TRUE;
    const bool ctrl = (::GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // Without a modifier J and L change the present shuttle step by one; with one they jump to a
    // fixed step, whatever it was. From step 3, J gives 2, Ctrl+J gives -1 and Ctrl+Shift+J gives
    // -3. P covers 4 to 7 and U -4 to -7, so only repeated J or L reaches the limits of 10.
    const int modifier = (ctrl ? 1 : 0) + (shift ? 2 : 0);  // 0 none, 1 Ctrl, 2 Shift, 3 both
    int step = g_pPlayKernel->shuttleStep;
    switch (key) {
    case 'J': step = modifier == 0 ? step - 1 : -modifier; break;
    case 'K': step = 0; break;
    case 'L': step = modifier == 0 ? step + 1 : modifier; break;
    case 'P': step = 4 + modifier; break;
    case 'U': step = -4 - modifier; break;
    }
    g_pPlayKernel->SetShuttleStep(std::clamp(step, -10, 10));
    return TRUE;
}

// --- Movie range ---

void TimelineDialog::ShowWarning(UINT stringId)
{
    CString text, caption;
    text.LoadString(stringId);
    caption.LoadString(IDS_TIMELINE_WARNING_CAPTION);
    MessageBox(text, caption, MB_OK | MB_ICONERROR);
}

// Writes the entire timeline, not just the range, so callers must refresh the copy first or they
// would overwrite newer edits in the project. It is then read back, so that the children reload
// what the project actually holds, and the kernel is told last. Without a project nothing happens.
void TimelineDialog::ApplyMovieRange()
{
    if (!g_pProject)
        return;
    g_pProject->SetTimeline(&m_Timeline);
    g_pProject->GetTimeline(&m_Timeline);
    if (m_pView)
        m_pView->ReloadTimeline(TRUE);
    if (m_pZoom)
        m_pZoom->Reload(TRUE);
    if (m_pRuler)
        m_pRuler->Reload(TRUE);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
}

void TimelineDialog::SetMovieIn()
{
    RefreshCopyFromProject();
    const double t = g_pPlayKernel ? g_pPlayKernel->GetDisplayedTime() : 0;
    // The range's end stays put while its start moves: start 1000, length 5000 and a cursor at
    // 3000 give start 3000 and length 3000, still ending at 6000. A cursor at or past the end is
    // refused and the range is left alone.
    const double length = m_Timeline.movieStart + m_Timeline.movieLength - t;
    if (length <= 0) {
        ShowWarning(IDS_INVALID_POINT);
        return;
    }
    m_Timeline.movieStart = t;
    m_Timeline.movieLength = length;
    ApplyMovieRange();
}

void TimelineDialog::SetMovieOut()
{
    RefreshCopyFromProject();
    const double t = g_pPlayKernel ? g_pPlayKernel->GetDisplayedTime() : 0;
    // Here the start stays put: start 1000 and a cursor at 4000 give a length of 3000. A cursor at
    // or before the start is refused.
    const double length = t - m_Timeline.movieStart;
    if (length <= 0) {
        ShowWarning(IDS_INVALID_POINT);
        return;
    }
    m_Timeline.movieLength = length;
    ApplyMovieRange();
}

void TimelineDialog::MovieInView()
{
    RefreshCopyFromProject();
    double from = 0, to = 0;
    if (m_pView)
        m_pView->GetVisibleRangeMs(&from, &to);
    // A view scrolled past the end starts the range at the timeline's length. Without a view both
    // limits are 0, and the check below leaves the range unchanged.
    const double start = std::min(from, m_Timeline.length);
    if (to - start <= 0)
        return;
    m_Timeline.movieStart = start;
    m_Timeline.movieLength = to - start;
    ApplyMovieRange();
}

void TimelineDialog::MarkRangeToMovie()
{
    RefreshCopyFromProject();
    if (m_Timeline.markOut - m_Timeline.markIn <= 0) {
        ShowWarning(IDS_INVALID_IN_OUT);
        return;
    }
    m_Timeline.movieStart = m_Timeline.markIn;
    m_Timeline.movieLength = m_Timeline.markOut - m_Timeline.markIn;
    ApplyMovieRange();
}

// Spans the range from the earliest clip start to the latest clip stop over all tracks: clips at
// 2000-5000 and 4000-9000 give start 2000 and length 7000. Clips without a positive length don't
// count; with none left the range covers the whole timeline from 0.
void TimelineDialog::ExtendMovieOnAll()
{
    RefreshCopyFromProject();
    double first = 0, last = 0;
    bool any = false;
    {
        // The inner block releases the track and clip locks before ApplyMovieRange fills this same
        // timeline anew.
        CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
        for (int32_t t = 0; t < m_Timeline.m_Tracks.GetCount(); ++t) {
            CTrack* track = m_Timeline.m_Tracks.GetAt(t);
            if (!track)
                continue;
            CLightLockHolder clips(track->m_Components.m_OuterLock);
            for (int32_t c = 0; c < track->m_Components.GetCount(); ++c) {
                const CComponent* clip = track->m_Components.GetAt(c);
                if (!clip || clip->stop - clip->start <= 0)
                    continue;
                // The flag is needed because first starts at 0, and taking the minimum with that
                // would pin the range to the beginning.
                first = any ? std::min(first, clip->start) : clip->start;
                last = any ? std::max(last, clip->stop) : clip->stop;
                any = true;
            }
        }
    }
    m_Timeline.movieStart = any ? first : 0;
    m_Timeline.movieLength = any ? last - first : m_Timeline.length;
    ApplyMovieRange();
}

// Reads the clips from the view's items, not from the refreshed timeline, since the selection
// state is held by the items. With nothing selected the range stays as it was.
void TimelineDialog::ExtendMovieOnSelected()
{
    RefreshCopyFromProject();
    if (!m_pView)
        return;
    double first = m_Timeline.length, last = 0;
    bool any = false;
    const int windows = m_pView->GetTrackWindowCount();
    for (int w = 0; w < windows; ++w) {
        CTimelineBaseTrack* window = m_pView->GetTrackWindow(w);
        const int items = window ? window->GetItemCount() : 0;
        for (int i = 0; i < items; ++i) {
            CComponentBase* item = window->GetItem(i);
            if (!item || item->GetSelState() == 0 || item->m_Clip.stop - item->m_Clip.start <= 0)
                continue;
            first = std::min(first, item->m_Clip.start);
            last = std::max(last, item->m_Clip.stop);
            any = true;
        }
    }
    if (!any)
        return;
    m_Timeline.movieStart = first;
    m_Timeline.movieLength = last - first;
    ApplyMovieRange();
}

void TimelineDialog::EditMovieRange()
{
    RefreshCopyFromProject();
    MovieEditDialog dialog(this);
    dialog.SetRange(m_Timeline.movieStart, m_Timeline.movieLength);
    if (dialog.DoModal() != IDOK)
        return;
    // Hands over only the two values; the copy is refreshed again there, because it may have
    // changed while the modal dialog was open.
    SetEditedMovieRange(dialog.StartMs(), dialog.DurationMs());
}

// Fits the entered values into the timeline instead of refusing them: with a length of 10000,
// start 8000 and duration 5000 become 8000 and 2000. A negative duration becomes 0, so an empty
// range can be set here, unlike in SetMovieIn and SetMovieOut.
void TimelineDialog::SetEditedMovieRange(double startMs, double durationMs)
{
    RefreshCopyFromProject();
    const int64_t length = static_cast<int64_t>(m_Timeline.length);
    // An in point past the end would give a negative length: it is held at the end.
    double start = std::clamp(startMs, 0.0, static_cast<double>(std::max<int64_t>(length, 0)));
    double duration = std::max(durationMs, 0.0);
    // Compared in whole milliseconds, so an end that passes the limit by less than one, as
    // rounding may leave it, doesn't shorten the duration.
    if (static_cast<int64_t>(start + duration) > length)
        duration = static_cast<double>(length) - start;
    m_Timeline.movieStart = start;
    m_Timeline.movieLength = duration;
    ApplyMovieRange();
}
