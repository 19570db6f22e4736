// The time ruler: its scale at several zooms, the playhead, seeking by click
// and drag, the movie bar's drags of the movie range, the ruler markers'
// selection and move, and the chapter exports.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ColorScheme.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/FileUtils.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/FileDialog.h"
#include "platform/win32/Path.h"
#include "platform/win32/System.h"
#include "res/CommandIds.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineTracks.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// 30 s at 25 fps: 750 frames; one clip from 5 s to 8 s (frames 125 to 200).
std::vector<TimelineSpec> OneTimeline(double lengthMs = 30000, int level = 9, int percent = 0)
{
    TimelineSpec spec{"Cut", "Cut", lengthMs, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 5000, 8000, "Clip"}}}}};
    spec.zoomLevel = level;
    spec.zoomPercent = percent;
    return {spec};
}

COLORREF PixelAt(CWnd& wnd, int x, int y)
{
    CDC* dc = wnd.GetDC();
    const COLORREF c = dc->GetPixel(x, y);
    wnd.ReleaseDC(dc);
    return c;
}

// Pixels of a rectangle that differ from the background: text drawn there.
int InkIn(CWnd& wnd, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += PixelAt(wnd, x, y) != SFONDO_WINDOW;
    return n;
}

// Pixels of a rectangle in one colour.
int InkOf(CWnd& wnd, COLORREF color, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += PixelAt(wnd, x, y) == color;
    return n;
}

void Repaint(CWnd& wnd)
{
    wnd.Invalidate(FALSE);
    wnd.UpdateWindow();
}

// The project's copy of the first timeline.
void ReadTimeline(CTimeline* out)
{
    out->id = g_pProject->m_Timelines.GetAt(0)->id;
    g_pProject->GetTimeline(out);
}

void WriteTimeline(TimelineSession& s, const std::function<void(CTimeline&)>& change)
{
    CTimeline copy;
    ReadTimeline(&copy);
    change(copy);
    g_pProject->SetTimeline(&copy);
    s.Dialog()->ReloadTimeline(TRUE);
}

void AddMarker(CTimeline& t, int64_t ms, int number, bool chapter = false, bool selected = false)
{
    auto* marker = new CMarkerPoint;
    marker->time = ms;
    marker->number = number;
    marker->chapter = chapter ? 1 : 0;
    marker->selected = selected ? 1 : 0;
    t.m_Markers.Add(marker);
}

std::vector<int64_t> MarkerTimes()
{
    CTimeline t;
    ReadTimeline(&t);
    std::vector<int64_t> times;
    for (int32_t i = 0; const CMarkerPoint* m = t.m_Markers.GetAt(i); ++i)
        times.push_back(m->time);
    return times;
}

std::string UndoLabel()
{
    char label[kUndoLabelSize + 1] = {};
    g_pProject->GetUndoInfo(label);
    return label;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The next file dialog gets this host path typed and OK pressed; its caption and proposal are kept.
void AnswerSaveDialog(const fs::path& typed, std::string* caption, std::string* proposed)
{
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [=, done = false](CDialog& d, int* result) mutable {
        if (!done) {
            CString text;
            d.GetWindowText(text);
            *caption = text.GetString();
            *proposed = static_cast<CFileDialog&>(d).m_ofn.lpstrFile;
            static_cast<CFileDialog&>(d).SetFileNameText(HostToStoredPath(typed.string()).c_str());
            d.SendMessage(WM_COMMAND, IDOK);
            done = true;
        }
        if (d.IsWindowVisible())
            return false;
        *result = d.ModalResult();
        return true;
    });
}

struct RulerSession : TimelineSession {
    explicit RulerSession(const std::vector<TimelineSpec>& timelines) : TimelineSession(timelines)
    {
        g_AppConfig.m_MainConfig.iUseFrameScale = 0;
        g_AppConfig.m_MainConfig.iUseShiftToUnlock = 0;
    }
    CTimelineTimeBand* Ruler() const { return Dialog() ? Dialog()->GetRuler() : nullptr; }
    void Pump() { program->ui.Pump(); }
};

}  // namespace

TEST(TimeBand, ScaleTableClampsTheLevelAndMatchesTheTracks)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    struct Case {
        int level, percent;
        float framesPerUnit;
        int pixelsPerUnit, unitsPerMajor, majorsPerLabel;
    } cases[] = {
        {0, 0, 750, 5, 10, 2},  {1, 0, 750, 5, 10, 2},   {3, 50, 250, 12, 6, 2}, {5, 0, 25, 4, 10, 2},
        {9, 0, 1, 2, 15, 4},    {10, 100, 1, 6, 12, 4},  {13, 0, 1, 5, 6, 4},    {16, 0, 1, 40, 1, 2},
        {20, 0, 1, 40, 1, 2},
    };
    for (const Case& c : cases) {
        WriteTimeline(s, [&](CTimeline& t) {
            t.zoomLevel = c.level;
            t.zoomFine = c.percent;
        });
        s.Dialog()->UpdateLayout(TRUE);
        EXPECT_FLOAT_EQ(ruler->m_FramesPerUnit, c.framesPerUnit) << "level " << c.level;
        EXPECT_EQ(ruler->m_PixelsPerUnit, c.pixelsPerUnit) << "level " << c.level;
        EXPECT_EQ(ruler->m_UnitsPerMajor, c.unitsPerMajor) << "level " << c.level;
        EXPECT_EQ(ruler->m_MajorsPerLabel, c.majorsPerLabel) << "level " << c.level;
        EXPECT_FLOAT_EQ(ruler->m_PixelsPerFrame, ruler->m_pMovieBar->GetPixelsPerFrame()) << "level " << c.level;
        EXPECT_FLOAT_EQ(ruler->m_PixelsPerFrame, s.View()->GetTrackWindow(0)->GetPixelsPerFrame())
            << "ruler and tracks line up at level " << c.level;
    }
}

