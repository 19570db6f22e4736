// The editor view's own input in the running program: Esc, the middle-button
// zoom, presses and moves handed to the track under the pointer, the razor's
// pointer and wheel, snapping, the rubber band, and drags that lose their
// mouse capture.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/MarkerPoint.h"
#include "model/Timecode.h"
#include "model/Track.h"
#include "platform/ui/TestHooks.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Zoom level 9: two pixels a frame.
std::vector<TimelineSpec> TwoTracks()
{
    return {{"Input",
             "Input",
             60000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "One"}, {COMPONENT_VIDEO, 6000, 12000, "Two"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 2000, 9000, "Three"}}}}}};
}

// A track window that notes what reaches it.
class SpyTrack : public CTimelineBaseTrack {
public:
    explicit SpyTrack(CWnd* host) : CTimelineBaseTrack(host) {}
    void OnLButtonDown(UINT, int x, int y) override { Note("down", x, y); }
    void OnRButtonUp(UINT, int x, int y) override { Note("rup", x, y); }
    void OnMouseMove(UINT, int x, int y) override { Note("move", x, y); }
    void OnMouseWheel(UINT, short delta, POINT) override { Note("wheel", delta, 0); }
    int Count(const std::string& what) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), what));
    }
    std::vector<std::string> calls;
    POINT last{};

private:
    void Note(const char* what, int x, int y)
    {
        calls.push_back(what);
        last = POINT{x, y};
    }
};

// The spy takes the place of one of the view's track windows for a test.
struct SpyInPlace {
    SpyInPlace(CTimelineView* v, int window) : view(v), index(window)
    {
        spy = new SpyTrack(view);
        CLightLockHolder hold(view->m_TrackWindowsLock);
        original = view->m_TrackWindows[static_cast<size_t>(index)];
        spy->m_Rect = original->m_Rect;
        spy->m_HeaderWidth = original->m_HeaderWidth;
        spy->m_Visible = 1;
        view->m_TrackWindows[static_cast<size_t>(index)] = spy;
    }
    ~SpyInPlace()
    {
        {
            CLightLockHolder hold(view->m_TrackWindowsLock);
            view->m_TrackWindows[static_cast<size_t>(index)] = original;
        }
        delete spy;
    }
    CTimelineView* view;
    int index;
    CTimelineBaseTrack* original = nullptr;
    SpyTrack* spy = nullptr;
};

POINT ScreenOf(CWnd* wnd, POINT client)
{
    wnd->ClientToScreen(&client);
    return client;
}

// A point inside the clip area of track window w, in view client coordinates.
POINT InTrack(CTimelineView* view, int w, int dx = 200)
{
    CTimelineBaseTrack* track = view->GetTrackWindow(w);
    return POINT{track->m_Rect.left + track->GetClipAreaLeft() + dx, (track->m_Rect.top + track->m_Rect.bottom) / 2};
}

double MsOfFrameAtRate(int64_t frame)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frame));
    return tc.GetMilliseconds();
}

struct Fixture {
    Fixture() : s(TwoTracks()), view(s.View())
    {
        g_EditState = 0;
        g_HighlightRange.Clear();
        g_StaticClips.RemoveAll();
        g_DragContext.Clear();
    }
    ~Fixture()
    {
        if (view && view->m_hWnd && ::GetCapture() == view->m_hWnd)
            ::ReleaseCapture();
        g_EditState = 0;
        g_StaticClips.RemoveAll();
    }
    void Pump() { s.program->ui.Pump(); }
    TimelineSession s;
    CTimelineView* view;
};

}  // namespace

TEST(EditInput, EscEndsEveryStateAndClearsTheHighlight)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    const int states[] = {EDIT_STATE_CURSOR_DRAG, EDIT_STATE_DRAGGING, EDIT_STATE_RUBBER_BAND, EDIT_STATE_RAZOR,
                          EDIT_STATE_ZOOM_TOOL, EDIT_STATE_MIDDLE_ZOOM, EDIT_STATE_GROUP_MOVE, EDIT_STATE_BLOCKED};
    for (int state : states) {
        g_EditState = state;
        g_VarSpeedTrimMode = 1;
        {
            CLightLockHolder hold(g_HighlightRange.lock);
            g_HighlightRange.active = 1;
            g_HighlightRange.startMs = 1000;
            g_HighlightRange.endMs = 3000;
        }
        f.s.program->ui.KeyPress(f.view->m_hWnd, VK_ESCAPE);
        EXPECT_EQ(g_EditState.load(), 0) << "state " << state;
        EXPECT_EQ(g_VarSpeedTrimMode, 0) << "state " << state;
        CLightLockHolder hold(g_HighlightRange.lock);
        EXPECT_EQ(g_HighlightRange.active, 0) << "state " << state;
        EXPECT_EQ(g_HighlightRange.endMs, 0) << "state " << state;
    }
}

