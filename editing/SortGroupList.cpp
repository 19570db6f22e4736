/*
 * Sorts clips by track into groups of plain records and tests a block of moved clips against them.
 * Build copies each clip's times, flags and id into a record, files it under the clip's track
 * index and sorts every group by start; TestGroupMoveCollision then looks up one group per moved
 * clip and stops early thanks to that order. The records are snapshots, so a later change to a
 * clip shows only after another Build. Groups own their records and the group list owns its
 * groups, all through raw pointers that the destructors and RemoveAll delete.
 */
#include "editing/SortGroupList.h"

#include "editing/ClipCollision.h"
#include "editing/EditFrames.h"
#include "model/SaturatingCast.h"

#include <utility>

CSortGroupList g_MoveGroupSet;

namespace {

struct SortEntry {
    int32_t trackIndex;
    int32_t index;
    int64_t stop;
    int64_t start;
};

// Quicksort on the start: the middle entry is the pivot.
void QuickSort(std::vector<SortEntry>& entries, int lo, int hi)
{
    if (lo >= hi)
        return;
    // Parking the pivot at lo lets the partition run over lo + 1 to hi. Taking it from the middle
    // splits input that is already in order evenly, where the first entry would give one recursion
    // level per entry.
    std::swap(entries[static_cast<size_t>(lo)], entries[static_cast<size_t>((lo + hi) / 2)]);
    const int64_t pivot = entries[static_cast<size_t>(lo)].start;
    int left = lo + 1, right = hi;
    while (true) {
        while (left <= right && entries[static_cast<size_t>(left)].start <= pivot)
            ++left;
        while (left <= right && entries[static_cast<size_t>(right)].start > pivot)
            --right;
        if (left > right)
            break;
        std::swap(entries[static_cast<size_t>(left)], entries[static_cast<size_t>(right)]);
    }
    // Here right is the last entry whose start is not above the pivot, so this swap puts the pivot
    // in its final place. Starts 30, 10, 20 become 10, 30, 20 after the first round, and the right
    // part then yields 10, 20, 30.
    std::swap(entries[static_cast<size_t>(lo)], entries[static_cast<size_t>(right)]);
    QuickSort(entries, lo, right - 1);
    QuickSort(entries, right + 1, hi);
}

} // namespace

void CSortData::SetFromComponent(const CComponent* clip)
{
    // A null clip leaves the record as it was.
    if (clip == nullptr)
        return;
    trackIndex = clip->m_TrackIndex;
    sharedSource = clip->sharedAudio;
    unsynced = clip->unsynced;
    trackDisabled = clip->m_Disabled;
    type = clip->type;
    id = clip->id;
    start = SaturatingInt64(clip->start);
    stop = SaturatingInt64(clip->stop);
    startFrame = EditFrameOf(clip->start);
    stopFrame = EditFrameOf(clip->stop);
}

CSortDataList::~CSortDataList()
{
    for (CSortData* record : m_Records)
        delete record;
}

const CSortData* CSortDataList::GetAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Records.size())
        return nullptr;
    return m_Records[static_cast<size_t>(index)];
}

void CSortDataList::Sort(int parameter)
{
    CLightLockHolder hold(m_InnerLock);
    m_SortParam = parameter;
    m_SortMode = 8;
    if (m_Records.size() < 2)
        return;
    // The sort moves small value entries and then rebuilds the pointer list from their indexes.
    // The records stay where they are in memory, so pointers to them remain valid.
    std::vector<SortEntry> entries;
    entries.reserve(m_Records.size());
    for (size_t i = 0; i < m_Records.size(); ++i)
        entries.push_back({m_Records[i]->trackIndex, static_cast<int32_t>(i), m_Records[i]->stop, m_Records[i]->start});
    QuickSort(entries, 0, static_cast<int>(entries.size()) - 1);
    std::vector<CSortData*> sorted;
    sorted.reserve(entries.size());
    for (const SortEntry& e : entries)
        sorted.push_back(m_Records[static_cast<size_t>(e.index)]);
    m_Records = std::move(sorted);
}

