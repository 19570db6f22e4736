#pragma once
#include "model/Component.h"
#include "model/LightLock.h"
#include "model/MarkerPointList.h"
#include "model/TrackList.h"
#include "platform/afx/Afx.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

enum : uint8_t {
    TIMELINE_ORDINARY = 0,
    TIMELINE_REPLAY = 20,
    TIMELINE_FIXED = 21,
};

#pragma pack(push, 1)
// A timeline, as stored; its tracks (with their clips) and ruler markers follow.
struct CTimelineData {
    CTimelineData();

    uint32_t size;               // 1028
    int64_t id;
    char name[260];              // also the base name of its file
    char description[128];
    char text3[256];
    double startOffset;          // ms added to a timeline time to show its timecode
    double length;               // ms
    double movieStart;           // ms
    double movieLength;          // ms
    int32_t zoomLevel;           // 1..16
    int32_t zoomFine;            // percent
    int32_t trackCount;          // set by the writer, used by the reader
    int32_t int2BC;
    int32_t int2C0;
    uint8_t byte2C4;
    double markIn;               // ms
    double markOut;              // ms
    double cursor;               // ms
    int32_t markerCount;         // set by the writer, used by the reader
    int32_t timesAreDoubles;     // 0 in old files: the seven times are int64 ms
    int64_t referenceTime;       // ms, 0 none
    uint8_t kind;                // TIMELINE_*
    uint8_t reserved2EE[278];
};
#pragma pack(pop)
static_assert(sizeof(CTimelineData) == 1028);
static_assert(offsetof(CTimelineData, name) == 0x00C);
static_assert(offsetof(CTimelineData, description) == 0x110);
static_assert(offsetof(CTimelineData, startOffset) == 0x290);
static_assert(offsetof(CTimelineData, zoomLevel) == 0x2B0);
static_assert(offsetof(CTimelineData, trackCount) == 0x2B8);
static_assert(offsetof(CTimelineData, byte2C4) == 0x2C4);
static_assert(offsetof(CTimelineData, markIn) == 0x2C5);
static_assert(offsetof(CTimelineData, cursor) == 0x2D5);
static_assert(offsetof(CTimelineData, markerCount) == 0x2DD);
static_assert(offsetof(CTimelineData, timesAreDoubles) == 0x2E1);
static_assert(offsetof(CTimelineData, referenceTime) == 0x2E5);
static_assert(offsetof(CTimelineData, kind) == 0x2ED);
static_assert(offsetof(CTimelineData, reserved2EE) == 0x2EE);

// A batch-recapture entry: the clip and the file recaptured for it.
struct CRecaptureEntry {
    int64_t clipId;
    char path[260];
};

class CTimeline : public CTimelineData, public CObject {
public:
    CTimeline() = default;
    CTimeline(const CTimeline&) = delete;
    CTimeline& operator=(const CTimeline& other);

    int32_t CountVideoTracks() const;
    int64_t GetNextEditPoint(int64_t time) const;
    int64_t GetPrevEditPoint(int64_t time) const;
    void ResetTrackRanges();
    int CollectByIds(int64_t id, int64_t otherId, int32_t clipType, std::vector<CComponent*>* out) const;
    int RetargetForRecapture(const CRecaptureEntry* entry);
    int AssignNewIds();

    int Write(FILE* stream);
    int Read(FILE* stream);
    int ReadFile(const char* path);
    // Writes the timeline file beside the old one and puts it in place with
    // the ".Bk1"/".Bk2" rotation; the old files stay when anything fails.
    int WriteFile(const char* path);

    CTrackList m_Tracks;
    CMarkerPointList m_Markers;
    CLightLock m_Lock;
};
