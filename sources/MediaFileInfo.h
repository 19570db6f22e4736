#pragma once
// What a media file holds, read without playing it: its kind by name, its
// duration and streams, the picture and sound formats, a start timecode and
// source text some filters report, and on request one decoded picture.
// Each read runs on a worker thread of its own that builds a small probe
// graph; the caller waits with a time-out. The worker owns its request
// together with the caller, so a caller that stops waiting leaves it nothing
// freed to write into; the worker is never killed.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/dshow/DShow.h"

// A decoded picture: 32-bit pixels (B, G, R, A in memory), rows bottom-up.
struct MediaPicture {
    int width = 0;
    int height = 0;
    int stride = 0;               // bytes per row
    std::vector<uint8_t> bits;
};

struct MediaFileInfo {
    MediaFileInfo() = default;
    ~MediaFileInfo() = default;
    MediaFileInfo(const MediaFileInfo& other) { *this = other; }
    MediaFileInfo& operator=(const MediaFileInfo& other);

    double duration = 0.0;        // ms; 0 for a still
    int32_t hasAudio = 0;
    int32_t hasVideo = 0;
    int32_t isDmx = 0;
    int32_t isEffect = 0;
    int32_t isPage = 0;
    int32_t width = -1;
    int32_t height = -1;
    int32_t aspectX = 4;
    int32_t aspectY = 3;
    int32_t bitRate = -1;
    int64_t frameDuration = -1;   // 100-ns units
    int32_t bitsPerPixel = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitsPerSample = 0;
    int32_t still = -1;
    int32_t isDv = 0;
    int32_t isMxf = 0;
    int32_t isDps = 0;
    int32_t reserved1 = 0;
    int32_t isMpeg = 0;
    int32_t isMts = 0;
    int32_t reserved2 = 0;
    int32_t isMov = 0;
    int32_t fieldOrder = 1;       // 0 progressive, 1 field 1 first, 2 field 2 first
    int32_t reserved3 = 0;
    int32_t isCameraBmp = 0;
    float frameRate = 25.0f;
    char sourceText[100] = {};
    uint8_t startTimecode[4] = {};
    int32_t reserved4 = 0;
    int16_t reserved5 = 0;
    double reserved6 = 0.0;
    double grabTime = 0.0;        // in: ms of the picture wanted; out: the time used
    std::unique_ptr<MediaPicture> picture;   // the grabbed picture, at the decoded size
};

// 0 when the file was read; -1 otherwise (no thread, a failed probe, or the wait ran out).
int ReadMediaFileInfo(const char* path, MediaFileInfo* info, int grab, uint8_t longWait);
// As ReadMediaFileInfo with the caller's time-out (ms); for tests of the give-up path.
int ReadMediaFileInfoWithin(const char* path, MediaFileInfo* info, int grab, uint8_t longWait, DWORD timeoutMs);

enum MediaCategory {
    MEDIA_NONE = 0, MEDIA_STILL = 1, MEDIA_AUDIO_VIDEO = 2, MEDIA_AUDIO = 3, MEDIA_DMX = 4,
    MEDIA_EFFECT = 5, MEDIA_PAGE = 6, MEDIA_SEQUENCE = 7,
};
int GetMediaFileCategory(const char* path);
bool IsMxfFile(const char* path);
bool IsMovFile(const char* path);
bool IsMtsFile(const char* path);
bool IsMkvFile(const char* path);
bool IsAviFile(const char* path);
bool IsWavFile(const char* path);
bool IsDpsFile(const char* path);
bool IsBltFile(const char* path);
bool IsMp4File(const char* path);
bool IsMpegFile(const char* path);
bool IsCameraBmpFile(const char* path);

// Classifiers of an output pin's first media type.
bool IsMpeg2VideoPin(IPin* pin);
bool IsAc3AudioPin(IPin* pin);
bool IsPcmAudioPin(IPin* pin);
int GetDvPinKind(IPin* pin);
bool IsXvidPin(IPin* pin);
bool IsMjpgPin(IPin* pin);
bool IsUncompressedVideoPin(IPin* pin);
bool IsMj2Pin(IPin* pin);
int GetVideoCodecKind(IPin* pin);
int GetAudioCodecKind(IPin* pin);

// The value when step is 0, else the nearest multiple of step.
double RoundToMultiple(double value, double step);
