#pragma once
// The link between one clip and the source that plays it: a plain record,
// copied as a whole by value. The binding rebuild fills it; the tick and the
// sources' Cue read its times.

#include <cstdint>

class CompPlayerBind {
public:
    CompPlayerBind() = default;

    int64_t clipId = 0;
    int32_t clipType = 0;
    char    fileName[260] = {};      // the media path, upper-cased
    int32_t activeIndex = -1;        // -1: the last rebuild did not find the clip
    int32_t track = 0;               // mixer layer of the source
    int32_t trackMute = 0;
    int32_t sourceState = 0;         // as the tick last saw it
    int32_t inside = 0;              // the play clock is inside the clip
    int32_t levelLeft = 0;
    int32_t levelRight = 0;
    int32_t channelMode = 0;
    int32_t audioPeak = 0;
    int32_t clipLevel = 0;
    int32_t shownLevel = 0;
    int32_t pauseCounter = 0;
    int32_t restartCounter = 0;
    int32_t seekCounter = 0;
    double  lastSeekPosition = 0.0;
    int64_t sharedSourceId = 0;
    int64_t linkedClipId = 0;
    void*   sourceObject = nullptr;  // identity of the bound source in the registry
    uint32_t sourceSerial = 0;
    double  sourceIn = 0.0;          // trim in, ms
    double  duration = 0.0;          // ms
    double  durationFrames = 0.0;
    float   speed = 1.0f;
    double  start = 0.0;             // timeline, ms
    double  startFrame = 0.0;
    double  end = 0.0;               // timeline, ms
    double  endFrame = 0.0;
    int32_t strobeHold = 0;
    int32_t strobeField = 0;
    int32_t reverse = 0;
    uint8_t audioOff = 0;
    uint8_t videoOff = 0;
    uint8_t ownsSource = 0;
    uint8_t scaleMode = 0;
    uint8_t aspectCorrection = 0;
    int32_t idleCount = 0;
    uint8_t fieldSelection = 0;
    int32_t setting3AE = 0;
    int32_t setting3AB = 0;
    uint8_t audioDisabled = 0;
    uint8_t videoDisabled = 0;
    uint8_t panFlag = 0;
    float   pan = 0.0f;
    int32_t sourceChannelMode = 0;
    int32_t cued = 0;                // the source's Cue found the time inside the clip
};