TEST(TimeBand, TicksAndLabelsAtLevelSixteenAndNine)
{
    RulerSession s(OneTimeline(30000, 16));
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    Repaint(*ruler);
    s.program->ui.SavePng(*ruler, "ruler-level16.png");
    // One frame is 40 pixels, every frame a major tick, every second one
    // labelled (the playhead stands on frame 0).
    for (int k = 1; k < 5; ++k) {
        const int x = k * 40 + 1;
        EXPECT_EQ(PixelAt(*ruler, x, 31), GRAY_HILINE) << "major tick of frame " << k;
        EXPECT_EQ(PixelAt(*ruler, x + 20, 28), SFONDO_WINDOW) << "nothing between frames " << k;
    }
    // Labels start 27 pixels left of their tick and are some 57 wide.
    EXPECT_GT(InkIn(*ruler, 2, 34, 25, 46), 5) << "frame 0 is labelled";
    EXPECT_EQ(InkIn(*ruler, 34, 34, 53, 46), 0) << "frame 1 is not";
    EXPECT_GT(InkIn(*ruler, 81 - 10, 34, 81 + 20, 46), 5) << "frame 2 is labelled";
    EXPECT_EQ(PixelAt(*ruler, 5, 26), GRAY_LINE) << "the line above the ticks";

    // Level 9: two pixels a frame, a major every 15 frames, a label every 60.
    g_AppConfig.m_MainConfig.iUseFrameScale = 1;
    WriteTimeline(s, [](CTimeline& t) { t.zoomLevel = 9; });
    s.Dialog()->UpdateLayout(TRUE);
    Repaint(*ruler);
    s.program->ui.SavePng(*ruler, "ruler-level9-frames.png");
    EXPECT_EQ(PixelAt(*ruler, 3, 28), GRAY_HILINE) << "minor tick";
    EXPECT_EQ(PixelAt(*ruler, 3, 31), SFONDO_WINDOW) << "a minor tick is short";
    EXPECT_EQ(PixelAt(*ruler, 31, 31), GRAY_HILINE) << "major tick of frame 15";
    EXPECT_EQ(InkIn(*ruler, 40, 34, 95, 46), 0) << "frames 15, 30 and 45 have no label";
    EXPECT_GT(InkIn(*ruler, 121 - 21, 34, 121 + 30, 46), 5) << "frame 60 is labelled";

    // Scrolled, the labels keep their frames: frame 60 is now at x 71.
    ruler->SetScrollX(50);
    Repaint(*ruler);
    EXPECT_EQ(PixelAt(*ruler, 71, 31), GRAY_HILINE);
    EXPECT_GT(InkIn(*ruler, 71 - 21, 34, 71 + 30, 46), 5);
    EXPECT_EQ(PixelAt(*ruler, 81, 31), SFONDO_WINDOW) << "frame 65 is a minor tick";
    g_AppConfig.m_MainConfig.iUseFrameScale = 0;
}

TEST(TimeBand, ShortTimelineEndsItsScaleAndBarsWithALine)
{
    // 8 s at level 9: 200 frames, 400 pixels.
    RulerSession s(OneTimeline(8000));
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    WriteTimeline(s, [](CTimeline& t) {
        t.movieStart = 0;
        t.movieLength = 4000;
    });
    RECT client{};
    ruler->GetClientRect(&client);
    ASSERT_GT(client.right, 460);
    Repaint(*ruler);
    s.program->ui.SavePng(*ruler, "ruler-short.png");
    s.program->ui.SavePng(*s.Dialog(), "ruler-in-dialog.png");
    EXPECT_EQ(PixelAt(*ruler, 400, 35), GRAY_LINE) << "the end line";
    EXPECT_EQ(PixelAt(*ruler, 391, 31), GRAY_HILINE) << "the major tick of frame 195";
    EXPECT_EQ(PixelAt(*ruler, 401, 28), SFONDO_WINDOW) << "the tick of frame 200 lies past the end";
    const COLORREF movie = PixelAt(*ruler, 100, 20);
    EXPECT_NE(movie, COLOR_BK_TEXT_MOVIE) << "the movie clip inside the timeline";
    EXPECT_NE(movie, SFONDO_WINDOW);
    EXPECT_EQ(PixelAt(*ruler, 300, 20), COLOR_BK_TEXT_MOVIE) << "the movie track after the movie range";
    EXPECT_EQ(PixelAt(*ruler, 420, 20), SFONDO_WINDOW) << "nothing of the bars past the end";
    EXPECT_EQ(PixelAt(*ruler, 420, 5), SFONDO_WINDOW);
}

