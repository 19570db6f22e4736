#pragma once
// Markers of clips: the play position in a clip's media time, the marker
// commands on a timeline copy, the cuts of a split on markers and the
// bounded reading of a marker text file.

#include "model/Component.h"
#include "model/Timeline.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// The one conversion between the timeline and a clip's media for markers:
// media = trim in + (t - start) x speed; t = start + (m - trim in) / speed
// (speed 0 counts as 1).
double MarkerMediaTime(const CComponent& clip, double timelineMs);
double MarkerTimelineTime(const CComponent& clip, double mediaMs);

// The marker time of the play position `playMs` for `clip`: its media time
// in whole ms on the frame grid, never negative.
int64_t PlayMarkerTime(const CComponent& clip, double playMs);

enum MarkerCommand {
    MARKER_TOGGLE,          // remove the marker at the position, else add one
    MARKER_ADD,
    MARKER_REMOVE_AT,
    MARKER_REMOVE_SELECTED,
    MARKER_REMOVE_ALL,
};

// Applies `command` at play position `playMs` to the clip; `selectedNumbers`
// are the numbers of the markers the user selected (for MARKER_REMOVE_SELECTED).
// True when the clip's markers changed.
bool ApplyMarkerCommand(CComponent* clip, MarkerCommand command, double playMs,
                        const std::vector<int32_t>& selectedNumbers);

// The timeline times at which a split on markers cuts `clip`, latest first,
// each strictly inside the clip's span; equal times appear once.
std::vector<int64_t> MarkerSplitTimes(const CComponent& clip);

// Splits clip `id` of `timeline` and its link group at each of its markers,
// from the last to the first, reading the group again before each cut.
// Answers the number of cut positions applied.
int SplitClipOnMarkers(CTimeline* timeline, int64_t id);

// Most markers one clip takes from a file.
constexpr int32_t kMaxImportedMarkers = 10000;

// Reads a marker text file into `out` for a clip whose media lasts
// `sourceLengthMs` (0: unknown, no upper bound): times outside 0..length are
// dropped, names lose their control characters, equal times are kept once,
// the list is sorted and numbered when numbers repeat, and at most
// kMaxImportedMarkers are kept. Answers the number of markers read, -1 when
// the stream is missing.
int ImportMarkerText(FILE* stream, double sourceLengthMs, CMarkerPointList* out);
