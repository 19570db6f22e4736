#pragma once
#include "model/EffectList.h"
#include "model/LevelPointList.h"
#include "model/LightLock.h"
#include "model/MarkerPointList.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

enum : int32_t {
    COMPONENT_NONE = 0,
    COMPONENT_VIDEO = 1,
    COMPONENT_AUDIO = 2,
    COMPONENT_EFFECT = 3,
    COMPONENT_IMAGE = 4,
    COMPONENT_TITLE = 5,
    COMPONENT_DMX = 6,
    COMPONENT_MOVIE = 7,
    COMPONENT_SEGMENT = 8,
    COMPONENT_LIVE = 9,
    COMPONENT_EFFECTEDIT = 10,
};

#pragma pack(push, 1)
// The clip record, as stored.
struct CComponentData {
    CComponentData();

    uint32_t size;               // 1001
    int64_t id;
    int32_t type;                // COMPONENT_*
    uint8_t reserved010[50];
    char title[127];
    uint8_t offline;             // the media file is missing
    double trimIn;               // ms into the media where the used part starts
    double duration;             // ms of media used
    float speed;                 // media time per timeline time
    double start;                // timeline, ms
    double stop;                 // timeline, ms
    double mediaStartTimecode;   // ms
    int64_t linkedId;            // partner clip, 0 when unlinked
    int32_t unsynced;
    int32_t linkValue;
    char mediaPath[260];
    char note[200];
    int32_t width;
    int32_t height;
    int32_t videoBitDepth;
    int32_t audioBitsPerSample;
    int32_t reserved2DA;
    int32_t audioSampleRate;
    double frameDuration;        // 100-ns units
    int32_t audioChannels;       // 0: no sound
    int32_t videoStreams;        // 0: no picture
    int32_t sharedAudio;
    double sourceIn;             // ms
    double sourceDuration;       // ms, the media's length
    char tapeName[100];
    int32_t levelPointCount;     // set by the writer, used by the reader
    float levelScale;
    uint8_t reserved372[5];
    float volume;
    float volume2;
    int32_t dmxChannel;
    uint8_t reserved383[4];
    int32_t sharedSourceChannel;
    uint8_t reserved38B[4];
    int8_t fieldOrder;
    int32_t fieldMode;           // 0 frame, 1 field 1, 2 field 2
    uint8_t autoTransition;
    int32_t effectCount;         // set by the writer, used by the reader
    uint8_t reverse;
    uint8_t strobeField;
    float strobeHold;
    int32_t groupNumber;
    uint8_t reserved3A3[8];
    uint8_t bindSetting3AB;
    uint8_t scaleMode;
    uint8_t fieldSelection;
    int32_t bindSetting3AE;
    uint8_t reserved3B2;
    int32_t markerCount;         // set by the writer, used by the reader
    uint8_t audioDisabled;
    uint8_t bindSetting3B8;
    float pan;                   // 0..100, 50 the centre
    uint8_t timesAreDoubles;     // 0 in old files: the eight times are int64 ms
    uint8_t inUse;
    uint8_t recaptureState;      // 0 none, 2 retargeted
    uint8_t aspectX;
    uint8_t aspectY;
    uint8_t aspectCorrection;
    int8_t liveInput;
    uint8_t live;
    uint8_t videoDisabled;
    int32_t audioChannelMode;
    uint8_t reserved3CA[31];
};
#pragma pack(pop)
static_assert(sizeof(CComponentData) == 1001);
static_assert(offsetof(CComponentData, id) == 0x004);
static_assert(offsetof(CComponentData, type) == 0x00C);
static_assert(offsetof(CComponentData, title) == 0x042);
static_assert(offsetof(CComponentData, offline) == 0x0C1);
static_assert(offsetof(CComponentData, trimIn) == 0x0C2);
static_assert(offsetof(CComponentData, speed) == 0x0D2);
static_assert(offsetof(CComponentData, start) == 0x0D6);
static_assert(offsetof(CComponentData, linkedId) == 0x0EE);
static_assert(offsetof(CComponentData, mediaPath) == 0x0FE);
static_assert(offsetof(CComponentData, note) == 0x202);
static_assert(offsetof(CComponentData, frameDuration) == 0x2E2);
static_assert(offsetof(CComponentData, sharedAudio) == 0x2F2);
static_assert(offsetof(CComponentData, sourceDuration) == 0x2FE);
static_assert(offsetof(CComponentData, tapeName) == 0x306);
static_assert(offsetof(CComponentData, levelPointCount) == 0x36A);
static_assert(offsetof(CComponentData, volume) == 0x377);
static_assert(offsetof(CComponentData, dmxChannel) == 0x37F);
static_assert(offsetof(CComponentData, sharedSourceChannel) == 0x387);
static_assert(offsetof(CComponentData, fieldOrder) == 0x38F);
static_assert(offsetof(CComponentData, effectCount) == 0x395);
static_assert(offsetof(CComponentData, groupNumber) == 0x39F);
static_assert(offsetof(CComponentData, bindSetting3AB) == 0x3AB);
static_assert(offsetof(CComponentData, markerCount) == 0x3B3);
static_assert(offsetof(CComponentData, pan) == 0x3B9);
static_assert(offsetof(CComponentData, timesAreDoubles) == 0x3BD);
static_assert(offsetof(CComponentData, aspectX) == 0x3C0);
static_assert(offsetof(CComponentData, videoDisabled) == 0x3C5);
static_assert(offsetof(CComponentData, audioChannelMode) == 0x3C6);
static_assert(offsetof(CComponentData, reserved3CA) == 0x3CA);

// A clip: its record, level envelope, markers and effects, and the run-time
// values the editor and the kernel keep on working copies (never saved).
class CComponent : public CComponentData, public CObject {
public:
    CComponent();
    CComponent(const CComponent&) = delete;
    CComponent& operator=(const CComponent& other);

    int Write(FILE* stream);
    int Read(FILE* stream);

    // Trims and extends on whole frames at the default frame rate.
    int64_t SetTimelineOut(int64_t newOut);
    int64_t SetTimelineIn(int64_t newIn);
    int64_t SetVarSpeedOut(int64_t newOut);
    int64_t SetVarSpeedIn(int64_t newIn);
    int64_t GetAvailableTimelineLength() const;
    int64_t GetAvailableLength() const;
    int64_t GetSourceTimecodeFrame(double timelineTime) const;
    int64_t GetMediaFrame(double timelineTime) const;
    int FitEffectKeys();
    int ResetLevelEnvelope();

    CLightLock m_Lock;
    CLevelPointList m_LevelPoints;
    CMarkerPointList m_Markers;
    CEffectList m_Effects;

    int32_t m_TrackIndex = 0;
    int32_t m_EditorValues[2] = {0, 0};
    int32_t m_Disabled = 0;
    int32_t m_Spare0 = 0;
    int32_t m_ItemFlags[3] = {1, 1, 1};     // handed to the editor's clip item
    int32_t m_WorkValues[6] = {0, 0, 0, 0, 0, 0};   // [5]: bound by the kernel
    int32_t m_Spare1[3] = {0, 0, 0};
    uint8_t m_Spare2 = 0;

private:
    void RefitEffectsTo(int64_t length);
};
