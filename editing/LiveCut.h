#pragma once
// One live cut on the project: the project's timeline is cut in place under
// its list's lock, so the kernel's prepare thread only ever copies a whole
// timeline from before or after the cut.

#include <cstdint>

class CProject;
class PlayKernel;

// The undo label; "%d" is the camera number from 1.
constexpr const char* kMulticamUndoLabel = "Multicam %d";
// Shown in the status bar when the chosen angle has no clip at the play time.
constexpr const char* kMulticamNoClipText = "Camera %d has no clip at the play position";

// Cuts timeline `timelineId` of `project` to `camera` (0-based) at output
// frame `playFrame`; a MULTICAM_CUT_* outcome, MULTICAM_CUT_NO_ANGLE also for
// a missing project or timeline. An undo entry holding the timeline from
// before the cut is made for every cut that finds the angle's clip. The
// kernel, when given, hears of the new timeline and the new enable bytes.
int LiveCutToCamera(CProject* project, PlayKernel* kernel, int64_t timelineId, int32_t camera, int64_t playFrame);
