/*
 * Converts one listed name between memory and its sized record on disk, passing through a zeroed
 * entry so that bytes after the name are never stale.
 */
#include "model/ProjectFileData.h"

#include "model/RecordIO.h"
#include "model/RecordText.h"

#include <cstring>

CProjectFileData::CProjectFileData()
{
    memset(m_Name, 0, sizeof m_Name);
}

CProjectFileData::CProjectFileData(const char* name) : CProjectFileData()
{
    SetRecordText(m_Name, sizeof m_Name, name != nullptr ? name : "");
}

int CProjectFileData::Write(FILE* stream) const
{
    if (stream == nullptr)
        return -1;
    CProjectFileEntry entry{};
    SetRecordText(entry.name, sizeof entry.name, m_Name);
    return WriteSizedRecord(stream, &entry, sizeof entry);
}

int CProjectFileData::Read(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    CProjectFileEntry entry{};
    if (ReadSizedRecord(stream, &entry, sizeof entry) != 0)
        return -1;
    // Reached only after a complete read, so a failed one leaves the old name in place.
    SetRecordText(m_Name, sizeof m_Name, GetRecordText(entry.name, sizeof entry.name).c_str());
    return 0;
}
