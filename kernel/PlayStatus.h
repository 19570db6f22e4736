#pragma once
// The kernel's play status, copied whole by the windows that show it.

#include <cstdint>

enum KernelState {
    KERNEL_INITIAL = 1,    // set by the constructor only
    KERNEL_PREPARING = 2,  // Prepare waits for the prepare thread
    KERNEL_PAUSED = 3,
    KERNEL_PLAYING = 4,
};

enum PlayEndMode {
    PLAYEND_NONE = 0,        // play on to the timeline's end
    PLAYEND_LOOP = 2,        // between the loop bounds, again while the loop switch is on
    PLAYEND_PLAY_TO_MARK = 3 // stop exactly at the loop end, then reset the range
};

struct PlayStatus {
    int32_t state;
    double  clockMs;        // the play clock
    double  presentedMs;    // the time the output last presented
    int64_t rangeLengthMs;
    int64_t rangeStartMs;
    int64_t rangeEndMs;
    int64_t loopStartMs;
    int64_t loopEndMs;      // loop end or play-to-mark target
    int32_t loopEnabled;
    int32_t endMode;        // PlayEndMode
    int32_t restartPlayers; // the next tick re-runs or re-seeks running players

    PlayStatus() { Init(); }
    void Init();
    void CopyFrom(const PlayStatus& other);
};
