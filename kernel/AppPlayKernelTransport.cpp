// Transport and the play clock: the output device drives the clock, one frame
// per video frame it asks for.

#include "kernel/AppPlayKernel.h"

#include <algorithm>
#include <vector>

#include "kernel/KernelTrace.h"
#include "kernel/SingleOutPlayer.h"
#include "sources/MixSource.h"
#include "model/AppConfig.h"
#include "model/Timecode.h"
#include "timeline/ShuttleRate.h"

SourceId BindingSource(const CompPlayerBind& binding);

namespace {

constexpr DWORD kTickWait = 1000;

void TraceAtClock(int level, const char* format, double clockMs)
{
    if (!g_pTraceLog) return;
    char text[16] = {};
    CTimecode timecode;
    timecode.SetMilliseconds(clockMs);
    timecode.FormatText(text);
    KernelTrace(level, format, text);
}

}  // namespace

void AppPlayKernel::ResetPlayCounters()
{
    saturationLogCount = 0;
    lastSaturationCount = 0;
    g_AudioSaturationCount = 0;
    loopCount = 0;
}

int AppPlayKernel::Play(double fromMs, double toMs, int endMode, float speed)
{
    // A pause asked for by the end of an earlier play does not apply to this one.
    pendingCommand = 0;
    ResetPlayCounters();
    for (HANDLE event : {tick_, frameEventEnd_, updateDone_, renderEnd_, markReached_})
        if (event) ResetEvent(event);
    Prepare(5000, 0);
    WaitForCuedSources(DWORD(FrameMs() + 150));
    ResetOutputQueue();
    ReleaseMixers();
    KernelTrace(TRACE_INFO, "-----------Timeline Start Play----------\r\n");
    return PlayKernel::Play(fromMs, toMs, endMode, speed);
}

int AppPlayKernel::PlayTimeline(int endMode, float speed)
{
    pendingCommand = 0;
    ResetPlayCounters();
    shuttleStep = 0;
    Prepare(5000, 1);
    if (endMode == PLAYEND_NONE) WaitForCuedSources(DWORD(FrameMs() + 150));
    ResetOutputQueue();
    ReleaseMixers();
    TraceAtClock(TRACE_INFO, "-----------Timeline Start Play  At:%s----------\r\n", GetCurrentTime());
    return PlayKernel::PlayTimeline(endMode, speed);
}

// Play starts once the sources stand at the clock: a tick while preparing
// seeks those that do not, and play waits for the pictures of the sources on
// air, at most ms in all. A source that already stood there costs no wait, and
// one cut away is not waited for (its cell shows what it has).
void AppPlayKernel::WaitForCuedSources(DWORD ms)
{
    if (!player || !tickRunning_) return;
    const DWORD began = timeGetTime();
    auto left = [&] {
        const DWORD spent = timeGetTime() - began;
        return spent < ms ? ms - spent : DWORD(0);
    };
    const int generation = clockGeneration;
    RequestTick();
    while (tickedGeneration != generation && left() > 0) Sleep(1);
    std::vector<SourceRef> onAir;
    {
        CLightLockHolder hold(bindingsLock);
        for (const CompPlayerBind* binding : bindings) {
            if (!binding->inside || binding->clipType != COMPONENT_VIDEO || binding->videoOff) continue;
            SourceRef source = player->FindSource(BindingSource(*binding));
            if (source && source->m_VideoStreamCount > 0 && source->m_ClipByte == 0 && source->m_VideoDisabled == 0)
                onAir.push_back(std::move(source));
        }
    }
    for (const SourceRef& source : onAir)
        if (auto* mix = dynamic_cast<MixSource*>(source.get())) mix->WaitForPicture(left());
}

int AppPlayKernel::PlayTimelineNow(int endMode, float speed)
{
    ReleaseMixers();
    return PlayKernel::PlayTimeline(endMode, speed);
}

int AppPlayKernel::PrepareOutput()
{
    ResetPlayCounters();
    Prepare(5000, 0);
    ResetOutputQueue();
    return 0;
}

int AppPlayKernel::Pause()
{
    const int before = GetState();
    const int result = PlayKernel::Pause();
    shuttleStep = 0;
    loopCount = 0;
    HoldMixers();
    PauseAtDisplayedFrame();
    if (before != KERNEL_PAUSED) {
        KernelTrace(TRACE_DEBUG, "-----------Timeline Pause----------\r\n");
        TraceAtClock(TRACE_INFO, "-----------Timeline Pause        At:%s----------\r\n", GetCurrentTime());
    }
    return result;
}

int AppPlayKernel::Stop()
{
    PauseAtDisplayedFrame();
    loopCount = 0;
    return Pause();
}

int AppPlayKernel::StepForward()
{
    PauseAtDisplayedFrame();
    HoldMixers();
    KernelTrace(TRACE_DEBUG, "-----------Timeline FrameFwd----------\r\n");
    return PlayKernel::StepForward();
}

int AppPlayKernel::StepBackward()
{
    PauseAtDisplayedFrame();
    HoldMixers();
    KernelTrace(TRACE_DEBUG, "-----------Timeline FrameRwd----------\r\n");
    return PlayKernel::StepBackward();
}

int AppPlayKernel::Locate(double ms, int restart)
{
    PauseAtDisplayedFrame();
    return PlayKernel::Locate(ms, restart);
}

