#pragma once
// Closing a gap: every clip that starts at or after the gap's start moves
// earlier by the gap's length, on all tracks or on the gap's track only,
// together with the clips linked to it. Nothing moves when a moved clip would
// overlap a clip that stays or leave the timeline.

#include "editing/ClipDelete.h"

constexpr const char* kGapDeleteUndoLabel = "GapDelete";

enum : int32_t {
    GAP_DELETE_DONE = 0,
    GAP_DELETE_NOTHING = 1,     // no gap, or no clip after it
    GAP_DELETE_COLLISION = 2,   // a moved clip would collide: nothing changed
};

// Closes `gap` in `timeline`. `moved` (when given) receives copies of the
// clips that move, or would move when they collide, at their new place;
// `range` (when given) the span the transition pass is to cover.
int CloseTimelineGap(CTimeline* timeline, const CGapSpan& gap, bool singleTrack, CComponentList* moved,
                     CComponentRange* range);

// Closes the gap in the project's timeline `timelineId`: one undo entry
// "GapDelete" when clips move, none otherwise. Answers a GAP_DELETE_*
// outcome, or -1 without a project or the timeline.
int DeleteProjectGap(CProject* project, PlayKernel* kernel, int64_t timelineId, const CGapSpan& gap, bool singleTrack,
                     CComponentList* moved);
