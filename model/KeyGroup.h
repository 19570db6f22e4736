#pragma once
#include "model/LevelPointList.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// One animated effect parameter, as stored; its key points follow it.
struct CKeyGroupData {
    char name[40];           // may fill all 40 bytes without a terminator
    float minimum;
    float maximum;
    int32_t pointCount;      // set by the writer, used by the reader
    uint8_t reserved34[5];
    int32_t reserved39;
    float startValue;
    float endValue;
    uint8_t reserved45;
    uint8_t reserved46;
    uint8_t reserved47[39];
};
#pragma pack(pop)
static_assert(sizeof(CKeyGroupData) == 110);
static_assert(offsetof(CKeyGroupData, pointCount) == 0x30);
static_assert(offsetof(CKeyGroupData, startValue) == 0x3D);
static_assert(offsetof(CKeyGroupData, reserved47) == 0x47);

class CKeyGroup : public CKeyGroupData, public CObject {
public:
    CKeyGroup();
    CKeyGroup(const CKeyGroup&) = delete;
    CKeyGroup& operator=(const CKeyGroup& other);

    int Write(FILE* stream);
    int Read(FILE* stream);

    uint8_t selected = 0;
    CLightLock m_Lock;
    CLevelPointList m_Points;
};
