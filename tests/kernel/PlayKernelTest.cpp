// The kernel's interface without a player: status defaults, ranges, limits,
// locate clamps, and what the operations answer before Init.

#include <gtest/gtest.h>

#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "timeline/ShuttleRate.h"

// Builds a fresh kernel in each PlayKernel test, calls its operations directly and reads the
// outcome through GetPlayStatus, the single getters or the public atomics. Except in the last test
// Init is never called, so no player or thread runs and the clock moves only when a call moves it.
// That makes exact times checkable without waiting. The ShuttleRate test covers the plain
// step-to-rate mapping that the shuttle steps rely on.
TEST(PlayKernel, FreshKernelReportsTheDefaults)
{
    AppPlayKernel kernel;
    PlayStatus status;
    status.state = 0;
    kernel.GetPlayStatus(&status);
    EXPECT_EQ(status.state, KERNEL_INITIAL);
    EXPECT_EQ(status.clockMs, 0);
    EXPECT_EQ(status.presentedMs, 0);
    EXPECT_EQ(status.rangeStartMs, -1);
    EXPECT_EQ(status.rangeEndMs, -1);
    EXPECT_EQ(status.rangeLengthMs, -1);
    EXPECT_EQ(status.loopStartMs, -1);
    EXPECT_EQ(status.loopEndMs, -1);
    EXPECT_EQ(status.loopEnabled, 0);
    EXPECT_EQ(status.endMode, PLAYEND_NONE);
    // A null status is tolerated and answered with 0, unlike the -1 that operations give for want
    // of a player.
    EXPECT_EQ(kernel.GetPlayStatus(nullptr), 0);
}

