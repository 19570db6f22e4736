/*
 * Simulates a tape transport without a thread of its own: the state holds a position, the moment
 * it was valid and a speed, and the position is worked out from the clock when a method needs it.
 * Transport commands settle the old motion, then set a new mode and speed. Record and edit starts
 * only arm a countdown, which OnFramePresented runs down before it begins logging. One mutex
 * guards the state; PositionNow and Move expect it held, while Called takes it itself and so must
 * come before a method's own lock.
 */
#include "plugins/devices/Null/NullDeck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

constexpr double kTapeLengthMs = 4.0 * 3600 * 1000;   // a four-hour tape
// A multiple of play speed: the four-hour tape winds from end to end in 240 / 30 = 8 minutes.
constexpr double kWindRate = 30.0;
// Once the log is this long, new frames are dropped and the oldest entries stay.
constexpr size_t kLogCap = 200000;

// Shuttle speeds -15..15: slow near the middle, fast at the ends.
double ShuttleRate(int speed)
{
    // The sign is dropped because the caller sets the direction. Speed 1 gives 0.125, 4 gives 2
    // and 15 gives 28.125 times play.
    const int s = std::clamp(std::abs(speed), 0, 15);
    return s * s / 8.0;
}

}  // namespace

NullDeck::NullDeck()
{
    Reset();
}

void NullDeck::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = DECK_MODE_STOP;
    rate_ = 0;
    positionMs_ = 0;
    since_ = Clock::now();
    recording_ = false;
    recordCountdown_ = -1;
    editMode_ = 255;
    editVideo_ = editAudio_ = 0;
    capabilities_ = {{DECK_CAP_RECORD_AT_IN, 1}, {DECK_CAP_EDITS, 0}, {DECK_CAP_EJECT, 1},
                     {DECK_CAP_INSERT, 1},       {DECK_CAP_SETTINGS, 1}};
    properties_ = {{DECK_PROP_PORT, 1},          {DECK_PROP_BAUD, 38400},        {DECK_PROP_PREROLL, 100},
                   {DECK_PROP_VIDEO_DELAY, 0},   {DECK_PROP_COMMAND_DELAY, 0},   {DECK_PROP_EDIT_MODE, 0},
                   {DECK_PROP_VIDEO_INSERT, 1},  {DECK_PROP_AUDIO1_INSERT, 1},   {DECK_PROP_AUDIO2_INSERT, 1},
                   {DECK_PROP_SETTINGS_STATE, 0}};
    supplied_.clear();
    for (const auto& [id, value] : properties_) supplied_[id] = true;
    calls_.clear();
    log_.clear();
    pendingFrames_.clear();
    latency_ = 0;
    failOpen_ = false;
    hangMs_ = 0;
    frozen_ = false;
}

double NullDeck::FrameMs() const
{
    const double duration = deviceMode.frameDuration;
    // From 100-ns units to milliseconds: 400000 becomes 40. Without a mode the deck counts at 25
    // frames per second.
    return duration > 0 ? duration / 10000.0 : 40.0;
}

// Adds the motion since since_ to the stored position and moves since_ to now, so no stretch of
// time is counted twice. At rate 30, two seconds add 60000 ms. It changes state even when called
// for a read, since reaching an end of the tape is only noticed here.
double NullDeck::PositionNow()
{
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double, std::milli>(now - since_).count();
    double position = std::clamp(positionMs_ + rate_ * elapsed, 0.0, kTapeLengthMs);
    positionMs_ = position;
    since_ = now;
    // A wind that reaches either end of the tape stops there.
    if ((position <= 0 && rate_ < 0) || (position >= kTapeLengthMs && rate_ > 0)) {
        rate_ = 0;
        mode_ = DECK_MODE_STOP;
        recording_ = false;
    }
    return position;
}

void NullDeck::Move(int mode, double rate)
{
    // Settle the motion at the old speed first; otherwise the time already elapsed would be valued
    // at the new one.
    PositionNow();
    mode_ = mode;
    rate_ = rate;
}

void NullDeck::Called(const char* operation)
{
    int hang = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++calls_[operation];
        // The swap takes the hang out of the state, so it delays one call only. The sleep comes
        // after the lock is released, leaving other threads free to read the deck meanwhile.
        std::swap(hang, hangMs_);
    }
    if (hang > 0) std::this_thread::sleep_for(std::chrono::milliseconds(hang));
}

