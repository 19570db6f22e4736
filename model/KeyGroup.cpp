/*
 * Stores, loads and copies a key group as one fixed-size record followed by its level points.
 */
#include "model/KeyGroup.h"

#include "model/RecordIO.h"

#include <cstring>

CKeyGroup::CKeyGroup()
{
    // Clears only the plain data part; the CObject base and the members have their own
    // constructors.
    memset(static_cast<CKeyGroupData*>(this), 0, sizeof(CKeyGroupData));
}

CKeyGroup& CKeyGroup::operator=(const CKeyGroup& other)
{
    if (this == &other)
        return *this;
    memcpy(static_cast<CKeyGroupData*>(this), static_cast<const CKeyGroupData*>(&other), sizeof(CKeyGroupData));
    selected = other.selected;
    // Both outer locks are held while the points are copied, destination first.
    CLightLockHolder holdDestination(m_Points.m_OuterLock);
    CLightLockHolder holdSource(other.m_Points.m_OuterLock);
    m_Points.CopyItemsFrom(other.m_Points);
    return *this;
}

int CKeyGroup::Write(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // Refreshed before the record is written, because Read passes this count to the point list.
    pointCount = m_Points.GetCount();
    if (WriteSizedRecord(stream, static_cast<const CKeyGroupData*>(this), sizeof(CKeyGroupData)) != 0)
        return -1;
    return m_Points.Write(stream);
}

int CKeyGroup::Read(FILE* stream)
{
    // Record and points are read into locals, so a failure in either leaves the group as it was.
    CKeyGroupData record;
    memset(&record, 0, sizeof record);
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    CLevelPointList points;
    if (points.Read(stream, record.pointCount) != 0)
        return -1;
    record.pointCount = points.GetCount();
    memcpy(static_cast<CKeyGroupData*>(this), &record, sizeof record);
    m_Points.SwapItems(points);
    return 0;
}
