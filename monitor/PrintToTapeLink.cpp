/*
 * Runs a tape deck from two worker threads that share one link object. The device thread opens the
 * deck, executes queued commands, reacts to events and, whenever a wait times out, polls position
 * and mode into shared fields. The locate thread reads that position, picks a speed or a single
 * step by distance, and sends it through Post like any other caller. A settled cue starts the
 * tape, and the polled timecode then triggers the timeline start and the edit start. StartDevice
 * must come before Post, which refuses commands while no device thread accepts them.
 */
#include "monitor/PrintToTapeLink.h"

#include "kernel/DeckControl.h"
#include "kernel/PlayKernel.h"

#include <chrono>
#include <cstdlib>

namespace {

// One thread's hold on the link, handed over through the thread parameter.
struct ThreadStart {
    // This shared reference keeps the link and its event handles alive until the thread returns,
    // even after the owner has dropped its own.
    std::shared_ptr<PrintToTapeLink> link;
};

// The locate ladder: the unit, the near, low, middle, high and far bounds.
struct LocateBounds {
    // Milliseconds when locating by timecode, tape counter units when locating by counter. The
    // bounds must rise from left to right, because LocateStep tests them from the far end down.
    int64_t unit, nearBound, low, middle, high, far;
};

}  // namespace

PrintToTapeLink::PrintToTapeLink(DeckControl* deck, const CDeviceModeData& outputMode, PlayKernel* kernel,
                                 double frameMs)
    : deck_(deck), outputMode_(outputMode), kernel_(kernel), frameMs_(frameMs > 0 ? frameMs : 40.0)
{
    // Manual-reset events: they stay signalled until the device thread resets them, so a signal
    // raised while it is busy is still found by its next wait.
    cueSettled = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    startPoint = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    recordPoint = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    mailboxEvent_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The two stop events are auto-reset, so the wait that sees one also consumes it.
    deviceStop_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    locateStop_ = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // These fill the mark slots of the device thread's wait when there is no kernel, since that
    // wait needs a valid handle in every slot.
    unusedMark_[0] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    unusedMark_[1] = CreateEvent(nullptr, TRUE, FALSE, nullptr);
}

// Each thread holds a reference to the link, so this runs only after both have let go and no wait
// still uses a handle.
PrintToTapeLink::~PrintToTapeLink()
{
    for (HANDLE h : {cueSettled, startPoint, recordPoint, mailboxEvent_, deviceStop_, locateStop_, unusedMark_[0],
                     unusedMark_[1]})
        if (h)
            CloseHandle(h);
}

void PrintToTapeLink::StopThread(HANDLE& thread, HANDLE stop, DWORD waitMs)
{
    if (!thread)
        return;
    SetEvent(stop);
    // A thread stuck in a deck call is left to end by itself; it holds the link.
    WaitForSingleObject(thread, waitMs);
    // Closing the handle does not end the thread; clearing it lets a later start create a new one.
    CloseHandle(thread);
    thread = nullptr;
}

void PrintToTapeLink::StartDevice(const std::shared_ptr<PrintToTapeLink>& link)
{
    if (!link || link->deviceThread_)
        return;
    // If the previous thread ended by itself, its stop signal was never consumed and would end the
    // new thread at once.
    ResetEvent(link->deviceStop_);
    {
        // Accepting begins before the thread exists. Done afterwards, it could undo the
        // CloseMailbox of a thread that failed to open the deck and ended quickly.
        std::lock_guard<std::mutex> lock(link->mailboxMutex_);
        link->accepting_ = true;
    }
    link->deviceThread_ = CreateThread(nullptr, 0, DeviceThreadEntry, new ThreadStart{link}, 0, nullptr);
}

void PrintToTapeLink::StopDevice()
{
    // Closing the mailbox first releases callers waiting in Post, so they need not sit out their
    // timeout while the thread winds down.
    CloseMailbox();
    StopThread(deviceThread_, deviceStop_, kDeviceStopMs);
}

void PrintToTapeLink::CloseMailbox()
{
    // Commands nobody will run any more are given up, so no waiter hangs on them.
    std::lock_guard<std::mutex> lock(mailboxMutex_);
    // A command already taken by RunMailbox is no longer in the queue, so it is not given up here
    // and its poster can still see it done.
    accepting_ = false;
    for (auto& pending : mailbox_)
        pending->abandoned = true;
    mailbox_.clear();
    ResetEvent(mailboxEvent_);
    mailboxDone_.notify_all();
}