CSortGroupList::~CSortGroupList() { RemoveAll(); }

void CSortGroupList::RemoveAll()
{
    CLightLockHolder hold(m_InnerLock);
    for (CSortDataList* group : m_Groups)
        delete group;
    m_Groups.clear();
}

CSortDataList* CSortGroupList::GetAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Groups.size())
        return nullptr;
    return m_Groups[static_cast<size_t>(index)];
}

CSortDataList* CSortGroupList::FindGroup(int key) const
{
    // From the back: clips come in track order, so the last group is the likely one.
    for (size_t i = m_Groups.size(); i-- > 0;)
        if (m_Groups[i]->m_GroupKey == key)
            return m_Groups[i];
    return nullptr;
}

int CSortGroupList::Build(CComponentList* clips)
{
    if (clips == nullptr)
        return -1;
    // RemoveAll takes and releases m_InnerLock itself before the block below takes it. Group and
    // record pointers fetched before this call dangle afterwards.
    RemoveAll();
    {
        CLightLockHolder holdClips(clips->m_OuterLock);
        CLightLockHolder hold(m_InnerLock);
        for (int32_t i = 0; const CComponent* clip = clips->GetAt(i); ++i) {
            CSortDataList* group = FindGroup(clip->m_TrackIndex);
            if (group == nullptr) {
                group = new CSortDataList;
                group->m_GroupKey = clip->m_TrackIndex;
                group->m_Type = clip->type;
                group->m_SortMode = 8;
                m_Groups.push_back(group);
            }
            auto* record = new CSortData;
            record->position = i;
            record->SetFromComponent(clip);
            group->m_Records.push_back(record);
        }
    }
    // The early break in TestGroupMoveCollision relies on this order, so records must not be added
    // after it without another sort.
    for (CSortDataList* group : m_Groups)
        group->Sort(0);
    return 0;
}

int TestGroupMoveCollision(const CTimeline* timeline, CComponentList* moved, CSortGroupList* groups,
                           int64_t* overhangMs)
{
    if (moved == nullptr || groups == nullptr)
        return 0;
    CLightLockHolder holdMoved(moved->m_OuterLock);
    if (moved->GetCount() == 0)
        return 0;
    // Without a timeline there is no end to run past, hence the largest value as limit.
    const int64_t maxFrame = timeline != nullptr ? EditFrameOf(timeline->length) : INT64_MAX;
    bool hit = false;
    for (int32_t i = 0; CComponent* clip = moved->GetAt(i); ++i) {
        CollisionMark(*clip) = COLLISION_NONE;
        // The call stands before `|| hit` so that it runs for every clip. The other way round, the
        // first hit would leave later clips without their own test.
        hit = TestClipCollision(moved, clip, 0, maxFrame, true, overhangMs, false) || hit;
    }
    // A hit within the block or at the timeline's limits settles the answer, so the groups are not
    // read and the marks come from the first pass alone.
    if (hit)
        return 2;
    CLightLockHolder holdGroups(groups->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = moved->GetAt(i); ++i) {
        const CSortDataList* group = groups->FindGroup(clip->m_TrackIndex);
        if (group == nullptr)
            continue;
        const int64_t from = EditFrameOf(clip->start), to = EditFrameOf(clip->stop);
        for (const CSortData* record : group->m_Records) {
            if (record->id == clip->id)
                continue;
            // Sorted by start: nothing further on can overlap.
            if (record->startFrame >= to)
                break;
            // Touching ends do not collide. For a clip on frames 100 to 200, a record of 50 to 100
            // passes here, one of 200 to 250 ends the loop above, and one of 150 to 180 is an
            // overlap.
            if (record->stopFrame > from) {
                CollisionMark(*clip) = COLLISION_OVERLAP;
                hit = true;
                break;
            }
        }
    }
    return hit ? 2 : 0;
}
