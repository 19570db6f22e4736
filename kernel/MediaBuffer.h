#pragma once
// One video frame or one audio buffer with its format, timing and lock.
// Device plug-ins receive it through the output callbacks and Deliver, so its
// layout is fixed: 336 bytes on the 64-bit build, every field in the place
// asserted below. Reserved words are zero after Reset and travel unchanged.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "model/LightLock.h"

constexpr uint32_t MEDIA_FORMAT_ARGB32 = 0x773C9AC0u;  // first 32 bits of the ARGB32 subtype
// A source's picture handed on as the decoder made it: data points at a
// PlanarPicture (platform/imageconverter/PlanarPicture.h), width and height
// are the size it stands for in the output frame, and whoever shows it
// converts it once, at the size it is shown.
constexpr uint32_t MEDIA_FORMAT_PLANAR = 0x524E4C50u;

// The PCM format of an audio buffer, as WAVEFORMATEX lays out its first fields.
#pragma pack(push, 1)
struct MediaWaveFormat {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t samplesPerSec;
    uint32_t avgBytesPerSec;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
};
#pragma pack(pop)
static_assert(sizeof(MediaWaveFormat) == 16);

constexpr size_t MEDIA_BUFFER_SIZE = 336;
constexpr size_t MEDIA_BUFFER_LOCK_OFFSET = 280;
// Room for a media-type record of the 64-bit platform (GUIDs, sizes, pointers).
constexpr size_t MEDIA_TYPE_BLOCK_SIZE = 88;

struct MediaBuffer {
    uint8_t* data;           // 32-bit pixels bottom-up, a PlanarPicture, or interleaved 16-bit PCM
    uint8_t* data2;          // working picture copies of a source
    uint8_t* data3;
    uint8_t* data4;
    uint8_t* data5;          // a source's effect picture planes
    uint8_t* data6;          // the transition source's work picture
    int32_t  audioBytes;     // bytes of PCM held at data
    int32_t  reserved34;
    uint8_t  mediaType[MEDIA_TYPE_BLOCK_SIZE];  // an AM_MEDIA_TYPE copy; its format block is not owned
    uint32_t deviceFormat;   // pixel format the output device wants
    int32_t  deviceSampleSize;
    int32_t  byteSize;       // bytes allocated at data
    uint32_t format;         // pixel format of data; MEDIA_FORMAT_ARGB32
    int32_t  width;
    int32_t  height;         // consumers use its absolute value
    int32_t  stride;         // bytes per line of data
    int32_t  fieldMode;
    int32_t  sourceStride;
    uint32_t sourceFormat;
    int32_t  sourceWidth;
    int32_t  sourceHeight;
    uint8_t  hasAlpha;       // a clip effect left transparent areas
    uint8_t  requestFlag;
    uint8_t  reservedC2;     // written 0 before a frame goes to the multicam output
    uint8_t  perspective;
    uint8_t  reservedC4[4];
    uint32_t workFormat;
    int32_t  inPicture;      // multicam output: the producing clip is in the picture
    int64_t  frameDuration;  // 100-ns units
    int32_t  layerIndex;
    MediaWaveFormat wave;
    int32_t  sampleRate;     // 44100 after Reset
    int64_t  startTime;      // span covered, 100-ns units
    int64_t  stopTime;
    int32_t  audioCapacity;
    int32_t  audioFill;
    int64_t  requestStart;   // sources: the span asked for; output samples: the timeline span shown
    int64_t  requestStop;
    CLightLock lock;         // guards the contents while a consumer reads them
    uint8_t  reservedTail[MEDIA_BUFFER_SIZE - MEDIA_BUFFER_LOCK_OFFSET - sizeof(CLightLock)];

    MediaBuffer() { Reset(); }
    // Every field 0 or null except sampleRate; the lock and the memory at the
    // data pointers are left alone (the owner frees buffers first). The lock
    // sits between the two cleared spans, so a reader holding it across a
    // reset keeps a valid lock.
    void Reset()
    {
        std::memset(static_cast<void*>(this), 0, MEDIA_BUFFER_LOCK_OFFSET);
        std::memset(reservedTail, 0, sizeof(reservedTail));
        sampleRate = 44100;
    }
};

static_assert(sizeof(void*) == 8, "the plug-in layout is fixed for the 64-bit build");
static_assert(sizeof(CLightLock) <= MEDIA_BUFFER_SIZE - MEDIA_BUFFER_LOCK_OFFSET);
static_assert(sizeof(MediaBuffer) == MEDIA_BUFFER_SIZE);
// The lock makes the record non-standard-layout; its plain fields still sit at fixed places.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(MediaBuffer, data) == 0);
static_assert(offsetof(MediaBuffer, audioBytes) == 48);
static_assert(offsetof(MediaBuffer, mediaType) == 56);
static_assert(offsetof(MediaBuffer, deviceFormat) == 144);
static_assert(offsetof(MediaBuffer, byteSize) == 152);
static_assert(offsetof(MediaBuffer, format) == 156);
static_assert(offsetof(MediaBuffer, width) == 160);
static_assert(offsetof(MediaBuffer, stride) == 168);
static_assert(offsetof(MediaBuffer, hasAlpha) == 192);
static_assert(offsetof(MediaBuffer, frameDuration) == 208);
static_assert(offsetof(MediaBuffer, wave) == 220);
static_assert(offsetof(MediaBuffer, sampleRate) == 236);
static_assert(offsetof(MediaBuffer, startTime) == 240);
static_assert(offsetof(MediaBuffer, requestStop) == 272);
static_assert(offsetof(MediaBuffer, lock) == MEDIA_BUFFER_LOCK_OFFSET);
#pragma GCC diagnostic pop
