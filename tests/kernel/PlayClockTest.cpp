// The play clock driven by the null output in stepping mode: one frame per
// output frame through ranges, loops, play-to-mark and the movie range;
// locates during play; marks; the kernel's life cycle around its player.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "KernelTestSupport.h"
#include "app/WarningDialog.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "kernel/SingleOutPlayer.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "monitor/ThumbnailServer.h"
#include "timeline/EditState.h"

namespace {

// Polls every 2 ms on the calling thread, for results that the kernel's own threads bring about.
// The condition is tested before the deadline, so one that already holds succeeds even with no
// time left.
bool WaitFor(const std::function<bool()>& done, int ms = 2000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class RecordingWarning : public WarningDialog {
public:
    BOOL ShowIn(CWnd* parent) override
    {
        shownText = std::string(static_cast<const char*>(m_Message));
        // Raised after the text is stored, so a test that sees a count above 0 can read the string
        // written by the command thread.
        ++shown;
        return TRUE;
    }
    std::string shownText;
    std::atomic<int> shown{0};
};

// Builds the device manager and a kernel as the globals the program uses, with a timeline of 20 s,
// and puts the settings back afterwards. Every test thus begins with a paused kernel, and the
// clock moves in steps of 40 ms.
class PlayClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
        saved_ = g_AppConfig.m_MainConfig;
        g_AppConfig.m_MainConfig.iPlayMovieRange = 0;
        g_AppConfig.m_MainConfig.iStopPlayerOnFrameLost = 0;
        // Must exist before the kernel's Init, which opens its output through this global.
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
        kernel_ = new AppPlayKernel;
        g_pPlayKernel = kernel_;
        ASSERT_EQ(kernel_->Init(&outputMode_, nullptr, nullptr, nullptr, nullptr), 0);
        UseTimeline(20000, 0, 0);
    }
    void TearDown() override
    {
        // Cleared first, so code that looks for the kernel through the global no longer finds one
        // that is going away.
        g_pPlayKernel = nullptr;
        // Stopped before it goes, so no output thread calls into a kernel half destroyed.
        kernel_->Shutdown();
        delete kernel_;
        // Deleted after the kernel, whose player uses the manager's devices.
        delete g_pDeviceManager;
        g_pDeviceManager = nullptr;
        g_pWarningDialog = nullptr;
        g_EditState = 0;
        g_AppConfig.m_MainConfig = saved_;
        unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    }

    // Times are in milliseconds; a movie length of 0 means there is no movie range.
    void UseTimeline(double length, double movieStart, double movieLength)
    {
        timeline_.length = length;
        timeline_.movieStart = movieStart;
        timeline_.movieLength = movieLength;
        kernel_->SetTimeline(&timeline_);
    }
    // Fails unless every frame ran. A fatal assertion here leaves only this helper, not the
    // calling test.
    void Step(int frames) { ASSERT_EQ(StepNullOutput(folder_.LinkOf(NULL_PLUGIN), frames), frames); }
    PlayStatus Status()
    {
        PlayStatus status;
        kernel_->GetPlayStatus(&status);
        return status;
    }
    double Clock() { return Status().clockMs; }

    PluginFolder folder_{"clock", {NULL_PLUGIN}};
    CMainConfig saved_;
    CDeviceMode outputMode_;  // 720 x 576 at 25 frames per second
    CTimeline timeline_;
    AppPlayKernel* kernel_ = nullptr;
};

}  // namespace

TEST_F(PlayClock, AdvancesOneFramePerOutputFrame)
{
    ASSERT_TRUE(kernel_->HasPlayer());
    ASSERT_NE(kernel_->GetVideoOutputDevice(), nullptr);
    EXPECT_EQ(kernel_->GetAudioOutputDevice(), kernel_->GetVideoOutputDevice()) << "the null output is its own audio partner";
    kernel_->Play(1000, 20000, PLAYEND_NONE, 1.0f);
    EXPECT_EQ(Status().state, KERNEL_PLAYING);
    Step(1);
    // Each output frame adds 40 ms: 1000 + 40 = 1040, and nine more give 1400.
    EXPECT_EQ(Clock(), 1040);
    Step(9);
    EXPECT_EQ(Clock(), 1400);
    kernel_->Pause();
    Step(3);
    EXPECT_EQ(Clock(), 1400) << "a paused clock stands";
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
}

