#pragma once
// The common part of the video and the audio mixer: the layers and the sources
// attached to them, the output mode, the attached output device and a fixed
// pool of work buffers. The mixers' own passes are their overrides.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/ChannelParams.h"
#include "kernel/MediaBuffer.h"
#include "kernel/MixerLayer.h"
#include "model/DeviceMode.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"
#include "platform/win32/Win32.h"
#include "sources/MixSubGraph.h"

class MixDevice;
class OutputQueue;
class PlayKernel;

constexpr int MIXER_BUFFER_COUNT = 20;
// MixToQueue's answer when keepUnchanged let it leave the frame unmixed.
constexpr int MIX_UNCHANGED = 1;
enum MixerKind : int32_t { MIXER_KIND_NONE = 0, MIXER_KIND_AUDIO = 1, MIXER_KIND_VIDEO = 2 };

// x raised to the integer n by repeated squaring in double precision; n < 0 gives the reciprocal.
double IntPower(float x, int n);

class MultiGraphMixer {
public:
    MultiGraphMixer();
    virtual ~MultiGraphMixer();
    MultiGraphMixer(const MultiGraphMixer&) = delete;
    MultiGraphMixer& operator=(const MultiGraphMixer&) = delete;

    int SetKernel(PlayKernel* playKernel);
    int AddLayer();
    void RemoveAllLayers();
    void SetBackgroundColor(uint32_t argb) { backgroundColor = argb; }
    // Sets the source's output-side parameters from the output mode and
    // attaches it to the layer; a source without a stream of the mixer's kind
    // (transitions excepted) and an index outside the layers attach nothing. 0.
    int AttachSource(SourceId id, int layerIndex);
    int DetachSource(SourceId id);
    // The output's picture size, frame length and aspect into the source.
    void GiveOutputSize(MixSubGraph* source) const;
    int GetLayerCount() const;
    // The layer, valid while the caller holds layerLock or no one removes layers.
    MixerLayer* GetLayer(int index) const;

    // The registry that owns the mixer answers a counted reference to a
    // source, or null once the source is removed.
    using SourceLookup = std::function<std::shared_ptr<MixSubGraph>(SourceId)>;
    SourceLookup sourceLookup;
    // One layer's sources for one mixing pass, each kept alive for the pass.
    struct HeldLayer {
        bool hidden = false;
        std::vector<std::shared_ptr<MixSubGraph>> sources;
        std::vector<MixSubGraph*> Raw() const;
    };
    // The first `count` layers' sources, held for a pass that runs without
    // layerLock, so attaching and detaching never wait on a source's picture
    // or sound. A mixer without a registry holds layerLock in `keep` for the
    // pass instead (its sources are not counted).
    std::vector<HeldLayer> HoldLayers(int count, std::unique_ptr<CLightLockHolder>& keep);

