#pragma once
// The write-back that moves, trims and cuts of clips share: the project's
// timeline is read once, changed on a copy and written back once, with the
// undo entry holding the timeline from before the edit, so the kernel's
// prepare thread only ever copies a whole timeline from before or after.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>
#include <functional>

class CProject;
class PlayKernel;

// Said when an edit's result would overlap the clips that stay.
constexpr const char* kObjectCollisionText = "Object Collision";
constexpr const char* kObjectCollisionCaption = "Warning";

// Reads timeline `timelineId` of `project` into a copy and lets `edit` change
// it. When `edit` answers true: the undo entry `label` (none for null) is
// pushed with the timeline as it was, the transition pass runs over `range`
// (all clips for null), the copy is written back and the kernel hears of
// it. Answers 1 when written, 0 when `edit` declined, -1 without a project
// or the timeline. `result`, when given, receives the timeline written.
int RunClipEdit(CProject* project, PlayKernel* kernel, int64_t timelineId, const char* label,
                const CComponentRange* range, const std::function<bool(CTimeline&)>& edit,
                CTimeline* result = nullptr);

// Writes every clip of `clips` over the clip with its id in `timeline`; with
// `moveTracks` a clip whose run-time track index names another track goes
// there. Answers the number of clips written.
int WriteClipsToTimeline(CTimeline* timeline, CComponentList* clips, bool moveTracks);

// Copies of the clips of `timeline` with their run-time track index: those
// whose id or linked id is `id`, or (when `id2` is not 0) whose id or linked
// id is `id2`; an unsynced clip only when `type` is 0 or its type. Appends.
int CollectLinkGroup(const CTimeline* timeline, int64_t id, int64_t id2, int32_t type, CComponentList* out);

// Copies of every clip of `timeline` whose id is not in `exclude`, with the
// run-time track index; appends.
int CollectClipsNotIn(const CTimeline* timeline, const CComponentList* exclude, CComponentList* out);

// `to` := a copy of `from`, each list under its own lock in turn.
void CopyClipList(CComponentList* to, CComponentList* from);

// The clip of `timeline` with `id`, or null.
CComponent* FindTimelineClip(const CTimeline* timeline, int64_t id, int32_t* trackIndex = nullptr);

// The timeline end of a clip: start + duration / speed (speed 0 counts as 1).
double ClipEndMs(const CComponent& clip);
