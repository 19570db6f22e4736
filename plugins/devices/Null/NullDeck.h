#pragma once
// The tape deck behind the null output: a virtual tape whose timecode and
// counter follow the transport (play, shuttle, wind, steps, cue), recording
// that logs the tape timecode against each presented timeline frame, and
// switchable capabilities, properties and faults for tests without a deck.
//
// Recording: RecordStart takes effect after "video delay" presented frames,
// EditStart after "command delay" frames; each frame presented while recording
// is logged at the tape position it lands on, "latency" frames after it was
// presented. Stops act at once.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <mutex>
#include <vector>

#include "kernel/DeckControl.h"

struct NullDeckLogEntry {
    int64_t tapeMs;       // tape timecode the frame was recorded at
    int64_t timelineMs;   // the presented timeline frame
};

enum NullDeckFault {
    NULL_DECK_FAULT_OPEN = 1,      // Open fails
    NULL_DECK_FAULT_HANG = 2,      // the next transport call hangs value ms
    NULL_DECK_FAULT_FREEZE = 3,    // the position stops changing
};

class NullDeck : public DeckControl {
public:
    NullDeck();

    int Open() override;
    int Initialize() override;
    void Close() override;
    void GetName(char* name260) override;
    void GetMode(int* mode) override;
    int GetCapability(int id) override;
    void SetProperty(int id, const int* value) override;
    int GetProperty(int id, int* value) override;
    void Play(float rate) override;
    void Pause() override;
    void Stop() override;
    void RecordStandby() override;
    void RecordStart() override;
    void Eject() override;
    void Cue(int preroll) override;
    void GetPosition(int64_t* timecodeMs, int64_t* counter) override;
    void StepForward() override;
    void StepBackward() override;
    void ShuttleForward(int speed) override;
    void ShuttleReverse(int speed) override;
    void FastForward() override;
    void Rewind() override;
    void EditPrepare() override;
    void EditStart() override;
    void EditEnd() override;
    void SetEditMode(int mode, int video, int audioBits) override;
    void BeginSettings() override;
    void ApplySettings() override;

    // Called by the null output after each video frame it presented: the
    // timeline span of the frame (100-ns units; stop 0 when none was shown).
    void OnFramePresented(int64_t start100ns, int64_t stop100ns);

    // Test switches.
    void SetCapability(int id, int value);
    void SetPropertySupplied(int id, bool supplied);
    void SetFault(int fault, int value);
    void SetTape(int64_t positionMs);
    void SetLatency(int frames);
    int CopyLog(NullDeckLogEntry* out, int max);
    int CountCalls(const char* operation);
    void Reset();

private:
    using Clock = std::chrono::steady_clock;
    double FrameMs() const;
    // Position now, with the motion since the last change applied.
    double PositionNow();
    void Move(int mode, double rate);
    void Called(const char* operation);   // counts, and serves a pending hang

    std::mutex mutex_;
    int mode_ = DECK_MODE_STOP;
    double rate_ = 0;              // tape speed, 1 = play
    double positionMs_ = 0;        // at since_
    Clock::time_point since_;
    bool open_ = false;
    bool recording_ = false;
    int recordCountdown_ = -1;     // frames until a record command takes effect
    int editMode_ = 255, editVideo_ = 0, editAudio_ = 0;
    std::map<int, int> capabilities_;
    std::map<int, int> properties_;
    std::map<int, bool> supplied_;
    std::map<std::string, int> calls_;
    std::vector<NullDeckLogEntry> log_;
    std::vector<int64_t> pendingFrames_;   // presented, not yet on the deck's input
    int latency_ = 0;
    bool failOpen_ = false;
    int hangMs_ = 0;
    bool frozen_ = false;
    double frozenMs_ = 0;
};
