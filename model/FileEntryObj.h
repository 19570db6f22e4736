#pragma once
#include "platform/afx/Afx.h"

#include <cstdint>

// One file or folder found by a listing.
class FileEntryObj : public CObject {
public:
    FileEntryObj();
    void CopyFrom(const FileEntryObj& other);

    int32_t m_Index = -1;        // position in the scan
    int32_t m_Flags = 0;
    char m_Name[260];            // name with extension
    char m_FullPath[260];        // folder + "\" + name
    char m_DateText[40];         // "dd/mm/yyyy  hh:mm:ss", local time
};
