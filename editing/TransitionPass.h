#pragma once
// Transition clips on an effect track standing between two video tracks: one
// dissolve for every stretch where a shown clip of the upper track and a
// shown clip of the lower track overlap, kept in step after every edit.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

class CTrack;

// One transition clip per overlapping pair of `upper` and `lower` clips into
// `out` (emptied first); clips switched off take no part. The dissolve's
// direction is 1 when the lower clip starts inside the upper one.
int CollectOverlapTransitions(const CComponentList* upper, const CComponentList* lower, CComponentList* out);

// Fits the transitions of `effects` to `transitions`: an existing one that
// overlaps a new one takes its times and keeps its id and settings, each
// existing one serving one new one at most; new ones join the track; those of
// the range left over are removed. Answers the number of clips on the track.
int MergeTransitions(const CComponentList* transitions, CTrack* effects, const CComponentRange* range);

// Whether `clip` lies in `range`: it starts or ends in it, or spans it.
bool ComponentInRange(const CComponent& clip, const CComponentRange& range);

// The pass over every video, effect, video triplet of `timeline`; a null
// range takes all clips. The sound of the pictures follows as the settings
// say (fades cleared over the range, crossfades under the dissolves); each
// sound clip so changed is written into `timeline` and, when `changed` is
// given, listed there.
int UpdateTimelineTransitions(CTimeline* timeline, const CComponentRange* range, CComponentList* changed = nullptr);

// Deletes clips that cannot play (start at or after stop, no duration, before
// 0); clips that run past the timeline's end stay, and the timeline grows to
// hold them. Answers the number deleted.
int RemoveInvalidComponents(CTimeline* timeline);

// The record byte of a clip made by the transition pass.
constexpr uint8_t kTransitionMadeByPass = 1;
