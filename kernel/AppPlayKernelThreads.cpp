// The kernel's three threads (command, tick, prepare) and the waits of the
// transport on the prepare thread.

#include "kernel/AppPlayKernel.h"

#include "app/WarningDialog.h"
#include "kernel/KernelTrace.h"
#include "kernel/SingleOutPlayer.h"
#include "model/AppConfig.h"
#include "kernel/ProjectTimeline.h"
#include "timeline/EditState.h"

namespace {

// Also passed when the tick thread is stopped; the prepare thread is stopped with a code of its
// own.
constexpr DWORD kCommandExitCode = DWORD(-301);
constexpr DWORD kPrepareExitCode = DWORD(-302);
constexpr int kDragTickSkip = 8;

// A handle that already exists is kept. New events start unsignalled, and with manualReset TRUE
// they stay set until ResetEvent is called.
HANDLE MakeEvent(HANDLE& event, BOOL manualReset)
{
    if (!event) event = CreateEvent(nullptr, manualReset, FALSE, nullptr);
    return event;
}

void CloseAndClear(HANDLE& handle)
{
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

// Sets the stop event and waits a bounded time. The platform never kills a
// thread, so one that overruns the wait is logged as terminated and then
// waited for to the end: it runs kernel code and waits on these events, which
// must outlive it. Its stop event stays set, so it ends as soon as the call
// that held it up returns.
void StopThread(HANDLE& thread, HANDLE stopEvent, DWORD wait, DWORD exitCode)
{
    if (!thread) return;
    SetThreadPriority(thread, THREAD_PRIORITY_NORMAL);
    SetEvent(stopEvent);
    Sleep(0);
    if (WaitForSingleObject(thread, wait) != WAIT_OBJECT_0) {
        TerminateThread(thread, exitCode);
        KernelTrace(TRACE_WARNING, "Kernel thread overran its stop wait of %u ms\r\n", unsigned(wait));
        WaitForSingleObject(thread, INFINITE);
    }
    // Just the thread handle goes here. The callers close the events after this returns, when the
    // loop no longer waits on them.
    CloseAndClear(thread);
}

}  // namespace

// --- Command thread ---

DWORD AppPlayKernel::CommandThreadProc(LPVOID kernel)
{
    static_cast<AppPlayKernel*>(kernel)->CommandLoop();
    return 0;
}

void AppPlayKernel::StartCommandThread()
{
    // The handle stays non-null even after CommandLoop has ended by itself on renderEnd_, so
    // StopCommandThread has to run before a new thread can start.
    if (commandThread_) return;
    MakeEvent(commandStop_, FALSE);
    MakeEvent(renderEnd_, TRUE);
    MakeEvent(markReached_, TRUE);
    commandThread_ = CreateThread(nullptr, 0, &AppPlayKernel::CommandThreadProc, this, 0, nullptr);
    if (commandThread_) SetThreadPriority(commandThread_, THREAD_PRIORITY_ABOVE_NORMAL);
}

void AppPlayKernel::StopCommandThread()
{
    if (!commandThread_) return;
    StopThread(commandThread_, commandStop_, commandStopWait, kCommandExitCode);
    CloseAndClear(commandStop_);
    CloseAndClear(renderEnd_);
    CloseAndClear(markReached_);
}

void AppPlayKernel::CommandLoop()
{
    // The handles are copied once, as the thread starts, so the events must exist before
    // CreateThread and stay open until the thread has ended.
    const HANDLE handles[4] = {commandStop_, commandEvent, renderEnd_, markReached_};
    for (;;) {
        // When several events are set the wait reports the lowest index, so a stop wins over work
        // due at the same time. The 100 ms timeout lets StopFrameLoss run even when no event
        // comes.
        const DWORD woke = WaitForMultipleObjects(4, handles, FALSE, 100);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_OBJECT_0 + 1) {
            // Reset before the exchange: a command that is stored and signalled after this point
            // leaves the event set and gets a pass of its own.
            ResetEvent(commandEvent);
            const int pending = pendingCommand.exchange(0);
            if (pending == 2) {
                Pause();
            } else if (pending != 0) {
                // A loop restart: play on from the restart point with the same end mode.
                PlayTimeline(CopyStatus().endMode, 1.0f);
            }
        }
        if (woke == WAIT_OBJECT_0 + 2) {
            ResetEvent(renderEnd_);
            break;
        }
        if (woke == WAIT_OBJECT_0 + 3) {
            ResetEvent(markReached_);
            Pause();
            g_HighlightRange.Clear();
            SetRange(0, TimelineLength());
        }
        StopFrameLoss();
        Sleep(1);
    }
}

