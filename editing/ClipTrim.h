#pragma once
// Where clips begin and end: the in and out trims of a drag, the trims to
// the play position, the extension into the neighbouring gap, the trim of a
// picked clip and the razor cut.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

class CProject;
class PlayKernel;

constexpr const char* kTrimInUndoLabel = "Trim In";
constexpr const char* kTrimOutUndoLabel = "Trim Out";
constexpr const char* kTrimClipUndoLabel = "Trim Clip";
constexpr const char* kTrimInOnPlayheadUndoLabel = "TrimIn";
constexpr const char* kTrimOutOnPlayheadUndoLabel = "TrimOut";
constexpr const char* kExtendLeftUndoLabel = "Extend Left";
constexpr const char* kExtendRightUndoLabel = "Extend Right";
constexpr const char* kScissorUndoLabel = "Scissor";

// The picked clip of "Match Frame", whose new trim "UpdateFromTrimClip" applies.
extern CComponent g_TrimClip;
// The clip a razor or speed tool acts on.
extern CComponent g_ToolClip;

// One step of an edge drag on `copies` (the clips as they were at the
// press): the drag from `anchorFrame` to `*currentFrame` may leave no clip
// shorter than one frame (`*currentFrame` is held back and *blocked set to
// 1 where one would be); with `everyClip` each clip that reaches the limit
// holds the drag back, else the first one does.
void LimitEdgeTrim(CComponentList* copies, double anchorFrame, double* currentFrame, bool outEdge, bool everyClip,
                   int* blocked);

// Moves the in (or out) point of every copy by the drag, clamped by the
// media; `varSpeed` keeps the media used and changes the speed instead.
// Answers the frame the first copy's edge landed on.
double ApplyEdgeTrim(CComponentList* copies, double anchorFrame, double currentFrame, bool outEdge, bool varSpeed);

// The trim to the play position `playMs` of the clips of `selected` on
// `timeline`: each selected clip that is unlinked, or linked but cut loose
// from its partner (unsynced, not sharing its source) with the play position
// inside it, trims every clip of its link group that holds the position.
// Answers the number of clips trimmed.
int TrimToPlayhead(CTimeline* timeline, const CComponentList* selected, int64_t playMs, bool outEdge);

// Extends the selected clips into the gap before (or after) each: all of
// them to the latest gap start (earliest gap end), so that they line up.
// A clip without a gap beside it is left alone. Answers the clips changed.
int ExtendToGap(CTimeline* timeline, const CComponentList* selected, bool right);

// Cuts `clip` of `timeline` at `t` ms: the left piece keeps the id, the
// right piece joins the same track with a fresh id, taking `sharedId` as
// its id (unlinked clip) or linked id (linked clip), so that the right
// pieces of a group stay linked. Nothing unless t lies strictly inside the
// clip on the frame grid. Answers 1 when cut.
int SplitTimelineClip(CTimeline* timeline, int64_t t, const CComponent* clip, int64_t sharedId, PlayKernel* kernel);

// Cuts every clip of `clip`'s link group at `t`, with one undo entry
// "Scissor". Answers as RunClipEdit.
int ScissorAt(CProject* project, PlayKernel* kernel, int64_t timelineId, int64_t t, const CComponent* clip,
              const CComponentRange* range);

// The picked clip's trim in and duration for its link group: with
// `preservePosition` the clips keep their start, else the start follows the
// trim in. `group` is changed in place; answers false when it would
// collide with the other clips of `timeline`.
bool ApplyTrimClip(const CTimeline* timeline, const CComponent& picked, const CComponent& work, bool preservePosition,
                   CComponentList* group);
