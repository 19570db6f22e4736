#pragma once
#include "model/ComponentList.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr size_t kRepositoryBlockSize = 2301;

#pragma pack(push, 1)
// A bin of clips, as stored; its 2301-byte block and its clips follow it.
struct CRepositoryData {
    CRepositoryData();

    uint32_t size;               // 964
    int64_t id;
    char name[260];              // also the base name of its file
    char description[128];
    char text3[256];
    int32_t int290;
    int32_t clipCount;           // set by the writer, used by the reader
    uint8_t byte298;
    int32_t int299;
    uint8_t reserved29D[144];
    uint8_t blockPresent;        // 1 when the block follows in the file
    uint8_t reserved32E[150];
};
#pragma pack(pop)
static_assert(sizeof(CRepositoryData) == 964);
static_assert(offsetof(CRepositoryData, name) == 0x00C);
static_assert(offsetof(CRepositoryData, int290) == 0x290);
static_assert(offsetof(CRepositoryData, clipCount) == 0x294);
static_assert(offsetof(CRepositoryData, int299) == 0x299);
static_assert(offsetof(CRepositoryData, blockPresent) == 0x32D);
static_assert(offsetof(CRepositoryData, reserved32E) == 0x32E);

class CRepository : public CRepositoryData, public CObject {
public:
    CRepository();
    CRepository(const CRepository&) = delete;
    CRepository& operator=(const CRepository& other);

    int Write(FILE* stream);
    int Read(FILE* stream);
    int ReadFile(const char* path);
    // As CTimeline::WriteFile.
    int WriteFile(const char* path);

    CLightLock m_Lock;
    CComponentList m_Components;
    uint8_t m_Block[kRepositoryBlockSize];   // carried unchanged
};
