#pragma once
// Clips going into a repository and coming out of it onto a timeline: the
// copies a repository keeps, the tracks dragged repository clips start on,
// and the speed the clips brought in may be given.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

// The clip's length on the timeline at its speed (speed 0 counts as 1).
double TimelineLengthOf(const CComponent& clip);

// Whether `member` belongs to `clip`'s link group: the clip itself, its
// partner, or a clip linked to it or sharing its link.
bool IsInLinkGroup(const CComponent& member, const CComponent& clip);

// Copies of `selected` for a repository, each from 0 to its length. A clip
// linked in sync brings its partners from `timelineClips`, so the link
// stays whole; a link whose partner is not copied (its sound removed, a
// partner left on the timeline) is cleared. Answers the number of copies.
int MakeRepositoryCopies(const CComponentList* selected, const CComponentList* timelineClips, CComponentList* out);

// Appends copies of `from` to `to`, each with a fresh id; links among them
// follow the new ids, links to clips outside the list are cleared.
int AppendWithNewIds(const CComponentList* from, CComponentList* to);

// Gives every dragged clip the first track that holds its type, moved down
// by its shared-source flag when that track holds the type too. Clips no
// track holds leave the list (answered); `*firstTrack` is the first index
// given, -1 for none.
int AssignRepositoryTracks(const CTimeline* timeline, CComponentList* dragged, int* firstTrack);

// The speed of the remembered "iDefaultSpeedChange" (x 10000): clamped as
// the speed dialog clamps its percentage, so 0 gives the slowest speed.
double StoredSpeedFactor(int32_t stored);

struct RepositorySpeed {
    double factor = 1.0;        // 1.0 normal
    int frameMode = 0;
    int trimmer = 0;
    int keepDuration = 0;
};

// Drops the audio clips of `clips`, gives the others the frame mode,
// trimmer value and speed, laid end to end from the first when `chain`.
int AdaptClipsToSpeed(CComponentList* clips, const RepositorySpeed& speed, bool chain);

// The effects a pasted or replacing clip takes from another clip.
void CopyClipEffects(CComponent* to, const CComponent* from);