TEST_F(PlayClock, LoopEndJumpsBackWithTheSwitchAndPausesWithout)
{
    kernel_->SetLoop(1);
    kernel_->Play(0, 400, PLAYEND_LOOP, 1.0f);
    Step(9);
    EXPECT_EQ(Clock(), 360);
    Step(1);
    EXPECT_EQ(Clock(), 0) << "the frame that reaches the loop end restarts at the loop start";
    // The output thread only moves the clock back; play resumes on another thread a little later,
    // so the test has to wait before it steps again.
    ASSERT_TRUE(WaitFor([&] { return Status().state == KERNEL_PLAYING; })) << "the command thread plays on";
    EXPECT_EQ(Status().endMode, PLAYEND_LOOP);
    Step(1);
    EXPECT_EQ(Clock(), 40);

    kernel_->SetLoop(0);
    kernel_->Play(0, 400, PLAYEND_LOOP, 1.0f);
    Step(10);
    PlayStatus status = Status();
    EXPECT_EQ(status.state, KERNEL_PAUSED);
    // Without the switch the clock rests on the last frame inside the range, 9 * 40 = 360, not on
    // the end at 400.
    EXPECT_EQ(status.clockMs, 360);
    EXPECT_EQ(status.endMode, PLAYEND_NONE);
    // Time for the command thread to act; a restart requested by mistake would show up in the next
    // two checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
    EXPECT_EQ(Clock(), 360);
}

TEST_F(PlayClock, ShutdownDuringALoopRestartStopsEveryThreadInTime)
{
    kernel_->SetLoop(1);
    // Two frames long, so the Step below runs straight into the loop end.
    kernel_->Play(0, 80, PLAYEND_LOOP, 1.0f);
    Step(2);  // the loop end: the command thread restarts play, waiting on the prepare thread
    const auto start = std::chrono::steady_clock::now();
    kernel_->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
    EXPECT_FALSE(kernel_->HasPlayer());
}

TEST_F(PlayClock, PlayToMarkStopsExactlyAtTheTargetAndResetsTheRange)
{
    {
        // Held just for the setup: the kernel resets this range under the same lock when the mark
        // is reached.
        CLightLockHolder hold(g_HighlightRange.lock);
        g_HighlightRange.active = 1;
        g_HighlightRange.endMs = 3000;
    }
    kernel_->Play(1000, 3000, PLAYEND_PLAY_TO_MARK, 1.0f);
    Step(48);
    // 1000 + 48 * 40 = 2920. Plain counting would put the next frame at 2960, but it lands on the
    // target, 3000, because less than two frames remain.
    EXPECT_EQ(Clock(), 2920);
    EXPECT_EQ(Status().state, KERNEL_PLAYING);
    Step(1);
    EXPECT_EQ(Clock(), 3000);
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
    // The range goes back to the whole timeline on another thread, after the pause is already
    // visible.
    ASSERT_TRUE(WaitFor([&] { return Status().rangeStartMs == 0 && Status().rangeEndMs == 20000; }));
    CLightLockHolder hold(g_HighlightRange.lock);
    EXPECT_EQ(g_HighlightRange.active, 0);
    EXPECT_EQ(g_HighlightRange.endMs, 0);
}

TEST_F(PlayClock, MovieRangeEndsPlayOrLoopsToItsStart)
{
    g_AppConfig.m_MainConfig.iPlayMovieRange = 1;
    UseTimeline(20000, 2000, 5000);
    kernel_->Play(6800, 20000, PLAYEND_NONE, 1.0f);
    Step(4);
    EXPECT_EQ(Clock(), 6960);
    // The movie runs from 2000 to 2000 + 5000 = 7000. Four frames from 6800 give 6960; the fifth
    // would reach 7000, so play pauses and the clock stays.
    Step(1);
    EXPECT_EQ(Clock(), 6960);
    EXPECT_EQ(Status().state, KERNEL_PAUSED);

    kernel_->SetLoop(1);
    kernel_->Play(6800, 20000, PLAYEND_NONE, 1.0f);
    Step(5);
    // The loop goes back to the movie's start, not to 6800 where play began.
    EXPECT_EQ(Clock(), 2000);
}

