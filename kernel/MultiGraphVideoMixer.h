#pragma once
// Composes the pictures of the sources on its layers into one ARGB picture
// per output frame (layer 0 first, the highest index on top), burns in the
// timecode when asked, hands the picture to the output queue, copies queued
// pictures into the device's buffers and feeds the preview and multicam outputs.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/MultiGraphMixer.h"

class CImageConverter;
class MixSource;

class MultiGraphVideoMixer : public MultiGraphMixer {
public:
    MultiGraphVideoMixer();
    ~MultiGraphVideoMixer() override;

    int Init() override;
    int Release() override;
    int SuspendOutputDevice() override;
    int ResumeOutputDevice() override;
    int StartOutputDevice() override;
    int StopOutputDevice() override;
    int GrabFrame(uint8_t** data, int* byteSize, int* stride, int* width, int* height, int value) override;
    int ShowLayer(int index) override;
    int HideLayer(int index) override;
    int AttachOutputDevice(MixDevice* device, OutputQueue* queue) override;
    int DetachOutputDevice() override;
    int MixToQueue(MediaBuffer* slot, int x, int64_t start, int64_t stop) override;
    int MixAndDeliver(MediaBuffer* sample, int x, int64_t start, int64_t stop) override;
    int RenderToDevice(MediaBuffer* buffer, MediaBuffer* sample, int x) override;
    int FeedPreviewOutputs(MediaBuffer* buffer, int x, int y) override;
    int AllocBuffers() override;
    int FreeBuffers() override;
    // Adds layers (and their buffers) until there are at least count.
    int EnsureLayers(int count);

    std::atomic<int32_t> frameComposed{0};
    int32_t previewCountdown = 1;
    std::atomic<int32_t> burnInFrame{0};
    // Frames in which a source that had been showing a picture had none in time (its last one was repeated).
    std::atomic<int64_t> repeatedPictures{0};
    // Frames composed; a still frame left as it was is not one.
    std::atomic<int64_t> framesMixed{0};

protected:
    void RegisterQueueCallbacks(MixDevice* device, OutputQueue* queue) override;

private:
    struct LayerWork;
    // What a layer's picture was made of. A layer whose sources all count their
    // pictures and hand out the same one again keeps its buffer as it is.
    struct LayerKey {
        const MixSubGraph* source = nullptr;
        uint32_t sourceSerial = 0;    // a new source may be made where an old one was
        uint32_t serial = 0;
        const uint8_t* data = nullptr;
        int64_t start = 0, stop = 0;
        uint32_t format = 0;
        int32_t hasAlpha = 0, fieldMode = 0;
        bool steady = false;          // every source asked counts its pictures
        bool hidden = false, delivered = false, drawn = false, drawable = false, opaque = true, inPicture = false;
        const MixSource* transition = nullptr;
        RECT rect{};
        bool operator==(const LayerKey& other) const;
    };
    // Everything besides the layers that goes into a mixed frame.
    struct MixKey {
        std::vector<LayerKey> layers;
        uint32_t background = 0;
        int32_t overlay = 0, stillField = 0, movie = 0, safeArea = 0, safeTitle = 0, previewOff = 0;
        const void* multicam = nullptr;
        bool operator==(const MixKey& other) const = default;
    };
    // Fetches and converts every layer, then composes them unless keepSame and
    // nothing differs from the frame mixed last (false: the composite is as it was).
    bool ComposeLayers(int64_t start, int64_t stop, bool keepSame);
    void FetchLayer(LayerWork& work, CImageConverter* converter, int64_t start, int64_t stop, bool grabPending);
    int ComposeLayer(int i, const MediaBuffer* frame);
    int MixTransition(MixSource* transition, int i, const MediaBuffer* frame);
    int BurnInTimecode(MediaBuffer* picture, double startMs, int64_t count, int style);
    void ShowOneField(MediaBuffer* picture);
    MediaBuffer* Composite() { return pool_[size_t(layerBuffers_ + (currentComposite ? 0 : 1))].get(); }
    MediaBuffer* OtherComposite() { return pool_[size_t(layerBuffers_ + (currentComposite ? 1 : 0))].get(); }
    MediaBuffer& Pool(int i) { return *pool_[size_t(i)]; }
    void FillBackground();
    void RunWorkers(int count);
    void WorkerLoop(CImageConverter* converter);

    CImageConverter* converter_ = nullptr;
    // Buffers 0..L-1 the layers' pictures, L and L+1 the two composites:
    // sized from the layer count, so every layer has its own.
    std::vector<std::unique_ptr<MediaBuffer>> pool_;
    int layerBuffers_ = 0;
    std::vector<uint8_t> hadPicture_;     // the layer showed a picture last frame
    struct HeldPicture {
        RECT rect{};
        bool opaque = true;
        bool held = false;
    };
    std::vector<HeldPicture> heldPictures_;  // where the picture in each layer's buffer lies
    std::vector<LayerKey> made_;          // what each layer's buffer holds (not steady: unknown)
    MixKey mixed_;                        // what the composite was made of
    bool mixedValid_ = false;

    // Frames of the layers are taken side by side, so one slow decoder does not hold up the rest.
    struct LayerWork {
        int index = 0;
        bool hidden = false;
        std::vector<MixSubGraph*> sources;
        MixSource* transition = nullptr;  // found on this layer
        bool delivered = false;
        bool drawn = false;               // the layer buffer holds this frame's picture
        bool drawable = false;            // not disabled: the picture goes into the composite
        bool opaque = true;
        bool inPicture = false;
        RECT rect{};                      // where the picture lies in the layer buffer
        MediaBuffer* frame = nullptr;     // kept for a transition on the layer below
        MixSubGraph* frameSource = nullptr;
        LayerKey key;
    };
    std::vector<LayerWork> work_;
    std::vector<std::thread> workers_;
    std::mutex workMutex_;
    std::condition_variable workChanged_;
    int workGeneration_ = 0;
    int workNext_ = 0, workDone_ = 0, workCount_ = 0;
    int64_t workStart_ = 0, workStop_ = 0;
    bool workGrab_ = false;
    bool workersStop_ = false;
    std::vector<CImageConverter*> workerConverters_;
};
