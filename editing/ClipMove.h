#pragma once
// Where a set of clips lands when it is shifted by frames and tracks: the
// track offset that fits, the collision test against the clips that stay,
// the search for free sound tracks for a picture's linked sound, and the
// one-frame moves of the editor's drag list.

#include "editing/SortGroupList.h"
#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>
#include <functional>

class CProject;
class PlayKernel;

constexpr const char* kMoveUndoLabel = "Move";
constexpr const char* kMoveGroupUndoLabel = "Move Group";

struct MovePlacement {
    int frameDelta = 0;         // frames later (negative: earlier)
    int trackDelta = 0;         // tracks down (negative: up)
    int pressClipType = 0;      // type of the clip the drag started on
    int firstAudioTrack = 0;    // the block of sound tracks
    int audioTrackCount = 0;
};

// The pointer frame of a move step after snapping: the start of the moved
// span (pointer + `frameOffset`) snaps in preference to its end (pointer +
// `endOffset`); `findSnap` answers the snap frame near a frame, or -1.
double SnapMoveFrame(double currentFrame, double frameOffset, double endOffset,
                     const std::function<int64_t(int64_t)>& findSnap);

// Shifts `copies` (clips with their run-time track index) as `move` says
// and tests them against `staying` and the timeline's bounds. A picture
// with one or two linked sound clips whose sound collides looks for sound
// tracks above, then below; other clips moved by one track that collide
// try the opposite direction once. Answers the last collision result:
// below 2 the copies stand on a free place, 2 or more they collide.
int PlaceMovedClips(const CTimeline* timeline, CComponentList* copies, const MovePlacement& move,
                    CSortGroupList* staying);

// Moves the clips of `dragged` by `frames` on timeline `timelineId`, as the
// one-frame keys do: each clip is taken as the timeline holds it now (clips
// no longer there are left out), the other clips stay, and the result is
// written with the undo entry `label` when it collides with nothing. Answers
// 1 when written, 0 when blocked or nothing to move, -1 without the
// timeline. `placed` receives the moved clips as written.
int MoveClipsByFrames(CProject* project, PlayKernel* kernel, int64_t timelineId, CComponentList* dragged,
                      const MovePlacement& move, CComponentList* placed, const char* label = kMoveUndoLabel);

// Writes moved clips (run-time track index naming their new track) with the
// undo entry `label`; the transition pass covers `range`. Answers as
// RunClipEdit.
int WriteMovedClips(CProject* project, PlayKernel* kernel, int64_t timelineId, CComponentList* moved,
                    const CComponentRange* range, const char* label);

// A move into a gap too short for the moved clips: how the room is made.
enum : int {
    INSERT_RIPPLE_FOLLOWING = 0,
    INSERT_RIPPLE_EARLIER = 1,
    INSERT_SHIFT_FOLLOWING = 2,
    INSERT_SHIFT_EARLIER = 3,
    INSERT_TRIM_HEAD = 4,
    INSERT_TRIM_TAIL = 5,
    INSERT_TRIM_BOTH = 6,
};

struct InsertMoveGap {
    double gapStartMs = 0;      // the gap under the pointer
    double gapEndMs = 0;
    double dragLengthMs = 0;    // length of the moved clips
    double timelineLengthMs = 0;
    int track = 0;              // the track under the pointer
    int trackDelta = 0;         // from the press to that track
};

// The overflow of the gap, ms, and which of the four shift options leave
// every clip inside the timeline: allowed[option] for options 0 to 3.
int64_t InsertMoveOverflow(const InsertMoveGap& gap, const CComponentList* others, int allowed[4]);

// Fills `changed` (clips that move: the moved clips placed in the gap and
// the others shifted by the overflow) and `kept` (the others that stay) for
// `option`. `link` gives a clip's link group for the single-track shifts.
int PlanInsertMove(const InsertMoveGap& gap, int option, const CComponentList* moved, const CComponentList* others,
                   const CTimeline* timeline, CComponentList* changed, CComponentList* kept);
