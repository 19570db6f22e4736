#pragma once
// Repository clips put onto a timeline: where a paste places them, and the
// clips a drop onto a clip replaces it with. Both work on copies; the
// editor view writes what they answer.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>

enum : int {
    PASTE_PLACED = 0,
    // The sound of a clip pair would need a track past the last audio track.
    PASTE_AUDIO_OVERFLOW = 2,
    // A stored lane names no track, or one that cannot hold the clip, or a
    // clip has no length: no place helps, nothing is pasted.
    PASTE_NO_TRACK = 3,
};

struct PasteOutcome {
    int dropped = 0;            // clips left out because they collided
    int audioOverflow = 0;      // the sound ran out of audio tracks
};

// The span (ms) from the earliest start to the latest stop of `clips`.
double PasteSpan(const CComponentList* clips);

// Places `work` (absolute times; the audio source index is each clip's lane
// below its group's track) at `dropMs` on the tracks from `currentTrack`,
// moves the sound of a clip pair down until it fits, and drops what still
// collides with `others` together with its linked clips. `timeline` must
// already hold the pasted span. Answers PASTE_NO_TRACK before moving any
// clip, else the number of clips dropped (PASTE_PLACED for none); a pair
// whose sound ran out of audio tracks sets `audioOverflow`.
int PlaceRepositoryClips(const CTimeline* timeline, CComponentList* work, const CComponentList* others, double dropMs,
                         int currentTrack, PasteOutcome* outcome);

// What a drop onto a target clip finds around it.
struct ReplaceSituation {
    const CComponent* target = nullptr;
    double space = 0;           // the gap the target stands in, ms
    double targetLength = 0;
    double sourceLength = 0;
    double sourceAvailable = 0;
    bool sourceDurationAllowed = true;
    bool targetDurationAllowed = true;
    bool ask = false;           // lengths or effects differ: the dialog asks
};

// False without the target in `others`.
bool StudyReplace(const CTimeline* timeline, const CComponentList* moved, const CComponentList* others,
                  int64_t targetId, ReplaceSituation* out);

enum : int {
    REPLACE_DONE = 0,
    REPLACE_NO_TARGET = -1,
    REPLACE_COLLISION = 1,      // too many clips, or the result collides
    REPLACE_NO_LENGTH = 2,      // a replacement would have no length
};

// The clips that replace the target's link group: each takes the id, linked
// id, start and track of the group clip it replaces, so writing it updates
// that clip; group clips no moved clip matches stay. `durationOption` 1
// takes the target's length; `effectOption` 0 the target's effects (and its
// speed), 1 the first moved clip's, 2 none.
int BuildReplacement(const CTimeline* timeline, const CComponentList* moved, const CComponentList* others,
                     int64_t targetId, int durationOption, int effectOption, CComponentList* out);