TEST(TimeBand, PlayheadAtTheDisplayedFrameAndItsStripsOnlyWhileItMoves)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    // Frame 150, clear of the labels of frames 120 and 180.
    g_pPlayKernel->Locate(6000, 0);
    StepOutput(3);
    s.Pump();
    const double frame = g_pPlayKernel->GetDisplayedFrame();
    ASSERT_NEAR(frame, 150, 1);
    const int x = ruler->GetPlayheadX();
    EXPECT_EQ(x, ruler->FrameToX(static_cast<int64_t>(frame)));
    Repaint(*ruler);
    s.program->ui.SavePng(*ruler, "ruler-playhead.png");
    EXPECT_EQ(PixelAt(*ruler, x - 1, 37), COLOR_TIM_CURSOR) << "the wide band";
    EXPECT_EQ(PixelAt(*ruler, x + 1, 37), COLOR_TIM_CURSOR);
    EXPECT_NE(PixelAt(*ruler, x, 37), COLOR_TIM_CURSOR) << "its middle inverted by the thin line";
    EXPECT_NE(PixelAt(*ruler, x, 31), SFONDO_WINDOW) << "the thin line starts higher";
    EXPECT_EQ(PixelAt(*ruler, x + 3, 37), SFONDO_WINDOW);

    // Five polls without a move, then nothing more is invalidated.
    ruler->ValidateRect(nullptr);
    for (int i = 0; i < 5; ++i)
        ruler->UpdatePlayhead(FALSE);
    ruler->ValidateRect(nullptr);
    ruler->UpdatePlayhead(FALSE);
    RECT dirty{};
    EXPECT_FALSE(::GetUpdateRect(ruler->m_hWnd, &dirty, FALSE));
    ruler->UpdatePlayhead(TRUE);
    ASSERT_TRUE(::GetUpdateRect(ruler->m_hWnd, &dirty, FALSE));
    EXPECT_EQ(dirty.left, x - 1);
    EXPECT_EQ(dirty.right, x + 2);
    EXPECT_EQ(dirty.top, 28);
}

namespace {
// The scale's rows (ticks and labels) as the ruler's picture holds them now.
std::vector<COLORREF> ScaleRows(CWnd& ruler)
{
    RECT client{};
    ruler.GetClientRect(&client);
    std::vector<COLORREF> rows;
    CDC* dc = ruler.GetDC();
    for (int y = 27; y < 47; ++y)
        for (int x = 0; x < client.right; ++x)
            rows.push_back(dc->GetPixel(x, y));
    ruler.ReleaseDC(dc);
    return rows;
}

// The ruler's x of a screen column of the editor view.
int RulerXOfViewX(CTimelineTimeBand& ruler, CWnd& view, int viewX)
{
    POINT p{viewX, 0};
    view.ClientToScreen(&p);
    ruler.ScreenToClient(&p);
    return p.x;
}
}  // namespace

// Whatever scrolls the view (following play, go-to-timecode) scrolls the
// ruler with it: the picture on screen is the ruler drawn afresh at the
// view's scroll, and the playhead and the label of the play frame stand
// over the view's play cursor.
TEST(TimeBand, RulerRepaintsWithTheViewsScroll)
{
    // Two minutes at level 9: two pixels a frame, a label every 60 frames.
    RulerSession s(OneTimeline(120000));
    CTimelineTimeBand* ruler = s.Ruler();
    CTimelineView* view = s.View();
    ASSERT_NE(ruler, nullptr);
    g_AppConfig.m_MainConfig.isAutoScrollEnabled = 1;
    g_AppConfig.m_MainConfig.iAutoScrollSize = 100;
    s.Pump();

    struct Step {
        const char* name;
        std::function<void()> scroll;
    } steps[] = {
        {"go to 00:01:00:00", [&] { view->GotoTimecodeText("00:01:00:00"); }},
        {"go to 00:00:20:00", [&] { view->GotoTimecodeText("00:00:20:00"); }},
        {"following play",
         [&] {
             // Just short of the right edge: the next polls scroll the view on.
             RECT client{};
             s.Dialog()->GetClientRect(&client);
             const int64_t frame = view->FrameOfX(client.right - 40);
             g_pPlayKernel->Locate(static_cast<double>(frame) * 40.0, 0);
             StepOutput(3);
             for (int i = 0; i < 12; ++i) {
                 s.Dialog()->PollTick();
                 s.Pump();
             }
         }},
    };
    int lastScroll = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.scroll();
        s.Pump();
        StepOutput(2);
        s.Pump();
        EXPECT_NE(view->m_ScrollX, lastScroll) << "the step scrolled the view";
        lastScroll = view->m_ScrollX;
        EXPECT_EQ(ruler->m_ScrollX, view->m_ScrollX);
        const std::vector<COLORREF> shown = ScaleRows(*ruler);
        Repaint(*ruler);
        EXPECT_TRUE(shown == ScaleRows(*ruler)) << "the ruler on screen is the ruler at the view's scroll";
        const int cursor = RulerXOfViewX(*ruler, *view, view->GetPlayheadX(0));
        EXPECT_EQ(ruler->GetPlayheadX(), cursor) << "the playhead over the view's play cursor";
        const int64_t frame = static_cast<int64_t>(std::llround(g_pPlayKernel->GetDisplayedFrame()));
        if (frame % 60 == 0) {
            EXPECT_EQ(PixelAt(*ruler, ruler->FrameToX(frame), 28), GRAY_HILINE) << "the major tick of the play frame";
            EXPECT_GT(InkIn(*ruler, cursor - 27, 34, cursor + 30, 46), 5) << "its label";
        }
    }
    s.program->ui.SavePng(*s.Dialog(), "ruler-followed-play.png");
}

