// The file source's control side: opening on its own thread, the commands that
// thread serves in order, cueing a clip, the offline placeholder and teardown.

#include "sources/DecSubgraph.h"

#include "kernel/CompPlayerBind.h"
#include "model/AppConfig.h"
#include "model/Component.h"
#include "model/SystemUtils.h"
#include "model/Timecode.h"
#include "model/TraceLog.h"
#include "platform/com/WideText.h"
#include "platform/imageconverter/ImageConverter.h"
#include "monitor/ThumbnailServer.h"
#include "sources/DShowHelpers.h"
#include "sources/PlaceholderPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Drives one media file's DirectShow graph from a thread of its own. Calls such as Run, Pause and
// Seek only check state and post a command; ControlThread takes commands off the queue in order
// and Perform carries them out, setting a reply event for every kind but a stop. m_LastState is
// the state asked for, m_State the one the thread has acted on. Open must have built the graph
// first, and StopControlProcess must have ended the thread before the object goes. g_ErrCode marks
// the step last reached, is shared by all sources, and is printed when a stop takes too long.
std::atomic<int> g_ErrCode{0};

namespace {

// Counts up only, over all sources, and is used for the message about a thread that could not
// start.
std::atomic<int> g_ControlThreadsStarted{0};

// The format must hold exactly one %s, which receives the path. Text beyond 799 characters is cut,
// and without a trace log nothing happens.
void Trace(int level, const char* format, const char* path) {
    if (!g_pTraceLog) return;
    char line[800];
    std::snprintf(line, sizeof(line), format, path);
    g_pTraceLog->AddLine(line, 1, level);
}

// Gives up one reference and clears the pointer, so a second call on the same member does nothing.
template <class T>
void ReleaseInto(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

} // namespace

DecSubgraph::DecSubgraph() : MixSource(SOURCE_KIND_FILE) { m_CountsPictures = true; }

// The thread must have ended before pictures and sound buffers are freed, because its graph fills
// them. The sound blocks go back through std::free, so they have to come from the malloc family.
DecSubgraph::~DecSubgraph() {
    RequestStop();
    StopControlProcess();
    FreeEffectResources();
    FreePictures();
    for (MediaBuffer* b : {&m_AudioAccum, &m_AudioOut, &m_AudioSilence}) {
        std::free(b->data);
        b->Reset();
    }
}

int DecSubgraph::Open(const char* path, int fieldOrder, int fieldMode) {
    // The converter is made by the first Open only; a later Open keeps it, along with the size and
    // field mode it was made with.
    if (!m_Converter) {
        int width = m_ProjectWidth > 0 ? int(m_ProjectWidth) : 720;
        int height = m_ProjectHeight > 0 ? int(m_ProjectHeight) : 576;
        int gpu = g_AppConfig.m_MainConfig.iUseGpuAcc && IsConverterGpuEnabled() ? -2 : -1;
        int threads = g_AppConfig.m_MainConfig.iUseMultiThreadMixer ? 4 : 1;
        m_Converter = GetConvInstance(gpu, threads, nullptr, width, height, m_ConverterOption, fieldMode);
    }
    std::snprintf(m_MediaPath, sizeof(m_MediaPath), "%s", path ? path : "");
    std::wstring wide = WideText(m_MediaPath);
    std::wcsncpy(m_MediaPathW, wide.c_str(), SOURCE_PATH_SIZE - 1);
    m_OpenFieldMode = fieldMode;
    m_FieldOrder = fieldOrder;

    // Cleared before the thread starts: a signal left from earlier would end the wait below before
    // the graph is built.
    ResetEvent(m_CommandEvents[REPLY_OPEN_DONE]);
    ResetEvent(m_CommandEvents[REPLY_SEEK_DONE]);
    bool already = m_ThreadHandle != nullptr;
    int error = StartControlProcess();
    if (error != 0) {
        if (g_pTraceLog) {
            char line[800];
            int started = g_ControlThreadsStarted;
            std::snprintf(line, sizeof(line),
                          "####ERROR: CANNOT START NEW THREAD Code=%d  TotStart=%d  TotStop=%d  TotActive=%d File%s\r\n",
                          error, started, 0, started, m_MediaPath);
            g_pTraceLog->AddLine(line, 1, TRACE_ERROR);
        }
        return -1;
    }
    // With a thread handle still held nothing is opened anew, and the answer only tells whether a
    // graph exists. After a failed open the thread has ended but its handle remains, so Close has
    // to come before another try.
    if (already) return m_GraphCreated ? 0 : DECSUB_OPEN_NO_GRAPH;
    // On a timeout the thread is left running and may still finish building; Close is what ends
    // it.
    if (WaitForSingleObject(m_CommandEvents[REPLY_OPEN_DONE], 4000) != WAIT_OBJECT_0) {
        if (g_pTraceLog) {
            char line[800];
            std::snprintf(line, sizeof(line), "CreateFilterGraph TIMEOUT ERROR %dms  File%s\r\n", 4000, m_MediaPath);
            g_pTraceLog->AddLine(line, 1, TRACE_ERROR);
        }
        return -2;
    }
    ResetEvent(m_CommandEvents[REPLY_OPEN_DONE]);
    // A graph that could not be built is reported, so the player drops the source.
    return m_OpenResult < 0 ? DECSUB_OPEN_NO_GRAPH : 0;
}

int DecSubgraph::Close() { return StopControlProcess(); }

// Returns 0 when the thread runs or was started, otherwise a nonzero error code: 1 stands in if
// the system reports none, so a failure can't look like success.
int DecSubgraph::StartControlProcess() {
    if (m_ThreadHandle) return 0;
    // An auto-reset event: a successful wait consumes the signal, which is why ControlThread sets
    // it again after polling it.
    if (!m_ExitEvent) m_ExitEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DWORD id = 0;
    m_ThreadHandle = CreateThread(nullptr, 0, &DecSubgraph::ControlThreadProc, this, 0, &id);
    if (!m_ThreadHandle) return int(GetLastError() ? GetLastError() : 1);
    ++g_ControlThreadsStarted;
    SetThreadPriority(m_ThreadHandle, THREAD_PRIORITY_ABOVE_NORMAL);
    return 0;
}

// The thread's own waits are all bounded, so it always ends; it is waited for
// to the end rather than abandoned, since it uses this object until then.
int DecSubgraph::StopControlProcess() {
    if (!m_ThreadHandle) return 0;
    // Cleared first, so Run, Pause, Seek and GetPositions turn callers away with -1 while the
    // thread winds down.
    m_GraphCreated = 0;
    SetThreadPriority(m_ThreadHandle, THREAD_PRIORITY_NORMAL);
    SetEvent(m_ExitEvent);
    // Callbacks waiting on these events are let go, so that the graph can halt when the thread
    // releases it.
    for (HANDLE h : {m_HandoffEvents[EV_VIDEO_STOP], m_HandoffEvents[EV_AUDIO_STOP]}) SetEvent(h);
    if (WaitForSingleObject(m_ThreadHandle, 6000) != WAIT_OBJECT_0) {
        if (g_pTraceLog) {
            char line[800];
            std::snprintf(line, sizeof(line), "DecSubgraph::StopControlProcess ERROR: CANNOT RELEASE GRAPH %s ErrCode=%d\r\r\n",
                          m_MediaPath, g_ErrCode.load());
            g_pTraceLog->AddLine(line, 1, TRACE_ERROR);
        }
        WaitForSingleObject(m_ThreadHandle, INFINITE);
    }
    CloseHandle(m_ThreadHandle);
    m_ThreadHandle = nullptr;
    // The next start creates a new exit event, so no old signal can end the new thread at once.
    CloseHandle(m_ExitEvent);
    m_ExitEvent = nullptr;
    return 0;
}

DWORD WINAPI DecSubgraph::ControlThreadProc(void* self) { return static_cast<DecSubgraph*>(self)->ControlThread(); }

// Resets the position state, builds the graph, reports to Open through m_OpenResult and
// REPLY_OPEN_DONE, then serves commands until the exit event. The graph is built and released
// here, on the same thread.
DWORD DecSubgraph::ControlThread() {
    g_ErrCode = 0;
    m_LastFrameTime = -1;
    m_CurrentPosition = 0;
    m_SeekTarget = 0;
    m_StopPosition = 0;
    m_LastSampleStart = 0;
    m_PositionRequests = 0;
    m_SeekCount = 0;
    m_State = SOURCE_STOPPED;
    m_VideoOutputTime = 0;
    m_MediaPosition = 0.0;
    m_MediaDuration = 0;
    m_KeptFrameTime = 0;

    HRESULT hr = OpenGraph(m_MediaPathW);
    g_ErrCode = 1;
    if (FAILED(hr)) {
        // Nothing of a half-built graph stays behind.
        ReleaseGraph();
        m_VideoStreamCount = 0;
        m_AudioStreamCount = 0;
        // The result is stored before the event is set, since Open reads it as soon as it wakes.
        m_OpenResult = hr;
        SetEvent(m_CommandEvents[REPLY_OPEN_DONE]);
        return DWORD(hr);
    }
    m_OpenResult = 0;
    // The picture blocks are made now, not at the first picture while the mixer waits.
    int width = 0, height = 0, stride = 0, generation = 0;
    uint32_t format = 0;
    if (m_VideoStreamCount > 0 && ReadVideoFormat(width, height, stride, format))
        PreparePictures(width, height, stride, format, generation);
    // Set before the reply, so a caller returning from Open can post commands straight away.
    m_GraphCreated = 1;
    SetEvent(m_CommandEvents[REPLY_OPEN_DONE]);
    g_ErrCode = 3;

    // The exit event comes first because the wait reports the lowest signalled index; an exit
    // therefore wins over commands that are pending at the same moment.
    const HANDLE waits[] = {m_ExitEvent, m_CommandEvents[CMD_STOP], m_CommandEvents[CMD_PAUSE],
                            m_CommandEvents[CMD_RUN], m_CommandEvents[CMD_SEEK], m_CommandEvents[CMD_POSITION]};
    for (;;) {
        // Which command event woke the thread does not matter, as the whole queue is drained each
        // time. The one second timeout drains it as well.
        DWORD woke = WaitForMultipleObjects(6, waits, FALSE, 1000);
        if (woke == WAIT_OBJECT_0) break;
        // Events first, queue second: a command posted meanwhile sets its event again.
        for (int e = CMD_STOP; e <= CMD_POSITION; ++e) ResetEvent(m_CommandEvents[e]);
        for (;;) {
            Command command;
            {
                // The lock covers only taking the command; Perform runs without it, so callers can
                // post while a slow graph call is under way.
                std::lock_guard<std::mutex> guard(m_CommandLock);
                if (m_Commands.empty()) break;
                command = m_Commands.front();
                m_Commands.pop_front();
            }
            Perform(command);
            if (WaitForSingleObject(m_ExitEvent, 0) == WAIT_OBJECT_0) {
                // The poll above used up the auto-reset signal. Without setting it again the outer
                // wait would not see the exit and the thread would go on.
                SetEvent(m_ExitEvent);
                break;
            }
        }
    }
    ReleaseGraph();
    return 0;
}

// The command is queued before its event is set. Together with the thread's reset-then-drain
// order, this means no command is left lying behind a cleared event.
void DecSubgraph::PostCommand(const Command& command) {
    {
        std::lock_guard<std::mutex> guard(m_CommandLock);
        m_Commands.push_back(command);
    }
    // Indexed by command.kind, so the entries must stay in the order of the COMMAND_ values, and a
    // new kind needs an entry here.
    static const SourceCommandEvent events[] = {CMD_STOP, CMD_PAUSE, CMD_RUN, CMD_SEEK, CMD_POSITION};
    SetEvent(m_CommandEvents[events[command.kind]]);
}

// Runs on the control thread only. Times in commands are in 100 ns units on the clip's own time
// line; multiplying by the effective rate gives media time.
void DecSubgraph::Perform(const Command& command) {
    switch (command.kind) {
    case COMMAND_STOP:
        m_VideoOutputTime = 0;
        m_LastSampleStart = 0;
        m_MediaPosition = 0.0;
        m_KeptFrameTime = 0;
        m_LastFrameTime = -1;
        m_LastSeekTarget = -1;
        // The callbacks are released before the graph is stopped, because Stop waits for streaming
        // threads and would hang on one that is blocked. The events stay set until DoPause or
        // DoRun clears them.
        SetEvent(m_HandoffEvents[EV_AUDIO_STOP]);
        SetEvent(m_HandoffEvents[EV_VIDEO_STOP]);
        m_isVideoOutInPause = 0;
        m_StrobeHold = 0;
        m_LastState = SOURCE_STOPPED;
        if (mediaControl) mediaControl->Stop();
        m_State = SOURCE_STOPPED;
        break;
    case COMMAND_PAUSE:
        DoPause();
        m_State = SOURCE_PAUSED;
        SetEvent(m_CommandEvents[REPLY_PAUSE_DONE]);
        break;
    case COMMAND_RUN:
        // Stills and offline sources count as running here too, although DoRun only pauses their
        // graph.
        m_State = SOURCE_RUNNING;
        DoRun(command.rate);
        SetEvent(m_CommandEvents[REPLY_RUN_DONE]);
        break;
    case COMMAND_SEEK: {
        double c = EffectiveRate();
        // m_MediaFrameDuration is in milliseconds, so 40 ms becomes 400000; m_OutputFrameDuration,
        // by contrast, is already in 100 ns units.
        int64_t frame = int64_t(m_MediaFrameDuration * 10000.0);
        m_LastSampleStart = 0;
        m_MediaPosition = double(command.target);
        m_VideoOutputTime = int64_t(double(command.target) * c);
        m_LastFrameTime = command.target + frame;
        DoSeek(command.target);
        SetEvent(m_CommandEvents[REPLY_SEEK_DONE]);
        break;
    }
    case COMMAND_POSITION: {
        int64_t current = 0, stop = 0;
        GetCurrentPositions(&current, &stop);
        m_CurrentPosition = current;
        m_StopPosition = stop;
        // Stored after both positions, because GetPositions takes them as fresh once it sees this
        // number.
        m_PositionReplySequence = command.sequence;
        // Position replies share the event that Open waits on; the sequence number is what tells
        // an answer apart from a stray wake-up.
        SetEvent(m_CommandEvents[REPLY_OPEN_DONE]);
        break;
    }
    }
}

// Clears the stop signals, so callbacks can wait again, and forgets ends of stream seen earlier.
// CueStill calls it directly on the caller's thread.
void DecSubgraph::DoPause() {
    m_LastSeekTarget = -1;
    m_VideoEosCount = 0;
    m_AudioEosCount = 0;
    ResetEvent(m_HandoffEvents[EV_AUDIO_STOP]);
    ResetEvent(m_HandoffEvents[EV_VIDEO_STOP]);
    m_isVideoOutInPause = 1;
    m_LastState = SOURCE_PAUSED;
    if (mediaControl) mediaControl->Pause();
}

void DecSubgraph::DoRun(float rate) {
    // The strobe and the counters were reset by Run itself: the mixers may have
    // pulled this run's first frames before the thread got here.
    m_Rate = rate;
    // Signals left by a stop, flush or cue would let the first callbacks of this run pass without
    // a proper handover.
    for (SourceHandoffEvent e : {EV_AUDIO_FLUSH, EV_VIDEO_FLUSH, EV_AUDIO_STOP, EV_VIDEO_STOP, EV_VIDEO_TAKEN,
                                 EV_AUDIO_TAKEN})
        ResetEvent(m_HandoffEvents[e]);
    m_AudioRetryCount = 0;
    m_LastSeekTarget = -1;
    bool holds = m_StillPicture || m_Offline || m_Reverse;
    m_LastState = holds ? SOURCE_PAUSED : SOURCE_RUNNING;
    m_CuePending = 0;
    m_Cued = 0;
    m_isVideoOutInPause = 0;
    // Records how far a run request got: Cue sets 0, Run counts 1 to 4 through its checks, and 5
    // means the control thread took it up.
    isRunCalled = 5;
    if (!mediaControl) return;
    if (holds) {
        // Stills and offline placeholders hold their picture; so does a reversed clip, whose play is refused.
        mediaControl->Pause();
        return;
    }
    mediaControl->Run();
}

// Turns a clip time into a media time and restarts the graph there in the state it had. Without a
// seeking interface it fails before touching the flow or the queues.
HRESULT DecSubgraph::DoSeek(int64_t target) {
    m_AudioRetryCount = 0;
    if (m_StillPicture) target = 0;
    if (!mediaSeeking) return E_FAIL;
    double c = EffectiveRate();
    double m = std::trunc(double(target) * c);
    if (m < 0) m = 0;
    LONGLONG media = LONGLONG(m);
    // Moving video aims 3800 units (0.38 ms) past the computed time. With an effective rate of 2,
    // a target of 10000000 becomes 20000000 and then 20003800.
    if (m_VideoStreamCount > 0 && !m_StillPicture) media += 3800;

    // Nothing decoded for the old position may reach the queues: let blocked
    // callbacks go, halt the flow, empty the queues, then seek and restart.
    SetEvent(m_HandoffEvents[EV_VIDEO_FLUSH]);
    SetEvent(m_HandoffEvents[EV_AUDIO_FLUSH]);
    // Copied once, since other threads change m_LastState; halting and restarting must go by the
    // same value.
    int state = m_LastState;
    if (mediaControl && state != SOURCE_STOPPED) mediaControl->Stop();
    // Halting lets an end of stream through that belongs to the old position.
    m_VideoEosCount = 0;
    m_AudioEosCount = 0;
    ClearPictures();
    {
        // Fill level, fraction and generation change under one lock, so that a holder of it never
        // sees them half updated.
        CLightLockHolder hold(m_AudioAccum.lock);
        m_AudioAccum.audioFill = 0;
        m_AudioFraction = 0.0;
        ++m_AudioGeneration;
    }
    // The flush signals are withdrawn only after the queues are empty, and the ready signals go
    // too, since they would announce data that was just discarded.
    ResetEvent(m_HandoffEvents[EV_VIDEO_FLUSH]);
    ResetEvent(m_HandoffEvents[EV_AUDIO_FLUSH]);
    ResetEvent(m_HandoffEvents[EV_VIDEO_READY]);
    ResetEvent(m_HandoffEvents[EV_AUDIO_READY]);
    // Scrubbing seeks without a flush. Only the start position is set; the stop position stays as
    // it was.
    DWORD flags = AM_SEEKING_AbsolutePositioning | (m_Scrubbing ? AM_SEEKING_NoFlush : 0);
    HRESULT hr = mediaSeeking->SetPositions(&media, flags, nullptr, AM_SEEKING_NoPositioning);
    m_SegmentStart = media;
    if (mediaControl) {
        // Paused, a moving picture's graph runs on after the seek: the callbacks
        // wait once the picture queue and the sound buffer are full, as a paused
        // renderer would after its one sample, so play starts from pictures
        // decoded ahead instead of from a decoder that has only just begun.
        const bool decodeAhead = state == SOURCE_PAUSED && !m_Scrubbing && !m_StillPicture;
        if (state == SOURCE_RUNNING || decodeAhead) mediaControl->Run();
        else if (state == SOURCE_PAUSED) mediaControl->Pause();
    }
    m_LastSeekTarget = target;
    return hr;
}

// Positions come from the source's own bookkeeping when a frame duration is known, otherwise from
// the graph. m_MediaPosition is already clip time, while m_MediaDuration is media time and is
// divided: 100000000 at rate 2 gives 50000000.
int DecSubgraph::GetCurrentPositions(int64_t* current, int64_t* stop) {
    double c = EffectiveRate();
    if (m_MediaFrameDuration == 0.0) {
        if (!mediaSeeking) return E_FAIL;
        LONGLONG cur = 0, stp = 0;
        mediaSeeking->GetPositions(&cur, &stp);
        *current = int64_t(double(cur) / c);
        *stop = stp;
        return 0;
    }
    *current = int64_t(m_MediaPosition.load());
    *stop = int64_t(double(m_MediaDuration) / c);
    return 0;
}

// Posts the run without waiting for the thread. Returns -1 without a graph or for a reversed clip;
// 0 means posted, or swallowed by an end of stream.
int DecSubgraph::Run(float rate) {
    // An end reached while a cue decoded ahead still has its pictures to play.
    const bool cued = m_CuedAt.exchange(-1) >= 0;
    isRunCalled = 1;
    m_Rate = rate;
    m_StarvationCount = 0;
    if (!m_GraphCreated) {
        Trace(TRACE_ERROR, "#######ERR ---------DecSubgraph Run Call Before Creation -- Source %s\r\r\n", m_MediaPath);
        return -1;
    }
    if (m_Reverse) {
        Trace(TRACE_WARNING, "#######WRN ---------DecSubgraph reverse play is not supported -- Source %s\r\r\n",
              m_MediaPath);
        return -1;
    }
    isRunCalled = 2;
    if (m_LastState == SOURCE_RUNNING)
        Trace(TRACE_DEBUG, "#######WRN ---------DecSubgraph Run Recall   -- Source %s\r\r\n", m_MediaPath);
    isRunCalled = 3;
    // Without a cue, each call after an end uses up one count and starts nothing. With one video
    // and one audio end counted, the first two calls return here and below, and the third one
    // runs.
    if (m_VideoEosCount > 0 && !cued) {
        Trace(TRACE_WARNING, "#######WRN ---------DecSubgraphRun Recall after VEOS  -- Source %s\r\r\n", m_MediaPath);
        m_VideoEosCount = m_VideoEosCount - 1;
        return 0;
    }
    isRunCalled = 4;
    if (m_AudioEosCount > 0 && !cued) {
        Trace(TRACE_WARNING, "#######WRN ---------Run Recall after AEOS   -- Source %s\r\r\n", m_MediaPath);
        m_AudioEosCount = m_AudioEosCount - 1;
        return 0;
    }
    m_StrobeHold = 0;
    m_StrobeHold2 = 0;
    m_FramesServed = 0;
    m_FramesReceived = 0;
    m_AudioBuffersDelivered = 0;
    m_AudioSamplesReceived = 0;
    // Cleared before posting, so a reply from an earlier run is not left standing for this one.
    ResetEvent(m_CommandEvents[REPLY_RUN_DONE]);
    // The state asked for counts from the request on: the mixers pull this
    // frame's picture already, before the control thread has started the graph.
    if (!m_StillPicture && !m_Offline) m_LastState = SOURCE_RUNNING;
    Command command{COMMAND_RUN};
    command.rate = rate;
    PostCommand(command);
    return 0;
}

// Waits at most 80 ms for the thread and returns 0 even if the pause has not been carried out by
// then.
int DecSubgraph::Pause() {
    if (!m_GraphCreated) return -1;
    m_FramesServed = 0;
    ResetEvent(m_CommandEvents[REPLY_PAUSE_DONE]);
    m_LastState = SOURCE_PAUSED;
    PostCommand(Command{COMMAND_PAUSE});
    WaitForSingleObject(m_CommandEvents[REPLY_PAUSE_DONE], 80);
    ResetEvent(m_CommandEvents[REPLY_PAUSE_DONE]);
    return 0;
}

// Like Pause but without waiting; it sets the stop events itself, so blocked callbacks need not
// wait for the control thread.
int DecSubgraph::PauseAsync() {
    if (!m_GraphCreated) return -1;
    m_LastState = SOURCE_PAUSED;
    PostCommand(Command{COMMAND_PAUSE});
    SetEvent(m_HandoffEvents[EV_AUDIO_STOP]);
    SetEvent(m_HandoffEvents[EV_VIDEO_STOP]);
    return 0;
}

// Needs no graph and does not wait, so the destructor can call it in any state. A cue is void from
// here on.
int DecSubgraph::RequestStop() {
    m_CuedAt = -1;
    PostCommand(Command{COMMAND_STOP});
    return 0;
}

// With waitMs 0 it returns as soon as the seek is posted; otherwise it waits at most that long,
// and 0 does not say that the seek is done. The third argument is ignored.
int DecSubgraph::Seek(int64_t target, int waitMs, int, int tag) {
    if (!m_GraphCreated) return -1;
    m_SeekCount = m_SeekCount + 1;
    m_SeekTarget = target;
    m_SeekTag = tag;
    // Sought while paused, the source stands there until it runs.
    m_CuedAt = m_LastState == SOURCE_PAUSED ? target : -1;
    // Leftover end counts would make the next Run swallow the request instead of starting.
    m_VideoEosCount = 0;
    m_AudioEosCount = 0;
    int delay = g_AppConfig.m_MainConfig.iScrubSeekDelay;
    // Sleeps on the caller's thread, within 0 to 80 ms: a setting of 200 gives 80, a negative one
    // gives 0.
    if (delay != 0 && m_Scrubbing) Sleep(DWORD(std::clamp(delay, 0, 80)));
    ResetEvent(m_CommandEvents[REPLY_SEEK_DONE]);
    Command command{COMMAND_SEEK};
    command.target = target;
    PostCommand(command);
    if (waitMs != 0) WaitForSingleObject(m_CommandEvents[REPLY_SEEK_DONE], DWORD(waitMs));
    ResetEvent(m_CommandEvents[REPLY_SEEK_DONE]);
    return 0;
}

// Accepts a cue less than half an output frame away: at 25 frames per second a frame is 400000
// units, so the difference must be below 200000.
bool DecSubgraph::IsCuedAt(int64_t target) const {
    const int64_t cued = m_CuedAt;
    return cued >= 0 && m_LastState == SOURCE_PAUSED && !m_Scrubbing &&
           std::fabs(double(cued - target)) < m_OutputFrameDuration / 2;
}

// Each request carries a number and each answer the number it answers, so a
// late answer to an earlier request is never taken for this one's.
int DecSubgraph::GetPositions(int64_t* current, int64_t* stop) {
    if (!m_GraphCreated) return -1;
    m_PositionRequests = m_PositionRequests + 1;
    // Noted before the request goes out, as the answer if the thread does not reply within 8 ms.
    int64_t notedCurrent = m_CurrentPosition, notedStop = m_StopPosition;
    Command command{COMMAND_POSITION};
    command.sequence = ++m_PositionSequence;
    PostCommand(command);
    DWORD deadline = GetTickCount() + 8;
    bool fresh = false;
    for (;;) {
        // The signed difference survives wraparound of the counter. For request 5, reply 4 gives
        // -1 and waiting goes on; reply 5, or a later one, counts as fresh.
        if (int32_t(m_PositionReplySequence.load() - command.sequence) >= 0) {
            fresh = true;
            break;
        }
        DWORD now = GetTickCount();
        // Also a signed difference, because GetTickCount wraps to zero after about 49.7 days.
        if (int32_t(deadline - now) <= 0) break;
        WaitForSingleObject(m_CommandEvents[REPLY_OPEN_DONE], deadline - now);
        ResetEvent(m_CommandEvents[REPLY_OPEN_DONE]);
    }
    if (current) *current = fresh ? int64_t(m_CurrentPosition) : notedCurrent;
    if (stop) *stop = fresh ? int64_t(m_StopPosition) : notedStop;
    return 0;
}

SourceState DecSubgraph::GetState() {
    if (!m_GraphCreated) return SOURCE_STOPPED;
    // An offline source is held paused while it plays, so the cleared pause flag is what marks it
    // as running.
    if (m_Offline && m_State == SOURCE_PAUSED && !m_isVideoOutInPause) return SOURCE_RUNNING;
    return SourceState(m_State.load());
}

int DecSubgraph::SetSourceRange(int64_t start, int64_t stop, int64_t offset) {
    m_RangeStart = start;
    m_RangeStop = stop;
    m_RangeOffset = offset;
    return 0;
}

void DecSubgraph::SetSuspended(int suspended) {
    if (m_Suspended != suspended) m_Suspended = suspended;
}

void DecSubgraph::SetReverse(int reverse) {
    m_Reverse = reverse;
    // The swap value depends on the direction, so the current field mode is applied again.
    SetFieldMode(m_FieldMode);
}

// Field order 0 gives 3 for any nonzero mode, else 0. Otherwise direction and order decide: order
// 1 forward gives 0 in mode 1 and 1 in other modes; reversing it, or playing another order
// forward, exchanges the two.
int DecSubgraph::FieldSwapValue(int fieldOrder, int reverse, int fieldMode) {
    if (fieldOrder == 0) return fieldMode != 0 ? 3 : 0;
    bool swapWhenMode1 = (fieldOrder == 1) == (reverse != 0);
    if (fieldMode == 1) return swapWhenMode1 ? 1 : 0;
    return swapWhenMode1 ? 0 : 1;
}

void DecSubgraph::SetFieldMode(int mode) {
    m_FieldMode = mode;
    // The mode is kept even without a swap filter, so SetReverse can still pass it on later.
    if (!fieldSwap) return;
    if (ComPtr<IQFieldSwap> swap = QueryAs<IQFieldSwap>(fieldSwap))
        swap->SetSwap(FieldSwapValue(m_FieldOrder, m_Reverse, mode));
    AskUnconvertedPictures();
}

HRESULT DecSubgraph::GetVideoMediaType(AM_MEDIA_TYPE* type) {
    ComPtr<IQGrabber> grabber = QueryAs<IQGrabber>(videoGrabber);
    // The -1 without a grabber is negative, so FAILED catches it like a real error code.
    return grabber ? grabber->GetConnectedMediaType(type) : -1;
}

HRESULT DecSubgraph::GetAudioMediaType(AM_MEDIA_TYPE* type) {
    ComPtr<IQGrabber> grabber = QueryAs<IQGrabber>(audioGrabber);
    return grabber ? grabber->GetConnectedMediaType(type) : -1;
}

void DecSubgraph::SetStrobe(int count, int field) {
    m_StrobeCount = count;
    m_StrobeField = field;
    m_StrobeHold = 0;
}

// Computes the clip's range and the target for timeMs, then posts a pause and a seek. Returns -1
// for a null argument, a missing graph or a reversed clip.
int DecSubgraph::Cue(CComponent* clip, CompPlayerBind* binding, double timeMs) {
    if (!clip || !binding) return -1;
    if (m_Offline) return CueStill(clip, binding, timeMs);
    m_LastFrameTime = -1;
    m_AudioRetryCount = 0;
    m_LastSeekTarget = -1;
    m_VideoEosCount = 0;
    m_AudioEosCount = 0;
    isRunCalled = 0;
    m_FramesServed = 0;

    int reverse = clip->reverse;
    float s = clip->speed;
    // A speed of zero or less counts as 1, which keeps the divisions below valid; m_Rate still
    // receives the speed as given.
    double c = s > 0.0f ? double(s) : 1.0;
    double T = binding->sourceIn, D = binding->duration, A = binding->start, B = binding->end;
    // Milliseconds become 100 ns units of clip time. With source in 2000, speed 2, start 5000, end
    // 8000 and timeMs 6000, P is 20000000, S is 10000000 and E is 40000000. Twice P is media time
    // 4 s: the 2 s in point plus 1 s played at double speed.
    double P = (timeMs - A + T / c) * 10000.0;
    double S = (T / c) * 10000.0;
    double E = reverse ? (D / c + T) * 10000.0 : (B - A + T / c) * 10000.0;
    double O = A * 10000.0;
    m_Rate = s;
    m_ClipMediaIn = int64_t(T * 10000.0);
    m_ClipMediaLength = int64_t(D * 10000.0);
    m_RangeStart = int64_t(QuantizeToFrame(S));
    m_RangeStop = int64_t(QuantizeToFrame(E));
    m_RangeOffset = int64_t(QuantizeToFrame(O));
    m_isVideoOutInPause = 1;
    m_LastState = SOURCE_PAUSED;
    if (!reverse) {
        m_MediaPosition = double(m_RangeStart.load());
        m_VideoOutputTime = int64_t(double(m_RangeStart.load()) * c);
    }
    // Checked only now, so the range and rate are recorded even when there is no graph to cue.
    if (!m_GraphCreated || !mediaControl || !mediaSeeking) return -1;

    LoadEffectResources();
    ResetEvent(m_HandoffEvents[EV_VIDEO_TAKEN]);
    ResetEvent(m_HandoffEvents[EV_AUDIO_TAKEN]);
    SetStrobe(int(clip->strobeHold), clip->strobeField);
    m_AspectMode = clip->scaleMode;
    m_AspectFit = clip->aspectCorrection;
    if (clip->aspectY != 0) m_ClipAspect = float(clip->aspectX) / float(clip->aspectY);
    // Done before the refusal below, so that a later Run sees the reversed clip and refuses it as
    // well.
    SetReverse(reverse);
    m_Rate = s;
    m_FieldSelection = clip->fieldSelection;
    if (reverse) {
        // Decoding backwards is not built: the clip is refused, not played wrongly.
        Trace(TRACE_WARNING, "#######WRN ---------DecSubgraph reverse play is not supported -- Source %s\r\r\n",
              m_MediaPath);
        return -1;
    }

    CTimecode tc;
    double out = m_OutputFrameDuration;
    // 400000 units per frame give 25 frames per second; without a known duration the default rate
    // is used.
    tc.SetFrameRate(out > 0 ? 10000000.0 / out : g_DefaultFrameRate);
    tc.SetMilliseconds(timeMs);
    double F = double(tc.GetFrames());
    double Fa = binding->startFrame, Fb = binding->endFrame;
    int64_t target;
    int tag;
    // The start frame is inside, the end frame is not: for 100 to 200, frames 100 to 199 are cued
    // exactly, 99 and earlier go to the range start, 200 and later to its stop.
    if (F > Fa - 1 && F < Fb) {
        binding->cued = 1;
        target = int64_t(QuantizeToFrame(P));
        tag = 101;
    } else if (F <= Fa - 1) {
        target = m_RangeStart;
        tag = 1102;
    } else {
        target = m_RangeStop;
        tag = 103;
    }
    SetEvent(m_HandoffEvents[EV_AUDIO_FLUSH]);
    SetEvent(m_HandoffEvents[EV_VIDEO_FLUSH]);
    // Must be set before Seek, which remembers the target as cued only when the source is paused.
    m_LastState = SOURCE_PAUSED;
    PostCommand(Command{COMMAND_PAUSE});
    // The pause was posted first and is served first, so the seek finds a paused graph and decodes
    // ahead. The caller waits at most 10 ms.
    Seek(target, 10, 1, tag);
    SetSuspended(1);
    m_CuePending = 1;
    m_Cued = 1;
    return 0;
}

// The offline placeholder: a picture at the project size, held while the
// source is "played", so a missing file shows as missing and never stalls.
int DecSubgraph::CueStill(CComponent* clip, CompPlayerBind* binding, double timeMs) {
    m_Rate = clip ? clip->speed : 1.0f;
    m_RangeOffset = int64_t(timeMs);
    LoadEffectResources();
    if (!m_GraphCreated) return -1;
    // Called directly instead of through the queue, so the state has to be set here as Perform
    // would do it.
    DoPause();
    m_State = SOURCE_PAUSED;
    {
        CLightLockHolder hold(m_FrameLock, 1);
        DrawOfflinePicture();
    }
    SetEvent(m_HandoffEvents[EV_AUDIO_FLUSH]);
    SetEvent(m_HandoffEvents[EV_VIDEO_FLUSH]);
    return 0;
}

// Under the frame lock. The size is the project's once the mixer told it; a
// picture drawn before that is drawn again at the project size.
void DecSubgraph::DrawOfflinePicture() {
    // Either both project sizes are used or neither, so one known side is never combined with a
    // default for the other.
    int width = m_ProjectWidth > 0 && m_ProjectHeight > 0 ? int(m_ProjectWidth) : 720;
    int height = m_ProjectWidth > 0 && m_ProjectHeight > 0 ? int(m_ProjectHeight) : 576;
    FreePictures();
    m_VideoOut.Reset();
    int blockBytes = 0;
    uint8_t* memory = AllocPictures(width, height, width, height, blockBytes);
    if (!memory) return;
    LayoutPictures(memory, blockBytes, width, height, width * 4, MEDIA_FORMAT_ARGB32, width, height);
    // The service's offline picture; without it opaque dark grey: visibly not a picture of the clip.
    if (!DrawPlaceholderPicture(m_Converter, THUMBNAIL_PLACEHOLDER_OFFLINE, m_VideoOut.data, width, height)) {
        uint32_t* px = reinterpret_cast<uint32_t*>(m_VideoOut.data);
        std::fill(px, px + size_t(width) * size_t(height), 0xFF303030u);
    }
    // Both picture buffers get the same image, 4 bytes per pixel: 1658880 bytes at 720 by 576.
    std::memcpy(m_VideoOut.data3, m_VideoOut.data, size_t(width) * size_t(height) * 4);
    m_HasPicture = true;
    m_StillKept = true;
}

// Halts the graph, then releases control interfaces, filters, the graph and the pictures in that
// order. Without a graph it returns at once, so a repeated call is harmless.
HRESULT DecSubgraph::ReleaseGraph() {
    if (!graph) return E_POINTER;
    m_VideoOutputTime = 0;
    m_KeptFrameTime = 0;
    m_MediaPosition = 0.0;
    m_MediaDuration = 0;
    m_LastFrameTime = -1;
    g_ErrCode = 4;
    if (mediaControl) {
        // Signals are set anew in each round, since a callback may have started waiting again. The
        // pauses and state queries add up to at most about 550 ms.
        for (int round = 0; round < 10; ++round) {
            m_isVideoOutInPause = 0;
            m_Suspended = 0;
            for (SourceHandoffEvent e : {EV_AUDIO_STOP, EV_VIDEO_STOP, EV_AUDIO_TAKEN, EV_VIDEO_TAKEN})
                SetEvent(m_HandoffEvents[e]);
            g_ErrCode = 45;
            Sleep(5);
            mediaControl->Stop();
            g_ErrCode = 46;
            // Starts as running, so a state query that fails without writing a value leads to
            // another round, not to an early end.
            OAFilterState fs = State_Running;
            mediaControl->GetState(50, &fs);
            g_ErrCode = 47;
            if (fs == State_Stopped) break;
        }
    }
    g_ErrCode = 5;
    ReleaseInto(mediaEvent);
    ReleaseInto(mediaControl);
    ReleaseInto(mediaSeeking);
    int code = 6;
    for (IBaseFilter** f : {&fileSource, &vendorSource, &splitter, &aviSplitter, &mp3Splitter, &videoDecoder,
                            &audioDecoder, &waveParser, &fieldSwap, &resampler, &videoGrabber, &audioGrabber,
                            &nullVideoRenderer, &nullAudioRenderer}) {
        // The fourteen filters get the codes 6 to 19 in list order, so a stuck release can be
        // traced to its filter.
        g_ErrCode = code < 18 ? code : 18 + (code - 18) % 2;
        ++code;
        if (*f) {
            // The filter leaves the graph while our reference still keeps it alive; releasing
            // comes after.
            graph->RemoveFilter(*f);
            ReleaseInto(*f);
        }
    }
    ReleaseInto(removedAudioRenderer);
    g_ErrCode = 20;
    // Takes out what is still in the graph besides the filters held by members, unless filters are
    // to be kept.
    if (!m_KeepFilters) RemoveAllFilters(graph);
    g_ErrCode = 21;
    ReleaseInto(graph);
    g_ErrCode = 22;
    FreeEffectResources();
    {
        // The frame lock keeps a reader that holds it from seeing its picture memory freed.
        CLightLockHolder hold(m_FrameLock, 1);
        FreePictures();
    }
    return 0;
}
