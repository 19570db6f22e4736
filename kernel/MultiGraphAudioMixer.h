#pragma once
// Adds the sound of every source on its layers into one stereo 16-bit buffer
// per output frame with each source's level, mute and pan; keeps meters per
// source, per layer and for the master, counts clipped buffers, and applies
// the master level when the device takes the sound.

#include <vector>

#include "kernel/MultiGraphMixer.h"

constexpr int AUDIO_LAYER_METERS = 128;

// Audio buffers in which the mixer clipped samples, counted for the whole run.
extern std::atomic<int64_t> g_AudioSaturationCount;

// Source gain of a level (80 is unity): 0.908^(80 - v) x v / 80.
float SourceGain(int level);
// Master gain of an attenuation 0..100 (0 is unity).
float MasterGain(int attenuation);
// The meter law: 16.666666 x ln(value) - 60, clamped into an int (silence: INT32_MIN).
int MeterOf(double value);

class MultiGraphAudioMixer : public MultiGraphMixer {
public:
    MultiGraphAudioMixer();
    ~MultiGraphAudioMixer() override;

    int ResumeOutputDevice() override;
    int StartOutputDevice() override;
    int SuspendOutputDevice() override;
    int StopOutputDevice() override;
    int AttachOutputDevice(MixDevice* device, OutputQueue* queue) override;
    int DetachOutputDevice() override;
    int SetMasterLevels(int left, int right) override;
    int SetMasterLevel(int channel, int level) override;
    int SetMeterLinks(int ignored, uint8_t mute, uint8_t panEnabled, float panPercent) override;
    int GetMasterMeters(int* left, int* right) override;
    int GetLayerMeters(int index, int* left, int* right) override;
    int SetLayerLink(int index, int a, int b) override;
    int MixToQueue(MediaBuffer* slot, int x, int64_t start, int64_t stop) override;
    int MixAndDeliver(MediaBuffer* sample, int x, int64_t start, int64_t stop) override;
    int RenderToDevice(MediaBuffer* buffer, MediaBuffer* sample, int x) override;
    int FeedPreviewOutputs(MediaBuffer* buffer, int x, int y) override;
    int AllocBuffers() override;
    int FreeBuffers() override;

    int layerMeters[AUDIO_LAYER_METERS][2] = {};
    std::atomic<int32_t> mixCount{0};
    // Passes that handed on the silence kept from the last one instead of mixing.
    std::atomic<int64_t> keptSilenceCount{0};

protected:
    void RegisterQueueCallbacks(MixDevice* device, OutputQueue* queue) override;

private:
    // Whether the sources can only give silence (paused, no scrub, none
    // running), with the clock generation and mix stamp it holds for.
    struct Hearing {
        bool nothing = false;
        int generation = -1, stamp = -1;
    };
    Hearing LookAtHearing();
    // Mixes into mix, or leaves the silence it holds when nothing can be heard.
    void MixPass(MediaBuffer* mix, int value, const Hearing& hearing);
    void MixLayers(MediaBuffer* mix, int value);
    void MixSource(MediaBuffer* mix, MediaBuffer* buffer, MixSubGraph* source);
    void ApplyFades(MediaBuffer* buffer);

    std::vector<int16_t> carry_;  // sound mixed beyond the last device period, played first next time
    // The last pass mixed silence and moved no meter, for this clock and these bindings.
    bool quiet_ = false;
    int quietGeneration_ = -1, quietStamp_ = -1;
    bool metersMoved_ = false;
};