void PrintToTapeLink::StartLocate(const std::shared_ptr<PrintToTapeLink>& link, bool byCounter, int64_t target)
{
    if (!link)
        return;
    // The previous locate is stopped first, since both would write the same target and progress
    // fields. Those fields are then filled before the new thread can read them.
    link->StopLocate();
    link->locateByCounter_ = byCounter;
    link->locateTarget_ = target;
    // -1 means no distance measured yet, so the first step always counts as progress.
    link->bestDistance_ = -1;
    link->lastProgressAt_ = GetTickCount();
    // 1 matches no rung of the ladder, so the first shuttle step differs from it and sends its
    // speed.
    link->locateState = 1;
    ResetEvent(link->locateStop_);
    link->locateThread_ = CreateThread(nullptr, 0, LocateThreadEntry, new ThreadStart{link}, 0, nullptr);
}

void PrintToTapeLink::StopLocate()
{
    StopThread(locateThread_, locateStop_, kLocateStopMs);
    locateState = 0;
}

// Queues a command and blocks until it has run, is given up or times out. False means unconfirmed,
// not undone: a command already executing still finishes. Calling this on the device thread would
// make it wait for itself.
bool PrintToTapeLink::Post(int code, int intParam, int64_t int64Param)
{
    if (!deviceThread_)
        return false;
    auto pending = std::make_shared<Pending>();
    pending->code = code;
    pending->intParam = intParam;
    pending->int64Param = int64Param;
    std::unique_lock<std::mutex> lock(mailboxMutex_);
    if (!accepting_)
        return false;
    mailbox_.push_back(pending);
    // The wait below releases the mutex, which lets RunMailbox take the command.
    SetEvent(mailboxEvent_);
    // Each command has its own completion: a late one never answers for the next.
    if (mailboxDone_.wait_for(lock, std::chrono::milliseconds(kAcknowledgeWaitMs),
                              [&] { return pending->done || pending->abandoned; }))
        return pending->done;
    // Marked under the lock, so RunMailbox skips the command if it is still queued.
    pending->abandoned = true;
    return false;
}

DWORD WINAPI PrintToTapeLink::DeviceThreadEntry(LPVOID parameter)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    start->link->DeviceThread();
    // Needed after a failed open too: the thread handle stays set until StopDevice, so only the
    // closed mailbox makes Post fail at once.
    start->link->CloseMailbox();
    return 0;
}

DWORD WINAPI PrintToTapeLink::LocateThreadEntry(LPVOID parameter)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(parameter));
    PrintToTapeLink& link = *start->link;
    for (;;) {
        // The stop wait also paces the loop, leaving about 17 ms or more between steps for the
        // device thread to publish a newer position.
        if (WaitForSingleObject(link.locateStop_, 15) == WAIT_OBJECT_0)
            break;
        Sleep(2);
        if (!link.LocateStep())
            break;
    }
    return 0;
}

void PrintToTapeLink::DeviceThread()
{
    bool opened = false;
    if (deck_) {
        deck_->deviceMode = outputMode_;
        opened = deck_->Initialize() >= 0 && deck_->Open() >= 0;
    }
    // Without an open deck the thread ends here, leaving deviceError set for readers of the link.
    if (!opened) {
        settingsFlag = 0;
        deviceError = 1;
        return;
    }
    settingsFlag = deck_->GetCapability(DECK_CAP_SETTINGS) ? 1 : 0;
    int value = 0;
    // A property that cannot be read counts as a delay of 0 frames.
    videoDelayFrames = deck_->GetProperty(DECK_PROP_VIDEO_DELAY, &value) == 0 ? value : 0;
    value = 0;
    commandDelayFrames = deck_->GetProperty(DECK_PROP_COMMAND_DELAY, &value) == 0 ? value : 0;
    deck_->Stop();

    // The order is both the case number below and the priority: with several signalled, the lowest
    // index wins, so stop comes before any command.
    const HANDLE handles[] = {deviceStop_,
                              mailboxEvent_,
                              kernel_ ? kernel_->GetMarkEvent(0) : unusedMark_[0],
                              kernel_ ? kernel_->GetMarkEvent(1) : unusedMark_[1],
                              cueSettled,
                              startPoint,
                              recordPoint};
    for (;;) {
        // Polling happens only on timeout. The shorter wait while a record point is pending
        // notices the crossing of the IN point sooner.
        const DWORD wait = WaitForMultipleObjects(7, handles, FALSE, recordPending ? 9 : 20);
        Sleep(1);
        if (wait == WAIT_OBJECT_0)
            break;
        switch (wait - WAIT_OBJECT_0) {
        case 1:
            RunMailbox();
            break;
        case 2:
            // Every event case resets its event, otherwise the next wait would return the same
            // index at once and the status poll would never run.
            ResetEvent(handles[2]);
            if (deck_->GetCapability(DECK_CAP_RECORD_AT_IN))
                deck_->RecordStart();
            break;
        case 3:
            ResetEvent(handles[3]);
            if (deck_->GetCapability(DECK_CAP_INSERT))
                deck_->EditEnd();
            if (deck_->GetCapability(DECK_CAP_EDITS))
                deck_->RecordStandby();
            deck_->Pause();
            Sleep(200);
            // Raised last, once the edit has been closed and the deck told to pause.
            cancelRequested = 1;
            break;
        case 4:
            ResetEvent(cueSettled);
            // Both points are armed and old signals cleared before the tape rolls, so a leftover
            // event cannot start the timeline or the edit early.
            recordPending = 1;
            startPending = 1;
            ResetEvent(recordPoint);
            ResetEvent(startPoint);
            Sleep(100);
            deck_->Play(1.0f);
            break;
        case 5:
            ResetEvent(startPoint);
            if (kernel_)
                kernel_->PlayTimelineNow(0, 1.0f);
            break;
        case 6:
            ResetEvent(recordPoint);
            deck_->EditStart();
            break;
        default:
            StatusPoll();
            break;
        }
    }
    deck_->Stop();
    deck_->Close();
}

