/*
 * Builds, copies and stores one effect: a fixed record, a parameter block and a list of key
 * groups. Write puts them in the stream in that order and Read takes them back the same way, using
 * the count and flag in the record to know what follows. Read collects everything in locals and
 * changes the effect only once all of it has succeeded.
 */
#include "model/Effect.h"

#include "model/RecordIO.h"
#include "model/RecordText.h"

#include <cstring>

namespace {

void SetDefaultEffectData(CEffectData& record)
{
    memset(&record, 0, sizeof record);
    record.adjust2 = 50;
    record.blockFlag = 1;
}

} // namespace

CEffect::CEffect()
{
    SetDefaultEffectData(*this);
    memset(&m_Block, 0, sizeof m_Block);
}

CEffect& CEffect::operator=(const CEffect& other)
{
    // Copying from itself would take the same lock twice and rebuild the key groups from their own
    // list.
    if (this == &other)
        return *this;
    // Copies just the record part, leaving the object's virtual table pointer and lock alone.
    memcpy(static_cast<CEffectData*>(this), static_cast<const CEffectData*>(&other), sizeof(CEffectData));
    memcpy(&m_Block, &other.m_Block, sizeof m_Block);
    selected = other.selected;
    CLightLockHolder holdDestination(m_KeyGroups.m_OuterLock);
    CLightLockHolder holdSource(other.m_KeyGroups.m_OuterLock);
    m_KeyGroups.CopyItemsFrom(other.m_KeyGroups);
    return *this;
}

// The base ignores the new duration; CEffectDissolve overrides this to rebuild its keys.
int CEffect::SetDuration(int64_t)
{
    return 0;
}

int CEffect::ResetDefaults()
{
    adjust1 = 0;
    adjust2 = 50;
    return 0;
}

// The end anchor is placed at the current duration, so that must be set before the call. A later
// change of duration does not move it here.
int CEffect::AddKeyGroup(const char* groupName, float minimum, float maximum, float startValue, float endValue)
{
    if (groupName == nullptr)
        return -1;
    CKeyGroup* group = new CKeyGroup;
    SetRecordTextFull(group->name, sizeof group->name, groupName);
    group->minimum = minimum;
    group->maximum = maximum;
    group->startValue = startValue;
    group->endValue = endValue;
    CLevelPoint* first = new CLevelPoint;
    first->kind = LEVEL_POINT_START_ANCHOR;
    first->time = 0;
    first->value = startValue;
    group->m_Points.Add(first);
    CLevelPoint* last = new CLevelPoint;
    last->kind = LEVEL_POINT_END_ANCHOR;
    last->time = duration;
    last->value = endValue;
    group->m_Points.Add(last);
    m_KeyGroups.Add(group);
    return m_KeyGroups.GetCount();
}

int CEffect::Write(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // Count and flag are refreshed before the record goes out, because Read relies on them to find
    // the block and the groups.
    keyGroupCount = m_KeyGroups.GetCount();
    blockFlag = 1;
    reserved69 = 0;
    if (WriteSizedRecord(stream, static_cast<const CEffectData*>(this), sizeof(CEffectData)) != 0)
        return -1;
    if (WriteRawBlock(stream, &m_Block, sizeof m_Block) != 0)
        return -1;
    return m_KeyGroups.Write(stream);
}

int CEffect::Read(FILE* stream)
{
    CEffectData record;
    SetDefaultEffectData(record);
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    CEffectParamBlock block;
    memset(&block, 0, sizeof block);
    // With the flag at 0 no bytes are consumed, and the block stays zero.
    if (record.blockFlag != 0)
        ReadRawBlock(stream, &block, sizeof block);   // cut short by the file's end: the rest stays zero
    CKeyGroupList groups;
    if (groups.Read(stream, record.keyGroupCount) != 0)
        return -1;
    // Keeps the number of groups actually held, whatever count the file gave.
    record.keyGroupCount = groups.GetCount();
    memcpy(static_cast<CEffectData*>(this), &record, sizeof record);
    memcpy(&m_Block, &block, sizeof block);
    // The former groups move into the local list and leave with it.
    m_KeyGroups.SwapItems(groups);
    return 0;
}
