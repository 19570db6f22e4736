/*
 * Gives the locked list of CTimeline objects its own type name.
 */
#pragma once
#include "model/LockedList.h"
#include "model/Timeline.h"

class CTimelineList : public CLockedList<CTimeline> {
};
