#pragma once
#include "model/KeyGroupList.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// One effect of a clip (a transition clip holds its transition as one), as
// stored; the parameter block and the key groups follow it.
struct CEffectData {
    int32_t type;            // ClipEffectType, 1 the dissolve
    char name[40];
    int64_t duration;        // ms
    int32_t keyGroupCount;   // set by the writer, used by the reader
    float params[5];
    uint8_t params4C[16];
    uint8_t param5C;
    uint8_t adjust1;         // ResetDefaults: 0
    uint8_t adjust2;         // ResetDefaults: 50
    uint8_t paramBytes[9];   // 0x5F..0x67; the dissolve sets 0x60 to 232
    uint8_t blockFlag;       // 1 when the parameter block follows in the file
    uint8_t reserved69;
};
#pragma pack(pop)
static_assert(sizeof(CEffectData) == 106);
static_assert(offsetof(CEffectData, duration) == 0x2C);
static_assert(offsetof(CEffectData, keyGroupCount) == 0x34);
static_assert(offsetof(CEffectData, params) == 0x38);
static_assert(offsetof(CEffectData, param5C) == 0x5C);
static_assert(offsetof(CEffectData, paramBytes) == 0x5F);
static_assert(offsetof(CEffectData, blockFlag) == 0x68);

#pragma pack(push, 1)
// The effect's parameter block: its meaning belongs to the effect type.
struct CEffectParamBlock {
    char text[260];
    uint8_t bytes[500];
};
#pragma pack(pop)
static_assert(sizeof(CEffectParamBlock) == 760);

class CEffect : public CEffectData, public CObject {
public:
    CEffect();
    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect& other);

    virtual int SetDuration(int64_t duration);
    virtual int ResetDefaults();

    // Adds a key group with a start anchor at 0 and an end anchor at the
    // duration; the new number of key groups, -1 for a null name.
    int AddKeyGroup(const char* name, float minimum, float maximum, float startValue, float endValue);

    int Write(FILE* stream);
    int Read(FILE* stream);

    uint8_t selected = 0;
    CLightLock m_Lock;
    CKeyGroupList m_KeyGroups;
    CEffectParamBlock m_Block;
};
