#pragma once
// Taking clips out of a timeline: delete, cut to the clip clipboard, ripple
// delete, slice at the play position, and dropping the picture or the sound
// of clips that carry both. Each edit reads the project's timeline once,
// makes its undo entry from that copy, changes the same copy and writes it
// back once, as the live cut does, so the kernel's prepare thread only ever
// copies a whole timeline from before or after the edit.

#include "editing/ClipSplit.h"
#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

class CProject;
class PlayKernel;

constexpr const char* kDeleteUndoLabel = "Delete";
constexpr const char* kCutUndoLabel = "Cut";
constexpr const char* kRippleDeleteUndoLabel = "RippleDelete";
constexpr const char* kSliceUndoLabel = "Slice";
constexpr const char* kRemoveAudioUndoLabel = "Remove Audio";
constexpr const char* kRemoveVideoUndoLabel = "Remove Video";

// A gap as the drag context holds it: frame numbers at the default frame
// rate, and the index of the track it belongs to.
struct CGapSpan {
    double startFrame = -1;
    double endFrame = -1;
    int32_t track = 0;
};

// Timeline copies ----------------------------------------------------------
// (The link groups, clip look-ups and the write-back are the moves' and
// trims' own: editing/ClipMoveEdit.h.)

// Deletes every clip of the editor's tracks whose id is that of a listed
// clip; answers how many were deleted.
int RemoveComponentsFromTimeline(CTimeline* timeline, const CComponentList* clips);


// Whether a clip is sliced by itself: it is unlinked, or unsynced from its
// partner and playing from a source of its own.
bool SlicesOnItsOwn(const CComponent& clip);

// Slices at `timeMs` each listed clip that slices on its own and runs more
// than half a frame on either side of the time, with its whole link group.
// Answers the number of clips split.
int SliceTimeline(CTimeline* timeline, const CComponentList* clips, int64_t timeMs);

// Unsyncs every clip of the listed clips' link groups whose media has both
// picture and sound; those of them of `removedType` (audio or video) leave
// the timeline and are copied
// into `removed` when given. Answers the number unsynced.
int SeparateAudioVideo(CTimeline* timeline, const CComponentList* clips, int32_t removedType, CComponentList* removed);

// Project edits --------------------------------------------------------------
// Each answers -1 without a project or the timeline, else what it says.

// Deletes the listed clips, the transition pass running over their span
// widened by `widen` (ms; ignored when its ends are equal). With a label the
// undo entry is made first, only when something is deleted. Answers the
// number deleted.
int RemoveProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* clips,
                            const CComponentRange* widen, const char* undoLabel);

// Copy, and the first step of Cut: the clip clipboard gets copies of
// `selected`, the drag's list of clips that stay copies of `unselected`.
void CopyToClipClipboard(const CComponentList* selected, const CComponentList* unselected);

// "Cut": the clipboard takes copies of `selected`, the static clips copies of
// `unselected`, the valid drag clips are emptied, then the selected clips are
// deleted under "Cut". Answers the number deleted.
int CutProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* selected,
                         const CComponentList* unselected, const CComponentRange* widen);

// "RippleDelete": the link group of `current` is deleted and the gap it
// leaves closed, on all tracks or on the current clip's track only, as one
// edit with one undo entry. A close that would collide changes nothing (the
// clips that would have moved are copied into `moved`). Answers a
// GAP_DELETE_* outcome (NOTHING: deleted, nothing after the gap to move), or
// -1 also when `current` is not there.
int RippleDeleteComponent(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponent* current,
                          const CComponentRange* widen, bool singleTrack, CComponentList* moved);

// "Slice" at `timeMs`; no undo entry for an empty list. Answers the number
// of clips split.
int SliceProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* clips,
                           int64_t timeMs, const CComponentRange* widen);

// "Remove Audio" (removedType audio) or "Remove Video" (video) on the
// selected clips; no undo entry for an empty selection. The kept halves play
// on their own: the kernel rebuilds their sources and pauses. Answers the
// number of clips removed.
int RemoveProjectAudioOrVideo(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* selected,
                              int32_t removedType);
