// The VU meter's sampling and display threads against the real kernel
// playing on the null output (stepped frame by frame): levels reach the
// strips while the window rebuilds its strips and hands volumes back on the
// UI thread, and the threads end by their events when the window goes.
// Meant for ThreadSanitizer as much as for the plain build.

#include "MonitorTestSupport.h"
#include "kernel/DeviceManager.h"
#include "kernel/MultiGraphManager.h"
#include "model/AppConfig.h"
#include "model/Component.h"
#include "model/Track.h"
#include "monitor/MonitorViews.h"
#include "monitor/PreviewTool.h"
#include "monitor/VUMeterDialog1C.h"
#include "monitor/VUMeterDialog2C.h"
#include "monitor/VUMeterView.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/kernel/KernelTestSupport.h"
#include "tests/kernel/NumberedSource.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// The test source, with the peak meters a decoding source reports.
class MeteredSource : public NumberedSource {
public:
    int GetAudioMeters(int* peakLeft, int* peakRight, int* saturatedLeft, int* saturatedRight) override
    {
        for (int* out : {peakLeft, peakRight})
            if (out)
                *out = 64;
        for (int* out : {saturatedLeft, saturatedRight})
            if (out)
                *out = 0;
        return 0;
    }
};

struct VUThreads : ::testing::Test {
    UiTestApp ui;
    PluginFolder folder{"vu-threads", {NULL_PLUGIN}};
    CMainConfig saved;
    CDeviceMode mode;   // 720 x 576 at 25 frames per second
    CProject project;
    AppPlayKernel* kernel = nullptr;
    CFrameWnd host;
    CTimeline* timeline = nullptr;

    void SetUp() override
    {
        setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
        RegisterProgramResources();
        saved = g_AppConfig.m_MainConfig;
        auto& config = g_AppConfig.m_MainConfig;
        config.iPlayMovieRange = 0;
        config.iStopPlayerOnFrameLost = 0;
        config.iPrebufferMode = 2;
        config.iTCOverlay = 0;
        config.iUseMultiThreadMixer = 0;
        const std::string media = folder.MixDevices() + "/../tone.media";
        std::ofstream(media) << "media";
        MultiGraphManager::SetSourceFactory([](int) { return new MeteredSource; });
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
        kernel = new AppPlayKernel;
        g_pPlayKernel = kernel;
        g_pProject = &project;

        timeline = AddTimelineOfTracks(project, {TRACK_VIDEO, TRACK_AUDIO, TRACK_AUDIO});
        timeline->length = 20000;
        for (int t = 0; t < 3; ++t) {
            auto* clip = new CComponent;
            clip->type = t == 0 ? COMPONENT_VIDEO : COMPONENT_AUDIO;
            clip->start = 0;
            clip->stop = clip->duration = 20000;
            clip->speed = 1.0f;
            clip->volume = 100;
            clip->videoStreams = t == 0 ? 1 : 0;
            clip->audioChannels = 2;
            clip->sourceDuration = 60000;
            std::snprintf(clip->mediaPath, sizeof clip->mediaPath, "%s", media.c_str());
            timeline->m_Tracks.GetAt(t)->m_Components.Add(clip);
        }
        ASSERT_EQ(kernel->Init(&mode, nullptr, nullptr, nullptr, nullptr), 0);
        kernel->SetTimeline(timeline);
        ASSERT_TRUE(host.Create(nullptr, "host", WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300}));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (host.m_hWnd)
            host.DestroyWindow();
        ui.Pump();
        g_pPlayKernel = nullptr;
        delete kernel;
        delete g_pDeviceManager;
        g_pDeviceManager = nullptr;
        g_pProject = nullptr;
        MultiGraphManager::SetSourceFactory(nullptr);
        g_AppConfig.m_MainConfig = saved;
        unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    }
};

