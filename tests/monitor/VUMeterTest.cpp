// The VU meter window and its strips: a strip per audio track of any number
// of tracks, levels from the kernel's bindings to the strips, strips drawn at
// a known level, faders giving track gain and clip gain back, and fader
// values from the project kept within the fader's range.

#include "MonitorTestSupport.h"
#include "model/Component.h"
#include "model/Track.h"
#include "monitor/VUMeterDialog1C.h"
#include "monitor/VUMeterDialog2C.h"
#include "monitor/VUMeterTool.h"
#include "monitor/VUMeterView.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"

#include <QImage>
#include <cmath>
#include <cstring>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// A track's level, copied out of its packed record.
float Level(CTimeline* timeline, int track)
{
    const float level = timeline->m_Tracks.GetAt(track)->fader1;
    return level;
}

struct VUMeters : ::testing::Test {
    UiTestApp ui;
    KernelSpy kernel;
    CProject project;
    CFrameWnd host;
    CVUMeterView* view = nullptr;

    void SetUp() override
    {
        RegisterProgramResources();
        g_pProject = &project;
        ASSERT_TRUE(host.Create(nullptr, "host", WS_OVERLAPPEDWINDOW, RECT{0, 0, 700, 320}));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        host.DestroyWindow();
        ui.Pump();
        g_pProject = nullptr;
    }
    void SetMode(uint32_t mode) { memcpy(&project.m_Header.vuMeterMode, &mode, sizeof mode); }
    // The view on the project's first timeline, as its frame makes it.
    void Open()
    {
        view = new CVUMeterView;
        view->m_bAutoDelete = TRUE;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 680, 300}, &host, AFX_IDW_PANE_FIRST));
        view->SendMessage(WM_INITIALUPDATE, 0, 0);
        ui.Pump();
    }
    CompPlayerBind* Playing(int64_t clipId, int track, int peak, int volume)
    {
        auto* b = new CompPlayerBind;
        b->clipId = clipId;
        b->clipType = COMPONENT_AUDIO;
        b->activeIndex = 0;
        b->inside = 1;
        b->track = track;
        b->audioPeak = peak;
        b->clipLevel = volume;
        CLightLockHolder hold(kernel.bindingsLock);
        kernel.bindings.push_back(b);
        return b;
    }
    // A person drags the strip's fader to the position.
    void MoveFader(VUMeterDialog1C* strip, int position)
    {
        strip->m_Fader.SetPos(position);
        strip->SendMessage(WM_BITMAPSLIDER_MOVING, 1118, position);
        ui.Pump();
    }
};

TEST_F(VUMeters, AStripForEveryAudioTrack)
{
    struct Case { std::vector<int> tracks; int strips; int unitWidth; };
    const Case cases[] = {
        {{TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO, TRACK_VIDEO, TRACK_AUDIO}, 3, 74 + 3 * 36},
        {{TRACK_VIDEO, TRACK_VIDEO}, 0, 74},
        {{}, 0, 74},
    };
    for (const Case& c : cases) {
        CTimeline* timeline = AddTimelineOfTracks(project, c.tracks);
        if (!view)
            Open();
        CTimeline copy;
        copy = *timeline;
        ASSERT_EQ(view->SetTimeline(&copy), 0);
        ASSERT_EQ(view->StripCount(), c.strips) << c.tracks.size() << " tracks";
        EXPECT_NE(view->m_pMain, nullptr) << "Main is always there";
        EXPECT_EQ(view->GetLayoutSize().cx, c.unitWidth);
        for (int i = 0; i < c.strips; ++i) {
            CString title;
            view->StripAt(i)->m_Title.GetWindowText(title);
            EXPECT_EQ(title, CString("A") + std::to_string(i + 1).c_str());
        }
    }
    EXPECT_EQ(view->SetTimeline(nullptr), -1);
}

// More audio tracks than any fixed table holds: each gets its strip and its level.
TEST_F(VUMeters, LevelsReachTheStripsOfAllTracks)
{
    const int tracks = 140;
    AddTimelineOfTracks(project, std::vector<int>(tracks, TRACK_AUDIO));
    Open();
    view->StopThreads();   // passes run by hand below
    ASSERT_EQ(view->StripCount(), tracks);
    Playing(1, 0, 40, 100);
    Playing(2, tracks - 1, 77, 100);
    Playing(3, tracks + 5, 90, 100);   // a binding past the track list changes nothing
    kernel.meterLeft = 61;
    kernel.meterRight = 52;
    view->SampleLevels();
    view->DisplayLevels(true);
    EXPECT_EQ(view->StripAt(0)->m_Level.load(), 40);
    EXPECT_EQ(view->StripAt(tracks - 1)->m_Level.load(), 77);
    EXPECT_EQ(view->StripAt(1)->m_Level.load(), 0);
    EXPECT_EQ(view->m_pMain->m_LeftLevel.load(), 61);
    EXPECT_EQ(view->m_pMain->m_RightLevel.load(), 52);

    // Once its clip stops giving a peak the level decays by a quarter per sample.
    {
        CLightLockHolder hold(kernel.bindingsLock);
        kernel.bindings[1]->audioPeak = 0;
    }
    view->SampleLevels();
    view->DisplayLevels(false);
    EXPECT_EQ(view->StripAt(tracks - 1)->m_Level.load(), 57);
}