TEST_F(PlayClock, TimelineEndPausesAtExactlyTheLength)
{
    g_AppConfig.m_MainConfig.iPlayMovieRange = 1;  // no movie range: no end but the timeline's
    UseTimeline(2000, 0, 0);
    // The requested end lies far beyond the timeline, so its length of 2000 is what stops play.
    // Unlike the movie range, the clock does reach the end itself: 1960 + 40 = 2000.
    kernel_->Play(1880, 100000, PLAYEND_NONE, 1.0f);
    Step(2);
    EXPECT_EQ(Clock(), 1960);
    Step(1);
    EXPECT_EQ(Clock(), 2000);
    EXPECT_EQ(Status().state, KERNEL_PAUSED);
}

TEST_F(PlayClock, LocateDuringPlayMovesThePlayingClock)
{
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    Step(5);
    kernel_->Locate(5000, 0);
    EXPECT_EQ(Status().state, KERNEL_PLAYING);
    Step(1);
    EXPECT_EQ(Clock(), 5040);
    // A negative time is taken as 0, so the next frame shows 40.
    kernel_->Locate(-10, 0);
    Step(1);
    EXPECT_EQ(Clock(), 40);
}

TEST_F(PlayClock, LocatesRacingThePlayClockAreNeverLost)
{
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    std::atomic<bool> stepping{true};
    // Calls the plug-in directly instead of Step, whose assertion would fail for a frame that did
    // not run.
    std::thread stepper([&] {
        while (stepping) StepNullOutput(folder_.LinkOf(NULL_PLUGIN), 1);
    });
    bool lost = false;
    for (int i = 0; i < 200 && !lost; ++i) {
        kernel_->Locate(10000, 0);
        // Whatever frames ran meanwhile, the clock is at the located time or past it.
        if (Clock() < 10000) lost = true;
        // Returns to 0 so that the next round can tell: if a frame running at the same moment
        // wrote back the time it had read earlier, the clock would stay near 0 instead of reaching
        // 10000.
        kernel_->Locate(0, 0);
    }
    stepping = false;
    stepper.join();
    EXPECT_FALSE(lost);
}

TEST_F(PlayClock, MarksFireWhenThePresentedTimeReachesThemDuringPlay)
{
    kernel_->ArmMarkA(400);
    kernel_->ArmMarkB(5000);
    Step(20);
    // A timeout of 0 just polls the event, so these checks do not wait.
    EXPECT_EQ(WaitForSingleObject(kernel_->GetMarkEvent(0), 0), WAIT_TIMEOUT) << "paused: no mark";
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    // A frame presents the time the clock had before it moved on: the first shows 0, the tenth 9 *
    // 40 = 360, although the clock then reads 400.
    Step(10);  // the tenth frame presents 360
    EXPECT_EQ(WaitForSingleObject(kernel_->GetMarkEvent(0), 0), WAIT_TIMEOUT);
    Step(1);   // this one presents 400
    EXPECT_EQ(WaitForSingleObject(kernel_->GetMarkEvent(0), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(kernel_->GetMarkEvent(1), 0), WAIT_TIMEOUT);
}

TEST_F(PlayClock, EditsReachTheKernelCopyThroughTheProject)
{
    CProject project;
    auto* stored = new CTimeline;
    stored->length = 20000;
    project.AddTimeline(stored);
    g_pProject = &project;
    kernel_->SetTimeline(stored);

    // A separate copy is edited and stored back by its id, so the kernel cannot see the new length
    // through the pointer it was given earlier.
    CTimeline edited;
    edited.id = stored->id;
    project.GetTimeline(&edited);
    edited.length = 3000;
    project.SetTimeline(&edited);
    kernel_->TimelineChanged();
    // Waits for the prepare thread to take the change over; without it, play could start with the
    // old length.
    EXPECT_EQ(kernel_->RequestUpdateAndWait(1000), 0);
    kernel_->PlayTimelineNow(PLAYEND_NONE, 1.0f);
    EXPECT_EQ(Status().rangeEndMs, 3000) << "the prepare pass took the edited timeline";

    // Without clips the next segment is the timeline's end and the previous one its start.
    kernel_->Pause();
    // Removes the range that the play call had set, so the locates below work on the whole
    // timeline.
    kernel_->SetRange(-1, -1);
    kernel_->Locate(1000, 0);
    EXPECT_EQ(kernel_->LocateNextSegment(), 0);
    EXPECT_EQ(Clock(), 3000);
    EXPECT_EQ(kernel_->LocatePrevSegment(), 0);
    EXPECT_EQ(Clock(), 0);
    // The project is a local of this test, so the global must not outlive it; without a project
    // the segment search answers -1.
    g_pProject = nullptr;
    EXPECT_EQ(kernel_->LocateNextSegment(), -1);
}

TEST_F(PlayClock, PrepareWhilePlayingNeedsForce)
{
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    // Refused with -3 and play goes on; with the force argument set, the same call interrupts
    // play.
    EXPECT_EQ(kernel_->Prepare(1000, 0), -3);
    EXPECT_EQ(Status().state, KERNEL_PLAYING);
    EXPECT_EQ(kernel_->Prepare(1000, 1), 0);
    EXPECT_EQ(Status().state, KERNEL_PREPARING);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kernel_->RequestUpdateAndWait(400), 0);
    // Finishing well inside the limit shows that the request was answered, not that its wait ran
    // out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));
}

