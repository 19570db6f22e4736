// Level curves on clip items: the volume handles of audio clips drawn,
// hit, dragged through the window layer's input and committed with one
// undo entry; linked sound following with a refitted envelope; points
// added and removed by double clicks; the view's own left and right presses.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "model/UndoData.h"
#include "platform/ui/TestHooks.h"
#include "res/CommandIds.h"
#include "timeline/ClipSelection.h"
#include "timeline/ComponentItems.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using Points = std::vector<std::pair<int64_t, float>>;   // time, value

// Zoom level 9: two pixels a frame, 40 ms a frame. The sound of One sits on
// two channels, the second of half the length; Next follows on the first.
std::vector<TimelineSpec> Tracks()
{
    return {{"Levels",
             "Levels",
             60000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "One"}, {COMPONENT_VIDEO, 6000, 12000, "Two"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 5000, 5500, "Other"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "Sound"}, {COMPONENT_AUDIO, 4000, 8000, "Next"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 2000, "Half"}}},
              {TRACK_EFFECT, {{COMPONENT_EFFECTEDIT, 0, 4000, "Keys"}}}}}};
}

CLevelPoint* Point(int64_t time, float value, uint8_t kind = LEVEL_POINT_PLAIN)
{
    auto* p = new CLevelPoint;
    p->time = time;
    p->value = value;
    p->kind = kind;
    return p;
}

void SetEnvelope(CComponent* clip, const Points& points, int64_t length)
{
    clip->sourceDuration = static_cast<double>(length);
    clip->m_LevelPoints.RemoveAll();
    for (size_t i = 0; i < points.size(); ++i) {
        const uint8_t kind = i == 0 ? LEVEL_POINT_START_ANCHOR
                             : i + 1 == points.size() ? LEVEL_POINT_END_ANCHOR
                                                       : LEVEL_POINT_PLAIN;
        clip->m_LevelPoints.Add(Point(points[i].first, points[i].second, kind));
    }
}

Points PointsOf(const CComponent& clip)
{
    Points out;
    for (int32_t i = 0; const CLevelPoint* p = clip.m_LevelPoints.GetAt(i); ++i)
        out.emplace_back(p->time, p->value);
    return out;
}

Points ProjectPoints(int64_t id)
{
    CComponent clip;
    clip.id = id;
    return g_pProject->GetComponent(&clip) == 0 ? PointsOf(clip) : Points{};
}

int YOfHeight(int h, float value)
{
    const double a = h - 2;
    return static_cast<int>(a - value * a / 100.0);
}

struct Fixture {
    Fixture() : s(Tracks()), view(s.View())
    {
        g_EditState = 0;
        g_DragContext.Clear();
        // The sound of One is linked with it; both channels carry envelopes.
        CTimeline copy;
        copy.id = view->m_Timeline.id;
        g_pProject->GetTimeline(&copy);
        CComponent* one = copy.m_Tracks.GetAt(0)->m_Components.GetAt(0);
        CComponent* sound = copy.m_Tracks.GetAt(2)->m_Components.GetAt(0);
        CComponent* next = copy.m_Tracks.GetAt(2)->m_Components.GetAt(1);
        CComponent* half = copy.m_Tracks.GetAt(3)->m_Components.GetAt(0);
        sound->linkedId = half->linkedId = one->id;
        one->linkedId = sound->id;
        SetEnvelope(sound, {{0, 80}, {1000, 80}, {2000, 50}, {4000, 80}}, 4000);
        SetEnvelope(next, {{0, 80}, {4000, 80}}, 4000);
        next->trimIn = 0;
        SetEnvelope(half, {{0, 80}, {2000, 80}}, 2000);
        SetEnvelope(copy.m_Tracks.GetAt(4)->m_Components.GetAt(0), {{0, 50}, {4000, 50}}, 4000);
        g_pProject->SetTimeline(&copy);
        view->ReloadTimeline(TRUE);
        Pump();
    }
    ~Fixture() { g_EditState = 0; }
    void Pump() { s.program->ui.Pump(); }
    CComponentBase* Item(int window, int index) { return view->GetTrackWindow(window)->GetItem(index); }
    POINT At(CComponentBase* item, int x, int y) { return POINT{item->m_Rect.left + x, item->m_Rect.top + y}; }
    // The item y of a value, as the curve is drawn.
    int YOf(CComponentBase* item, float value) { return YOfHeight(item->Height(), value); }
    // A click on the body selects the clip and its linked clips.
    void Select(CComponentBase* item)
    {
        s.program->ui.Click(view->m_hWnd, At(item, 30, 3));
        Pump();
    }
    TimelineSession s;
    CTimelineView* view;
};