// While the kernel plays, the middle button zooms without touching the
// selection; every 31 pixels of drag is one step of the zoom panel.
TEST(EditInput, MiddleDragStepsTheZoomEveryThirtyOnePixels)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    TimelineDialog* dialog = f.s.Dialog();
    ASSERT_NE(dialog->GetZoom(), nullptr);
    g_pActiveZoom = dialog->GetZoom();
    SpyInPlace track(f.view, 0);
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    ASSERT_TRUE(f.s.program->ui.PumpUntil([] { return g_pPlayKernel->GetState() == KERNEL_PLAYING; }));
    CommandSpy zoom(*g_pActiveZoom);

    const POINT start = ScreenOf(f.view, InTrack(f.view, 0, 100));
    InjectMouse(WM_MBUTTONDOWN, start, 0);
    f.Pump();
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_MIDDLE_ZOOM);
    EXPECT_EQ(track.spy->Count("down"), 0) << "playing: no selection change";
    EXPECT_EQ(::GetCapture(), f.view->m_hWnd);

    struct Step { int dx; std::vector<UINT> posted; };
    const Step steps[] = {
        {30, {}},                  // 30 pixels: nothing yet
        {31, {1035}},              // 31 to the right: one "+"
        {31 + 30, {1035}},         // 30 more from the new anchor: nothing
        {0, {1035, 1037}},         // 31 back: one "-"
    };
    for (const Step& step : steps) {
        InjectMouse(WM_MOUSEMOVE, POINT{start.x + step.dx, start.y}, MK_MBUTTON);
        f.Pump();
        EXPECT_EQ(zoom.Posted(), step.posted) << "at dx " << step.dx;
    }
    EXPECT_EQ(track.spy->Count("move"), 0) << "the zoom drag's moves stay with the view";

    InjectMouse(WM_MBUTTONUP, start, 0);
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(g_DragContext.anchorFrame, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
    g_pPlayKernel->Pause();

    // Paused, the press selects as a left click would; with Shift it does not.
    InjectMouse(WM_MBUTTONDOWN, start, 0);
    InjectMouse(WM_MBUTTONUP, start, 0);
    InjectMouse(WM_MBUTTONDOWN, start, MK_SHIFT);
    InjectMouse(WM_MBUTTONUP, start, 0);
    f.Pump();
    EXPECT_EQ(track.spy->Count("down"), 1);
}

// A drag whose capture goes elsewhere ends; a tool does not. State 4 is the
// one that slows the kernel's tick.
TEST(EditInput, CaptureLostEndsADragButNotATool)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CWnd* other = f.s.Dialog();
    struct Case { int state; int after; };
    const Case cases[] = {
        {EDIT_STATE_DRAGGING, 0},     {EDIT_STATE_CURSOR_DRAG, 0}, {EDIT_STATE_RUBBER_BAND, 0},
        {EDIT_STATE_LEVEL_DRAG, 0},   {EDIT_STATE_MIDDLE_ZOOM, 0}, {EDIT_STATE_RAZOR, EDIT_STATE_RAZOR},
        {EDIT_STATE_ZOOM_TOOL, EDIT_STATE_ZOOM_TOOL},  {EDIT_STATE_GROUP_MOVE, EDIT_STATE_GROUP_MOVE},
        {EDIT_STATE_BLOCKED, EDIT_STATE_BLOCKED},
    };
    for (const Case& c : cases) {
        // Taken by another window, or let go without the end of the drag.
        for (int how = 0; how < 2; ++how) {
            f.view->SetCapture();
            g_EditState = c.state;
            if (how == 0)
                other->SetCapture();
            else
                ::ReleaseCapture();
            EXPECT_EQ(g_EditState.load(), c.after) << "state " << c.state << (how == 0 ? " taken" : " released");
            ::ReleaseCapture();
            g_EditState = 0;
        }
    }

    // The middle-button drag: a menu takes the capture before the release.
    const POINT start = ScreenOf(f.view, InTrack(f.view, 1, 50));
    InjectMouse(WM_MBUTTONDOWN, start, 0);
    f.Pump();
    ASSERT_EQ(g_EditState.load(), EDIT_STATE_MIDDLE_ZOOM);
    other->SetCapture();
    EXPECT_EQ(g_EditState.load(), 0);
    ::ReleaseCapture();
    InjectMouse(WM_MBUTTONUP, start, 0);
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
}

