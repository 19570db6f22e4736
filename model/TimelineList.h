#pragma once
#include "model/LockedList.h"
#include "model/Timeline.h"

#include <cstdint>

class CTimelineList : public CLockedList<CTimeline> {
public:
    // Removes and deletes the first timeline with the id; 0 either way.
    int RemoveById(int64_t id);
    CTimeline* FindById(int64_t id) const;
};