TEST(TimeBand, ClickAndDragOnTheScaleSeekTheKernel)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    // Level 9: frame = (x - 1) / 2, rounded.
    s.program->ui.Click(ruler->m_hWnd, POINT{101, 35});
    s.Pump();
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 50);
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);

    s.program->ui.MouseDown(ruler->m_hWnd, POINT{21, 35});
    EXPECT_EQ(g_EditState, EDIT_STATE_CURSOR_DRAG);
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 10);
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{121, 35});
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 60);
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{201, 35});
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 100);
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{201, 35});
    s.Pump();
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 100);
    EXPECT_FALSE(g_pPlayKernel->IsScrubbing());

    // A drag let go over the movie bar ends too: later moves no longer seek.
    // (Past the double-click time, or a quick machine makes this press the
    // first one's double-click.)
    Sleep(520);
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{21, 35});
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{41, 20});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{41, 20});
    s.Pump();
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);
    const int64_t released = g_pPlayKernel->GetCurrentFrame();
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{201, 35});
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), released);
    s.program->ui.Click(ruler->m_hWnd, POINT{201, 35});
    s.Pump();

    // Scrolled by 100 pixels the same point is 50 frames later.
    ruler->SetScrollX(100);
    s.program->ui.Click(ruler->m_hWnd, POINT{101, 35});
    s.Pump();
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 100);
    // A move with no button pressed does not seek; a click on an empty part
    // of a bar moves the play cursor, as on any track.
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{161, 35});
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 100);
    s.program->ui.Click(ruler->m_hWnd, POINT{161, 5});
    s.Pump();
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 130);
}

namespace {
// The movie bar's drag as its item runs it: the start command, updates with
// the pointer's frame, the end command.
void MovieDrag(CTimelineTimeBand* ruler, UINT start, UINT update, UINT end, double anchor, double offset,
               std::initializer_list<double> frames)
{
    g_DragContext.Clear();
    g_DragContext.anchorFrame = g_DragContext.currentFrame = anchor;
    g_DragContext.frameOffset = offset;
    g_DragContext.noGuides = 1;
    ruler->SendMessage(WM_COMMAND, start);
    for (double f : frames) {
        g_DragContext.currentFrame = f;
        ruler->SendMessage(WM_COMMAND, update);
    }
    ruler->SendMessage(WM_COMMAND, end);
}

struct MovieRange {
    double start, length;
};

MovieRange ProjectMovieRange()
{
    CTimeline t;
    ReadTimeline(&t);
    return {t.movieStart, t.movieLength};
}
}  // namespace

