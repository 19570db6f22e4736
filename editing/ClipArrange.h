#pragma once
// The clip move tools: the selected pictures laid out alternately on the
// first two video tracks, with overlaps from their handles or by moving
// them, or swapped between the two; their sound follows onto the first
// audio tracks.

#include "model/Timeline.h"

#include <cstdint>
#include <vector>

enum ArrangeTool {
    ARRANGE_WITH_HANDLES,     // overlap by growing into the handles
    ARRANGE_MOVING,           // overlap by moving the clips
    ARRANGE_SWAP,             // only the tracks change
};

enum ArrangeResult {
    ARRANGE_DONE = 1,
    ARRANGE_NOTHING = 0,      // no picture among the clips
    ARRANGE_NO_TRACK = -1,    // a track a clip needs is missing or cannot hold it
    ARRANGE_COLLISION = -2,   // the new places overlap other clips
};

// Arranges the clips `ids` of `timeline` (in the given order, the view's
// track order) with the transition length `transitionMs`. Changes the
// timeline only for ARRANGE_DONE.
int ArrangeClips(CTimeline* timeline, const std::vector<int64_t>& ids, ArrangeTool tool, int transitionMs);

// The extent of the clips `ids` on `timeline` in timeline-relative ms;
// false when none of them has a length.
bool SelectionExtent(const CTimeline* timeline, const std::vector<int64_t>& ids, int64_t* from, int64_t* to);
