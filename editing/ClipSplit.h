#pragma once
// Cutting a clip in two at a time of the timeline: the razor, the slice and
// the live cut's pieces.

#include "model/Timeline.h"

#include <cstdint>

// Splits clip `id` at `timeMs`, on whole frames: the left part keeps the id,
// the right part joins the group `sharedId`, as its linked id when the clip
// is linked and as its own id otherwise, so the right parts of a cut link
// group stay linked among themselves. The two parts keep the media exactly
// where the clip had it, at any speed and reversed. A time that is not
// strictly inside the clip splits nothing. Answers 1 for a split, else 0.
int SplitTimelineComponent(CTimeline* timeline, int64_t id, int64_t timeMs, int64_t sharedId);