TEST(TimeBand, MovieBarDragsChangeTheMovieRangeWithinTheTimelineAndUndo)
{
    // A second timeline holds a clip edge at 12 s (frame 300) to snap to.
    std::vector<TimelineSpec> timelines = OneTimeline();
    timelines.push_back({"Other", "Other", 30000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 12000, 20000, "Far"}}}}});
    RulerSession s(timelines);
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    WriteTimeline(s, [](CTimeline& t) {
        t.movieStart = 2000;    // frame 50
        t.movieLength = 10000;  // 250 frames
    });
    const int undoBefore = g_pProject->GetUndoCount();
    struct Case {
        const char* what;
        UINT start, update, end;
        double anchor, offset;
        double to;
        bool ctrl;
        MovieRange expected;
        int64_t snapFrame;  // where the kernel was located, -1 for no snap
    } cases[] = {
        // Pressed on the body 10 frames after the in point, moved 40 frames right.
        {"move", ID_TIMELINE_START_MOVE, ID_TIMELINE_UPDATE_MOVE, ID_TIMELINE_END_MOVE, 60, -10, 100, true,
         {3600, 10000}, -1},
        {"move left of 0 stops at 0", ID_TIMELINE_START_MOVE, ID_TIMELINE_UPDATE_MOVE, ID_TIMELINE_END_MOVE, 100, -10,
         0, true, {0, 10000}, -1},
        {"move past the end stops at the end", ID_TIMELINE_START_MOVE, ID_TIMELINE_UPDATE_MOVE, ID_TIMELINE_END_MOVE,
         100, -10, 700, true, {20000, 10000}, -1},
        // The in point 2 frames off the clip start at frame 125 snaps to it.
        {"snapped move", ID_TIMELINE_START_MOVE, ID_TIMELINE_UPDATE_MOVE, ID_TIMELINE_END_MOVE, 510, -10, 137, false,
         {5000, 10000}, 125},
        {"ctrl: no snap", ID_TIMELINE_START_MOVE, ID_TIMELINE_UPDATE_MOVE, ID_TIMELINE_END_MOVE, 135, -10, 137, true,
         {5080, 10000}, -1},
        {"set in", ID_TIMELINE_START_SET_IN, ID_TIMELINE_UPDATE_SET_IN, ID_TIMELINE_END_SET_IN, 127, 0, 152, true,
         {6080, 9000}, -1},
        // Beyond the out point (frame 377) the in point stops a frame before it.
        {"set in beyond out", ID_TIMELINE_START_SET_IN, ID_TIMELINE_UPDATE_SET_IN, ID_TIMELINE_END_SET_IN, 152, 0,
         500, true, {15040, 40}, -1},
        // The out point 2 frames off the other timeline's clip end at frame 500 snaps to it.
        {"set out snaps to another timeline's clip", ID_TIMELINE_START_SET_OUT, ID_TIMELINE_UPDATE_SET_OUT,
         ID_TIMELINE_END_SET_OUT, 377, 0, 498, false, {15040, 4960}, 500},
    };
    int pushed = 0;
    for (const Case& c : cases) {
        SetKeyStateForInput(VK_CONTROL, c.ctrl);
        const MovieRange before = ProjectMovieRange();
        MovieDrag(ruler, c.start, c.update, c.end, c.anchor, c.offset, {c.to});
        SetKeyStateForInput(VK_CONTROL, false);
        ++pushed;
        const MovieRange after = ProjectMovieRange();
        EXPECT_DOUBLE_EQ(after.start, c.expected.start) << c.what << " from " << before.start;
        EXPECT_DOUBLE_EQ(after.length, c.expected.length) << c.what;
        EXPECT_EQ(g_EditState, EDIT_STATE_IDLE) << c.what;
        EXPECT_EQ(g_DragContext.blocked, 0) << c.what << ": cleared at the end";
        EXPECT_EQ(UndoLabel(), "Movie Change") << c.what;
        if (c.snapFrame >= 0) {
            EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), c.snapFrame) << c.what << ": the kernel shows the snap point";
        }
        // The movie bar shows the new range.
        CComponentBase* item = ruler->m_pMovieBar->GetItem(0);
        ASSERT_NE(item, nullptr);
        EXPECT_DOUBLE_EQ(item->m_Clip.start, c.expected.start) << c.what;
        EXPECT_DOUBLE_EQ(item->m_Clip.stop, c.expected.start + c.expected.length) << c.what;
    }
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + pushed);
    Repaint(*ruler);
    s.program->ui.SavePng(*ruler, "ruler-movie-range.png");

    // Undo brings back the range before the last drag.
    s.program->ui.KeyPress(s.View()->m_hWnd, 'Z', true);
    s.Pump();
    EXPECT_DOUBLE_EQ(ProjectMovieRange().start, 15040);
    EXPECT_DOUBLE_EQ(ProjectMovieRange().length, 40);
    EXPECT_DOUBLE_EQ(ruler->m_pMovieBar->GetItem(0)->m_Clip.stop, 15080) << "the ruler shows the range undone";
}

// The movie bar dragged with the mouse: its press starts the move, the
// release stores the range and nothing else (a clip renamed meanwhile keeps
// its name); a press without a move makes no undo entry.
TEST(TimeBand, MovieBarDraggedWithTheMouseStoresOnlyTheRange)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    WriteTimeline(s, [](CTimeline& t) {
        t.movieStart = 2000;    // frames 50 to 300: x 101 to 601
        t.movieLength = 10000;
    });
    const int undoBefore = g_pProject->GetUndoCount();
    SetKeyStateForInput(VK_CONTROL, true);   // no snapping
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{201, 20});
    s.Pump();
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore) << "a press alone";
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{221, 20});
    s.Pump();
    EXPECT_EQ(g_EditState, EDIT_STATE_DRAGGING);
    WriteTimeline(s, [](CTimeline& t) {
        if (CTrack* track = t.m_Tracks.GetAt(0); track != nullptr && track->m_Components.GetAt(0) != nullptr)
            std::strcpy(track->m_Components.GetAt(0)->title, "Renamed");
    });
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{241, 20});
    s.Pump();
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{241, 20});
    s.Pump();
    SetKeyStateForInput(VK_CONTROL, false);
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);
    EXPECT_DOUBLE_EQ(ProjectMovieRange().start, 2800);
    EXPECT_DOUBLE_EQ(ProjectMovieRange().length, 10000);
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(UndoLabel(), "Movie Change");
    CTimeline t;
    ReadTimeline(&t);
    ASSERT_NE(t.m_Tracks.GetAt(0), nullptr);
    EXPECT_STREQ(t.m_Tracks.GetAt(0)->m_Components.GetAt(0)->title, "Renamed");

    // Pressed and let go on the spot: nothing changes, no entry.
    Sleep(520);
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{301, 20});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{301, 20});
    s.Pump();
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
    EXPECT_DOUBLE_EQ(ProjectMovieRange().start, 2800);
}

