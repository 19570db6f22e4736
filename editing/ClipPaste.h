#pragma once
// Pasting the clips of the clip clipboard at a time of the timeline.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

class PlayKernel;

struct PasteResult {
    int pasted = 0;     // clips added
    int removed = 0;    // clips left out because they would overlap others
};

// Adds copies of `clipboard` to `timeline` with fresh ids, the block moved
// so that its earliest clip starts at `atMs`, each clip on its own track.
// Clips that would overlap the timeline's clips are left out. The timeline
// grows by the block's length when the block would pass its end, but only
// when something is pasted; with nothing pasted the timeline is untouched.
PasteResult PasteClips(CTimeline* timeline, CComponentList* clipboard, double atMs, PlayKernel* kernel);