int AppPlayKernel::UpdatePlayerTime(int argument)
{
    const int64_t saturation = g_AudioSaturationCount;
    if (saturation - lastSaturationCount > 2 && GetState() == KERNEL_PLAYING) {
        const int count = ++saturationLogCount;
        if (g_pTraceLog) {
            char text[16] = {};
            CTimecode timecode;
            timecode.SetMilliseconds(GetCurrentTime());
            timecode.FormatText(text);
            KernelTrace(TRACE_WARNING, "Audio Saturation during Play at Time:%s   ---Tot %d---\r\n", text, count);
        }
    }
    lastSaturationCount = saturation;

    if (tickRunning_) {
        // The end event is set by every tick, also by those the output queue
        // asks for: this frame goes on once the tick counted for it is done.
        const int mine = ++frameTicksAsked_;
        SetEvent(tick_);
        const DWORD began = timeGetTime();
        while (frameTicksDone_ - mine < 0) {
            const DWORD spent = timeGetTime() - began;
            if (spent >= kTickWait ||
                WaitForSingleObject(frameEventEnd_, kTickWait - spent) != WAIT_OBJECT_0) {
                KernelTrace(TRACE_WARNING,
                            "#### WARNING --------UpdatePlayerTime WaitForSingleObject FrameEventEnd  TIMEOUT----------\r\n ");
                break;
            }
            ResetEvent(frameEventEnd_);
        }
    }
    AdvanceClock();
    return 0;
}

void AppPlayKernel::AdvanceClock()
{
    const double frameMs = FrameMs();
    double length, movieStart, movieLength;
    {
        CLightLockHolder hold(timelineCopy.m_Lock);
        length = timelineCopy.length;
        movieStart = timelineCopy.movieStart;
        movieLength = timelineCopy.movieLength;
    }
    const bool playMovieRange = g_AppConfig.m_MainConfig.iPlayMovieRange != 0;
    const int64_t durationFrame = FrameOf(length);

    bool wakeCommand = false;
    bool markReached = false;
    bool looped = false;
    {
        // Reading the clock and writing its new value under one hold keeps a
        // locate from the windows from being overwritten by the advance.
        CLightLockHolder hold(statusLock);
        if (status.state <= KERNEL_INITIAL) {
            status.clockMs = status.presentedMs = 0;
            status.restartPlayers = 1;
        }
        const int state = status.state;
        const int64_t displayedNext = FrameOf(status.clockMs + frameMs);
        const double newClock = status.clockMs + frameMs;
        const int64_t newFrame = FrameOf(newClock);

        if (state == KERNEL_PLAYING) {
            int64_t endFrame;
            double restart;
            if (status.endMode == PLAYEND_LOOP) {
                endFrame = FrameOf(double(status.loopEndMs));
                restart = double(status.loopStartMs);
            } else if (!playMovieRange) {
                endFrame = FrameOf(movieStart + length);
                restart = 0;
            } else {
                const double movieEnd = movieStart + movieLength;
                endFrame = FrameOf(movieEnd);
                restart = movieEnd > 0 ? double(int64_t(movieStart)) : 0;
            }

            // Without a range of its own (no movie range set) play ends at the
            // timeline's end, and a loop loops there.
            if (endFrame <= 0) {
                endFrame = durationFrame;
                restart = 0;
            }
            const auto loopBack = [&] {
                ++loopCount;
                status.clockMs = restart;
                status.restartPlayers = 1;
                pendingCommand = 1;
                status.state = KERNEL_PAUSED;
                wakeCommand = looped = true;
            };
            if (endFrame <= 0 || newFrame < endFrame || lastFrame > endFrame) {
                status.clockMs = newClock;
            } else if (status.loopEnabled) {
                loopBack();
            } else {
                // The clock stays on the last frame; the command thread pauses
                // now, so the request cannot linger and stop a later play.
                pendingCommand = 2;
                status.state = KERNEL_PAUSED;
                status.endMode = PLAYEND_NONE;
                wakeCommand = true;
            }
            // A loop that ends at the timeline's end has already jumped back to
            // its start; one whose end lies past it loops from there.
            if (!looped && newFrame >= durationFrame) {
                if (status.loopEnabled && status.endMode != PLAYEND_PLAY_TO_MARK && durationFrame > 0) {
                    loopBack();
                } else {
                    status.clockMs = length;
                    status.state = KERNEL_PAUSED;
                    wakeCommand = true;
                }
            }
            lastFrame = newFrame;
        }

        if (status.endMode == PLAYEND_PLAY_TO_MARK && displayedNext >= FrameOf(double(status.loopEndMs)) - 1) {
            status.state = KERNEL_PAUSED;
            status.clockMs = double(status.loopEndMs);
            pendingCommand = 0;
            status.endMode = PLAYEND_NONE;
            markReached = true;
        }
    }
    if (wakeCommand || markReached) ++clockGeneration;
    if (wakeCommand) SetCommandEvent();
    if (looped) KernelTrace(TRACE_INFO, "-----------Timeline Play Loop------%04d\r\n", int(loopCount));
    if (markReached && markReached_) SetEvent(markReached_);
}

void AppPlayKernel::ShuttleStep()
{
    const int step = shuttleStep;
    if (step == 0) return;
    const double t = GetDisplayedTime();
    scrubbing = 1;
    double target = t + ShuttleStepToRate(step) * GetFrameDuration();
    bool stopped = false;
    if (target < 0) {
        target = 0;
        shuttleStep = 0;
        stopped = true;
    }
    if (GetState() != KERNEL_PAUSED) {
        Pause();
        if (!stopped) shuttleStep = step;
    }
    BeginScrub();
    SeekTo(target);
}