void PrintToTapeLink::RunMailbox()
{
    for (;;) {
        std::shared_ptr<Pending> next;
        {
            std::lock_guard<std::mutex> lock(mailboxMutex_);
            if (mailbox_.empty()) {
                ResetEvent(mailboxEvent_);
                return;
            }
            next = mailbox_.front();
            mailbox_.pop_front();
            if (next->abandoned)
                continue;
        }
        // Runs without the lock, so a slow deck call does not keep other threads from queueing or
        // timing out.
        Execute(*next);
        std::lock_guard<std::mutex> lock(mailboxMutex_);
        next->done = true;
        mailboxDone_.notify_all();
    }
}

void PrintToTapeLink::Execute(const Pending& command)
{
    int p40 = 0, p41 = 0, p42 = 0, p43 = 0, preroll = 0;
    switch (command.code) {
    case TAPE_CMD_STOP: deck_->Stop(); break;
    case TAPE_CMD_PAUSE: deck_->Pause(); break;
    case TAPE_CMD_PLAY: deck_->Play(1.0f); break;
    case TAPE_CMD_SHUTTLE_FORWARD: deck_->ShuttleForward(command.intParam); break;
    case TAPE_CMD_SHUTTLE_REVERSE: deck_->ShuttleReverse(command.intParam); break;
    case TAPE_CMD_FAST_FORWARD: deck_->FastForward(); break;
    case TAPE_CMD_REWIND: deck_->Rewind(); break;
    case TAPE_CMD_STEP_FORWARD: deck_->StepForward(); break;
    case TAPE_CMD_STEP_BACKWARD: deck_->StepBackward(); break;
    case TAPE_CMD_RECORD_START: deck_->RecordStart(); break;
    case TAPE_CMD_RECORD_STANDBY: deck_->RecordStandby(); break;
    case TAPE_CMD_EJECT: deck_->Eject(); break;
    case TAPE_CMD_CUE:
        deck_->GetProperty(DECK_PROP_PREROLL, &preroll);
        deck_->Cue(preroll);
        break;
    case TAPE_CMD_EDIT_PREPARE: deck_->EditPrepare(); break;
    case TAPE_CMD_EDIT_MODE:
        deck_->GetProperty(DECK_PROP_EDIT_MODE, &p40);
        deck_->GetProperty(DECK_PROP_VIDEO_INSERT, &p41);
        deck_->GetProperty(DECK_PROP_AUDIO1_INSERT, &p42);
        deck_->GetProperty(DECK_PROP_AUDIO2_INSERT, &p43);
        // The last argument is a bit mask: bit 0 for audio 1, bit 1 for audio 2. Both on gives 3,
        // audio 2 alone gives 2.
        deck_->SetEditMode(p40, p41 ? 1 : 0, (p42 ? 1 : 0) | (p43 ? 2 : 0));
        break;
    case TAPE_CMD_EDIT_MODE_CLEAR: deck_->SetEditMode(255, 0, 0); break;
    case TAPE_CMD_EDIT_START: deck_->EditStart(); break;
    case TAPE_CMD_EDIT_END: deck_->EditEnd(); break;
    default: break;
    }
}

void PrintToTapeLink::StatusPoll()
{
    int64_t timecode = 0, counter = 0;
    deck_->GetPosition(&timecode, &counter);
    int mode = 0;
    deck_->GetMode(&mode);
    currentTimecode = timecode;
    currentCounter = counter;
    transportMode = mode;

    if (waitingForCue && (mode == DECK_MODE_STOP || mode == DECK_MODE_PAUSE)) {
        // The deck must report stop or pause in 21 polls running; any other mode restarts the
        // count, so a brief halt during the cue does not pass as settled.
        if (++cueSettledPolls_ > 20) {
            waitingForCue = 0;
            cueSettledPolls_ = 0;
            SetEvent(cueSettled);
        }
    } else {
        cueSettledPolls_ = 0;
    }
    // The lead moves the trigger ahead of the IN point: with inTimecode 10000 and a lead of 400,
    // the first poll at 9600 or later fires. Clearing the flag makes it fire once.
    if (startPending && timecode + startLead >= inTimecode) {
        startPending = 0;
        SetEvent(startPoint);
    }
    if (recordPending && timecode + recordLead >= inTimecode) {
        recordPending = 0;
        SetEvent(recordPoint);
    }
}