TEST(TimeBand, MovieBarDragLimitsAreReportedWhileTheDragRuns)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    WriteTimeline(s, [](CTimeline& t) {
        t.movieStart = 2000;
        t.movieLength = 10000;
    });
    SetKeyStateForInput(VK_CONTROL, true);
    g_DragContext.Clear();
    g_DragContext.anchorFrame = g_DragContext.currentFrame = 60;
    g_DragContext.frameOffset = -10;
    g_DragContext.noGuides = 1;
    ruler->SendMessage(WM_COMMAND, ID_TIMELINE_START_MOVE);
    EXPECT_EQ(g_EditState, EDIT_STATE_DRAGGING);
    g_DragContext.currentFrame = 0;
    ruler->SendMessage(WM_COMMAND, ID_TIMELINE_UPDATE_MOVE);
    EXPECT_EQ(g_DragContext.blocked, 1);
    EXPECT_DOUBLE_EQ(g_DragContext.currentFrame, 10) << "the pointer frame held where the in point reaches 0";
    EXPECT_DOUBLE_EQ(ProjectMovieRange().start, 2000) << "the project keeps the range until the drag ends";
    EXPECT_DOUBLE_EQ(ruler->m_Timeline.movieStart, 0);
    g_DragContext.currentFrame = 70;
    ruler->SendMessage(WM_COMMAND, ID_TIMELINE_UPDATE_MOVE);
    EXPECT_EQ(g_DragContext.blocked, 0);
    EXPECT_DOUBLE_EQ(ruler->m_Timeline.movieStart, 2400) << "each step counts from the drag start";
    ruler->SendMessage(WM_COMMAND, ID_TIMELINE_END_MOVE);
    SetKeyStateForInput(VK_CONTROL, false);
    EXPECT_DOUBLE_EQ(ProjectMovieRange().start, 2400);
}

// A drag on the ruler that loses the mouse ends: moves without a button no
// longer seek, the camera keys cut again, and a marker drag keeps what it
// moved under its own undo entry.
TEST(TimeBand, DragsEndWhenTheRulerLosesTheMouse)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{21, 35});
    ASSERT_EQ(g_EditState, EDIT_STATE_CURSOR_DRAG);
    ::ReleaseCapture();
    s.Pump();
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);
    EXPECT_FALSE(g_pPlayKernel->IsScrubbing());
    const int64_t frame = g_pPlayKernel->GetCurrentFrame();
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{201, 35});
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), frame) << "no seek without a button";

    // Clicks on the scale beside unselected markers save nothing.
    WriteTimeline(s, [](CTimeline& t) { AddMarker(t, 4000, 9); });
    g_pProject->m_Modified = 0;
    Sleep(520);
    s.program->ui.Click(ruler->m_hWnd, POINT{141, 35});
    s.Pump();
    EXPECT_FALSE(g_pProject->IsModified()) << "a click that changes nothing";
    WriteTimeline(s, [](CTimeline& t) { t.m_Markers.RemoveAll(); });

    WriteTimeline(s, [](CTimeline& t) { AddMarker(t, 1000, 1); });
    Repaint(*ruler);
    const int undoBefore = g_pProject->GetUndoCount();
    Sleep(520);   // no double click
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{50, 38});
    ASSERT_EQ(g_EditState, EDIT_STATE_MARKER_DRAG);
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{71, 38});
    ::ReleaseCapture();
    s.Pump();
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{1400}));
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(UndoLabel(), "Move Marker");
}