TEST(PlayKernel, OperationsThatNeedThePlayerAnswerWithoutOne)
{
    AppPlayKernel kernel;
    int left = 5, right = 5;
    EXPECT_EQ(kernel.SetMasterAudioLevels(1, 1), -1);
    EXPECT_EQ(kernel.GetMasterAudioMeters(&left, &right), -1);
    EXPECT_EQ(kernel.StartOutput(), -1);
    EXPECT_EQ(kernel.RestartPreview(0), -1);
    EXPECT_EQ(kernel.GrabFrame(0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(kernel.OutputDeviceExtra1(0, 0, 0, 0), -1);
    EXPECT_EQ(kernel.OutputDeviceExtra5(0), -1);
    // Queries have no error code: without a player they answer null or 0, so a 0 here does not
    // prove that an output exists.
    EXPECT_EQ(kernel.GetVideoOutputDevice(), nullptr);
    EXPECT_EQ(kernel.GetAudioOutputDevice(), nullptr);
    EXPECT_EQ(kernel.GetDeviceManager(), nullptr);
    EXPECT_EQ(kernel.GetOutputBufferFill(), 0);
    EXPECT_EQ(kernel.IsOutputRunning(), 0);
    EXPECT_EQ(kernel.GetLostFrameCount(), 0);
    EXPECT_EQ(kernel.Prepare(100, 0), -1) << "no prepare thread before Init";
    EXPECT_EQ(kernel.RequestUpdateAndWait(100), -1);
    EXPECT_EQ(kernel.SetTimeline(nullptr), -1);
}

TEST(PlayKernel, SetRangeStoresWhatItIsGiven)
{
    AppPlayKernel kernel;
    kernel.SetRange(2000, 1000);
    PlayStatus status;
    kernel.GetPlayStatus(&status);
    EXPECT_EQ(status.rangeStartMs, 2000);
    EXPECT_EQ(status.rangeEndMs, 1000);
    // The length is end minus start, 1000 - 2000 = -1000, with no swap or rejection. With both
    // ends unset it is the marker -1 instead, since the subtraction would give 0.
    EXPECT_EQ(status.rangeLengthMs, -1000);
}

TEST(PlayKernel, LocateClampsToZeroTheRangeAndTheTimeLimit)
{
    // In the range and limit columns -1 means not set. The range end is exclusive, so 9000 against
    // 8000 lands on 7999, while the limit itself can be reached: 6000 against 5000 lands on 5000.
    const struct {
        double rangeStart, rangeEnd;
        int64_t limit;
        double target, expected;
    } cases[] = {
        {-1, -1, -1, -500, 0},
        {-1, 8000, -1, 9000, 7999},
        {1000, -1, -1, 500, 1000},
        {-1, -1, 5000, 6000, 5000},
        {-1, -1, 0, 6000, 6000},   // a limit of 0 is no limit
    };
    for (const auto& c : cases) {
        // A new kernel for each case keeps an earlier range or limit from clamping the next
        // target.
        AppPlayKernel kernel;
        kernel.SetRange(c.rangeStart, c.rangeEnd);
        if (c.limit >= 0) kernel.SetTimeLimit(c.limit, 0);
        kernel.Locate(c.target, 0);
        PlayStatus status;
        kernel.GetPlayStatus(&status);
        EXPECT_EQ(status.clockMs, c.expected) << "locate " << c.target;
        EXPECT_EQ(status.presentedMs, c.expected);
    }
}

TEST(PlayKernel, TimeLimitShowsItsTimeOncePassed)
{
    AppPlayKernel kernel;
    kernel.SetTimeLimit(5000, 4000);
    kernel.PlayKernel::Locate(4000, 0);
    EXPECT_EQ(kernel.GetCurrentTime(), 4000);
    // The limit has to go first, or the locate to 6000 would be clamped to 5000 and the clock
    // could never be past it.
    kernel.ClearTimeLimit();
    kernel.Locate(6000, 0);
    kernel.SetTimeLimit(5000, 4000);
    EXPECT_EQ(kernel.GetCurrentTime(), 4000);
    EXPECT_EQ(kernel.GetDisplayedTime(), 4000);
    EXPECT_EQ(kernel.GetCurrentFrame(), 100);  // 4000 ms at 25 frames per second
    kernel.ClearTimeLimit();
    // The limit only changed what the getters answered; the clock underneath stayed at 6000 and
    // shows again.
    EXPECT_EQ(kernel.GetCurrentTime(), 6000);
}

TEST(PlayKernel, StepsAndPausesMoveTheState)
{
    AppPlayKernel kernel;  // default output mode: 25 frames per second
    kernel.Locate(1000, 0);
    kernel.StepForward();
    EXPECT_EQ(kernel.GetCurrentTime(), 1040);
    EXPECT_EQ(kernel.GetState(), KERNEL_PAUSED);
    // Less than one 40 ms frame from the start, so the step back would reach -20 and is held at 0.
    kernel.Locate(20, 0);
    kernel.StepBackward();
    EXPECT_EQ(kernel.GetCurrentTime(), 0);
    kernel.PlayTimelineNow(PLAYEND_NONE, 1.0f);
    EXPECT_EQ(kernel.GetState(), KERNEL_PLAYING);
    kernel.PauseForEdit();
    EXPECT_EQ(kernel.GetState(), KERNEL_PAUSED);
    EXPECT_EQ(kernel.recueRequest.load(), 1);
}

TEST(PlayKernel, ShuttleStepSetsClampsAndStops)
{
    AppPlayKernel kernel;
    kernel.SetShuttleStep(25);
    EXPECT_EQ(kernel.shuttleStep.load(), SHUTTLE_STEP_MAX);
    kernel.SetShuttleStep(-25);
    EXPECT_EQ(kernel.shuttleStep.load(), -SHUTTLE_STEP_MAX);
    kernel.PlayTimelineNow(PLAYEND_NONE, 1.0f);
    // Step 0 is a pause request as well as a rate of zero, so playing ends here.
    kernel.SetShuttleStep(0);
    EXPECT_EQ(kernel.GetState(), KERNEL_PAUSED);

    // A step backwards at 0 leaves the clock there and stops the shuttle.
    kernel.SetShuttleStep(-10);
    kernel.ShuttleStep();
    EXPECT_EQ(kernel.GetCurrentTime(), 0);
    EXPECT_EQ(kernel.shuttleStep.load(), 0);

    // Continues from the clock left at 0 above: 0, 80, then 160. Unlike the backward run, which
    // hit the start, this one keeps its step.
    kernel.SetShuttleStep(5);
    kernel.ShuttleStep();
    kernel.ShuttleStep();
    EXPECT_EQ(kernel.GetCurrentTime(), 160);  // two frames of 40 ms per step at rate 2
    EXPECT_EQ(kernel.shuttleStep.load(), 5);
}

TEST(ShuttleRate, DoublesUpToSixteenThenTwentyFourAndThirtyTwo)
{
    // Steps 1 to 8 double from 0.125 to 16, then each adds 8 up to 32 at step 10; larger steps
    // stay there. Negative steps mirror this with the sign kept.
    const struct {
        int step;
        double rate;
    } cases[] = {{0, 0},     {1, 0.125}, {2, 0.25}, {3, 0.5},   {4, 1},    {5, 2},    {6, 4},
                 {7, 8},     {8, 16},    {9, 24},   {10, 32},   {40, 32},  {-1, -0.125}, {-4, -1},
                 {-9, -24},  {-10, -32}, {-99, -32}};
    // Exact comparison is sound because all these rates are represented exactly in binary floating
    // point.
    for (const auto& c : cases) EXPECT_EQ(ShuttleStepToRate(c.step), c.rate) << "step " << c.step;
}

TEST(PlayKernel, AWideOutputLowersTheVideoLayersForTheRestOfTheRun)
{
    // The only test of this program that makes players: the lowered base stays for the run.
    for (int width : {2200, 720}) {
        // The wide output must come first: only then does the 7 at width 720 show that the lowered
        // base outlived its kernel.
        AppPlayKernel kernel;
        CDeviceMode mode;
        mode.width = width;
        kernel.Init(&mode, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(kernel.HasPlayer()) << "no output device is no failure";
        EXPECT_EQ(kernel.videoLayerCount.load(), 7) << width;
        EXPECT_EQ(kernel.audioLayerCount.load(), 32);
    }
    // Deleted after the loop, when both kernels are gone, and cleared so that later tests find no
    // dangling pointer.
    delete g_pDeviceManager;  // made by the first player, as no main window made one
    g_pDeviceManager = nullptr;
}