// The hit x of a point at `ms` of an untrimmed clip at two pixels a frame.
int XOf(int64_t ms) { return static_cast<int>(FrameOfMs(static_cast<double>(ms))) * 2 + 3; }

}  // namespace

TEST(LevelCurve, HitTestsAndValueMappingShareTheCurve)
{
    CComponentAudio item(nullptr);
    item.SetRect(0, 0, 200, 52, 0);
    item.SetScale(0, 2.0f);
    CComponent clip;
    clip.type = COMPONENT_AUDIO;
    clip.duration = 4000;
    // The end anchor is stored short of the clip's end: it is shown at the end.
    SetEnvelope(&clip, {{0, 80}, {1000, 80}, {2000, 50}, {3000, 80}}, 4000);
    item.SetComponent(&clip);
    item.SetSelState(CLIP_CURRENT);
    const int y80 = 50 - 40, y50 = 50 - 25;
    struct Case { int x; int y; int hit; };
    const Case cases[] = {
        {XOf(0), y80, 0}, {XOf(1000), y80, 1}, {XOf(2000) + 4, y50 + 4, 2},   // within 7 pixels
        {XOf(2000) + 5, y50 + 5, -1},                                          // 7.07 away
        {XOf(4000) - 1, y80, 3}, {120, 40, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(item.HitTestLevelPoint(0, c.x, c.y, nullptr), c.hit) << "x " << c.x << " y " << c.y;

    // Halfway between 80 and 50 the line runs at 65.
    float value = 0;
    int64_t time = 0;
    const int xMid = (XOf(1000) + XOf(2000)) / 2 - 1;
    ASSERT_TRUE(item.HitTestLevelLine(0, xMid, 50 - 32, &value, &time));
    EXPECT_NEAR(value, 65, 1);
    EXPECT_NEAR(static_cast<double>(time), 1500, 40);
    EXPECT_FALSE(item.HitTestLevelLine(0, xMid, 5, nullptr, nullptr));
    // A value read back from its own y is the value, whatever the height.
    for (const float v : {0.0f, 37.0f, 80.0f, 100.0f})
        EXPECT_NEAR(item.LevelFromY(YOfHeight(52, v)), v, 2.1) << v;
    item.SetMode(1);
    EXPECT_EQ(item.HitTestLevelPoint(0, XOf(1000), y80, nullptr), -1) << "compact items have no handles to hit";
    EXPECT_EQ(PointsOf(item.m_Clip).back().first, 3000) << "looking at the curve moves no anchor";
}

TEST(LevelCurve, DmxAndEffectCurvesTakeTheirOwnScaleAndEnds)
{
    // DMX values run to 255 at the top, effect keys to the level scale; the
    // end anchor of a DMX curve sits a pixel left of the clip's end, that of
    // an effect curve on it.
    CComponentDmx dmx(nullptr);
    CComponentEffectEdit effect(nullptr);
    struct Case { CComponentBase* item; int32_t type; float top; int endX; };
    const Case cases[] = {{&dmx, COMPONENT_DMX, 255, 200}, {&effect, COMPONENT_EFFECTEDIT, 100, 201}};
    for (const Case& c : cases) {
        c.item->SetRect(0, 0, 200, 52, 0);
        c.item->SetScale(0, 2.0f);
        CComponent clip;
        clip.type = c.type;
        clip.start = 0;
        clip.stop = clip.duration = clip.sourceDuration = 4000;
        SetEnvelope(&clip, {{0, c.top}, {4000, 0}}, 4000);
        c.item->SetComponent(&clip);
        c.item->SetSelState(CLIP_CURRENT);
        EXPECT_EQ(c.item->HitTestLevelPoint(0, c.endX, 50, nullptr), 1) << c.type;
        EXPECT_EQ(c.item->HitTestLevelPoint(0, XOf(0), 0, nullptr), 0) << c.type << ": the top value is drawn at the top";
    }
    EXPECT_NEAR(dmx.LevelFromY(0), 255, 0.01);

    // Shift on the line of an effect curve selects the two points around it.
    CComponent clip;
    clip.type = COMPONENT_EFFECTEDIT;
    clip.stop = clip.duration = clip.sourceDuration = 4000;
    SetEnvelope(&clip, {{0, 50}, {1000, 50}, {2000, 50}, {4000, 50}}, 4000);
    effect.SetComponent(&clip);
    effect.SetSelState(CLIP_CURRENT);
    const int y = YOfHeight(52, 50);
    EXPECT_TRUE(effect.LevelLButtonDown(MK_SHIFT, (XOf(1000) + XOf(2000)) / 2, y));
    std::vector<int> selected;
    for (int32_t i = 0; const CLevelPoint* p = effect.m_Clip.m_LevelPoints.GetAt(i); ++i)
        if (p->selected)
            selected.push_back(i);
    EXPECT_EQ(selected, (std::vector<int>{1, 2}));
    g_EditState = 0;
}

TEST(LevelCurve, DragReleasedOverTheNeighbourCommitsOnceAndRefitsTheLinkedChannel)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* sound = f.Item(2, 0);
    CComponentBase* next = f.Item(2, 1);
    CComponentBase* half = f.Item(3, 0);
    f.Select(sound);
    ASSERT_EQ(sound->GetSelState(), CLIP_CURRENT);
    ASSERT_EQ(half->GetSelState(), CLIP_SELECTED) << "the linked channel is selected with it";
    const int32_t undoBefore = g_pProject->GetUndoCount();
    const int stampBefore = g_pPlayKernel->structureStamp.load();

    // The handle at 2000 ms, 10 frames right and 10 up.
    const POINT press = f.At(sound, XOf(2000), f.YOf(sound, 50));
    f.s.program->ui.MouseDown(f.view->m_hWnd, press);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_LEVEL_DRAG);
    const int up = f.YOf(sound, 50) - f.YOf(sound, 60);
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{press.x + 20, press.y - up});
    const Points dragged = PointsOf(sound->m_Clip);
    ASSERT_EQ(dragged.size(), 4u);
    EXPECT_EQ(dragged[2].first, 2400);
    EXPECT_NEAR(dragged[2].second, 60, 2.1);
    EXPECT_EQ(ProjectPoints(sound->GetId())[2].first, 2000) << "nothing written while it drags";

    // Moves and the release over Next belong to the drag of Sound.
    const POINT overNext = f.At(next, 60, 5);
    f.s.program->ui.MouseMove(f.view->m_hWnd, overNext);
    f.s.program->ui.MouseUp(f.view->m_hWnd, overNext);
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    const Points committed = ProjectPoints(sound->GetId());
    ASSERT_EQ(committed.size(), 4u);
    EXPECT_EQ(committed[2].first, 4000 - 40) << "a frame before the end anchor";
    EXPECT_EQ(committed.back().first, 4000);
    EXPECT_EQ(ProjectPoints(next->GetId()), (Points{{0, 80}, {4000, 80}})) << "the neighbour keeps its envelope";

    // The channel of half the length takes the envelope at half the times.
    const Points partner = ProjectPoints(half->GetId());
    ASSERT_EQ(partner.size(), 4u);
    EXPECT_EQ(partner[0].first, 0);
    EXPECT_NEAR(static_cast<double>(partner[1].first), 500, 1);
    EXPECT_NEAR(static_cast<double>(partner[2].first), (4000 - 40) / 2.0, 1);
    EXPECT_EQ(partner[3].first, 2000);
    EXPECT_EQ(partner[2].second, committed[2].second);

    // One entry, holding the envelopes as they were, and the kernel told.
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
    EXPECT_GT(g_pPlayKernel->structureStamp.load(), stampBefore);
    CUndoData undo;
    ASSERT_TRUE(g_pProject->PopUndo(&undo));
    EXPECT_EQ(undo.GetLabel(), "Change Level");
    EXPECT_EQ(PointsOf(*undo.m_Timeline.m_Tracks.GetAt(2)->m_Components.GetAt(0))[2].first, 2000);
    EXPECT_EQ(PointsOf(*undo.m_Timeline.m_Tracks.GetAt(3)->m_Components.GetAt(0)).size(), 2u);
}

