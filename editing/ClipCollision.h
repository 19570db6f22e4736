#pragma once
// Collision tests that moves, trims and pastes run before they commit, and
// the search for a track offset at which clips fit. Clips are compared in
// whole frames on their run-time track index; clips that only touch do not
// collide.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

enum : int32_t {
    COLLISION_NONE = 0,
    COLLISION_OVERLAP = 1,
    COLLISION_OUT_OF_BOUNDS = 2,
};

// The run-time value of a clip copy that holds its collision mark.
int32_t& CollisionMark(CComponent& clip);

// Tests `clip` against the timeline's bounds [minFrame, maxFrame] and the
// clips of `others` on its track. Past the end, with `overhangMs` given, the
// excess plus a 10 s margin is stored there (ms) and the clip does not count
// as out of bounds. `withinMoved` with a drag in progress tests no overlaps.
bool TestClipCollision(const CComponentList* others, CComponent* clip, int64_t minFrame, int64_t maxFrame,
                       bool withinMoved, int64_t* overhangMs, bool sameIdCollides);

// 2 when any clip of `moved` collides with another
// moved clip or with `others`, else 0. Every clip gets its mark.
int TestCollision(const CTimeline* timeline, CComponentList* moved, const CComponentList* others,
                  int64_t* overhangMs, bool sameIdCollides);

// Removes the colliding clips of `list` with the clips linked to them;
// answers how many clips were removed.
int RemoveCollidingComponents(const CTimeline* timeline, CComponentList* list, const CComponentList* others,
                              bool sameIdCollides);

// 0 when `*offset` tracks down (or up) fits every clip, 1 when an offset
// nearer 0 does (written to *offset), 2 when none does (*offset = 0). Only
// clips of `type` move when it is not 0.
int AdjustTrackOffset(const CTimeline* timeline, CComponentList* clips, int* offset, int32_t type);

// The first track of `timeline` that can hold `clip`; -1 when none can.
int32_t FindTrackForComponent(const CTimeline* timeline, const CComponent* clip);
