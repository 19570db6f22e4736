/*
 * Initialises and copies one listing entry with fixed text buffers.
 */
#include "model/FileEntryObj.h"

#include <cstring>

FileEntryObj::FileEntryObj()
{
    // The arrays have no initialisers, so zeroing makes each text empty until a scan fills it.
    memset(m_Name, 0, sizeof m_Name);
    memset(m_FullPath, 0, sizeof m_FullPath);
    memset(m_DateText, 0, sizeof m_DateText);
}

void FileEntryObj::CopyFrom(const FileEntryObj& other)
{
    m_Index = other.m_Index;
    m_Flags = other.m_Flags;
    // Whole buffers are copied, including the bytes after the terminator.
    memcpy(m_Name, other.m_Name, sizeof m_Name);
    memcpy(m_FullPath, other.m_FullPath, sizeof m_FullPath);
    memcpy(m_DateText, other.m_DateText, sizeof m_DateText);
}
