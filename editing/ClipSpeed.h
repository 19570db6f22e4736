#pragma once
// A new playback speed for clips: either the clip keeps its start and the
// media it plays and its length on the timeline follows the speed, or it
// keeps its place and length and plays more or less of its media, never
// past the media's end. Clips that would then overlap a neighbour keep their
// old speed.

#include "model/ComponentList.h"

#include <cstdint>
#include <vector>

class CProject;
class PlayKernel;

constexpr const char* kSpeedUndoLabel = "Speed change";

struct ClipSpeedChange {
    float percent = 100.0f;      // clamped to 1 .. 20000
    int keepDuration = 0;
    // Written only when set: a dialog that offered its remembered values
    // leaves each clip its own unless the user changed them.
    bool setFrameMode = false;
    int frameMode = 0;
    bool setTrimmer = false;
    int trimmer = 0;
};

struct ClipSpeedOutcome {
    int collided = 0;            // clips left at their old speed
    int clamped = 0;             // clips that now play their media to its end
};

// Changes the speed of the clips of `ids` in timeline `timelineId`, with one
// undo entry "Speed change" when a clip changed. `written` receives the
// clips as written. Answers 1 when written, 0 when no clip changed, -1
// without a project or the timeline.
int ChangeProjectSpeed(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                       const ClipSpeedChange& change, CComponentList* written, ClipSpeedOutcome* outcome);

// The clip's timing at speed `s` (1.0 normal), as the command gives it;
// answers whether its used media had to be cut to the media's end.
bool ApplyClipSpeed(CComponent* clip, double s, bool keepDuration);