int NullDeck::Open()
{
    Called("Open");
    std::lock_guard<std::mutex> lock(mutex_);
    if (failOpen_) return -1;
    open_ = true;
    return 0;
}

int NullDeck::Initialize()
{
    Called("Initialize");
    return 0;
}

void NullDeck::Close()
{
    Called("Close");
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
}

void NullDeck::GetName(char* name260)
{
    // strncpy pads with zeros, so 259 bytes are written even for this short name and the buffer
    // must hold them.
    if (name260) std::strncpy(name260, "Null Deck", 259);
}

void NullDeck::GetMode(int* mode)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Called for its side effect: a wind that has run into the end of the tape is then reported as
    // stopped.
    PositionNow();
    if (mode) *mode = mode_;
}

int NullDeck::GetCapability(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = capabilities_.find(id);
    return it == capabilities_.end() ? 0 : it->second;
}

void NullDeck::SetProperty(int id, const int* value)
{
    Called("SetProperty");
    if (!value) return;
    std::lock_guard<std::mutex> lock(mutex_);
    properties_[id] = *value;
}

int NullDeck::GetProperty(int id, int* value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = properties_.find(id);
    // Switching off the supplied flag makes the read fail while the stored value stays in place
    // for the deck's own use.
    if (it == properties_.end() || !supplied_[id]) return -1;
    if (value) *value = it->second;
    return 0;
}

void NullDeck::Play(float rate)
{
    Called("Play");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_PLAY, rate);
}

void NullDeck::Pause()
{
    Called("Pause");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_PAUSE, 0);
    recording_ = false;
    // This also cancels a record command still counting down, which would otherwise set the paused
    // tape recording a few frames later.
    recordCountdown_ = -1;
}

void NullDeck::Stop()
{
    Called("Stop");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_STOP, 0);
    recording_ = false;
    recordCountdown_ = -1;
}

void NullDeck::RecordStandby()
{
    Called("RecordStandby");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_RECORD_PAUSE, 0);
    recording_ = false;
    recordCountdown_ = -1;
}

void NullDeck::RecordStart()
{
    Called("RecordStart");
    std::lock_guard<std::mutex> lock(mutex_);
    // A delay of 0 or less lets the next presented frame start the recording.
    recordCountdown_ = std::max(0, properties_[DECK_PROP_VIDEO_DELAY]);
}

void NullDeck::Eject()
{
    Called("Eject");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_STOP, 0);
    recording_ = false;
}

void NullDeck::Cue(int preroll)
{
    Called("Cue");
    std::lock_guard<std::mutex> lock(mutex_);
    // Back by the preroll (frames) from where the deck stands, then paused there.
    const double position = PositionNow() - std::max(0, preroll) * FrameMs();
    // The position can be written directly because PositionNow has just set since_ to now. At 40
    // ms per frame, a preroll of 100 moves back 4000 ms, but not past the start of the tape.
    positionMs_ = std::max(0.0, position);
    mode_ = DECK_MODE_PAUSE;
    rate_ = 0;
}

void NullDeck::GetPosition(int64_t* timecodeMs, int64_t* counter)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A freeze affects only what is reported here; the tape runs on underneath, and the live
    // position shows again when the freeze is lifted.
    const double position = frozen_ ? frozenMs_ : PositionNow();
    if (timecodeMs) *timecodeMs = int64_t(position);
    if (counter) *counter = int64_t(position / FrameMs());
}

void NullDeck::StepForward()
{
    Called("StepForward");
    std::lock_guard<std::mutex> lock(mutex_);
    // Stopping first settles the position, so the step is exactly one frame from where the tape
    // halted.
    Move(DECK_MODE_PAUSE, 0);
    positionMs_ = std::min(kTapeLengthMs, positionMs_ + FrameMs());
}

void NullDeck::StepBackward()
{
    Called("StepBackward");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_PAUSE, 0);
    positionMs_ = std::max(0.0, positionMs_ - FrameMs());
}

void NullDeck::ShuttleForward(int speed)
{
    Called("ShuttleForward");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_SHUTTLE, ShuttleRate(speed));
}

void NullDeck::ShuttleReverse(int speed)
{
    Called("ShuttleReverse");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_SHUTTLE, -ShuttleRate(speed));
}

void NullDeck::FastForward()
{
    Called("FastForward");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_FORWARD, kWindRate);
}

