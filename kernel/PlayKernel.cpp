/*
 * Holds the playback clock and the state around it, and carries out transport commands on them.
 * Commands change the shared status block under statusLock; those that alter the state or move the
 * clock also raise clockGeneration, so frames mixed ahead for the old clock can be recognised.
 * Play, pause and range changes then set commandEvent once the lock is released. Steps, frame
 * seeks and edit-point jumps all end in Locate, which does the final clamping. The time limit,
 * stamps and scrub flag are atomics outside the lock, and the timeline copy has its own lock,
 * which is not held together with statusLock here.
 */
#include "kernel/PlayKernel.h"

#include <algorithm>
#include <cstring>

#include "model/AppConfig.h"
#include "kernel/ProjectTimeline.h"
#include "model/Timecode.h"

PlayKernel::PlayKernel()
{
    // All three events are manual-reset and start unset, so a set event stays set until code
    // resets it.
    commandEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    markEvent[0] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    markEvent[1] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

PlayKernel::~PlayKernel()
{
    // Going through pointers lets the loop null the members themselves. A handle that CreateEvent
    // failed to make is null and is skipped.
    for (HANDLE* handle : {&markEvent[0], &markEvent[1], &commandEvent}) {
        if (*handle) CloseHandle(*handle);
        *handle = nullptr;
    }
}

int64_t PlayKernel::FrameOf(double ms)
{
    CTimecode timecode;
    timecode.SetMilliseconds(ms);
    return timecode.GetFrames();
}

double PlayKernel::FrameMs()
{
    // A global rate of 25 gives 40 ms. With a rate of 0 the division is avoided and the timecode
    // class supplies the length of one frame.
    const double rate = g_DefaultFrameRate;
    if (rate != 0) return 1000.0 / rate;
    CTimecode oneFrame;
    oneFrame.SetFrames(1);
    return oneFrame.GetMilliseconds();
}

double PlayKernel::GetFrameDuration()
{
    // The mode stores the duration in 100 ns units, so 400000 becomes 40 ms.
    return outputMode.frameDuration / 10000.0;
}

double PlayKernel::GetClockMs()
{
    CLightLockHolder hold(statusLock);
    return status.clockMs;
}

void PlayKernel::SetCommandEvent()
{
    SetEvent(commandEvent);
}

void PlayKernel::ResetCommandEvent()
{
    ResetEvent(commandEvent);
}

void PlayKernel::SetState(int state)
{
    CLightLockHolder hold(statusLock);
    status.state = state;
    // Raised inside the lock, so the new state and the new generation belong to the same change.
    ++clockGeneration;
}

PlayStatus PlayKernel::CopyStatus()
{
    CLightLockHolder hold(statusLock);
    PlayStatus copy;
    copy.CopyFrom(status);
    return copy;
}

double PlayKernel::TimelineLength()
{
    CLightLockHolder hold(timelineCopy.m_Lock);
    return timelineCopy.length;
}

int PlayKernel::Init(CDeviceMode* output, CDeviceMode* live1, CDeviceMode* live2, CDeviceMode* live3,
                     CDeviceMode* live4)
{
    // Only the CDeviceModeData part is copied as raw bytes; whatever else CDeviceMode holds stays
    // as it was. This needs CDeviceModeData to remain a plain block without owning members.
    auto copyMode = [](CDeviceMode& target, const CDeviceMode* source) {
        if (source)
            std::memcpy(static_cast<void*>(static_cast<CDeviceModeData*>(&target)),
                        static_cast<const CDeviceModeData*>(source), sizeof(CDeviceModeData));
    };
    copyMode(outputMode, output);
    copyMode(liveModes[0], live1);
    copyMode(liveModes[1], live2);
    copyMode(liveModes[2], live3);
    copyMode(liveModes[3], live4);
    return 0;
}

int PlayKernel::SetPreviewWindow(HWND wnd)
{
    previewWnd = wnd;
    return 0;
}

int PlayKernel::SetMulticamWindow(HWND wnd)
{
    multicamWnd = wnd;
    return 0;
}

int PlayKernel::SetMonitorWindow(HWND wnd)
{
    monitorWnd = wnd;
    return 0;
}

int PlayKernel::UpdatePlayerTime(int argument)
{
    // There are no players to update at this level; the pause keeps a thread that calls this in a
    // loop from spinning.
    Sleep(5);
    return 0;
}

int PlayKernel::SetPresentedTime(int argument, uint64_t time100ns)
{
    CLightLockHolder hold(statusLock);
    // The integer division drops fractions of a millisecond: 405000 becomes 40, not 40.5.
    status.presentedMs = double(time100ns / 10000);
    return 0;
}

int PlayKernel::SetRange(double startMs, double endMs)
{
    {
        CLightLockHolder hold(statusLock);
        status.rangeStartMs = int64_t(startMs);
        status.rangeEndMs = int64_t(endMs);
        status.rangeLengthMs = int64_t(endMs - startMs);
    }
    SetCommandEvent();
    return 0;
}

// Starts a fresh pass over a given stretch: scrubbing ends, the time limit is lifted, and both
// clocks jump to the start. The bounds are cut to whole milliseconds, while the clock keeps its
// fraction.
int PlayKernel::Play(double fromMs, double toMs, int endMode, float speed)
{
    scrubbing = 0;
    timeLimitMs = -1.0;
    {
        CLightLockHolder hold(statusLock);
        status.clockMs = status.presentedMs = fromMs;
        status.endMode = endMode;
        status.rangeStartMs = int64_t(fromMs);
        status.rangeEndMs = int64_t(toMs);
        status.rangeLengthMs = int64_t(toMs - fromMs);
        // Loop bounds exist only for an end mode that uses them; -1 marks them as unset.
        status.loopStartMs = endMode != PLAYEND_NONE ? int64_t(fromMs) : -1;
        status.loopEndMs = endMode != PLAYEND_NONE ? int64_t(toMs) : -1;
        status.state = KERNEL_PLAYING;
        ++clockGeneration;
    }
    SetCommandEvent();
    return 0;
}

// Unlike Play, this leaves the clock where it stands, so playing goes on from the current position
// while the range becomes the whole timeline.
int PlayKernel::PlayTimeline(int endMode, float speed)
{
    scrubbing = 0;
    timeLimitMs = -1.0;
    // Read before statusLock is taken, because TimelineLength takes the timeline's lock and the
    // two are not nested.
    const int64_t length = int64_t(TimelineLength());
    {
        CLightLockHolder hold(statusLock);
        status.state = KERNEL_PLAYING;
        status.endMode = endMode;
        status.rangeStartMs = 0;
        status.rangeEndMs = status.rangeLengthMs = length;
        ++clockGeneration;
    }
    SetCommandEvent();
    return 0;
}

int PlayKernel::PlayTimelineNow(int endMode, float speed)
{
    // The qualified name bypasses the virtual table, so an override of PlayTimeline in a derived
    // class is not run from here.
    return PlayKernel::PlayTimeline(endMode, speed);
}

// Clamps in a fixed order: zero, time limit, range end, range start. The range end is exclusive:
// with a range of 1000 to 5000, a request for 6000 lands on 4999 and one for 200 lands on 1000.
// Bounds of 0 or -1 do not clamp. It does not set commandEvent.
int PlayKernel::Locate(double ms, int restart)
{
    const double limit = timeLimitMs;
    CLightLockHolder hold(statusLock);
    // Only ever raised here; a locate with restart 0 leaves an earlier, still pending request in
    // place.
    if (restart) status.restartPlayers = 1;
    double x = std::max(ms, 0.0);
    if (limit > 0 && x >= limit) x = limit;
    if (status.rangeEndMs > 0 && x >= double(status.rangeEndMs)) x = double(status.rangeEndMs - 1);
    if (status.rangeStartMs > 0 && x < double(status.rangeStartMs)) x = double(status.rangeStartMs);
    // The state stays: a locate during play moves the playing clock.
    status.clockMs = status.presentedMs = x;
    ++clockGeneration;
    return 0;
}

int PlayKernel::Pause()
{
    {
        CLightLockHolder hold(statusLock);
        // A repeated pause changes nothing, so it neither makes mixed frames stale nor wakes
        // anyone waiting on commandEvent.
        if (status.state == KERNEL_PAUSED) return 0;
        status.state = KERNEL_PAUSED;
        ++clockGeneration;
    }
    SetCommandEvent();
    return 0;
}

int PlayKernel::Stop()
{
    // Also a qualified call: this runs the base Pause even where a derived class overrides it.
    return PlayKernel::Pause();
}

// Pauses, then moves one output frame on from the play clock. The lock is given up before Locate,
// which takes it itself and raises clockGeneration for both changes. With 40 ms frames, a clock at
// 1000 goes to 1040.
int PlayKernel::StepForward()
{
    double t;
    {
        CLightLockHolder hold(statusLock);
        status.state = KERNEL_PAUSED;
        t = status.clockMs + GetFrameDuration();
    }
    t = std::max(t, 0.0);
    const double limit = timeLimitMs;
    if (limit > 0 && t >= limit) t = limit;
    return Locate(t, 0);
}

int PlayKernel::StepBackward()
{
    double t;
    {
        CLightLockHolder hold(statusLock);
        status.state = KERNEL_PAUSED;
        t = status.clockMs - GetFrameDuration();
    }
    // A step back from within the first frame, say from 20 ms with 40 ms frames, stops at 0.
    t = std::max(t, 0.0);
    const double limit = timeLimitMs;
    if (limit > 0 && t >= limit) t = limit;
    return Locate(t, 0);
}

// Has no early return for an already paused kernel, unlike Pause: each edit must raise
// recueRequest so that the picture is fetched again.
int PlayKernel::PauseForEdit()
{
    {
        CLightLockHolder hold(statusLock);
        ++recueRequest;
        editRecue = 1;
        status.state = KERNEL_PAUSED;
        ++clockGeneration;
    }
    SetCommandEvent();
    return 0;
}

int PlayKernel::SetPreviewWindowRect(int x, int y, int cx, int cy, int flags)
{
    previewRect = {x, y, cx, cy};
    return 0;
}

int PlayKernel::SetMonitorWindowRect(int x, int y, int cx, int cy, int flags)
{
    monitorRect = {x, y, cx, cy};
    return 0;
}

int PlayKernel::SetMulticamWindowRect(int x, int y, int cx, int cy, int flags)
{
    multicamRect = {x, y, cx, cy};
    return 0;
}

double PlayKernel::GetCurrentTime()
{
    double clock;
    {
        CLightLockHolder hold(statusLock);
        clock = status.clockMs;
    }
    const double limit = timeLimitMs;
    // At or past the limit the clock is replaced by the value meant for display: with a limit of
    // 5000 shown as 4960, a clock of 5000 reads as 4960.
    return limit > 0 && clock >= limit ? double(timeLimitShownMs) : clock;
}

double PlayKernel::GetCurrentFrame()
{
    return double(FrameOf(GetCurrentTime()));
}

// While the output runs this is the time it last presented, which can differ from the play clock;
// otherwise it is the clock with the time limit applied. The base IsOutputRunning returns 0, so
// only a derived class reaches the first branch.
double PlayKernel::GetDisplayedTime()
{
    if (IsOutputRunning()) {
        CLightLockHolder hold(statusLock);
        return status.presentedMs;
    }
    return GetCurrentTime();
}

double PlayKernel::GetDisplayedFrame()
{
    if (IsOutputRunning()) return double(FrameOf(GetDisplayedTime()));
    return GetCurrentFrame();
}

int PlayKernel::LocateFrame(double frame)
{
    // Converts with the output mode's frame length: frame 25 at 40 ms gives 1000 ms. Negative
    // frames count as 0.
    double ms = GetFrameDuration() * std::max(frame, 0.0);
    const double limit = timeLimitMs;
    if (limit > 0 && ms >= limit) ms = limit;
    return Locate(ms, 0);
}

int PlayKernel::SeekTo(double ms)
{
    const double limit = timeLimitMs;
    if (limit > 0 && ms >= limit) ms = limit;
    return Locate(ms, 0);
}

// A limit of 0 or less means no limit to the code that reads it. The clock itself is not moved
// here, only the next locate is clamped.
int PlayKernel::SetTimeLimit(int64_t limitMs, int64_t shownMs)
{
    timeLimitMs = double(limitMs);
    timeLimitShownMs = double(shownMs);
    return 0;
}

int PlayKernel::ClearTimeLimit()
{
    timeLimitMs = -1.0;
    timeLimitShownMs = 0;
    return 0;
}

int PlayKernel::SetLoop(int enabled)
{
    CLightLockHolder hold(statusLock);
    status.loopEnabled = enabled;
    return 0;
}

int PlayKernel::GetLoop()
{
    CLightLockHolder hold(statusLock);
    return status.loopEnabled;
}

int PlayKernel::GetPlayStatus(PlayStatus* out)
{
    if (!out) return 0;
    CLightLockHolder hold(statusLock);
    out->CopyFrom(status);
    return 0;
}

// Replaces the whole copy under its lock and publishes its id as an atomic for reading without
// that lock. It raises no stamp; TimelineChanged does that.
int PlayKernel::SetTimeline(CTimeline* timeline)
{
    if (!timeline) return -1;
    double start;
    {
        CLightLockHolder hold(timelineCopy.m_Lock);
        timelineCopy = *timeline;
        timelineId = timelineCopy.id;
        start = timelineCopy.startOffset;
    }
    SetTimecodeOffset(int64_t(start));
    return 0;
}

int PlayKernel::TimelineChanged()
{
    // The stamp goes up before the event is set, so a thread woken by the event already sees the
    // new value.
    ++structureStamp;
    SetCommandEvent();
    return 0;
}

int PlayKernel::MixChanged()
{
    ++mixStamp;
    return 0;
}

int PlayKernel::BeginScrub()
{
    // Scrubbing stays off when the configuration disables it, so IsScrubbing can return 0 after
    // this call.
    scrubbing = g_AppConfig.m_MainConfig.isScrubEnabled ? 1 : 0;
    return 0;
}

int PlayKernel::EndScrub()
{
    scrubbing = 0;
    return 0;
}

int PlayKernel::IsScrubbing()
{
    return scrubbing;
}

int PlayKernel::GetState()
{
    CLightLockHolder hold(statusLock);
    return status.state;
}

int PlayKernel::SetAuxFlag(int flag)
{
    auxFlag = flag;
    return 0;
}

int PlayKernel::SetVideoLayerCount(int count)
{
    videoLayerCount = count;
    return 0;
}

int PlayKernel::SetAudioLayerCount(int count)
{
    audioLayerCount = count;
    return 0;
}

int64_t PlayKernel::SetTimecodeOffset(int64_t ms)
{
    timecodeOffsetMs = ms;
    return ms;
}

int64_t PlayKernel::GetTimecodeOffset()
{
    return timecodeOffsetMs;
}

// Jumps to the next edit point of the freshly copied project timeline, or returns -1 with no
// project open. The restart flag makes running players re-run or seek again. Locate still clamps,
// so an edit point on the range end lands 1 ms before it.
int PlayKernel::LocateNextSegment()
{
    const int64_t now = int64_t(GetCurrentTime());
    int64_t target;
    {
        CLightLockHolder hold(timelineCopy.m_Lock);
        if (!RefreshTimelineFromProject(&timelineCopy)) return -1;
        target = timelineCopy.GetNextEditPoint(now);
    }
    Locate(double(target), 1);
    return 0;
}

int PlayKernel::LocatePrevSegment()
{
    const int64_t now = int64_t(GetCurrentTime());
    int64_t target;
    {
        // RefreshTimelineFromProject expects this lock to be held; the block ends before Locate
        // takes statusLock.
        CLightLockHolder hold(timelineCopy.m_Lock);
        if (!RefreshTimelineFromProject(&timelineCopy)) return -1;
        target = timelineCopy.GetPrevEditPoint(now);
    }
    Locate(double(target), 1);
    return 0;
}

int PlayKernel::ArmMarkA(int64_t timeMs)
{
    // The event is reset before the mark is armed. The other way round, a mark reached at once
    // could have its signal wiped.
    ResetEvent(markEvent[0]);
    CLightLockHolder hold(statusLock);
    markTimeMs[0] = timeMs;
    markArmed[0] = 1;
    return 0;
}

int PlayKernel::ArmMarkB(int64_t timeMs)
{
    ResetEvent(markEvent[1]);
    CLightLockHolder hold(statusLock);
    markTimeMs[1] = timeMs;
    markArmed[1] = 1;
    return 0;
}

void PlayKernel::DisarmMarks()
{
    CLightLockHolder hold(statusLock);
    for (int i = 0; i < 2; ++i) {
        markArmed[i] = 0;
        // Reset while still holding the lock, so SignalReachedMarks cannot set the event between
        // disarming and resetting.
        ResetEvent(markEvent[i]);
    }
}

void PlayKernel::SignalReachedMarks()
{
    CLightLockHolder hold(statusLock);
    if (status.state != KERNEL_PLAYING) return;
    for (int i = 0; i < 2; ++i) {
        // A mark fires once: with a mark at 2000, the first call with a presented time of 2000 or
        // later disarms it and sets its event, which stays set until the mark is armed again or
        // DisarmMarks runs.
        if (markArmed[i] && double(markTimeMs[i]) <= status.presentedMs) {
            markArmed[i] = 0;
            SetEvent(markEvent[i]);
        }
    }
}

int PlayKernel::SetShuttleStep(int step)
{
    // A step of 15 becomes 10 and -15 becomes -10. Step 0 pauses through the virtual table, so an
    // overriding Pause is used.
    step = std::clamp(step, -SHUTTLE_STEP_MAX, SHUTTLE_STEP_MAX);
    shuttleStep = step;
    if (step == 0) Pause();
    return 0;
}