TEST(TimeBand, MarkersAreSelectedAndDraggedUpToTheirNeighbours)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    // Frames 25, 35 and 100: x 50, 70 and 200 at level 9.
    WriteTimeline(s, [](CTimeline& t) {
        AddMarker(t, 1000, 1);
        AddMarker(t, 1400, 2, true);
        AddMarker(t, 4000, 3);
    });
    Repaint(*ruler);
    EXPECT_EQ(ruler->HitTestMarker(50, 38), 0);
    EXPECT_EQ(ruler->HitTestMarker(56, 39), 0) << "six pixels away";
    EXPECT_EQ(ruler->HitTestMarker(57, 39), -1) << "seven pixels away";
    EXPECT_EQ(ruler->HitTestMarker(120, 39), -1);
    EXPECT_EQ(PixelAt(*ruler, 51, 38), RGB(250, 250, 0)) << "a plain marker is yellow";
    EXPECT_EQ(PixelAt(*ruler, 71, 38), COLOR_CHPTMRK_COL) << "a chapter marker";

    // The first marker pressed and dragged 20 frames right stops a frame before the second.
    const int undoBefore = g_pProject->GetUndoCount();
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{50, 38});
    EXPECT_EQ(g_EditState, EDIT_STATE_MARKER_DRAG);
    EXPECT_EQ(g_DragContext.hitMarker, 0);
    EXPECT_EQ(g_DragContext.markerHit, 1);
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{71, 38});
    EXPECT_EQ(ruler->m_Timeline.m_Markers.GetAt(0)->time, 1360)
        << "ten frames on would reach the second: held one frame before";
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{91, 38});
    EXPECT_EQ(ruler->m_Timeline.m_Markers.GetAt(0)->time, 1360);
    EXPECT_EQ(g_pPlayKernel->GetCurrentFrame(), 34) << "the kernel shows the marker's frame";
    Repaint(*ruler);
    s.program->ui.SavePng(*ruler, "ruler-markers.png");
    // The selected marker at x 68 lies under the second marker but for its left corner.
    EXPECT_GT(InkOf(*ruler, RGB(255, 90, 90), 60, 36, 66, 41), 0) << "the selected marker's outline";
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{91, 38});
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{1360, 1400, 4000}));
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
    EXPECT_EQ(UndoLabel(), "Move Marker");
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);

    s.program->ui.KeyPress(s.View()->m_hWnd, 'Z', true);
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{1000, 1400, 4000}));

    // Released over the movie bar, the move still goes to the project.
    Sleep(520);   // no double-click of the first press
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{50, 38});
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{41, 38});
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{41, 20});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{41, 20});
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{800, 1400, 4000}));
    EXPECT_EQ(g_EditState, EDIT_STATE_IDLE);
    s.program->ui.KeyPress(s.View()->m_hWnd, 'Z', true);
    s.Pump();
    ASSERT_EQ(MarkerTimes(), (std::vector<int64_t>{1000, 1400, 4000}));

    // A click beside the markers deselects them all.
    ruler->Reload(TRUE);
    s.program->ui.Click(ruler->m_hWnd, POINT{50, 38});
    s.Pump();
    s.program->ui.Click(ruler->m_hWnd, POINT{150, 38});
    s.Pump();
    CTimeline t;
    ReadTimeline(&t);
    for (int32_t i = 0; const CMarkerPoint* m = t.m_Markers.GetAt(i); ++i)
        EXPECT_EQ(m->selected, 0) << "marker " << i;
}

TEST(TimeBand, ShiftUnlocksTheMoveAndSelectsARange)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    g_AppConfig.m_MainConfig.iUseShiftToUnlock = 1;
    WriteTimeline(s, [](CTimeline& t) {
        AddMarker(t, 1000, 1);
        AddMarker(t, 2000, 2);
        AddMarker(t, 4000, 3);
    });
    const int undoBefore = g_pProject->GetUndoCount();
    // A plain click only selects.
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{50, 38});
    EXPECT_EQ(g_EditState, EDIT_STATE_CURSOR_DRAG);
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{90, 38});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{90, 38});
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{1000, 2000, 4000}));
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore);
    EXPECT_EQ(ruler->m_Timeline.m_Markers.GetAt(0)->selected, 1);

    // Shift-click on the third: the range from the first is selected and the move starts.
    SetKeyStateForInput(VK_SHIFT, true);
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{200, 38});
    SetKeyStateForInput(VK_SHIFT, false);
    EXPECT_EQ(g_EditState, EDIT_STATE_MARKER_DRAG);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(ruler->m_Timeline.m_Markers.GetAt(i)->selected, 1) << "marker " << i;
    // All three move together, 10 frames left.
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{181, 38});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{181, 38});
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{600, 1600, 3600}));
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
    g_AppConfig.m_MainConfig.iUseShiftToUnlock = 0;
}

// Fault: with no unselected marker before it, a marker was held one frame
// after the timeline start, so a press on a marker at 0 moved it to 40 ms.
TEST(TimeBand, MarkerAtTheStartStaysThereWhenPressed)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    WriteTimeline(s, [](CTimeline& t) { AddMarker(t, 0, 1, true); });
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{1, 38});
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{2, 38});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{2, 38});
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{0}));
    // Dragged left of the start it still stops at 0.
    s.program->ui.MouseDown(ruler->m_hWnd, POINT{1, 38});
    s.program->ui.MouseMove(ruler->m_hWnd, POINT{-40, 38});
    s.program->ui.MouseUp(ruler->m_hWnd, POINT{-40, 38});
    s.Pump();
    EXPECT_EQ(MarkerTimes(), (std::vector<int64_t>{0}));
}

