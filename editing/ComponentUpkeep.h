#pragma once
// Adding clips to a timeline copy: pasted, dropped or restored clips join
// the tracks their run-time track index names.

#include "model/ComponentList.h"
#include "model/Timeline.h"

class PlayKernel;

// Appends copies of `clips` to the tracks of `timeline` named by their
// run-time track index; clips naming no track are left out. With `newIds`
// every added clip gets a fresh id, which its listed clip takes too, and
// the links among the listed clips follow the new ids. A clip without a
// scale mode takes the "iAutoResizeClip" and "iAutoARResize" settings when
// `kernel` reports an output size. Answers the number of clips added.
int AddComponentsToTimeline(CTimeline* timeline, CComponentList* clips, bool newIds, PlayKernel* kernel);