void AppPlayKernel::StopFrameLoss()
{
    if (!g_AppConfig.m_MainConfig.iStopPlayerOnFrameLost || GetState() != KERNEL_PLAYING || GetLostFrameCount() <= 0)
        return;
    CString text = "Play Stopped on Frame Lost.";
    text += "\r\n";
    Pause();
    KernelTrace(TRACE_WARNING, "%s", (const char*)text);
    if (WarningDialog* dialog = g_pWarningDialog) {
        dialog->SetMessageText(text);
        dialog->ShowIn(dialog->GetOwner());
    }
}

// --- Tick thread ---

DWORD AppPlayKernel::TickThreadProc(LPVOID kernel)
{
    static_cast<AppPlayKernel*>(kernel)->TickLoop();
    return 0;
}

void AppPlayKernel::StartTickThread()
{
    if (tickThread_) return;
    MakeEvent(tickStop_, FALSE);
    MakeEvent(tick_, TRUE);
    MakeEvent(frameEventEnd_, TRUE);
    tickThread_ = CreateThread(nullptr, 0, &AppPlayKernel::TickThreadProc, this, 0, nullptr);
    if (tickThread_) {
        SetThreadPriority(tickThread_, THREAD_PRIORITY_ABOVE_NORMAL);
        tickRunning_ = true;
    }
}

void AppPlayKernel::StopTickThread()
{
    if (!tickThread_) return;
    // Cleared before the wait, so that later RequestTick calls do nothing by the time tick_ is
    // closed.
    tickRunning_ = false;
    StopThread(tickThread_, tickStop_, tickStopWait, kCommandExitCode);
    CloseAndClear(tickStop_);
    CloseAndClear(tick_);
    CloseAndClear(frameEventEnd_);
}

void AppPlayKernel::TickLoop()
{
    const HANDLE handles[2] = {tickStop_, tick_};
    int skipped = 0;
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, 100);
        if (woke == WAIT_OBJECT_0) {
            ResetEvent(tickStop_);
            break;
        }
        if (woke == WAIT_OBJECT_0 + 1) {
            // Reset before the counters are read, so a request that arrives during the tick sets
            // the event again and brings another pass.
            ResetEvent(tick_);
            // Both counters are read before the work. If either moves on during the tick, the
            // values published below still name what this tick was asked for, not the newer
            // request.
            const int generation = clockGeneration;
            const int framesAsked = frameTicksAsked_;
            const bool frame = framesAsked != frameTicksDone_;
            // While clips are dragged only every 9th frame's tick works, so the
            // editor stays responsive; a tick the queue asks for between frames
            // then does nothing and counts for nothing.
            const bool dragging = g_EditState == EDIT_STATE_DRAGGING;
            // The order of the tests matters: a tick without a new frame never reaches the
            // increment. Frame ticks 1 to 8 of a drag raise skipped to 1 to 8 and are skipped; the
            // ninth makes it 9, works and sets it back to 0.
            const bool skip = dragging && (!frame || ++skipped <= kDragTickSkip);
            if (!skip) {
                if (GetState() == KERNEL_PLAYING) {
                    TickPlay();
                    // Runs after TickPlay, which has already handed the bindings' levels to the
                    // sources, so the levels worked out here reach them with the next tick.
                    ApplyAudioLevels();
                } else {
                    TickPaused();
                }
                if (frame) skipped = 0;
            } else {
                tickedNextMs = TICKED_ANY_FRAME;
            }
            lastTickTime = timeGetTime();
            tickedGeneration = generation;
            frameTicksDone_ = framesAsked;
            // Signalled last, so that whoever wakes on it finds the time, generation and frame
            // count of this tick in place. Skipped ticks signal too, or a waiter would hang during
            // a drag.
            SetEvent(frameEventEnd_);
        }
        Sleep(1);
    }
}

// --- Prepare thread ---

DWORD AppPlayKernel::PrepareThreadProc(LPVOID kernel)
{
    static_cast<AppPlayKernel*>(kernel)->PrepareLoop();
    return 0;
}

