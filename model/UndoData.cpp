/*
 * Copies a timeline snapshot together with its kind and its fixed-width label, which starts out
 * cleared.
 */
#include "model/UndoData.h"

#include "model/RecordText.h"

#include <cstring>

CUndoData::CUndoData()
{
    memset(m_Label, 0, sizeof m_Label);
}

CUndoData& CUndoData::operator=(const CUndoData& other)
{
    if (&other == this)
        return *this;
    // Copies the whole field, since a full label has no terminator to stop at.
    memcpy(m_Label, other.m_Label, sizeof m_Label);
    m_Kind = other.m_Kind;
    m_Timeline = other.m_Timeline;
    return *this;
}

void CUndoData::SetLabel(const char* label)
{
    SetRecordTextFull(m_Label, sizeof m_Label, label != nullptr ? label : "");
}

std::string CUndoData::GetLabel() const
{
    return GetRecordText(m_Label, sizeof m_Label);
}
