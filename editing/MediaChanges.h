#pragma once
// What an undo or redo asks of the clips' media: only clips whose source
// changed are reloaded, so stepping through the undo history during playback
// does not rebuild every source or drop every thumbnail.

#include "model/ComponentList.h"
#include "model/Timeline.h"

// Copies into `out` (with their track index) the clips of `after` that stand
// in `before` under the same id but play their media differently: another
// file, speed, direction, audio channel mode or shared-source channel. A clip
// new to the kernel gets its source when the kernel first binds it. Answers
// how many.
int CollectMediaChanges(const CTimeline& before, const CTimeline& after, CComponentList* out);

// The same for the enable bytes: the clips of `after` that stand in `before`
// under the same id and play or sound there while not here, or the reverse.
int CollectEnableChanges(const CTimeline& before, const CTimeline& after, CComponentList* out);