TEST(LevelCurve, SelectedHandlesMoveByOneClampedDelta)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* sound = f.Item(2, 0);
    f.Select(sound);
    const POINT first = f.At(sound, XOf(1000), f.YOf(sound, 80));
    const POINT second = f.At(sound, XOf(2000), f.YOf(sound, 50));
    f.s.program->ui.Click(f.view->m_hWnd, first);
    // Shift takes the range from the first handle to the second.
    SetInputKeyState(VK_SHIFT, true);
    f.s.program->ui.MouseDown(f.view->m_hWnd, second);
    SetInputKeyState(VK_SHIFT, false);
    EXPECT_EQ(sound->CountSelectedLevelPoints(), 2);

    struct Step { int dx; int dy; Points expected; };
    const Step steps[] = {
        // 100 frames right: the last handle stops a frame before the end,
        // the first keeps its distance; far up: the values keep theirs.
        {200, -200, {{0, 80}, {1000 + 1960, 100}, {3960, 70}, {4000, 80}}},
        // Far left: the first handle stops a frame after the start.
        {-400, 0, {{0, 80}, {40, 80}, {1040, 50}, {4000, 80}}},
    };
    for (const Step& step : steps) {
        f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{second.x + step.dx, second.y + step.dy});
        const Points now = PointsOf(sound->m_Clip);
        ASSERT_EQ(now.size(), step.expected.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_EQ(now[i].first, step.expected[i].first) << "point " << i << " dx " << step.dx;
            EXPECT_NEAR(now[i].second, step.expected[i].second, 0.01) << "point " << i << " dx " << step.dx;
        }
    }
    f.s.program->ui.MouseUp(f.view->m_hWnd, POINT{second.x - 400, second.y});
    f.Pump();
    EXPECT_EQ(ProjectPoints(sound->GetId())[1].first, 40);
}