// The sound of a camera angle plays through its picture's source: the kernel
// reports its level on the sound clip's own binding, which shares the
// picture's source, and the strip of the sound's track lights.
TEST_F(VUMeters, SoundThroughItsPicturesSourceLightsItsTracksStrip)
{
    AddTimelineOfTracks(project, {TRACK_VIDEO, TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO});
    Open();
    view->StopThreads();   // passes run by hand below
    ASSERT_EQ(view->StripCount(), 2);
    CompPlayerBind* picture = Playing(11, 0, 0, 100);
    {
        CLightLockHolder hold(kernel.bindingsLock);
        picture->clipType = COMPONENT_VIDEO;
        picture->ownsSource = 1;
    }
    for (auto [id, track, peak] : {std::tuple{12, 2, 70}, std::tuple{13, 3, 0}}) {
        CompPlayerBind* sound = Playing(id, track, peak, 100);
        CLightLockHolder hold(kernel.bindingsLock);
        sound->sharedSourceId = sound->linkedClipId = picture->clipId;
        sound->sourceObject = picture->sourceObject;
        sound->ownsSource = 0;
    }
    view->SampleLevels();
    view->DisplayLevels(true);
    EXPECT_EQ(view->StripAt(0)->m_Level.load(), 70) << "A1: the angle's sound";
    EXPECT_EQ(view->StripAt(1)->m_Level.load(), 0) << "A2: silent";

    ui.Pump();
    const QImage a1(QString::fromStdString(ui.SavePng(*view->StripAt(0), "vu-strip-a1-through-picture.png")));
    const QImage a2(QString::fromStdString(ui.SavePng(*view->StripAt(1), "vu-strip-a2-silent.png")));
    ASSERT_FALSE(a1.isNull());
    ASSERT_FALSE(a2.isNull());
    const RECT m = view->StripAt(0)->m_MeterRect;
    auto lit = [&](const QImage& image, int y) {
        for (int k = 0; k < 3; ++k)
            if (qGreen(image.pixel((m.left + m.right) / 2 - 4, y + k)) > 150)
                return true;
        return false;
    };
    EXPECT_TRUE(lit(a1, m.bottom - 12)) << "A1 lit from the bottom";
    EXPECT_FALSE(lit(a2, m.bottom - 12)) << "A2 dark";
}

TEST_F(VUMeters, StripsDrawAKnownLevel)
{
    VUMeterDialog1C one(&host);
    one.m_TitleText = "A1";
    one.ShowChild(&host);
    one.MoveWindow(10, 10, 36, 203, TRUE);
    one.SetFader(20);
    one.SetLevel(50);
    VUMeterDialog2C two(&host);
    two.m_Main = 1;
    two.m_TitleText = "Main";
    two.ShowChild(&host);
    two.MoveWindow(60, 10, 70, 203, TRUE);
    two.SetFaders(0, 100);
    two.SetLevels(80, 30, TRUE);
    ui.Pump();
    EXPECT_EQ(one.FaderText(), CString("000"));
    CString left, right;
    two.m_LeftText.GetWindowText(left);
    two.m_RightText.GetWindowText(right);
    EXPECT_EQ(left, CString("000")) << "Main at the top";
    EXPECT_EQ(right, CString("-100")) << "Main at the bottom";

    const QImage a(QString::fromStdString(ui.SavePng(one, "vu-strip-1c-level-50.png")));
    const QImage b(QString::fromStdString(ui.SavePng(two, "vu-strip-2c-80-30-saturated.png")));
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // The meter bitmap has a dark gap every fourth row: a point counts as lit
    // when one of three rows below it is.
    auto litAt = [](const QImage& image, int x, int y) {
        for (int k = 0; k < 3; ++k) {
            const QRgb p = image.pixel(x, y + k);
            if (qGreen(p) > 150 || qRed(p) > 150)
                return true;
        }
        return false;
    };
    // 1C: meter from y 37 to 203, half lit from the bottom.
    const RECT m1 = one.m_MeterRect;
    const int x1 = (m1.left + m1.right) / 2 - 4;
    EXPECT_TRUE(litAt(a, x1, m1.bottom - 10)) << "lit near the bottom";
    EXPECT_TRUE(litAt(a, x1, m1.bottom - (m1.bottom - m1.top) / 2 + 8));
    EXPECT_FALSE(litAt(a, x1, m1.top + 30)) << "unlit above the level";
    // 2C: the left bar reaches 80 %, the right only 30 %.
    const RECT m2 = two.m_MeterRect;
    const int mid = m2.bottom - (m2.bottom - m2.top) / 2;
    const int quarter = (m2.right - m2.left) / 4;
    EXPECT_TRUE(litAt(b, m2.left + quarter - 3, mid));
    EXPECT_FALSE(litAt(b, m2.left + 3 * quarter - 3, mid));
    EXPECT_TRUE(litAt(b, m2.left + 3 * quarter - 3, m2.bottom - 10));
    const QRgb warning = b.pixel(m2.left + 4, m2.top + 4);
    EXPECT_GT(qRed(warning), 200) << "the saturation band";
    EXPECT_LT(qBlue(warning), 60);
}