TEST_F(PlayClock, InitTwiceRestartsEverythingWithTheSameLayerCounts)
{
    // Set before the second Init, which must keep them while it replaces the player and the
    // threads.
    kernel_->SetVideoLayerCount(9);
    kernel_->SetAudioLayerCount(12);
    ASSERT_EQ(kernel_->Init(&outputMode_, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(kernel_->HasPlayer());
    EXPECT_EQ(kernel_->videoLayerCount.load(), 9);
    EXPECT_EQ(kernel_->audioLayerCount.load(), 12);
    // Set again after the restart, so play has a timeline whose end is known.
    UseTimeline(20000, 0, 0);
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    Step(3);
    EXPECT_EQ(Clock(), 120);
}

TEST_F(PlayClock, PlayerLayerCountsAndInsertLimitFollowTheOutput)
{
    const struct {
        int width;
        const char* name;
        int insertLimit;
    } cases[] = {{800, "", 35}, {800, "HD PROXY", 15}, {1280, "", 25}, {1920, "", 15}};
    ThumbnailServer thumbnails;
    g_pThumbnailServer = &thumbnails;
    for (const auto& c : cases) {
        CDeviceMode mode;
        mode.width = c.width;
        mode.height = c.width / 2;
        std::strncpy(mode.modeName, c.name, sizeof(mode.modeName) - 1);
        kernel_->Init(&mode, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(MAX_ELEM_TOINSERT.load(), c.insertLimit) << c.width << " " << c.name;
        EXPECT_EQ(kernel_->videoLayerCount.load(), 17);
        EXPECT_EQ(kernel_->audioLayerCount.load(), 32);
        EXPECT_EQ(thumbnails.m_GrabWidth, c.width) << "the thumbnails are grabbed at the output size";
        EXPECT_EQ(thumbnails.m_GrabHeight, c.width / 2);
    }
    // The server is a local, so the global is cleared before it goes.
    g_pThumbnailServer = nullptr;
}

TEST_F(PlayClock, FrameLossStopsPlayWhenTheSettingIsOn)
{
    RecordingWarning warning;
    g_pWarningDialog = &warning;
    for (int setting : {0, 1}) {
        // The command thread reads the setting without a lock: change it while no thread runs.
        kernel_->Shutdown();
        g_AppConfig.m_MainConfig.iStopPlayerOnFrameLost = int8_t(setting);
        ASSERT_EQ(kernel_->Init(&outputMode_, nullptr, nullptr, nullptr, nullptr), 0);
        UseTimeline(20000, 0, 0);
        kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
        Step(7);
        for (int late = 0; late < 3; ++late) {
            // Two frame times of 40 ms pass before each of these steps, so the output falls behind
            // and the kernel counts lost frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
            Step(1);
        }
        EXPECT_GT(kernel_->GetLostFrameCount(), 0);
        if (setting) {
            // The command thread shows the warning, so the test waits for it before checking state
            // and text.
            ASSERT_TRUE(WaitFor([&] { return warning.shown > 0; }, 1000));
            EXPECT_EQ(Status().state, KERNEL_PAUSED);
            EXPECT_EQ(warning.shownText, "Play Stopped on Frame Lost.\r\n");
        } else {
            // Nothing should happen here, so the test can only give the command thread time to act
            // and then look.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            EXPECT_EQ(Status().state, KERNEL_PLAYING);
            EXPECT_EQ(warning.shown, 0);
        }
    }
}

TEST_F(PlayClock, WhileDraggingOnlyEveryNinthTickWorks)
{
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    Step(1);
    g_EditState = EDIT_STATE_DRAGGING;
    // Asks for the players to be restarted; the flag stays at 1 until a tick does its full work,
    // which makes skipped ticks visible.
    kernel_->Locate(1000, 1);
    Step(8);
    EXPECT_EQ(Status().restartPlayers, 1) << "ticks 1 to 8 of a drag skip their work";
    Step(1);
    EXPECT_EQ(Status().restartPlayers, 0);
    // Nine frames from the located time: 1000 + 9 * 40 = 1360.
    EXPECT_EQ(Clock(), 1360) << "the clock runs on every frame";
}

TEST_F(PlayClock, ShuttleMovesTheClockOnThePrepareThread)
{
    kernel_->Locate(1000, 0);
    // No output frame is stepped in this test, so any movement of the clock comes from the shuttle
    // alone.
    kernel_->SetShuttleStep(5);
    ASSERT_TRUE(WaitFor([&] { return Clock() >= 1400; }));
    kernel_->SetShuttleStep(0);
    const double clock = Clock();
    // With a step of 5 each move is 80 ms, so the distance from 1000 has to be a whole multiple of
    // it.
    EXPECT_EQ(std::fmod(clock - 1000, 80), 0) << clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Clock(), clock);
}

TEST_F(PlayClock, DeviceManagerGoingFirstLeavesTheKernelRunningWithoutOutput)
{
    kernel_->Play(0, 20000, PLAYEND_NONE, 1.0f);
    Step(2);
    delete g_pDeviceManager;
    g_pDeviceManager = nullptr;
    EXPECT_TRUE(kernel_->HasPlayer()) << "the device manager shut the kernel down";
    EXPECT_EQ(kernel_->GetVideoOutputDevice(), nullptr) << "a device of an unloaded plug-in is not handed out";
    EXPECT_EQ(kernel_->RequestUpdateAndWait(1000), 0) << "the kernel's threads run on";
    // Two frames had run before the manager went; without an output the clock stays at 2 * 40 =
    // 80.
    EXPECT_EQ(Clock(), 80);
}

TEST_F(PlayClock, ALoopEndingAtTheTimelineEndLoopsEveryTime)
{
    // The timeline ends exactly where the loop does, so the tenth frame meets both ends at once;
    // the loop has to win in every round, not just in the first.
    UseTimeline(400, 0, 0);
    kernel_->SetLoop(1);
    kernel_->Play(0, 400, PLAYEND_LOOP, 1.0f);
    for (int round = 0; round < 3; ++round) {
        Step(9);
        EXPECT_EQ(Clock(), 360) << "round " << round;
        Step(1);
        EXPECT_EQ(Clock(), 0) << "round " << round;
        ASSERT_TRUE(WaitFor([&] { return Status().state == KERNEL_PLAYING; })) << "round " << round;
    }
}

namespace {

// A kernel whose command thread is held up in the pause that the end of play
// asks for, longer than its stop wait.
class SlowPauseKernel : public AppPlayKernel {
public:
    SlowPauseKernel() { commandStopWait = 50; }
    int Pause() override
    {
        // Holds up just the first pause that comes from another thread. Calls from the test's own
        // thread and later pauses pass straight through.
        if (GetCurrentThreadId() != mainThread && holdUp) {
            holdUp = false;
            entered = true;
            // Eight times the stop wait of 50 ms, so the wait is certain to run out while this
            // thread is still inside the call.
            Sleep(400);
            left = true;
        }
        return AppPlayKernel::Pause();
    }
    // Taken when the object is built, so the kernel has to be created on the thread that runs the
    // test.
    DWORD mainThread = GetCurrentThreadId();
    std::atomic<bool> holdUp{true}, entered{false}, left{false};
};

}  // namespace

TEST_F(PlayClock, AThreadThatOverrunsItsStopWaitEndsBeforeTheKernelGoes)
{
    // Replaces the fixture's kernel; TearDown later shuts down and deletes the new one through the
    // same pointer.
    delete kernel_;
    auto* slow = new SlowPauseKernel;
    kernel_ = slow;
    g_pPlayKernel = kernel_;
    ASSERT_EQ(kernel_->Init(&outputMode_, nullptr, nullptr, nullptr, nullptr), 0);
    UseTimeline(400, 0, 0);
    kernel_->Play(0, 400, PLAYEND_NONE, 1.0f);
    Step(10);  // the end of the timeline: the command thread pauses
    ASSERT_TRUE(WaitFor([&] { return slow->entered.load(); }));
    kernel_->Shutdown();
    // left is set just before the delayed thread goes on to the base Pause, so finding it set
    // shows that Shutdown waited beyond its 50 ms.
    EXPECT_TRUE(slow->left) << "shutdown returned while the command thread still ran kernel code";
    // With its threads stopped the kernel refuses to prepare, until Init starts them again.
    EXPECT_EQ(kernel_->Prepare(100, 0), -1);
    ASSERT_EQ(kernel_->Init(&outputMode_, nullptr, nullptr, nullptr, nullptr), 0) << "the kernel starts again";
    EXPECT_EQ(kernel_->RequestUpdateAndWait(1000), 0);
}

TEST(PlayKernelInit, ReportsAPlayerThatCouldNotBeCreated)
{
    setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
    PluginFolder folder("refusing", {TEST_PLUGIN_FAILOPEN});
    g_pDeviceManager = new DeviceManager;
    g_pDeviceManager->Initialize();
    {
        // Scoped so that the kernel is destroyed before the device manager it uses.
        AppPlayKernel kernel;
        CDeviceMode mode;
        EXPECT_EQ(kernel.Init(&mode, nullptr, nullptr, nullptr, nullptr), KERNEL_E_NO_PLAYER);
        EXPECT_FALSE(kernel.HasPlayer());
        EXPECT_EQ(kernel.Prepare(1000, 0), 0) << "the threads run without a player";
        EXPECT_EQ(kernel.GetVideoOutputDevice(), nullptr);
    }
    delete g_pDeviceManager;
    g_pDeviceManager = nullptr;
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
}

TEST(PlayKernelInit, AnOutputThatFailsIsReportedEvenWhenALiveInputOpens)
{
    setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
    PluginFolder folder("refusing-with-live", {TEST_PLUGIN_ROLES, TEST_PLUGIN_FAILOPEN});
    g_pDeviceManager = new DeviceManager;
    g_pDeviceManager->Initialize();
    {
        AppPlayKernel kernel;
        CDeviceMode output;
        std::strncpy(output.deviceName, "Refusing Out", sizeof(output.deviceName) - 1);
        // Name and id are given so that the output is looked for among two plug-ins, and the one
        // that refuses to open is the one asked for.
        output.deviceId = 40;
        CDeviceMode live;
        std::strncpy(live.deviceName, "Cam A", sizeof(live.deviceName) - 1);
        live.deviceId = 7;
        live.liveEnabled = 1;
        EXPECT_EQ(kernel.Init(&output, &live, nullptr, nullptr, nullptr), KERNEL_E_NO_PLAYER);
        EXPECT_FALSE(kernel.HasPlayer());
        // The live input sits in slot 0. It must not stay open after the player is dropped, or the
        // device would remain occupied with no one to close it.
        EXPECT_EQ(g_pDeviceManager->IsLiveInputOpen(0), 0) << "the released player closed its live input";
    }
    delete g_pDeviceManager;
    g_pDeviceManager = nullptr;
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
}
