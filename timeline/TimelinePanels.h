#pragma once
// The panels around the editor view: the zoom panel and the time ruler of
// each timeline dialog, and the transport panel under the tabs.

#include "timeline/TimelineTimeBand.h"
#include "timeline/TimelineTool.h"
#include "timeline/TimelineZoom.h"
