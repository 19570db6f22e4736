/*
 * Resets the play status and copies it field by field, without locking: the caller holds the lock.
 */
#include "kernel/PlayStatus.h"

void PlayStatus::Init()
{
    state = KERNEL_INITIAL;
    clockMs = 0;
    presentedMs = 0;
    // Here -1 means unset; Locate clamps only to bounds above 0.
    rangeLengthMs = rangeStartMs = rangeEndMs = -1;
    loopStartMs = loopEndMs = -1;
    loopEnabled = 0;
    endMode = PLAYEND_NONE;
    restartPlayers = 0;
}

// A new field must be added here too, or copies miss it.
void PlayStatus::CopyFrom(const PlayStatus& other)
{
    state = other.state;
    clockMs = other.clockMs;
    presentedMs = other.presentedMs;
    rangeLengthMs = other.rangeLengthMs;
    rangeStartMs = other.rangeStartMs;
    rangeEndMs = other.rangeEndMs;
    loopStartMs = other.loopStartMs;
    loopEndMs = other.loopEndMs;
    loopEnabled = other.loopEnabled;
    endMode = other.endMode;
    restartPlayers = other.restartPlayers;
}
