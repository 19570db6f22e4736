#pragma once
// What the move and trim tests share: the project's one timeline, its clips
// by place, undo as the application does it, and the faults no edit may
// leave in a timeline.

#include "model/ComponentList.h"
#include "model/Project.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace edittest {

int64_t TimelineIdOf(CProject& project);
CTimeline* Current(CProject& project, CTimeline* copy);
// The project's timeline as cuttest::Describe writes it.
std::string Now(CProject& project);
// Restores the timeline of the top undo entry; false when there is none.
bool Undo(CProject& project);
// Empty when no track has overlapping clips, clips off the frame grid,
// shorter than a frame, before 0 or of a kind the track cannot hold.
std::string CheckTimeline(const CTimeline& timeline);
// Copies of the clips named by (track, index on the track), with their track index.
void TakeClips(CProject& project, const std::vector<std::pair<int, int>>& which, CComponentList* out);

} // namespace edittest
