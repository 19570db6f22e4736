#pragma once
#include "model/ComponentList.h"
#include "model/ComponentTypes.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#pragma pack(push, 1)
// One lane of a timeline, as stored; its clips follow it.
struct CTrackData {
    CTrackData();

    uint32_t size;               // 431
    int64_t id;
    int32_t type;                // TRACK_*
    char name[50];
    char text2[128];
    double rangeStart;           // ms
    double rangeLength;          // ms
    float floatSetting0D2;
    int32_t height;              // pixels of the track window
    uint8_t mute;
    uint8_t locked;
    uint8_t state0DC;
    uint8_t state0DD;
    int32_t clipCount;           // set by the writer, used by the reader
    float fader1;                // the kernel plays channel 1 at 100 minus this
    float fader2;
    uint8_t byte0EA;
    uint8_t faderLink;
    float float0EC;
    float float0F0;
    int64_t activeClipId;        // kept by the kernel in its own copy
    int64_t nextClipId;
    uint8_t timesAreDoubles;     // 0 in old files: the range is int64 ms
    int64_t referenceTime;       // ms, copied from the timeline
    uint8_t reserved10D[162];
};
#pragma pack(pop)
static_assert(sizeof(CTrackData) == 431);
static_assert(offsetof(CTrackData, type) == 0x00C);
static_assert(offsetof(CTrackData, name) == 0x010);
static_assert(offsetof(CTrackData, rangeStart) == 0x0C2);
static_assert(offsetof(CTrackData, height) == 0x0D6);
static_assert(offsetof(CTrackData, mute) == 0x0DA);
static_assert(offsetof(CTrackData, clipCount) == 0x0DE);
static_assert(offsetof(CTrackData, fader1) == 0x0E2);
static_assert(offsetof(CTrackData, faderLink) == 0x0EB);
static_assert(offsetof(CTrackData, activeClipId) == 0x0F4);
static_assert(offsetof(CTrackData, timesAreDoubles) == 0x104);
static_assert(offsetof(CTrackData, referenceTime) == 0x105);
static_assert(offsetof(CTrackData, reserved10D) == 0x10D);

// What GetClipInfoAt finds on one track at a time.
struct CTrackClipInfo {
    int32_t trackIndex;
    int32_t found;
    int32_t clipType;
    int64_t mediaFrame;
    int64_t sourceTimecodeFrame;
};

class CTrack : public CTrackData, public CObject {
public:
    CTrack() = default;
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack& other);

    bool CanHold(int32_t clipType) const;
    bool GetClipInfoAt(double time, CTrackClipInfo* info);
    bool GetClipOrGapAt(int64_t frame, int64_t* start, int64_t* stop, int64_t* prevId, int64_t* nextId);
    int UpdateComponent(const CComponent* clip);
    int UpdateComponents(CComponentList* clips);
    int CopyComponents(CComponentList* out, const CComponentRange* range);

    int Write(FILE* stream);
    int Read(FILE* stream);

    CComponentList m_Components;
    CLightLock m_Lock;
};