void NullDeck::Rewind()
{
    Called("Rewind");
    std::lock_guard<std::mutex> lock(mutex_);
    Move(DECK_MODE_REWIND, -kWindRate);
}

void NullDeck::EditPrepare() { Called("EditPrepare"); }

void NullDeck::EditStart()
{
    Called("EditStart");
    std::lock_guard<std::mutex> lock(mutex_);
    // Shares its countdown with RecordStart, so the later of the two commands replaces the
    // earlier.
    recordCountdown_ = std::max(0, properties_[DECK_PROP_COMMAND_DELAY]);
}

void NullDeck::EditEnd()
{
    Called("EditEnd");
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = false;
    recordCountdown_ = -1;
    // Only the mode changes: the tape keeps rolling at the speed it had while recording.
    if (mode_ == DECK_MODE_RECORD) mode_ = DECK_MODE_PLAY;
}

void NullDeck::SetEditMode(int mode, int video, int audioBits)
{
    Called("SetEditMode");
    std::lock_guard<std::mutex> lock(mutex_);
    editMode_ = mode;
    editVideo_ = video;
    editAudio_ = audioBits;
}

void NullDeck::BeginSettings() { Called("BeginSettings"); }
void NullDeck::ApplySettings() { Called("ApplySettings"); }

void NullDeck::OnFramePresented(int64_t start100ns, int64_t stop100ns)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // With a delay of 2, two frames take the countdown to 1 and 0, and the third starts recording
    // and leaves it at -1, which means idle.
    if (recordCountdown_ >= 0 && recordCountdown_-- == 0) {
        recording_ = true;
        PositionNow();
        // Recording runs the tape at play speed from where it stands.
        mode_ = DECK_MODE_RECORD;
        rate_ = 1.0;
    }
    // A frame that was not shown is queued as -1, so it takes up its place in the latency queue
    // but is never logged.
    pendingFrames_.push_back(stop100ns > 0 ? start100ns / 10000 : -1);
    // With a latency of 2 the queue must hold three frames before the oldest leaves it, so a frame
    // reaches the deck when the second one after it is presented.
    if (int(pendingFrames_.size()) <= latency_) return;
    const int64_t timelineMs = pendingFrames_.front();
    pendingFrames_.erase(pendingFrames_.begin());
    if (recording_ && timelineMs >= 0 && log_.size() < kLogCap)
        // Tape holds whole frames: the frame the head is on.
        log_.push_back({int64_t(PositionNow() / FrameMs()) * int64_t(FrameMs()), timelineMs});
}

void NullDeck::SetCapability(int id, int value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    capabilities_[id] = value;
}

void NullDeck::SetPropertySupplied(int id, bool supplied)
{
    std::lock_guard<std::mutex> lock(mutex_);
    supplied_[id] = supplied;
}

void NullDeck::SetFault(int fault, int value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    switch (fault) {
    case NULL_DECK_FAULT_OPEN: failOpen_ = value != 0; break;
    case NULL_DECK_FAULT_HANG: hangMs_ = std::max(0, value); break;
    case NULL_DECK_FAULT_FREEZE:
        frozenMs_ = PositionNow();
        frozen_ = value != 0;
        break;
    default: break;
    }
}

void NullDeck::SetTape(int64_t positionMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Brings since_ up to now, so motion before the jump is not added to the new position.
    PositionNow();
    positionMs_ = std::clamp(double(positionMs), 0.0, kTapeLengthMs);
}

void NullDeck::SetLatency(int frames)
{
    std::lock_guard<std::mutex> lock(mutex_);
    latency_ = std::clamp(frames, 0, 100);
    // Frames still waiting under the old latency are discarded and never logged.
    pendingFrames_.clear();
}

// Returns the full length of the log, not the number copied: with 25 entries and a max of 10 it
// copies the first 10 and returns 25. A null out just asks for the length.
int NullDeck::CopyLog(NullDeckLogEntry* out, int max)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int count = int(std::min<size_t>(log_.size(), size_t(std::max(0, max))));
    if (out) std::copy_n(log_.begin(), count, out);
    return int(log_.size());
}

// Counts are kept under the exact names the methods pass to Called. Plain reads such as
// GetPosition and GetMode are not counted.
int NullDeck::CountCalls(const char* operation)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = calls_.find(operation ? operation : "");
    return it == calls_.end() ? 0 : it->second;
}