// Right releases and moves go to the track under the pointer itself; a right
// release that ends an unmoved highlight marking only clears it.
TEST(EditInput, ReleasesAndMovesReachTheTrackUnderThePointer)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    SpyInPlace track(f.view, 1);
    const POINT in = InTrack(f.view, 1, 120);
    f.s.program->ui.MouseMove(f.view->m_hWnd, in);
    EXPECT_EQ(track.spy->Count("move"), 1);
    EXPECT_EQ(track.spy->last.x, in.x) << "host client coordinates";
    EXPECT_EQ(track.spy->last.y, in.y);

    const POINT screen = ScreenOf(f.view, in);
    InjectMouse(WM_RBUTTONUP, screen, 0);
    f.Pump();
    EXPECT_EQ(track.spy->Count("rup"), 1);

    {
        CLightLockHolder hold(g_HighlightRange.lock);
        g_HighlightRange.active = g_HighlightRange.dragging = 1;
        g_HighlightRange.startMs = g_HighlightRange.endMs = 2000;
    }
    InjectMouse(WM_RBUTTONUP, screen, 0);
    f.Pump();
    {
        CLightLockHolder hold(g_HighlightRange.lock);
        EXPECT_EQ(g_HighlightRange.active, 0);
    }
    EXPECT_EQ(track.spy->Count("rup"), 2);

    // Moves in the blocked state only set the arrow.
    g_EditState = EDIT_STATE_BLOCKED;
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{in.x + 5, in.y});
    EXPECT_EQ(track.spy->Count("move"), 1);
}

// Enter cuts at the play position itself: no click is made up on the
// screen (where another window may lie), no button stays down. The pointer's
// press reaches the track directly, and no move of our own reaches it. The
// wheel steps the razor by frames.
TEST(EditInput, RazorPointerPressAndWheelAreDrivenDirectly)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    SpyInPlace track(f.view, 0);
    g_EditState = EDIT_STATE_RAZOR;
    g_pPlayKernel->LocateFrame(100);
    // The pointer over the first track, as the user left it.
    f.s.program->ui.MouseMove(f.view->m_hWnd, InTrack(f.view, 0, 10));
    track.spy->calls.clear();

    f.s.program->ui.KeyPress(f.view->m_hWnd, VK_RETURN);
    EXPECT_EQ(track.spy->Count("down"), 0) << "no click is made up";
    EXPECT_FALSE(::GetKeyState(VK_LBUTTON) & 0x8000) << "no button left down";
    EXPECT_EQ(g_DragContext.currentFrame, 100) << "the cut's place is the play frame";
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_RAZOR) << "no current clip: nothing was cut";
    // The user's next move does reach it.
    f.s.program->ui.MouseMove(f.view->m_hWnd, InTrack(f.view, 0, 40));
    EXPECT_EQ(track.spy->Count("move"), 1);

    // A press on a track at a frame: the track hears the press and a move at once.
    const int downs = track.spy->Count("down"), moves = track.spy->Count("move");
    f.view->MovePointerToTrackTime(60, 0, TRUE);
    EXPECT_EQ(track.spy->Count("down"), downs + 1);
    EXPECT_EQ(track.spy->Count("move"), moves + 1);
    EXPECT_EQ(g_DragContext.originTrack, 0);
    EXPECT_EQ(g_DragContext.currentFrame, 60);
    EXPECT_FALSE(::GetKeyState(VK_LBUTTON) & 0x8000);
    f.Pump();

    struct Notch { short delta; double frame; };
    const Notch notches[] = {{120, 59}, {-240, 61}, {-120, 62}};
    SetFocus(f.view->m_hWnd);
    for (const Notch& n : notches) {
        InjectMouse(WM_MOUSEWHEEL, ScreenOf(f.view, InTrack(f.view, 0)), 0, n.delta);
        f.Pump();
        EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), n.frame) << "delta " << n.delta;
    }
    EXPECT_EQ(track.spy->Count("wheel"), 0);
}

