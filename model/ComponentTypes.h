#pragma once
#include <cstdint>

enum : int32_t {
    TRACK_ANY = 0,
    TRACK_VIDEO = 1,
    TRACK_AUDIO = 2,
    TRACK_EFFECT = 3,
    TRACK_DMX = 4,
    TRACK_MOVIE = 5,
    TRACK_SEGMENT = 6,
};

// Whether a clip of the type may lie on a track of the type (a track of type
// 0 takes only clip type 0 here, unlike CTrack::CanHold).
bool IsComponentAllowedOnTrack(int32_t trackType, int32_t clipType);
// Whether two clip types may share a track.
bool AreComponentTypesCompatible(int32_t first, int32_t second);
