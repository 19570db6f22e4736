#pragma once
#include "model/LockedList.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// One name entry of the project file after its u32 size (264).
struct CProjectFileEntry {
    uint32_t reserved;           // any value when written, ignored when read
    char name[260];
};
#pragma pack(pop)
static_assert(sizeof(CProjectFileEntry) == 264);
static_assert(offsetof(CProjectFileEntry, name) == 4);

// The bytes one entry takes in the file.
constexpr int64_t kProjectFileEntryBytes = 4 + sizeof(CProjectFileEntry);

// The name of a timeline or repository, as the project file lists it.
class CProjectFileData : public CObject {
public:
    CProjectFileData();
    explicit CProjectFileData(const char* name);

    int Write(FILE* stream) const;
    // -1 on a short read or a size word of 0 or above 264.
    int Read(FILE* stream);
    const char* GetName() const { return m_Name; }

    char m_Name[260];            // always terminated
};