TEST_F(VUMeters, FaderTexts)
{
    VUMeterDialog1C one(&host);
    one.ShowChild(&host);
    struct Case { int position; const char* text; };
    for (const Case c : {Case{100, "---"}, Case{20, "000"}, Case{0, "020"}, Case{25, "-05"}}) {
        one.SetFader(float(c.position));
        EXPECT_EQ(one.FaderText(), CString(c.text)) << c.position;
    }
}

TEST_F(VUMeters, TrackGainFaderSetsTheTrackLevel)
{
    SetMode(0);
    CTimeline* timeline = AddTimelineOfTracks(project, {TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO});
    Open();
    ASSERT_EQ(view->StripCount(), 2);
    const int modified = project.m_Modified;
    kernel.ClearCalls();
    MoveFader(view->StripAt(1), 30);
    EXPECT_EQ(Level(timeline, 2), 30.0f);
    EXPECT_EQ(Level(timeline, 1), 20.0f) << "the other track keeps its level";
    EXPECT_GT(project.m_Modified, modified) << "a fader move is an unsaved change";
    EXPECT_TRUE(kernel.Called("MixChanged"));
    const int64_t movedTrack = timeline->m_Tracks.GetAt(2)->id;
    EXPECT_EQ(g_LastFaderTrackId.load(), movedTrack);
}

TEST_F(VUMeters, ClipGainFaderSetsTheVolumeOfTheClipPlaying)
{
    SetMode(1);
    CTimeline* timeline = AddTimelineOfTracks(project, {TRACK_AUDIO, TRACK_AUDIO});
    auto* clip = new CComponent;
    clip->type = COMPONENT_AUDIO;
    clip->start = 0;
    clip->stop = 5000;
    clip->volume = 100;
    const int64_t clipId = clip->id;
    timeline->m_Tracks.GetAt(1)->m_Components.Add(clip);
    Open();
    Playing(clipId, 1, 50, 100);
    const int modified = project.m_Modified;
    kernel.ClearCalls();
    MoveFader(view->StripAt(1), 40);
    const float volume = clip->volume;   // packed: copied out
    EXPECT_EQ(volume, 40.0f);
    EXPECT_GT(project.m_Modified, modified);
    EXPECT_TRUE(kernel.Called("TimelineChanged"));
    EXPECT_EQ(Level(timeline, 0), 20.0f) << "track levels untouched in clip-gain mode";
}

TEST_F(VUMeters, FaderValuesFromTheProjectAreClamped)
{
    SetMode(0);
    const float master1 = 250, master2 = -7;
    memcpy(project.m_Header.vuMeterBlock + 4, &master1, sizeof master1);
    memcpy(project.m_Header.vuMeterBlock + 0, &master2, sizeof master2);
    CTimeline* timeline = AddTimelineOfTracks(project, {TRACK_AUDIO, TRACK_AUDIO});
    timeline->m_Tracks.GetAt(0)->fader1 = 1e9f;
    timeline->m_Tracks.GetAt(1)->fader1 = std::nanf("");
    Open();
    float left = -1, right = -1;
    view->m_pMain->GetFaders(&left, &right);
    EXPECT_EQ(left, 100.0f);
    EXPECT_EQ(right, 0.0f);
    float fader = -1;
    view->StripAt(0)->GetFader(&fader);
    EXPECT_EQ(fader, 100.0f);
    view->StripAt(1)->GetFader(&fader);
    EXPECT_EQ(fader, 0.0f);
    EXPECT_TRUE(kernel.Called("SetMasterAudioLevels 100 0"));
}

// The mode panel switches to clip gain; the faders then follow the volume of
// the clip playing on their track, set from the UI thread.
TEST_F(VUMeters, ClipGainModeFadersFollowThePlayingClips)
{
    SetMode(0);
    AddTimelineOfTracks(project, {TRACK_AUDIO, TRACK_AUDIO});
    Open();
    view->StopThreads();
    ASSERT_NE(view->m_pTool, nullptr);
    view->m_pTool->m_ModeCombo.SetCurSel(1);
    view->m_pTool->OnSelChangeMode();
    EXPECT_EQ(ProjectVUMeterMode(), 1);
    EXPECT_EQ(CVUMeterTool::ReadStoredMode(), 1) << "remembered for the next project";
    ui.Pump();
    EXPECT_EQ(view->m_DisplayTick.load(), 1000) << "the next display tick is a full one";

    Playing(9, 0, 30, 35);
    view->SampleLevels();
    view->DisplayLevels(true);
    EXPECT_TRUE(ui.PumpUntil([&] {
        float fader = -1;
        view->StripAt(0)->GetFader(&fader);
        return fader == 35.0f;
    })) << "the playing clip's volume";
    float other = -1;
    view->StripAt(1)->GetFader(&other);
    EXPECT_EQ(other, 100.0f) << "a track with no playing clip shows 100";
}

}  // namespace
