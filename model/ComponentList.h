#pragma once
#include "model/Component.h"
#include "model/LockedList.h"

#include <cstdint>
#include <vector>

// A clip time range, ms.
struct CComponentRange {
    int64_t from;
    int64_t to;
};

class CComponentList : public CLockedList<CComponent> {
public:
    CComponentList() = default;
    CComponentList(const CComponentList&) = delete;
    // Deep copy; the caller holds the source's outer lock.
    CComponentList& operator=(const CComponentList& source);

    CComponent* FindById(int64_t id) const;
    int RemoveById(int64_t id, uint8_t withLinked);
    // -1 when the index is outside the list; else the clip leaves the list
    // undeleted and the caller owns it.
    int DetachAt(int32_t index);
    int GetExtent(int64_t* earliest, int64_t* latest) const;
    int GetTimeRange(CComponentRange* range, int64_t from, int64_t to) const;
    // Takes no lock: the caller holds the owner's.
    int CollectByIds(int64_t id1, int64_t id2, int32_t type, std::vector<CComponent*>* out) const;
    int Sort(int32_t key, int32_t parameter);

    int32_t m_SortKey = -1;
    int32_t m_SortParam = 0;
};
