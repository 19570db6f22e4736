#pragma once
// The clips that stay in place during a block move, grouped by track and
// sorted by start once at the start of the move, so that every step of the
// move tests its clips against one track's records only.

#include "model/ComponentList.h"
#include "model/LightLock.h"
#include "model/Timeline.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

struct CSortData {
    int32_t trackIndex = 0;     // the clip's run-time track index
    int32_t position = 0;       // index of the clip in the list built from
    int32_t sharedSource = 0;
    int32_t unsynced = 0;
    int32_t trackDisabled = 0;
    int32_t type = 0;
    int64_t id = 0;
    int64_t start = 0;          // ms, truncated
    int64_t stop = 0;
    int64_t startFrame = 0;
    int64_t stopFrame = 0;

    void SetFromComponent(const CComponent* clip);
};

// One track's records.
class CSortDataList : public CObject {
public:
    CSortDataList() = default;
    ~CSortDataList() override;
    CSortDataList(const CSortDataList&) = delete;
    CSortDataList& operator=(const CSortDataList&) = delete;

    // Ascending start; the order of equal starts is not kept.
    void Sort(int parameter);
    int GetCount() const { return static_cast<int>(m_Records.size()); }
    const CSortData* GetAt(int index) const;

    int m_GroupKey = 0;
    int m_Type = 0;
    int m_SortMode = -1;        // 8 once built or sorted
    int m_SortParam = 0;
    std::vector<CSortData*> m_Records;
    CLightLock m_OuterLock;
    CLightLock m_InnerLock;
};

class CSortGroupList : public CObject {
public:
    CSortGroupList() = default;
    ~CSortGroupList() override;
    CSortGroupList(const CSortGroupList&) = delete;
    CSortGroupList& operator=(const CSortGroupList&) = delete;

    // -1 for a null list; else the groups are made anew from `clips`.
    int Build(CComponentList* clips);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_Groups.size()); }
    CSortDataList* GetAt(int index) const;
    CSortDataList* FindGroup(int key) const;

    std::vector<CSortDataList*> m_Groups;
    CLightLock m_OuterLock;     // held by the group-move test while it reads
    CLightLock m_InnerLock;
};

// The clips that stay in place during the move under way.
extern CSortGroupList g_MoveGroupSet;

// 2 when a clip of `moved` collides with another moved clip, leaves the
// timeline or overlaps a record of its track in `groups` (records with the
// clip's id skipped), else 0. Every clip gets its collision mark.
int TestGroupMoveCollision(const CTimeline* timeline, CComponentList* moved, CSortGroupList* groups,
                           int64_t* overhangMs);
