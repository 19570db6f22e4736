#pragma once
// The live cut between camera angles: each angle lies on its own video track;
// choosing one puts its clip on air from the play time to the next existing
// cut and takes the other angles off air over the same span.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

enum : int32_t {
    MULTICAM_CUT_DONE = 0,        // the timeline changed
    MULTICAM_CUT_ON_AIR = 1,      // the chosen angle was on air already
    MULTICAM_CUT_NO_CLIP = 2,     // no clip of the angle under the play time
    MULTICAM_CUT_NO_ANGLE = 3,    // no such angle, or a timeline that takes no cuts
};

// Cuts `timeline` in place at output frame `playFrame` (at the default frame
// rate) to camera `camera` (0-based: the n-th video track). Pieces are whole
// frames; pieces of one link group are cut alike and keep one group each
// side of a cut; neighbours that continue the same media are merged again.
// `flagged` receives copies of the clips that kept their ids and changed
// their enable bytes, for the kernel's bindings.
int CutTimelineToCamera(CTimeline* timeline, int32_t camera, int64_t playFrame, CComponentList* flagged);

// What CutTimelineToCamera would answer, changing nothing.
int PlanCutToCamera(CTimeline* timeline, int32_t camera, int64_t playFrame);

// Clip kinds and link states that count as an angle's own picture.
bool IsCameraClip(const CComponent& clip);
