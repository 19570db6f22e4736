#pragma once
#include "model/Timeline.h"

// Reads a timeline file that is taken in whole (a file opened or imported
// into the project): unlike a project's own damaged file, which loads what
// it holds, a file cut short or followed by anything is refused. out is
// changed only on success; 0, or -1.
int ReadWholeTimelineFile(const char* path, CTimeline* out);