TEST(TimeBand, RightClickMenuOnTheScaleOnlyAndItsMarkerCommandsReachTheView)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    s.program->ui.Click(ruler->m_hWnd, POINT{100, 20}, true);
    s.Pump();
    EXPECT_TRUE(UiTestHooks::PopupMenusShown().empty()) << "the movie bar has no menu";

    UiTestHooks::AnswerPopupMenu(0);
    s.program->ui.Click(ruler->m_hWnd, POINT{100, 38}, true);
    s.Pump();
    const auto shown = UiTestHooks::PopupMenusShown();
    ASSERT_EQ(shown.size(), 1u);
    const std::vector<std::string> expected{"Add new Marker at cursor point",
                                            "Remove Marker at cursor point",
                                            "Remove Selected Markers",
                                            "Remove All Markers",
                                            "Export Chapter Markers (Text file)",
                                            "Export Chapter Markers (Text file for DVDStyler)"};
    EXPECT_EQ(shown[0], expected);

    // The marker commands go past the dialog and the tab view to the editor view.
    CommandSpy view(*s.View());
    UiTestHooks::AnswerPopupMenu(33255);
    s.program->ui.Click(ruler->m_hWnd, POINT{100, 38}, true);
    s.Pump();
    const std::vector<UINT> reached = view.All();
    EXPECT_NE(std::find(reached.begin(), reached.end(), 33255u), reached.end());
}

TEST(TimeBand, ChapterExportsWriteTheChaptersOfTheMovieRange)
{
    RulerSession s(OneTimeline());
    CTimelineTimeBand* ruler = s.Ruler();
    ASSERT_NE(ruler, nullptr);
    WriteTimeline(s, [](CTimeline& t) {
        t.movieStart = 1000;
        t.movieLength = 5000;
        AddMarker(t, 500, 1, true);     // before the range
        AddMarker(t, 995, 2, true);     // within the slack before the in point
        AddMarker(t, 3000, 3, false);   // not a chapter
        AddMarker(t, 3500, 4, true);
        AddMarker(t, 6007, 5, true);    // within the slack after the out point
        AddMarker(t, 9000, 6, true);    // after it
    });
    const fs::path folder = WorkFolder("chapters");
    const fs::path dvd = folder / "film.MRK";
    // An older, longer list in the same file must not survive in its tail.
    {
        std::ofstream old(dvd, std::ios::binary);
        old << std::string(300, 'x');
    }
    std::string caption, proposed;
    AnswerSaveDialog(dvd, &caption, &proposed);
    UiTestHooks::AnswerMessageBox("already exists", IDYES);
    UiTestHooks::AnswerPopupMenu(33622);
    s.program->ui.Click(ruler->m_hWnd, POINT{100, 38}, true);
    s.Pump();
    EXPECT_EQ(caption, "Export Chapters to MRK File(Dvds Format)");
    EXPECT_EQ(fs::path(proposed).extension(), ".MRK") << proposed;
    EXPECT_EQ(ReadAll(dvd), "00:00:00.000,00:00:02.500,00:00:05.007\r\n");

    const fs::path text = folder / "film-text.MRK";
    AnswerSaveDialog(text, &caption, &proposed);
    s.Dialog()->SendMessage(WM_COMMAND, 33621);
    s.Pump();
    EXPECT_EQ(caption, "Export Chapter to MRK File");
    const std::string written = ReadAll(text);
    EXPECT_EQ(written.rfind("#MARKER_START\r\n0002\r\n0000000000\r\n", 0), 0u) << written;
    EXPECT_NE(written.find("#MARKER_START\r\n0004\r\n0000002500\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("#MARKER_START\r\n0005\r\n0000005007\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("0001\r\n"), std::string::npos);
    EXPECT_EQ(written.find("0003\r\n"), std::string::npos);
    EXPECT_EQ(written.find("0006\r\n"), std::string::npos);

    // No chapter inside the range: an empty list.
    WriteTimeline(s, [](CTimeline& t) { t.movieStart = 20000; t.movieLength = 2000; });
    AnswerSaveDialog(dvd, &caption, &proposed);
    UiTestHooks::AnswerMessageBox("already exists", IDYES);
    s.Dialog()->SendMessage(WM_COMMAND, 33622);
    s.Pump();
    EXPECT_EQ(ReadAll(dvd), "\r\n");
    auto notWritten = [] {
        int n = 0;
        for (const std::string& text : MessageTexts())
            n += text.rfind("The chapter file could not be written:\n", 0) == 0;
        return n;
    };
    EXPECT_EQ(notWritten(), 0);

    // A chosen path longer than 200 characters is written too, and no
    // temporary file stays beside it.
    const fs::path deep = folder / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    AnswerSaveDialog(deep / "film.MRK", &caption, &proposed);
    s.Dialog()->SendMessage(WM_COMMAND, 33622);
    s.Pump();
    EXPECT_EQ(ReadAll(deep / "film.MRK"), "\r\n");
    EXPECT_FALSE(fs::exists(deep / "film.MRK.new"));

    // A file that cannot be written is reported, not passed over.
    AnswerSaveDialog(folder / "missing" / "film.MRK", &caption, &proposed);
    s.Dialog()->SendMessage(WM_COMMAND, 33622);
    s.Pump();
    EXPECT_EQ(notWritten(), 1);
}
