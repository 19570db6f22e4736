/*
 * Decides by number which clip types a track takes and which may share one. Types 1, 4, 5 and 9
 * act as one group in both checks; the other known types match only their own kind.
 */
#include "model/ComponentTypes.h"

namespace {
bool IsPictureType(int32_t clipType)
{
    return clipType == 1 || clipType == 4 || clipType == 5 || clipType == 9;
}
}

bool IsComponentAllowedOnTrack(int32_t trackType, int32_t clipType)
{
    if (clipType == 0)
        return true;
    if (IsPictureType(clipType))
        return trackType == TRACK_VIDEO;
    switch (clipType) {
    case 2: return trackType == TRACK_AUDIO;
    case 3: return trackType == TRACK_EFFECT;
    case 6: return trackType == TRACK_DMX;
    case 7: return trackType == TRACK_MOVIE;
    case 8: return trackType == TRACK_SEGMENT;
    default: return false;
    }
}

bool AreComponentTypesCompatible(int32_t first, int32_t second)
{
    // The order of arguments matters: first 0 accepts any second, but first 1 with second 0 is
    // refused.
    if (first == 0)
        return true;
    if (IsPictureType(first))
        return IsPictureType(second);
    if (first == 2 || first == 3 || first == 6 || first == 7 || first == 8)
        return second == first;
    return false;
}
