#pragma once
// What the print-to-tape window shares with its deck threads. The device
// thread alone talks to the deck: it runs the commands of the mailbox, reacts
// to the kernel's in- and out-point events and to the print's own events, and
// polls the deck's position and mode. The locate thread drives the deck to a
// target through the mailbox. Neither touches a window: they leave requests
// that the window's timer picks up. The threads hold the link too, so a
// thread that overruns its stop never outlives what it uses.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "model/DeviceMode.h"
#include "platform/win32/Win32.h"

class DeckControl;
class PlayKernel;

// Mailbox command codes.
enum TapeCommandCode {
    TAPE_CMD_STOP = 2,
    TAPE_CMD_PAUSE = 4,
    TAPE_CMD_PLAY = 5,
    TAPE_CMD_SHUTTLE_FORWARD = 6,
    TAPE_CMD_SHUTTLE_REVERSE = 7,
    TAPE_CMD_FAST_FORWARD = 8,
    TAPE_CMD_REWIND = 9,
    TAPE_CMD_STEP_FORWARD = 10,
    TAPE_CMD_STEP_BACKWARD = 11,
    TAPE_CMD_RECORD_START = 32,
    TAPE_CMD_RECORD_STANDBY = 33,
    TAPE_CMD_LOCATE_TIMECODE = 40,
    TAPE_CMD_LOCATE_COUNTER = 41,
    TAPE_CMD_EJECT = 42,
    TAPE_CMD_CUE = 43,
    TAPE_CMD_EDIT_PREPARE = 44,
    TAPE_CMD_EDIT_MODE = 45,
    TAPE_CMD_EDIT_MODE_CLEAR = 46,
    TAPE_CMD_EDIT_START = 47,
    TAPE_CMD_EDIT_END = 48,
};

// Print states.
enum TapePrintState {
    TAPE_PRINT_IDLE = 0,
    TAPE_PRINT_PREVIEW = 10,
    TAPE_PRINT_PRINTING = 20,
    TAPE_PRINT_LOCATING = 30,
    TAPE_PRINT_AT_IN = 31,
};

class PrintToTapeLink {
public:
    static constexpr DWORD kAcknowledgeWaitMs = 3500;
    static constexpr DWORD kDeviceStopMs = 4000;
    static constexpr DWORD kLocateStopMs = 3000;
    static constexpr int kLocateGiveUpMs = 10000;

    PrintToTapeLink(DeckControl* deck, const CDeviceModeData& outputMode, PlayKernel* kernel, double frameMs);
    ~PrintToTapeLink();
    PrintToTapeLink(const PrintToTapeLink&) = delete;
    PrintToTapeLink& operator=(const PrintToTapeLink&) = delete;

    // The threads; each start and stop comes from the window thread.
    static void StartDevice(const std::shared_ptr<PrintToTapeLink>& link);
    void StopDevice();
    bool DeviceRunning() const { return deviceThread_ != nullptr; }
    static void StartLocate(const std::shared_ptr<PrintToTapeLink>& link, bool byCounter, int64_t target);
    void StopLocate();

    // Runs a command on the device thread and waits for its own completion;
    // false when the device thread is not running or the command was given up
    // after the acknowledge wait (it is then never run).
    bool Post(int code, int intParam = 0, int64_t int64Param = 0);

    // The deck's state as the last poll saw it.
    std::atomic<int64_t> currentTimecode{0};
    std::atomic<int64_t> currentCounter{0};
    std::atomic<int> transportMode{0};
    std::atomic<int> videoDelayFrames{0};    // deck properties, read when the device thread starts
    std::atomic<int> commandDelayFrames{0};
    std::atomic<int> settingsFlag{0};

    // The print.
    std::atomic<int> printState{TAPE_PRINT_IDLE};
    std::atomic<int> waitingForCue{0};
    std::atomic<int> recordPending{0};
    std::atomic<int> startPending{0};
    std::atomic<int64_t> startLead{0};
    std::atomic<int64_t> recordLead{0};
    std::atomic<int64_t> inTimecode{0};
    std::atomic<int> locateState{0};
    HANDLE cueSettled = nullptr;
    HANDLE startPoint = nullptr;
    HANDLE recordPoint = nullptr;

    // Requests for the window, taken by its timer.
    std::atomic<int> startPrintRequested{0};
    std::atomic<int> cancelRequested{0};
    std::atomic<int> deviceError{0};
    std::atomic<int> locateGaveUp{0};

    DeckControl* Deck() const { return deck_; }
    double FrameMs() const { return frameMs_; }

private:
    struct Pending {
        int code = 0;
        int intParam = 0;
        int64_t int64Param = 0;
        bool done = false;
        bool abandoned = false;
    };

    static DWORD WINAPI DeviceThreadEntry(LPVOID parameter);
    static DWORD WINAPI LocateThreadEntry(LPVOID parameter);
    void DeviceThread();
    void LocateThread();
    void RunMailbox();
    // Gives up every waiting command and takes no more (the device thread ended).
    void CloseMailbox();
    void Execute(const Pending& command);
    void StatusPoll();
    // One step towards the locate target; false once the locate has ended.
    bool LocateStep();
    void Arrived(int state);
    static void StopThread(HANDLE& thread, HANDLE stop, DWORD waitMs);

    DeckControl* deck_;
    CDeviceModeData outputMode_;
    PlayKernel* kernel_;
    double frameMs_;
    int cueSettledPolls_ = 0;

    std::mutex mailboxMutex_;
    std::condition_variable mailboxDone_;
    std::deque<std::shared_ptr<Pending>> mailbox_;
    bool accepting_ = false;          // the device thread takes commands
    HANDLE mailboxEvent_ = nullptr;

    HANDLE deviceThread_ = nullptr;
    HANDLE deviceStop_ = nullptr;
    HANDLE locateThread_ = nullptr;
    HANDLE locateStop_ = nullptr;
    HANDLE unusedMark_[2] = {};       // stands in for the kernel's mark events without a kernel

    // Locate.
    bool locateByCounter_ = false;
    int64_t locateTarget_ = 0;
    int64_t bestDistance_ = 0;
    DWORD lastProgressAt_ = 0;
};