void PrintToTapeLink::Arrived(int state)
{
    locateState = state;
    Post(TAPE_CMD_PAUSE);
    Sleep(500);
    // A Cancel that came first has left the print state: then nothing prints.
    int expected = TAPE_PRINT_LOCATING;
    if (printState.compare_exchange_strong(expected, TAPE_PRINT_AT_IN))
        startPrintRequested = 1;
}

// Makes one decision from the latest polled position and returns false when the locate is over.
// States 10 to 12 run forward and 20 to 22 in reverse, faster as the last digit rises; 30 is
// arrived nearby, 40 exactly, 50 given up.
bool PrintToTapeLink::LocateStep()
{
    const int state = locateState;
    if (state == 30 || state == 40 || state == 50)
        return false;
    // At 40 ms per frame the timecode unit is 40 and the near bound 120. The minimum of 1 keeps
    // the unit from becoming 0.
    const LocateBounds bounds = locateByCounter_ ? LocateBounds{12, 36, 300, 1000, 2000, 4000}
                                                 : LocateBounds{std::max<int64_t>(1, int64_t(frameMs_)),
                                                                3 * std::max<int64_t>(1, int64_t(frameMs_)), 2500,
                                                                8000, 30000, 60000};
    const int64_t position = locateByCounter_ ? currentCounter.load() : currentTimecode.load();
    const int64_t target = locateTarget_;
    const int64_t distance = std::llabs(target - position);

    // Within half a unit the deck has arrived, whatever it was doing.
    if (distance == 0) {
        Arrived(40);
        return false;
    }
    const int64_t half = bounds.unit / 2;
    // Catches a slow run or step that jumps over the target between polls. Going forward to 10000,
    // a reading of 10060 is 60 off, beyond the 20 allowed, yet counts as arrived instead of
    // turning the tape back. Faster states are left out, so their overshoot is corrected by a
    // reverse run.
    const bool passed = (state == 10 && position + half >= target) || (state == 20 && position <= target + half);
    if (2 * distance <= bounds.unit || passed) {
        Arrived(30);
        return false;
    }
    // A tape that makes no progress for a while (stuck, or at its end) ends the locate.
    const DWORD now = GetTickCount();
    // Only a new smallest distance counts as progress; standing still or moving away lets the time
    // run. The unsigned tick difference stays right when the tick count wraps.
    if (bestDistance_ < 0 || distance < bestDistance_) {
        bestDistance_ = distance;
        lastProgressAt_ = now;
    } else if (int(now - lastProgressAt_) > kLocateGiveUpMs) {
        locateState = 50;
        Post(TAPE_CMD_PAUSE);
        // Only a print still locating goes back to idle and reports the failure; a plain locate
        // just ends.
        int expected = TAPE_PRINT_LOCATING;
        if (printState.compare_exchange_strong(expected, TAPE_PRINT_IDLE))
            locateGaveUp = 1;
        return false;
    }

    const bool forward = position < target;
    const int base = forward ? 10 : 20;
    const int code = forward ? TAPE_CMD_SHUTTLE_FORWARD : TAPE_CMD_SHUTTLE_REVERSE;
    const int sign = forward ? 1 : -1;
    int newState = 0, speed = 0;
    // By timecode, 70000 ms away gives state 12 at speed 14, kept past 30000; at 7900 state 11
    // sends 6, at 2400 state 10 sends 3. Reverse speeds are sent negative.
    if (distance > bounds.middle) {
        newState = base + 2;
        speed = distance > bounds.far ? 14 : distance > bounds.high ? 11 : 8;
    } else if (distance > bounds.low) {
        newState = base + 1;
        speed = 6;
    } else if (distance > bounds.nearBound) {
        newState = base;
        speed = 3;
    }
    if (newState != 0) {
        // The speed is sent only when the state changes, so a fast wind keeps
        // its first speed until the middle bound.
        if (newState != state) {
            locateState = newState;
            Post(code, sign * speed);
        }
        return true;
    }
    // Within the near bound the tape moves by single steps, one per call whatever the state.
    // Setting the base state lets the passed test above apply to steps too, and the pause gives
    // the polled position time to follow.
    Post(forward ? TAPE_CMD_STEP_FORWARD : TAPE_CMD_STEP_BACKWARD);
    locateState = base;
    Sleep(300);
    return true;
}
