#pragma once
// One waveform entry: the index record (the thumbnail record's layout, the
// key in place of the frame number), the envelope's header and its steps.

#include "monitor/Thumbnail.h"

#include <cstdint>
#include <vector>

class CDC;

struct CWaveFormData {
    uint32_t m_Size = 744;
    int32_t m_State = THUMBNAIL_NEW;
    int64_t m_Key = -1;
    char m_Path[260] = {};
    int32_t m_Kind = 0;
    int32_t m_Zero1 = 0;
    int32_t m_Zero2 = 0;
    char m_Zero[260] = {};
    uint8_t m_Reserved[196] = {};
};
static_assert(sizeof(CWaveFormData) == 744, "index record layout");

// The 312-byte header of a ".wfm" file.
struct CWaveFormHeader {
    char m_Magic[4] = {'E', 'N', 'V', 'L'};
    uint32_t m_HeaderSize = 312;
    uint32_t m_Channels = 0;
    uint32_t m_BitsPerSample = 0;
    uint8_t m_Reserved1[8] = {};
    float m_StepsPerSecond = 0.0f;
    uint8_t m_Reserved2[284] = {};
};
static_assert(sizeof(CWaveFormHeader) == 312, "envelope header layout");

struct WaveFormDrawParams {
    int grey = 0;
    int reverse = 0;
    CDC* dc = nullptr;
    RECT* clipRect = nullptr;
    RECT* columns = nullptr;
    float pixelsPerSecond = 0.0f;
    float speed = 1.0f;
    int64_t mediaStartMs = 0;
    int64_t secondTime = 0;
    int channel = 0;
};

// A loaded envelope: per step, per channel, the int16 minimum and maximum.
struct WaveFormEnvelope {
    CWaveFormHeader header;
    std::vector<int16_t> body;
    size_t Steps() const { return header.m_Channels ? body.size() / (size_t(header.m_Channels) * 2) : 0; }
};

class CWaveForm : public CWaveFormData {
public:
    // 0 without envelope; -1 for a request without DC, clip rectangle or columns.
    int Draw(WaveFormDrawParams* params);
    // Drops the envelope and takes the empty header back.
    void Reset();

    CLightLock m_Lock;
    WaveFormEnvelope m_Envelope;
    bool m_HasEnvelope = false;
    size_t m_BodySize = 0;
    int m_RefCount = 0;
    int m_IdleCount = 0;
};
using CWaveFormList = CEntryList<CWaveForm>;