TEST(EditInput, WheelWithCtrlGoesToTheTrackAndWithShiftScrollsTheTimeline)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    SpyInPlace track(f.view, 0);
    SetFocus(f.view->m_hWnd);
    const POINT over = ScreenOf(f.view, InTrack(f.view, 0));
    InjectMouse(WM_MOUSEWHEEL, over, MK_CONTROL, 120);
    f.Pump();
    EXPECT_EQ(track.spy->Count("wheel"), 1);

    const int before = f.view->m_ScrollX;
    InjectMouse(WM_MOUSEWHEEL, over, MK_SHIFT, -240);
    f.Pump();
    EXPECT_GT(f.view->m_ScrollX, before) << "two notches toward the user scroll later";
    EXPECT_EQ(track.spy->Count("wheel"), 1);
}

// Seven pixels either side; ties keep the earlier candidate (markers first,
// a clip's start before its stop).
TEST(EditInput, SnapsToTheNearestMarkerOrClipEdgeWithinSevenPixels)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    float ppf = 0;
    f.view->GetTrackGeometry(&ppf, nullptr);
    ASSERT_FLOAT_EQ(ppf, 2.0f);
    struct Case {
        std::vector<int64_t> markers;
        std::vector<std::pair<int64_t, int64_t>> clips;
        int64_t frame;
        int64_t snapped;
        const char* what;
    };
    const Case cases[] = {
        {{103}, {}, 100, 103, "a marker 6 pixels away"},
        {{104}, {}, 100, -1, "a marker 8 pixels away"},
        {{97}, {{103, 200}}, 100, 97, "marker and clip start equally far: the marker"},
        {{}, {{102, 300}, {50, 99}}, 100, 99, "the nearer: a later clip's stop"},
        {{}, {{40, 103}, {97, 300}}, 100, 103, "a stop before a later start"},
        {{}, {{100, 200}}, 100, 100, "on the frame itself"},
        {{}, {}, 100, -1, "nothing near"},
    };
    for (const Case& c : cases) {
        f.view->m_Timeline.m_Markers.RemoveAll();
        for (int64_t m : c.markers) {
            auto* marker = new CMarkerPoint;
            marker->time = static_cast<int64_t>(MsOfFrameAtRate(m));
            f.view->m_Timeline.m_Markers.Add(marker);
        }
        CComponentList clips;
        for (const auto& [from, to] : c.clips) {
            auto* clip = new CComponent;
            clip->start = MsOfFrameAtRate(from);
            clip->stop = MsOfFrameAtRate(to);
            clips.Add(clip);
        }
        EXPECT_EQ(f.view->FindSnapPoint(c.frame, &clips), c.snapped) << c.what;
    }
    f.view->m_Timeline.m_Markers.RemoveAll();

    // While the razor is armed, a move snaps the play position.
    auto* edge = new CComponent;
    edge->start = MsOfFrameAtRate(52);
    edge->stop = MsOfFrameAtRate(500);
    g_StaticClips.Add(edge);
    g_EditState = EDIT_STATE_RAZOR;
    g_DragContext.currentFrame = 50;
    // The clip under the pointer scrubs to frame 50 first, two pixels a frame.
    f.s.program->ui.MouseMove(f.view->m_hWnd, InTrack(f.view, 0, 100));
    EXPECT_EQ(g_DragContext.currentFrame, 52);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 52);
}