void AppPlayKernel::StartPrepareThread()
{
    if (prepareThread_) return;
    MakeEvent(prepareStop_, FALSE);
    MakeEvent(updateRequest_, TRUE);
    MakeEvent(updateDone_, TRUE);
    prepareThread_ = CreateThread(nullptr, 0, &AppPlayKernel::PrepareThreadProc, this, 0, nullptr);
    if (prepareThread_) SetThreadPriority(prepareThread_, THREAD_PRIORITY_NORMAL);
}

void AppPlayKernel::StopPrepareThread()
{
    if (!prepareThread_) return;
    StopThread(prepareThread_, prepareStop_, prepareStopWait, kPrepareExitCode);
    CloseAndClear(prepareStop_);
    CloseAndClear(updateRequest_);
    CloseAndClear(updateDone_);
}

void AppPlayKernel::PrepareLoop()
{
    const HANDLE handles[2] = {prepareStop_, updateRequest_};
    // Half a frame plus 5 ms: with 40 ms frames this is 25 ms. It is read once, so a changed frame
    // length counts only after the thread is restarted.
    const DWORD timeout = DWORD(FrameMs() * 0.5) + 5;
    // Starts above the limit of 4, so the first timeout updates at once. After an update the count
    // leaves the pass at 1, and the fourth timeout in a row updates again, about 100 ms later with
    // a 25 ms timeout.
    int passes = 9;
    int audio = 0;
    bool signal = false;
    for (;;) {
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, timeout);
        if (woke == WAIT_OBJECT_0) break;
        bool update = false;
        if (woke == WAIT_OBJECT_0 + 1) {
            ResetEvent(updateRequest_);
            // Lifts the audio count to its limit, so a requested update refreshes the levels in
            // the same pass instead of waiting for the usual third one.
            audio = 3;
            signal = true;
            update = true;
        } else if (passes >= 4) {
            update = true;
        }
        if (update) {
            ++passStamp;
            passes = 0;
            PlayUpdate();
            ReleaseIdleBindings();
            ReadAudioPeaks();
            // Only a requested update is reported. One that merely fell due on a timeout must not
            // release a caller waiting for its own request.
            if (signal) SetEvent(updateDone_);
        }
        if (audio >= 3) {
            audio = 0;
            ReadAudioPeaks();
            ApplyAudioLevels();
        }
        if (shuttleStep != 0) ShuttleStep();
        ++audio;
        ++passes;
        signal = false;
    }
}

DWORD AppPlayKernel::WaitForUpdate(int ms)
{
    const HANDLE handles[2] = {updateDone_, shuttingDown_};
    const DWORD result = WaitForMultipleObjects(2, handles, FALSE, DWORD(ms));
    // A shutdown is reported as a timeout, so callers need to handle just one kind of failure. If
    // both events are set, the finished update wins.
    return result == WAIT_OBJECT_0 + 1 ? WAIT_TIMEOUT : result;
}

void AppPlayKernel::RequestTick()
{
    if (tickRunning_ && tick_) SetEvent(tick_);
}

int AppPlayKernel::RequestUpdate()
{
    if (updateRequest_) SetEvent(updateRequest_);
    return 0;
}

int AppPlayKernel::RequestUpdateAndWait(int ms)
{
    if (!updateDone_) return -1;
    // Clears what an earlier update left set; otherwise the wait below would return at once,
    // before the new update has run.
    ResetEvent(updateDone_);
    recueRequest = 1;
    RequestUpdate();
    const DWORD result = WaitForUpdate(ms);
    Sleep(100);
    // Gives 0 for a finished update, -1 above when the event does not exist, and otherwise the
    // positive wait code.
    return result == WAIT_OBJECT_0 ? 0 : int(result);
}

int AppPlayKernel::Prepare(int ms, int force)
{
    g_EditState = 0;
    if (GetState() == KERNEL_PLAYING && !force) return -3;
    if (!updateDone_) return -1;
    ResetEvent(updateDone_);
    recueRequest = 1;
    preparing = 1;
    SetState(KERNEL_PREPARING);
    RequestUpdate();
    const DWORD result = WaitForUpdate(ms);
    // Set again because a tick during the wait may have used up the first request, and the
    // bindings may have been rebuilt since. The next tick then cues the sources anew.
    recueRequest = 1;
    preparing = 0;
    return result == WAIT_OBJECT_0 ? 0 : -2;
}