TEST(LevelCurve, ClicksAndAnchorDoubleClicksMakeNoUndoEntry)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* sound = f.Item(2, 0);
    f.Select(sound);
    const int32_t undoBefore = g_pProject->GetUndoCount();
    const int stampBefore = g_pPlayKernel->structureStamp.load();
    const Points before = ProjectPoints(sound->GetId());
    f.s.program->ui.Click(f.view->m_hWnd, f.At(sound, XOf(1000), f.YOf(sound, 80)));
    f.s.program->ui.DoubleClick(f.view->m_hWnd, f.At(sound, XOf(0), f.YOf(sound, 80)));
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore);
    EXPECT_EQ(g_pPlayKernel->structureStamp.load(), stampBefore);
    EXPECT_EQ(ProjectPoints(sound->GetId()), before) << "the anchor stays";

    // A double click on a plain handle removes it, with its own entry.
    f.s.program->ui.DoubleClick(f.view->m_hWnd, f.At(sound, XOf(1000), f.YOf(sound, 80)));
    f.Pump();
    EXPECT_EQ(ProjectPoints(sound->GetId()), (Points{{0, 80}, {2000, 50}, {4000, 80}}));
    char label[kUndoLabelSize] = {};
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Remove Level");
    EXPECT_EQ(g_pProject->GetUndoCount(), undoBefore + 1);
}

TEST(LevelCurve, DoubleClickOnTheLineInsertsInsideTheClip)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    // Next shows its media from 1000 ms on: a point left of that is not the clip's.
    {
        CComponent clip;
        clip.id = f.Item(2, 1)->GetId();
        g_pProject->GetComponent(&clip);
        clip.trimIn = 1000;
        clip.duration = 3000;
        g_pProject->UpdateComponent(&clip);
        f.view->ReloadTimeline(TRUE);
        f.Pump();
    }
    CComponentBase* next = f.Item(2, 1);
    f.Select(next);
    f.s.program->ui.DoubleClick(f.view->m_hWnd, f.At(next, 1, f.YOf(next, 80)));
    f.Pump();
    const Points points = ProjectPoints(next->GetId());
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[1].first, 1000);
    EXPECT_NEAR(points[1].second, 80, 2.1);
    char label[kUndoLabelSize] = {};
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Add Level");
}

