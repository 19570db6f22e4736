/*
 * Creates, copies, writes and reads a clip, which is one packed record followed by its level
 * points, effects and markers. The record carries the item counts of the three lists: Write
 * refreshes them before the record goes out, and Read uses them to know how many items to expect.
 * Read gathers everything in local objects and changes the clip only after the last list has been
 * read.
 */
#include "model/Component.h"

#include "model/IdGenerator.h"
#include "model/RecordIO.h"

#include <cstring>

namespace {

// The eight time fields that older files hold as int64 milliseconds.
const size_t kTimeFieldOffsets[] = {
    offsetof(CComponentData, trimIn),
    offsetof(CComponentData, duration),
    offsetof(CComponentData, start),
    offsetof(CComponentData, stop),
    offsetof(CComponentData, mediaStartTimecode),
    offsetof(CComponentData, frameDuration),
    offsetof(CComponentData, sourceIn),
    offsetof(CComponentData, sourceDuration),
};

// Copies a child list under both outer locks, destination first.
template <class List>
void CopyChildList(List& destination, const List& source)
{
    CLightLockHolder holdDestination(destination.m_OuterLock);
    CLightLockHolder holdSource(source.m_OuterLock);
    destination.CopyItemsFrom(source);
}

} // namespace

CComponentData::CComponentData()
{
    // Clears the packed record alone; the lists and the CObject base of a clip lie outside it.
    memset(static_cast<void*>(this), 0, sizeof(CComponentData));
    size = sizeof(CComponentData);
    id = CIdGenerator::NewId(ID_KIND_COMPONENT);
    speed = 1.0f;
    levelScale = 100.0f;
    volume = 20.0f;
    volume2 = 20.0f;
    pan = 50.0f;
    // New records hold their times as doubles, and this flag keeps Read from converting them.
    timesAreDoubles = 1;
}

CComponent::CComponent() = default;

CComponent& CComponent::operator=(const CComponent& other)
{
    // Going on with the same clip would also take each list's outer lock twice.
    if (this == &other)
        return *this;
    // A copy into a clip that holds the same record (a working copy brought
    // up to date) reads it and writes nothing.
    if (memcmp(static_cast<CComponentData*>(this), static_cast<const CComponentData*>(&other), sizeof(CComponentData))
        != 0)
        memcpy(static_cast<CComponentData*>(this), static_cast<const CComponentData*>(&other), sizeof(CComponentData));
    // The run-time values are copied besides the record, while m_Lock stays each clip's own. The
    // copy also takes over the id, so both clips then answer to the same one.
    m_TrackIndex = other.m_TrackIndex;
    memcpy(m_EditorValues, other.m_EditorValues, sizeof m_EditorValues);
    m_Disabled = other.m_Disabled;
    m_Spare0 = other.m_Spare0;
    memcpy(m_ItemFlags, other.m_ItemFlags, sizeof m_ItemFlags);
    memcpy(m_WorkValues, other.m_WorkValues, sizeof m_WorkValues);
    memcpy(m_Spare1, other.m_Spare1, sizeof m_Spare1);
    m_Spare2 = other.m_Spare2;
    CopyChildList(m_LevelPoints, other.m_LevelPoints);
    CopyChildList(m_Effects, other.m_Effects);
    CopyChildList(m_Markers, other.m_Markers);
    return *this;
}

int CComponent::Write(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // The counts must be right before the record is written, because the lists that follow are
    // read back by them.
    levelPointCount = m_LevelPoints.GetCount();
    effectCount = m_Effects.GetCount();
    markerCount = m_Markers.GetCount();
    if (WriteSizedRecord(stream, static_cast<const CComponentData*>(this), sizeof(CComponentData)) != 0)
        return -1;
    // A list that fails does not stop the ones after it, but the result stays -1.
    int result = 0;
    if (m_LevelPoints.Write(stream) != 0)
        result = -1;
    if (m_Effects.Write(stream) != 0)
        result = -1;
    if (m_Markers.Write(stream) != 0)
        result = -1;
    return result;
}

int CComponent::Read(FILE* stream)
{
    CComponentData record;   // defaults; its fresh id gives way to the stored one
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    // Older records hold integer bits in these fields: a stored integer 1500 becomes the double
    // 1500.0 in place. Setting the flag afterwards keeps the next load from converting the value
    // again.
    if (record.timesAreDoubles == 0) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
        for (size_t offset : kTimeFieldOffsets)
            ConvertInt64TimeToDouble(bytes + offset);
        record.timesAreDoubles = 1;
    }
    CLevelPointList points;
    CEffectList effects;
    CMarkerPointList markers;
    // The lists must be read in the order Write stores them, as each starts where the previous one
    // ended.
    if (points.Read(stream, record.levelPointCount) != 0)
        return -1;
    record.levelPointCount = points.GetCount();
    if (effects.Read(stream, record.effectCount) != 0)
        return -1;
    record.effectCount = effects.GetCount();
    if (markers.Read(stream, record.markerCount) != 0)
        return -1;
    record.markerCount = markers.GetCount();
    // No step from here on reports a failure, so the clip takes the record and all three lists
    // together.
    memcpy(static_cast<CComponentData*>(this), &record, sizeof record);
    m_LevelPoints.SwapItems(points);
    m_Effects.SwapItems(effects);
    m_Markers.SwapItems(markers);
    return 0;
}
