#pragma once
#include "model/LockedList.h"
#include "model/Track.h"

#include <cstdint>

class CTrackList : public CLockedList<CTrack> {
public:
    int GetClipsAt(double time, int32_t maxCount, CTrackClipInfo* infos);
    // Fresh ids for every track and clip; links between the clips follow.
    int AssignNewIds();
};