TEST(LevelCurve, RightPressOnTheCurveKeepsTheSelectionAndReachesTheTrackOnce)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* sound = f.Item(2, 0);
    f.Select(sound);
    ASSERT_EQ(f.Item(3, 0)->GetSelState(), CLIP_SELECTED);
    const POINT onLine = f.At(sound, (XOf(1000) + XOf(2000)) / 2 - 1, YOfHeight(sound->Height(), 65));
    f.s.program->ui.MouseDown(f.view->m_hWnd, onLine, true);
    EXPECT_EQ(sound->GetSelState(), CLIP_CURRENT);
    EXPECT_EQ(f.Item(3, 0)->GetSelState(), CLIP_SELECTED) << "the linked channel stays selected";
    f.s.program->ui.MouseUp(f.view->m_hWnd, onLine, true);
    f.Pump();

    // A right press on a clip selects it once.
    CComponentBase* two = f.Item(0, 1);
    CommandSpy spy(*f.view);
    f.s.program->ui.MouseDown(f.view->m_hWnd, f.At(two, 30, 3), true);
    const std::vector<UINT> sent = spy.Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ID_TIMELINE_UPDATE_PARENT_SELECTION), 1);
    EXPECT_EQ(two->GetSelState(), CLIP_CURRENT);
    f.s.program->ui.MouseUp(f.view->m_hWnd, f.At(two, 30, 3), true);
    f.Pump();
}

TEST(LevelCurve, HandleCommandsFromTheSoundClipsMenu)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* sound = f.Item(2, 0);
    f.Select(sound);
    // A click on the handle at 1000 ms selects it; the menu mutes it.
    f.s.program->ui.Click(f.view->m_hWnd, f.At(sound, XOf(1000), f.YOf(sound, 80)));
    UiTestHooks::AnswerPopupMenuText("Set Handle to Min Value (Mute)\tALT+Z");
    f.s.program->ui.Click(f.view->m_hWnd, f.At(sound, 150, 3), true);
    f.Pump();
    EXPECT_EQ(ProjectPoints(sound->GetId()), (Points{{0, 80}, {1000, 0}, {2000, 50}, {4000, 80}}));
    char label[kUndoLabelSize] = {};
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Set Default Values");
}

TEST(LevelCurve, DoubleClickOnAnEffectCurveAddsAKeyAndDragsIt)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* keys = f.Item(4, 0);
    ASSERT_NE(keys, nullptr);
    f.Select(keys);
    const POINT at = f.At(keys, 101, f.YOf(keys, 50));
    // Press, release and the second press that makes the double click; the
    // button stays down.
    POINT screen = at;
    ClientToScreen(f.view->m_hWnd, &screen);
    InjectMouse(WM_LBUTTONDOWN, screen, 0);
    InjectMouse(WM_LBUTTONUP, screen, 0);
    InjectMouse(WM_LBUTTONDOWN, screen, 0);
    f.Pump();
    const Points points = ProjectPoints(keys->GetId());
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(static_cast<double>(points[1].first), 2000, 80);
    EXPECT_EQ(keys->CountSelectedLevelPoints(), 1);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_LEVEL_DRAG) << "the new key follows the pointer at once";
    const int32_t count = g_pProject->GetUndoCount();
    f.s.program->ui.MouseUp(f.view->m_hWnd, at);
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    char label[kUndoLabelSize] = {};
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Add Level");
    EXPECT_EQ(g_pProject->GetUndoCount(), count) << "a release where it began adds nothing";
}

TEST(LevelCurve, DragThatLosesTheMouseKeepsWhatWasDragged)
{
    Fixture f;
    ASSERT_NE(f.view, nullptr);
    CComponentBase* sound = f.Item(2, 0);
    f.Select(sound);
    const int32_t count = g_pProject->GetUndoCount();
    const POINT press = f.At(sound, XOf(2000), f.YOf(sound, 50));
    f.s.program->ui.MouseDown(f.view->m_hWnd, press);
    f.s.program->ui.MouseMove(f.view->m_hWnd, POINT{press.x + 20, press.y});
    // Another window takes the mouse before the release.
    ::ReleaseCapture();
    f.Pump();
    EXPECT_EQ(g_EditState.load(), 0);
    EXPECT_EQ(ProjectPoints(sound->GetId())[2].first, 2400);
    EXPECT_EQ(g_pProject->GetUndoCount(), count + 1);
}