// The band is drawn in XOR by the dialog's poll while the state is 6, once
// however often it is asked, survives a repaint, and goes with the end of
// the selection.
TEST(EditInput, RubberBandIsDrawnOnceAndEndsWithEndMultiSel)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    // Corners clear of the items' labels; the edges cross items and empty track.
    const POINT a{InTrack(f.view, 0, 60).x, f.view->GetTrackWindow(0)->m_Rect.top + 5};
    const POINT b{InTrack(f.view, 1, 260).x, f.view->GetTrackWindow(1)->m_Rect.bottom - 5};
    auto topEdge = [&] {
        std::vector<COLORREF> row;
        CDC* dc = f.view->GetDC();
        for (int x = a.x; x < b.x; ++x)
            row.push_back(dc->GetPixel(x, a.y));
        f.view->ReleaseDC(dc);
        return row;
    };
    // The items' pictures come from the servers' workers: the clean edge is
    // the one two repaints in a row agree on.
    auto repainted = [&] {
        f.view->Invalidate(FALSE);
        f.view->UpdateWindow();
        f.Pump();
        return topEdge();
    };
    std::vector<COLORREF> clean = repainted();
    for (int i = 0; i < 30; ++i) {
        f.s.program->ui.Pump(100);
        std::vector<COLORREF> again = repainted();
        if (again == clean)
            break;
        clean = std::move(again);
    }
    auto changedOnTopEdge = [&](const std::vector<COLORREF>& before) {
        const std::vector<COLORREF> now = topEdge();
        int changed = 0;
        for (size_t i = 0; i < now.size(); ++i)
            changed += now[i] != before[i];
        return changed;
    };

    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    // What the track does at a Shift press in its empty clip area.
    g_DragContext.bandAnchorX = g_DragContext.bandCurrentX = a.x;
    g_DragContext.bandAnchorY = g_DragContext.bandCurrentY = a.y;
    f.view->SendMessage(WM_COMMAND, ID_TIMELINE_START_MULTI_SEL, 0);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_RUBBER_BAND);
    EXPECT_NE(g_pPlayKernel->GetState(), KERNEL_PLAYING);
    f.s.program->ui.Pump(100);
    EXPECT_EQ(f.view->m_RubberBandShown, 0) << "a band without width is not drawn";

    g_DragContext.bandCurrentX = b.x;
    g_DragContext.bandCurrentY = b.y;
    f.s.program->ui.PumpUntil([&] { return f.view->m_RubberBandShown != 0; }, 2000);
    ASSERT_EQ(f.view->m_RubberBandShown, 1) << "the poll draws it";
    const int drawn = changedOnTopEdge(clean);
    EXPECT_GT(drawn, (b.x - a.x) / 4) << "a dotted line";
    f.view->DrawRubberBand(nullptr, FALSE);
    f.view->DrawRubberBand(nullptr, FALSE);
    EXPECT_EQ(changedOnTopEdge(clean), drawn) << "drawn once";
    f.view->Invalidate(FALSE);
    f.view->UpdateWindow();
    EXPECT_EQ(changedOnTopEdge(clean), drawn) << "a repaint keeps it";
    f.s.program->ui.SavePng(*f.view, "rubber-band.png");

    // The band moves: the old outline goes, the new one comes.
    g_DragContext.bandCurrentX = b.x - 100;
    f.view->DrawRubberBand(nullptr, FALSE);
    const std::vector<COLORREF> moved = topEdge();
    int beyond = 0;
    for (int x = b.x - 99; x < b.x; ++x)
        beyond += moved[static_cast<size_t>(x - a.x)] != clean[static_cast<size_t>(x - a.x)];
    EXPECT_EQ(beyond, 0) << "the old outline is gone";

    f.view->SendMessage(WM_COMMAND, ID_TIMELINE_END_MULTI_SEL, 0);
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(f.view->m_RubberBandShown, 0);
    EXPECT_EQ(g_DragContext.bandCurrentX, 0) << "the drag context is cleared";
    EXPECT_EQ(changedOnTopEdge(clean), 0);
    CComponentList selected;
    f.view->GetSelectedComponents(&selected, FALSE);
    EXPECT_GT(selected.GetCount(), 0) << "the clips the band crossed are selected";
}

// A drag over a clip item of this view neither moves nor trims it; the group
// move tool puts the pointer on its track.
TEST(EditInput, ClipItemDragNotesAreIgnoredAndTheGroupMoveToolArms)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    const UINT ignored[] = {ID_TIMELINE_START_SET_IN,    ID_TIMELINE_START_SET_OUT,     ID_TIMELINE_START_MOVE,
                            ID_TIMELINE_UPDATE_MULTI_SEL, ID_TIMELINE_UPDATE_SCISSOR,   ID_TIMELINE_UPDATE_MOVE_GROUP,
                            ID_MARKER_REMOVEPOINT};
    for (UINT id : ignored) {
        g_EditState = EDIT_STATE_CURSOR_DRAG;
        f.view->SendMessage(WM_COMMAND, id, 0);
        f.Pump();
        EXPECT_EQ(g_EditState.load(), EDIT_STATE_CURSOR_DRAG) << id;
    }
    g_EditState = 0;

    g_DragContext.currentFrame = 75;
    g_DragContext.originTrack = 1;
    f.view->SendMessage(WM_COMMAND, ID_TIMELINE_GROUP_MOVE_TOOL, 0);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_GROUP_MOVE);
    EXPECT_EQ(g_DragContext.currentTrack, 1);
    EXPECT_DOUBLE_EQ(g_pPlayKernel->GetCurrentFrame(), 75);
    RECT track{};
    ASSERT_EQ(f.view->GetTrackScreenRect(1, &track), 0);
    POINT p{};
    ::GetCursorPos(&p);
    EXPECT_EQ(p.y, (track.top + track.bottom) / 2);
}
