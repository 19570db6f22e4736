#pragma once
// Small timelines for the cut tests, a one-line picture of their tracks and
// the invariants every cut must keep.

#include "model/Project.h"
#include "model/Timeline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cuttest {

struct ClipSpec {
    int track;
    const char* media;
    int64_t from;          // timeline frames
    int64_t to;
    bool on;
    int link = 0;          // clips with the same tag are linked to the first of them
    double speed = 1.0;
    int64_t trimFrames = 0;
    bool reverse = false;
};

// Tracks from kinds "V" and "A" in order; clips of 100 s media.
void Build(CTimeline* timeline, const std::string& kinds, const std::vector<ClipSpec>& clips);
CTimeline* NewTimeline(const std::string& kinds, const std::vector<ClipSpec>& clips);

// "V: a[0,40)+ b[40,100)- | A: ..." — media, frames, on (+) or off (-),
// and "@n" for the first media frame when it differs from the start.
std::string Describe(const CTimeline& timeline);

// Empty when `after` keeps every invariant of a cut against `before`.
std::string CheckInvariants(const CTimeline& before, const CTimeline& after);

// Undo and redo as the application does them: the state left goes on the
// other stack. False when the stack is empty.
bool UndoKeepingRedo(CProject& project);
bool RedoKeepingUndo(CProject& project);

// " One@0 Two@4000 | ...": each track's clip titles and starts (ms) in start order.
std::string Titles(const CTimeline& timeline);

} // namespace cuttest