TEST_F(VUThreads, LevelsFlowWhileTheWindowRebuildsAndTheThreadsStopByTheirEvents)
{
    auto* view = new CVUMeterView;
    view->m_bAutoDelete = TRUE;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, AFX_IDW_PANE_FIRST));
    view->SendMessage(WM_INITIALUPDATE, 0, 0);
    ASSERT_EQ(view->StripCount(), 2);
    ASSERT_NE(view->m_SamplerThread, nullptr);
    ASSERT_NE(view->m_DisplayThread, nullptr);

    kernel->Play(0, 20000, PLAYEND_NONE, 1.0f);
    bool trackLevel = false, mainLevel = false;
    for (int round = 0; round < 300 && !(trackLevel && mainLevel); ++round) {
        StepNullOutput(folder.LinkOf(NULL_PLUGIN), 1);
        ui.Pump(5);
        if (round % 20 == 10) {
            // Rebuilding and handing volumes back while both threads run.
            CTimeline copy;
            copy = *timeline;
            view->SetTimeline(&copy);
            view->RequestRefresh();
            view->StripAt(0)->m_Fader.SetPos(30);
            view->StripAt(0)->SendMessage(WM_BITMAPSLIDER_MOVING, 1118, 30);
        }
        trackLevel = trackLevel || (view->StripAt(0)->m_Level.load() == 64 && view->StripAt(1)->m_Level.load() == 64);
        mainLevel = mainLevel || view->m_pMain->m_LeftLevel.load() > 0;
    }
    EXPECT_TRUE(mainLevel) << "the master meters reach Main";
    EXPECT_TRUE(trackLevel) << "the playing clips' peaks reach their tracks' strips";

    // Destroying the window stops both threads before the strips go.
    host.DestroyWindow();
    ui.Pump();
    EXPECT_EQ(g_pVUMeterView, nullptr);
}

// As in a camera recording, the sound clip follows its picture and plays
// through the picture's source: its track's strip still shows its level.
TEST_F(VUThreads, SoundThatPlaysThroughItsPicturesSourceReachesItsStrip)
{
    CComponent* picture = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    for (int t = 1; t < 3; ++t)
        timeline->m_Tracks.GetAt(t)->m_Components.GetAt(0)->linkedId = picture->id;
    kernel->SetTimeline(timeline);
    auto* view = new CVUMeterView;
    view->m_bAutoDelete = TRUE;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, AFX_IDW_PANE_FIRST));
    view->SendMessage(WM_INITIALUPDATE, 0, 0);
    ASSERT_EQ(view->StripCount(), 2);

    kernel->Play(0, 20000, PLAYEND_NONE, 1.0f);
    bool lit = false;
    for (int round = 0; round < 300 && !lit; ++round) {
        StepNullOutput(folder.LinkOf(NULL_PLUGIN), 1);
        ui.Pump(5);
        lit = view->StripAt(0)->m_Level.load() == 64 && view->StripAt(1)->m_Level.load() == 64;
    }
    EXPECT_TRUE(lit) << "the sound's level reaches the strips of its tracks";
}

// The preview poll and the VU threads read the kernel and the program's frame
// rate: they rest while the kernel goes down and comes up again, and a window
// made meanwhile starts its threads once the kernel is up.
TEST_F(VUThreads, ThreadsRestWhileTheKernelGoesDownAndComesUp)
{
    auto* tool = new CPreviewTool(&host);
    tool->ShowChild(&host);
    g_pPreviewTool = tool;
    EXPECT_NE(tool->m_PollThread, nullptr);
    kernel->Play(0, 20000, PLAYEND_NONE, 1.0f);
    StepNullOutput(folder.LinkOf(NULL_PLUGIN), 3);
    ui.Pump(5);

    CVUMeterView* view = nullptr;
    {
        MonitorThreadsHold hold;
        EXPECT_EQ(tool->m_PollThread, nullptr);
        {
            MonitorThreadsHold inner;   // an opening inside the opening
        }
        EXPECT_EQ(tool->m_PollThread, nullptr) << "the outer hold still holds";
        kernel->Shutdown();
        view = new CVUMeterView;
        view->m_bAutoDelete = TRUE;
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{0, 0, 380, 280}, &host, AFX_IDW_PANE_FIRST));
        view->SendMessage(WM_INITIALUPDATE, 0, 0);
        EXPECT_EQ(view->m_SamplerThread, nullptr);
        EXPECT_EQ(view->m_DisplayThread, nullptr);
        ASSERT_EQ(kernel->Init(&mode, nullptr, nullptr, nullptr, nullptr), 0);
        kernel->SetTimeline(timeline);
    }
    EXPECT_NE(tool->m_PollThread, nullptr);
    ASSERT_NE(view->m_SamplerThread, nullptr);
    ASSERT_NE(view->m_DisplayThread, nullptr);

    kernel->Play(0, 20000, PLAYEND_NONE, 1.0f);
    bool trackLevel = false;
    for (int round = 0; round < 300 && !trackLevel; ++round) {
        StepNullOutput(folder.LinkOf(NULL_PLUGIN), 1);
        ui.Pump(5);
        trackLevel = view->StripAt(0)->m_Level.load() == 64;
    }
    EXPECT_TRUE(trackLevel) << "levels flow again once the kernel is up";
    EXPECT_TRUE(ui.PumpUntil([&] { return !tool->PolledText().IsEmpty(); })) << "the poll reads the kernel again";
    delete tool;
}

}  // namespace