    // The virtual operations, in their fixed order.
    virtual int Init() { return 0; }
    virtual int Release();
    virtual int SuspendOutputDevice() { return 0; }
    virtual int ResumeOutputDevice() { return 0; }
    virtual int StartOutputDevice() { return 0; }
    virtual int StopOutputDevice() { return 0; }
    virtual int OutputDeviceExtraA() { return 0; }
    virtual int OutputDeviceExtraB() { return 0; }
    virtual int GrabFrame(uint8_t** data, int* byteSize, int* stride, int* width, int* height, int value) { return -1; }
    virtual int ShowLayer(int index) { return 0; }
    virtual int HideLayer(int index) { return 0; }
    virtual int AttachOutputDevice(MixDevice* device, OutputQueue* queue) { return -1; }
    virtual int DetachOutputDevice() { return -1; }
    virtual int64_t Unnamed1() { return 0; }
    virtual int Unnamed2() { return 0; }
    virtual int Unnamed3() { return 0; }
    virtual int SetMasterLevels(int left, int right) { return 0; }
    virtual int SetMasterLevel(int channel, int level) { return 0; }
    virtual int SetMeterLinks(int ignored, uint8_t mute, uint8_t panEnabled, float panPercent) { return 0; }
    virtual int GetMasterMeters(int* left, int* right) { return 0; }
    virtual int Unnamed4() { return 0; }
    virtual int GetLayerMeters(int index, int* left, int* right) { return 0; }
    virtual int Unnamed5() { return 0; }
    virtual int SetLayerLink(int index, int a, int b) { return 0; }
    virtual int Unnamed6() { return 0; }
    virtual int MixToQueue(MediaBuffer* slot, int x, int64_t start, int64_t stop) { return 0; }
    virtual int MixAndDeliver(MediaBuffer* sample, int x, int64_t start, int64_t stop) { return 0; }
    virtual int RenderToDevice(MediaBuffer* buffer, MediaBuffer* sample, int x) { return 0; }
    virtual int FeedPreviewOutputs(MediaBuffer* buffer, int x, int y) { return 0; }
    virtual int OutputDeviceExtra1(int a, int b, int c, int d) { return -1; }
    virtual int OutputDeviceExtra2(int a, int b, int c, int d) { return -1; }
    virtual int OutputDeviceExtra3(int value) { return 0; }
    virtual int OutputDeviceExtra4(int value) { return 0; }
    virtual int OutputDeviceExtra5(int value) { return 0; }
    virtual int Unnamed7() { return 0; }
    virtual int AllocBuffers() { return 0; }
    virtual int FreeBuffers() { return 0; }

    std::atomic<int64_t> timecodeOffset{0};   // ms, the timeline's start timecode
    HANDLE grabEvent = nullptr;
    std::atomic<int32_t> movieOut{0};
    std::atomic<int32_t> stillFieldMode{0};  // written by the kernel without a lock
    HANDLE waitEvent = nullptr;              // the lock-step pair the player sets
    HANDLE signalEvent = nullptr;
    std::atomic<int32_t> currentComposite{0};
    std::atomic<int32_t> grabRequest{0};
    std::atomic<int32_t> grabValue{0};
    // Set by the queue's filler while paused: a frame made of the same pictures
    // as the last one mixed is not mixed again (MixToQueue answers MIX_UNCHANGED
    // and leaves the slot as it is).
    std::atomic<int32_t> keepUnchanged{0};
    std::atomic<int32_t> holdA{0};
    std::atomic<int32_t> holdB{0};
    std::atomic<uint32_t> backgroundColor{0};
    PlayKernel* kernel = nullptr;            // under deviceLock
    CDeviceMode outputMode;
    CLightLock deviceLock;
    MixDevice* outputDevice = nullptr;       // looked up in the device manager before every use
    mutable CLightLock layerLock;
    CArray<MixerLayer*> layers;
    std::atomic<int32_t> activeLayerCount{0};
    std::atomic<int32_t> kernelAttached{0};
    MixerKind kind = MIXER_KIND_NONE;
    ChannelParams master{0, 0};
    CLightLock bufferLock;
    MediaBuffer buffers[MIXER_BUFFER_COUNT];
    int32_t bufferCount = 0;
    MediaBuffer grabBuffer;

protected:
    // The shared attach and detach of both mixers' overrides.
    // RegisterQueueCallbacks is where the video or audio mixer hands its queue to the device.
    int AttachDevice(MixDevice* device, OutputQueue* queue);
    int DetachDevice();
    virtual void RegisterQueueCallbacks(MixDevice* device, OutputQueue* queue) {}
    // The attached device if the device manager still knows it, else null.
    MixDevice* LookupDevice();
    // The forwarding pattern of Suspend, Resume, Start, Stop and the extras.
    // call(device) runs outside deviceLock unless holdLock (Suspend and Resume hold it); -1 without a device.
    template <class Call>
    int ForwardToDevice(bool holdLock, Call call)
    {
        deviceLock.Lock();
        MixDevice* device = LookupDevice();
        if (!holdLock) deviceLock.Unlock();
        int result = device ? call(device) : -1;
        if (holdLock) deviceLock.Unlock();
        return result;
    }
};
