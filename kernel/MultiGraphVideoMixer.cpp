/*
 * Mixes one ARGB picture per output frame out of the layers' sources. Init makes the converter and
 * AllocBuffers, which needs that converter and existing layers, makes the picture pool.
 * ComposeLayers then lets worker threads fetch and convert the layers' pictures, waits for them,
 * and stacks the results on the calling thread. MixToQueue finishes the composite with still-field
 * doubling and timecode before copying it to a queue slot, while MixAndDeliver renders it straight
 * into a device sample and feeds the previews. Both hold bufferLock throughout, because the pool,
 * the work items and the remembered keys are shared state.
 */
#include "kernel/MultiGraphVideoMixer.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kernel/DeviceManager.h"
#include "kernel/MixDevice.h"
#include "kernel/OutputQueue.h"
#include "model/AppConfig.h"
#include "model/Timecode.h"
#include "platform/com/TaskMemory.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DShowTypes.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/PlanarPicture.h"
#include "sources/MixSource.h"

namespace {

constexpr int kMaxWorkers = 8;

// The sign of the height, which tells the row order, is dropped here. The pitch is taken from the
// width and not from the buffer's stride, so rows are expected to follow each other without
// padding.
tagPicProps PropsOf(const MediaBuffer& picture)
{
    tagPicProps props;
    props.format = picture.format;
    props.width = picture.width;
    props.height = std::abs(picture.height);
    props.pitch = picture.width;
    return props;
}

// The frame request takes each 64-bit time as two 32-bit words, low first.
int LowWord(int64_t value) { return int(uint32_t(uint64_t(value))); }
// Going through unsigned keeps the bits as they are: 0x100000002 gives high word 1 and low word 2,
// and -1 gives -1 in both.
int HighWord(int64_t value) { return int(uint32_t(uint64_t(value) >> 32)); }

// Gives null for a graph that is not a MixSource, so callers test the result before using it.
MixSource* AsMixSource(MixSubGraph* source) { return dynamic_cast<MixSource*>(source); }

}  // namespace

MultiGraphVideoMixer::MultiGraphVideoMixer()
{
    kind = MIXER_KIND_VIDEO;
    backgroundColor = 0xFF000000u;
}

// The order matters: the device is detached first, then the workers are joined before their
// converters are released, and the pool goes back to converter_ before that is released too.
MultiGraphVideoMixer::~MultiGraphVideoMixer()
{
    DetachOutputDevice();
    {
        // The flag is set under the mutex so that a worker between testing its condition and
        // falling asleep cannot miss the wake-up.
        std::lock_guard<std::mutex> hold(workMutex_);
        workersStop_ = true;
    }
    workChanged_.notify_all();
    for (std::thread& worker : workers_) worker.join();
    for (CImageConverter* converter : workerConverters_) ReleaseConvInstance(converter);
    FreeBuffers();
    if (converter_) ReleaseConvInstance(converter_);
}

int MultiGraphVideoMixer::Init()
{
    const int width = outputMode.width > 0 ? outputMode.width : 720;
    const int height = outputMode.height > 0 ? outputMode.height : 576;
    // The converter is made once. A later Init keeps the instance, even if outputMode has changed
    // since.
    if (!converter_)
        converter_ = GetConvInstance(-1, g_AppConfig.m_MainConfig.iUseMultiThreadMixer ? 4 : 1, nullptr, width, height,
                                     0, 0);
    burnInFrame = 0;
    stillFieldMode = 0;
    return 0;
}

int MultiGraphVideoMixer::Release()
{
    return MultiGraphMixer::Release();
}

void MultiGraphVideoMixer::RegisterQueueCallbacks(MixDevice* device, OutputQueue* queue)
{
    if (queue) queue->RegisterVideoOutput(device, this);
}

int MultiGraphVideoMixer::AttachOutputDevice(MixDevice* device, OutputQueue* queue)
{
    return AttachDevice(device, queue);
}

int MultiGraphVideoMixer::DetachOutputDevice()
{
    return DetachDevice();
}

int MultiGraphVideoMixer::SuspendOutputDevice()
{
    return ForwardToDevice(true, [](MixDevice* device) { return device->Suspend(0); });
}

// Resuming, like starting, sets the burnt-in frame number back to 0 and ends any still-field
// display before the device runs again.
int MultiGraphVideoMixer::ResumeOutputDevice()
{
    burnInFrame = 0;
    stillFieldMode = 0;
    return ForwardToDevice(true, [](MixDevice* device) { return device->Resume(); });
}

int MultiGraphVideoMixer::StartOutputDevice()
{
    burnInFrame = 0;
    stillFieldMode = 0;
    return ForwardToDevice(false, [](MixDevice* device) { return device->Start(); });
}

int MultiGraphVideoMixer::StopOutputDevice()
{
    return ForwardToDevice(false, [](MixDevice* device) { return device->Stop(); });
}

// An index out of range is ignored and still answered with 0, so the result does not tell whether
// a layer was changed.
int MultiGraphVideoMixer::ShowLayer(int index)
{
    CLightLockHolder hold(layerLock);
    if (index >= 0 && index < int(layers.GetSize())) layers[index]->hidden = 0;
    return 0;
}

int MultiGraphVideoMixer::HideLayer(int index)
{
    CLightLockHolder hold(layerLock);
    if (index >= 0 && index < int(layers.GetSize())) layers[index]->hidden = 1;
    return 0;
}

// The old buffers are freed first, so a failed call leaves the mixer with none. bufferCount is
// then 0, and the mixing methods return without drawing until a later call succeeds.
int MultiGraphVideoMixer::AllocBuffers()
{
    FreeBuffers();
    if (!g_pDeviceManager) return -1;
    MixDevice* device = LookupDevice();
    if (!device) return -1;
    const int layerCount = GetLayerCount();
    if (layerCount <= 0) {
        MessageBoxA(nullptr, "Create Mixer layers first!", "Error", MB_OK);
        return -1;
    }
    AM_MEDIA_TYPE type{};
    if (device->GetVideoMediaType(&type) != 0) return -1;
    int width = 0, height = 0;
    int64_t duration = 0;
    // The size comes from the bitmap header for the first format type and from the source
    // rectangle for the second. Any other type, or a block too short for its structure, leaves
    // width and height at 0 and is turned down below.
    if (type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER)) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
        width = info->bmiHeader.biWidth;
        height = std::abs(info->bmiHeader.biHeight);
        duration = info->AvgTimePerFrame;
    } else if (type.formattype == FORMAT_VideoInfo2 && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER2)) {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat);
        width = info->rcSource.right - info->rcSource.left;
        height = info->rcSource.bottom - info->rcSource.top;
        duration = info->AvgTimePerFrame;
    }
    const uint32_t deviceFormat = uint32_t(type.subtype.Data1);
    const int32_t sampleSize = int32_t(type.lSampleSize);
    // Freed before the size check, so the early return there does not leak the block. The pointer
    // is cleared before the record is copied, so no buffer keeps a dangling one.
    CoTaskMemFree(type.pbFormat);
    type.pbFormat = nullptr;
    // The format block is the device's copy for us; the buffers keep only the record.
    AM_MEDIA_TYPE kept = type;
    kept.cbFormat = 0;
    // The upper limit also keeps byteSize within an int: 16384 x 16384 x 4 is 1,073,741,824.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384 || !converter_) return -1;

    CLightLockHolder hold(bufferLock);
    layerBuffers_ = layerCount;
    pool_.clear();
    // With three layers this makes five buffers: 0 to 2 for the layers, 3 and 4 for the
    // composites. They are held by pointer, so a MediaBuffer does not move when the vector grows.
    for (int i = 0; i < layerCount + 2; ++i) pool_.push_back(std::make_unique<MediaBuffer>());
    for (auto& held : pool_) {
        MediaBuffer& buffer = *held;
        buffer.data = converter_->AllocBuffersRGBA(width, height, width * 4);
        // One failed allocation undoes the whole pool, so that layerBuffers_ and the pool's size
        // still agree.
        if (!buffer.data) {
            for (auto& made : pool_) converter_->FreeBuffers(made->data);
            pool_.clear();
            layerBuffers_ = 0;
            return -1;
        }
        std::memcpy(buffer.mediaType, &kept, std::min(sizeof(buffer.mediaType), sizeof(kept)));
        buffer.deviceFormat = deviceFormat;
        buffer.deviceSampleSize = sampleSize;
        buffer.format = MEDIA_FORMAT_ARGB32;
        buffer.width = width;
        buffer.height = height;
        buffer.stride = width * 4;
        buffer.byteSize = width * height * 4;
        buffer.frameDuration = duration;
    }
    bufferCount = int32_t(pool_.size());
    // The new buffers hold no pictures yet. Default keys are not steady, so the first fetch
    // converts, and clearing mixedValid_ makes the first frame be composed.
    hadPicture_.assign(size_t(layerCount), 0);
    heldPictures_.assign(size_t(layerCount), HeldPicture());
    made_.assign(size_t(layerCount), LayerKey());
    mixedValid_ = false;
    const MediaBuffer& first = Pool(0);
    std::memcpy(grabBuffer.mediaType, first.mediaType, sizeof(grabBuffer.mediaType));
    grabBuffer.deviceFormat = first.deviceFormat;
    grabBuffer.deviceSampleSize = first.deviceSampleSize;
    grabBuffer.format = first.format;
    grabBuffer.width = first.width;
    grabBuffer.height = first.height;
    grabBuffer.stride = first.stride;
    grabBuffer.byteSize = first.byteSize;
    // This memory comes from calloc and not from the converter, which is why FreeBuffers returns
    // it with free. GrabFrame hands out this pointer.
    grabBuffer.data = static_cast<uint8_t*>(std::calloc(size_t(first.byteSize), 1));
    // With 0 here, Composite() is the buffer at layerBuffers_ + 1 and OtherComposite() the one at
    // layerBuffers_.
    currentComposite = 0;
    return 0;
}

// Does nothing when there are enough layers already. Otherwise the number of active layers is put
// back afterwards, so the added ones are not composed until someone raises it.
int MultiGraphVideoMixer::EnsureLayers(int count)
{
    if (GetLayerCount() >= count) return 0;
    const int active = activeLayerCount;
    while (GetLayerCount() < count) AddLayer();
    activeLayerCount = active;
    // Every layer has a buffer of its own; a pool made for fewer is made again.
    return bufferCount > 0 ? AllocBuffers() : 0;
}

// Two allocators are at work: the grab buffer is freed before Reset can lose its pointer, and the
// pool's pictures go back to the converter. The keys are dropped as well, since they describe
// buffers that no longer exist.
int MultiGraphVideoMixer::FreeBuffers()
{
    CLightLockHolder hold(bufferLock);
    std::free(grabBuffer.data);
    grabBuffer.Reset();
    grabBuffer.data = nullptr;
    for (auto& buffer : pool_)
        if (converter_) converter_->FreeBuffers(buffer->data);
    pool_.clear();
    layerBuffers_ = 0;
    bufferCount = 0;
    made_.clear();
    mixedValid_ = false;
    return 0;
}

// Clears both composites, whichever is current. ComposeLayers skips this when an opaque picture
// fills the frame. A colour other than 0 is written as whole 32-bit pixels, hence byteSize / 4.
void MultiGraphVideoMixer::FillBackground()
{
    const uint32_t colour = backgroundColor;
    for (MediaBuffer* composite : {Composite(), OtherComposite()}) {
        if (colour == 0) {
            std::memset(composite->data, 0, size_t(composite->byteSize));
        } else {
            auto* words = reinterpret_cast<uint32_t*>(composite->data);
            std::fill(words, words + composite->byteSize / 4, colour);
        }
    }
}

// One layer's walk: the first source that delivers a frame in time gives the
// layer's picture, converted into the layer's own buffer (every source of the
// layer on a movie output). Runs on a worker, beside the other layers. A
// picture the buffer already holds is not converted again.
void MultiGraphVideoMixer::FetchLayer(LayerWork& work, CImageConverter* converter, int64_t start, int64_t stop,
                                      bool grabPending)
{
    // Besides its work item, a worker writes just this layer's buffer and this layer's entries in
    // made_, heldPictures_ and hadPicture_, so layers need no lock between them. hadPicture_ holds
    // bytes because the packed elements of a vector<bool> could not be written side by side.
    const int i = work.index;
    MediaBuffer& target = Pool(i);
    LayerKey& key = work.key;
    key.hidden = work.hidden;
    key.steady = true;
    const bool multicam = g_pDeviceManager && g_pDeviceManager->multicamVideo;
    bool eligible = false;
    bool lateDrawable = false;  // the picture of the source asked first, should it be late
    for (MixSubGraph* source : work.sources) {
        if (!source || source->m_Suspended) continue;
        MixSource* mix = AsMixSource(source);
        if (grabPending && mix) mix->m_ScrubPositioned = 1;
        // A transition gives no picture here. It is remembered for ComposeLayers, which applies it
        // to the next layer up. Its output may change while the pictures stand still, so the layer
        // is not steady.
        if (mix && mix->m_Kind == SOURCE_KIND_TRANSITION) {
            work.transition = mix;
            key.steady = false;
            continue;
        }
        if (!eligible) lateDrawable = source->m_VideoDisabled == 0 && source->m_ClipByte == 0;
        eligible = true;
        key.steady = key.steady && source->m_CountsPictures;
        key.source = source;
        key.sourceSerial = source->GetSourceId().serial;
        MediaBuffer* frame = nullptr;
        // A nonzero result means no frame in time and ends the walk. If nothing was delivered
        // before that, the block after the loop shows the last picture again.
        if (source->GetVideoFrame(&frame, LowWord(start), HighWord(start), LowWord(stop), HighWord(stop), 0) != 0)
            break;
        if (!frame) continue;  // a source with nothing to show (a title) is passed over
        key.serial = source->m_PictureSerial;
        key.data = frame->data;
        key.start = frame->startTime;
        key.stop = frame->stopTime;
        key.format = frame->sourceFormat;
        key.hasAlpha = frame->hasAlpha;
        key.fieldMode = frame->fieldMode;
        const bool drawable = source->m_VideoDisabled == 0 && source->m_ClipByte == 0;
        // Only a picture that is drawn is copied into the layer's buffer; the
        // multicam output takes the source's own picture, held until the frame
        // is composed. A decoder's unconverted picture is converted here, once,
        // scaled to the whole frame.
        if (frame->data && (drawable || work.transition) && !work.hidden) {
            // A planar picture is scaled to the full target. Others are copied at their own size,
            // cut to the target: 640x480 in a 720x576 buffer gives w 640, h 480 and work.rect from
            // 0,96 to 640,576, while 1920x1080 would be cut to 720x576.
            const bool planar = frame->format == MEDIA_FORMAT_PLANAR;
            tagPicProps from = PropsOf(*frame);
            tagPicProps to = PropsOf(target);
            const int w = planar ? to.width : std::min(from.width, to.width);
            const int h = planar ? to.height : std::min(from.height, to.height);
            const RECT sourceRect{0, 0, w, h};
            work.rect = RECT{0, to.height - h, w, to.height};
            // The key stored at the last conversion. The last layer's entry is blanked after each
            // fetch, so of three layers 0 and 1 can keep their pictures and layer 2 is converted
            // again.
            const LayerKey& held = made_[size_t(i)];
            // Both keys must be steady, because without a picture count an unchanged address and
            // time do not prove unchanged pixels. The source's serial guards against a new source
            // made at an old one's address.
            const bool kept = key.steady && held.steady && held.source == key.source &&
                              held.sourceSerial == key.sourceSerial && held.serial == key.serial &&
                              held.data == key.data && held.start == key.start && held.stop == key.stop;
            bool converted = kept;
            if (!kept) {
                // The frame's lock is held while its pixels are read.
                CLightLockHolder frameHold(frame->lock);
                if (planar)
                    converted = converter->Img_ConvertPlanes(reinterpret_cast<const PlanarPicture*>(frame->data),
                                                             target.data, &to, &work.rect) == 0;
                else
                    converted = w > 0 && h > 0 &&
                                converter->Img_Convert2(frame->data, target.data, &from, &to, &sourceRect,
                                                        &work.rect, FALSE, nullptr) == 0;
            }
            // After a failed conversion drawn stays false and the stored key is blanked, so
            // half-written pixels are neither composed nor taken for a kept picture later.
            if (converted) {
                work.drawn = true;
                work.drawable = drawable;
                // Judged by the source's format, because the target buffer is ARGB in any case.
                // Opaque pictures can be laid over the composite without blending.
                work.opaque = !(frame->sourceFormat == MEDIA_FORMAT_ARGB32 || frame->hasAlpha);
                target.startTime = frame->startTime;
                target.stopTime = frame->stopTime;
                target.fieldMode = frame->fieldMode;
                heldPictures_[size_t(i)] = HeldPicture{work.rect, work.opaque, true};
            }
            // The last buffer doubles as the transitions' and the grab's scratch: what it holds is never known.
            made_[size_t(i)] = converted && i < layerBuffers_ - 1 ? key : LayerKey();
        }
        // Delivered says that the source was in time, even when its picture is disabled or hidden
        // and was not converted.
        work.delivered = true;
        work.inPicture = source->m_ClipByte == 0;
        // The frame stays unreleased here because the multicam device is given the source's own
        // picture. ComposeLayers releases it, on both of its ways out.
        if (multicam && !work.hidden && !movieOut) {
            work.frame = frame;
            work.frameSource = source;
            break;
        }
        // The pixels now lie in the layer's buffer, if they are wanted at all, so the source can
        // have its frame back at once.
        source->ReleaseVideoFrame();
        if (!movieOut) {
            break;
        }
        key.steady = false;  // a movie output takes every source of the layer
    }
    // An earlier source of the same layer may have delivered on a movie output; then its picture
    // stands and nothing is repeated.
    if (!work.delivered && eligible && hadPicture_[size_t(i)] && !work.hidden) {
        // Late: the layer shows its last picture again rather than a hole.
        work.drawn = true;
        // A picture that was delivered while disabled was not converted, so there may be nothing
        // in the buffer to repeat; held tells the two cases apart.
        work.drawable = lateDrawable && heldPictures_[size_t(i)].held;
        work.rect = heldPictures_[size_t(i)].rect;
        work.opaque = heldPictures_[size_t(i)].opaque;
        ++repeatedPictures;
    }
    // A repeated picture counts as shown, so a source that is late for several frames in a row
    // goes on showing its last one.
    hadPicture_[size_t(i)] = (work.delivered || (work.drawn && eligible)) ? 1 : 0;
    // The outcome belongs to the key too: a late frame must not compare equal to one that arrived,
    // even if the source is the same.
    key.delivered = work.delivered;
    key.drawn = work.drawn;
    key.drawable = work.drawable;
    key.opaque = work.opaque;
    key.inPicture = work.inPicture;
    key.transition = work.transition;
    key.rect = work.rect;
}

// Written out by hand because RECT has no operator==; its four equal-sized members leave no
// padding to upset memcmp. A field added to LayerKey must be added here as well, or a change in it
// will leave the old composite standing.
bool MultiGraphVideoMixer::LayerKey::operator==(const LayerKey& o) const
{
    return source == o.source && sourceSerial == o.sourceSerial && serial == o.serial && data == o.data && start == o.start && stop == o.stop &&
           format == o.format && hasAlpha == o.hasAlpha && fieldMode == o.fieldMode && steady == o.steady &&
           hidden == o.hidden && delivered == o.delivered && drawn == o.drawn && drawable == o.drawable &&
           opaque == o.opaque && inPicture == o.inPicture && transition == o.transition &&
           std::memcmp(&rect, &o.rect, sizeof(rect)) == 0;
}

// Indices are handed out under the mutex and the fetching is done outside it, so a slow source
// occupies one worker while the others go on with the remaining layers.
void MultiGraphVideoMixer::WorkerLoop(CImageConverter* converter)
{
    int seen = 0;
    for (;;) {
        int index;
        {
            std::unique_lock<std::mutex> hold(workMutex_);
            workChanged_.wait(hold, [&] { return workersStop_ || (workGeneration_ != seen && workNext_ < workCount_); });
            if (workersStop_) return;
            index = workNext_++;
            // Taking the last index marks the round as seen for this worker; the others are held
            // back by workNext_ < workCount_. With three layers and two workers, whoever is free
            // first takes index 2 and marks the round.
            if (workNext_ >= workCount_) seen = workGeneration_;
        }
        // Read without the lock: RunWorkers publishes these values under the mutex before an index
        // can be taken, and its caller does not change them until the round is done.
        FetchLayer(work_[size_t(index)], converter, workStart_, workStop_, workGrab_);
        {
            std::lock_guard<std::mutex> hold(workMutex_);
            ++workDone_;
        }
        // Idle workers and the waiting mixer share this condition variable. Waking just one thread
        // could wake a worker and leave the mixer asleep.
        workChanged_.notify_all();
    }
}

// Starts the threads on first use and keeps them for later frames. It returns once the layers have
// been fetched, so the frame takes as long as its slowest one.
void MultiGraphVideoMixer::RunWorkers(int count)
{
    if (workers_.empty()) {
        // hardware_concurrency may return 0 when the count is unknown, which becomes one worker;
        // 16 becomes 8.
        const int wanted = std::clamp(int(std::thread::hardware_concurrency()), 1, kMaxWorkers);
        const int width = outputMode.width > 0 ? outputMode.width : 720;
        const int height = outputMode.height > 0 ? outputMode.height : 576;
        for (int i = 0; i < wanted; ++i) {
            if (CImageConverter* converter = GetConvInstance(-1, 1, nullptr, width, height, 0, 0))
                workerConverters_.push_back(converter);
        }
        // Without a worker converter the layers are fetched one after another on this thread.
        // workers_ stays empty, so the next frame tries to start the threads again.
        if (workerConverters_.empty()) {
            for (int i = 0; i < count; ++i) FetchLayer(work_[size_t(i)], converter_, workStart_, workStop_, workGrab_);
            return;
        }
        // One converter per worker: an instance serves one thread at a time.
        for (CImageConverter* converter : workerConverters_)
            workers_.emplace_back([this, converter] { WorkerLoop(converter); });
    }
    {
        // The counters must change together: a worker that saw the new generation with the old
        // workNext_ or workDone_ would skip layers or end the wait too early.
        std::lock_guard<std::mutex> hold(workMutex_);
        workCount_ = count;
        workNext_ = 0;
        workDone_ = 0;
        ++workGeneration_;
    }
    workChanged_.notify_all();
    std::unique_lock<std::mutex> hold(workMutex_);
    workChanged_.wait(hold, [&] { return workDone_ >= workCount_; });
}

// The caller must hold bufferLock. On false nothing has been drawn, but the layers have been
// fetched and their keys brought up to date.
bool MultiGraphVideoMixer::ComposeLayers(int64_t start, int64_t stop, bool keepSame)
{
    std::unique_ptr<CLightLockHolder> keep;
    // The source pointers put into work_ come from held, so it has to live until the last
    // ReleaseVideoFrame below.
    const std::vector<HeldLayer> held = HoldLayers(activeLayerCount, keep);
    // Layers beyond the number the pool was made for have no buffer and are left out.
    const int n = std::min(int(held.size()), layerBuffers_);
    MixDevice* multicam = g_pDeviceManager ? g_pDeviceManager->multicamVideo : nullptr;
    work_.assign(size_t(std::max(n, 0)), LayerWork());
    for (int i = 0; i < n; ++i) {
        work_[size_t(i)].index = i;
        work_[size_t(i)].hidden = held[size_t(i)].hidden;
        work_[size_t(i)].sources = held[size_t(i)].Raw();
    }
    workStart_ = start;
    workStop_ = stop;
    workGrab_ = grabRequest != 0;
    if (n > 0) RunWorkers(n);

    const auto& config = g_AppConfig.m_MainConfig;
    // A setting that changes the mixed picture belongs in this key. If it were left out, switching
    // it over still layers would count as unchanged.
    MixKey key;
    key.background = backgroundColor;
    key.overlay = config.iTCOverlay;
    key.stillField = stillFieldMode;
    key.movie = movieOut;
    key.safeArea = config.iShowSafeArea;
    key.safeTitle = config.iShowSafeTitleArea;
    key.previewOff = config.iDisableVideoPreview;
    key.multicam = multicam;
    bool steady = !workGrab_;
    for (const LayerWork& work : work_) {
        key.layers.push_back(work.key);
        steady = steady && work.key.steady;
    }
    // Multicam frames kept by FetchLayer must be released on this way out as well, or their
    // sources would not get them back.
    if (keepSame && mixedValid_ && key == mixed_) {
        for (LayerWork& work : work_)
            if (work.frame && work.frameSource) work.frameSource->ReleaseVideoFrame();
        return false;
    }
    mixed_ = std::move(key);
    // One unsteady layer, or a pending grab, keeps this frame from serving as the reference, so
    // the next one is composed anew.
    mixedValid_ = steady;

    if (multicam) {
        multicam->SetMulticamLayerCount(n);
        multicam->BeginMulticam();
    }
    // An opaque picture over the whole frame hides the background and every layer below it.
    const int width = Composite()->width, height = std::abs(Composite()->height);
    // Searched from the top down. With four layers and a full opaque picture on layer 2, base is
    // 2: layers 0 and 1 are not drawn and layer 3 goes on top. At -1 the background is painted and
    // no layer is left out. A picture above a transition does not count, since it is mixed with
    // what lies below.
    int base = -1;
    for (int i = n - 1; i >= 0 && base < 0; --i) {
        const LayerWork& work = work_[size_t(i)];
        const bool underTransition = i > 0 && work_[size_t(i - 1)].transition;
        if (work.drawn && work.drawable && work.opaque && !underTransition && work.rect.left == 0 &&
            work.rect.top == 0 && work.rect.right == width && work.rect.bottom == height)
            base = i;
    }
    if (base < 0) FillBackground();

    // The frame shows an angle when a layer in the picture had a picture of its own in time.
    bool onAir = false;
    for (const LayerWork& work : work_) onAir = onAir || (work.delivered && work.drawn && work.drawable);
    // Both composites get the mark because blending swaps them, and either may end up as the
    // finished one.
    for (MediaBuffer* composite : {Composite(), OtherComposite()}) composite->inPicture = onAir ? 1 : 0;
    MixSource* transition = nullptr;
    for (int i = 0; i < n; ++i) {
        LayerWork& work = work_[size_t(i)];
        MediaBuffer& picture = Pool(i);
        if (work.drawn && i >= base) {
            Composite()->startTime = picture.startTime;
            Composite()->stopTime = picture.stopTime;
            // The transition found one layer down mixes this picture with what has been composed
            // so far, in place of the plain stacking.
            if (transition && work.drawable) {
                MixTransition(transition, i, &picture);
                made_[size_t(i)] = LayerKey();  // the transition may have worked in it
            } else if (work.drawable) {
                ComposeLayer(i, &picture);
            }
        }
        // A picture that went through a transition is not delivered as an angle of its own.
        if (multicam && !work.hidden && !(transition && work.drawable)) {
            // The source's own picture, or the layer's last one when the source
            // was late and its buffer holds one of its pictures (an angle off
            // air never had its picture converted there; the last buffer is scratch).
            const bool ownLast = heldPictures_[size_t(i)].held && i < layerBuffers_ - 1;
            MediaBuffer* shown = work.frame ? work.frame : (work.drawn && ownLast ? &picture : nullptr);
            if (shown) {
                shown->reservedC2 = 0;
                shown->layerIndex = i;
                shown->inPicture = work.inPicture ? 1 : 0;
                multicam->Deliver(shown, 0, MIXDEV_DELIVER_MULTICAM);
            }
        }
        if (work.delivered) frameComposed = 1;
        // Holds for the next layer alone: a transition on layer 1 works on layer 2, and layer 3 is
        // stacked normally unless layer 2 has one too.
        transition = work.transition;
    }
    if (multicam) multicam->EndMulticam(20);
    // Done after EndMulticam, because the device was given the sources' own buffers and not
    // copies.
    for (LayerWork& work : work_)
        if (work.frame && work.frameSource) work.frameSource->ReleaseVideoFrame();
    ++framesMixed;
    return true;
}

// One property block serves for the layer's picture and both composites, since AllocBuffers gives
// them the same size and format.
int MultiGraphVideoMixer::ComposeLayer(int i, const MediaBuffer* picture)
{
    if (!picture) return -1;
    if (!picture->data) return 0;
    if (i >= layerBuffers_) return -1;
    const LayerWork& work = work_[size_t(i)];
    tagPicProps props = PropsOf(*picture);
    MediaBuffer* below = Composite();
    if (work.opaque) {
        // Opaque pictures cover what lies below within their rectangle.
        return int(converter_->Img_Convert2(picture->data, below->data, &props, &props, &work.rect, &work.rect,
                                            FALSE, nullptr));
    }
    // The blend reads one composite and writes the other, then the two change roles. From
    // currentComposite 0 it reads buffer layerBuffers_ + 1, writes layerBuffers_, and the switch
    // to 1 makes that one current.
    MediaBuffer* into = OtherComposite();
    // Outside the picture's rectangle the blend carries the layers below over unchanged.
    const long result = converter_->Img_MixARGB(picture->data, below->data, into->data, &props, &props, &props,
                                                &work.rect, &work.rect);
    currentComposite = currentComposite ? 0 : 1;
    return int(result);
}

int MultiGraphVideoMixer::MixTransition(MixSource* transition, int i, const MediaBuffer* frame)
{
    if (!transition || !frame) return -1;
    if (!frame->data) return 0;
    if (i >= layerBuffers_) return -1;
    MediaBuffer* current = Composite();
    MediaBuffer* below = OtherComposite();
    // The transition reads the lower layers from this copy while it writes its result into the
    // current composite, so the roles are not swapped here as they are after a blend.
    std::memcpy(below->data, current->data, size_t(current->byteSize));
    // A mode without an aspect ratio counts as 16:9, which also avoids dividing by zero.
    const float aspect = outputMode.aspectY != 0 ? float(outputMode.aspectX) / float(outputMode.aspectY) : 16.0f / 9;
    tagPicProps b = PropsOf(*frame);
    b.rect = RECT{0, 0, b.width, b.height};
    b.fieldMode = frame->fieldMode;
    b.aspect = aspect;
    tagPicProps shared = PropsOf(*current);
    shared.rect = RECT{0, 0, std::min(b.width, shared.width), std::min(b.height, shared.height)};
    shared.fieldMode = outputMode.fieldOrder;
    shared.aspect = aspect;
    tagPicProps work = shared, a = shared, out = shared;
    // The layer's own buffer holds the picture of the layer above the transition; a scratch copy serves as work.
    MediaBuffer* scratch = &Pool(layerBuffers_ - 1);
    transition->MixTransition(const_cast<MediaBuffer*>(frame), &b, scratch, &work, below, &a, current, &out);
    MediaBuffer* none = nullptr;
    transition->GetVideoFrame(&none, 0, 0, 0, 0, 0);
    return 0;
}

// Copies one row of each pair over the other, so a still frame shows a single field. Mode and
// field order together pick the row: mode 1 with order 1 keeps the second, mode 2 with order 1 the
// first. With an odd height the last row stays as it is.
void MultiGraphVideoMixer::ShowOneField(MediaBuffer* picture)
{
    const int mode = stillFieldMode;
    const bool parity = (mode == 1) == (outputMode.fieldOrder == 1);
    const int width = picture->width, height = std::abs(picture->height);
    auto* words = reinterpret_cast<uint32_t*>(picture->data);
    for (int pair = 0; pair + 1 < height; pair += 2) {
        uint32_t* line0 = words + size_t(pair) * size_t(width);
        uint32_t* line1 = line0 + width;
        if (!parity) std::memcpy(line1, line0, size_t(width) * 4);
        else std::memcpy(line0, line1, size_t(width) * 4);
    }
}

// The slot is filled only on the way through to the end: MIX_UNCHANGED leaves it untouched, and so
// does the 0 returned when there are no buffers.
int MultiGraphVideoMixer::MixToQueue(MediaBuffer* slot, int x, int64_t start, int64_t stop)
{
    if (!slot) return -1;
    CLightLockHolder hold(bufferLock);
    if (bufferCount < 2) return 0;
    if (!ComposeLayers(start, stop, keepUnchanged != 0)) return MIX_UNCHANGED;
    MediaBuffer* composite = Composite();
    // Replaces the times ComposeLayers took from the topmost drawn layer with those of the output
    // frame.
    composite->startTime = start;
    composite->stopTime = stop;
    // Done before the timecode is drawn, so that the digits keep their full height in rows.
    if (!movieOut && stillFieldMode >= 1) ShowOneField(composite);
    const int overlay = g_AppConfig.m_MainConfig.iTCOverlay;
    if (overlay != 0) {
        // Times are in units of 100 ns. A movie numbers its frames by a running count, otherwise
        // the number follows from the time: at 25 frames a second a start of 10,000,000 is 1000
        // ms, divided by 40 gives frame 25.
        const double ms = double(start) / 10000;
        const int64_t count = movieOut ? int64_t(burnInFrame) : int64_t(ms / (1000.0 / g_DefaultFrameRate) + 0.5);
        ++burnInFrame;
        // Values below 4 are drawn on any output. From 4 up they are drawn on movie output alone,
        // with 3 taken off for the style, so 5 means style 2.
        if (overlay < 4) BurnInTimecode(composite, ms, count, overlay);
        else if (movieOut) BurnInTimecode(composite, ms, count, overlay - 3);
    }
    CopyToQueueMedia(slot, composite, QUEUE_KIND_VIDEO);
    return 0;
}

// Composes even when nothing has changed, because the device's sample has to be filled on each
// call. Still-field doubling and timecode are not applied on this path.
int MultiGraphVideoMixer::MixAndDeliver(MediaBuffer* sample, int value, int64_t start, int64_t stop)
{
    CLightLockHolder hold(bufferLock);
    if (bufferCount > 1) {
        ComposeLayers(start, stop, false);
        RenderToDevice(Composite(), sample, 0);
        // While frameComposed is 0 this counts down, and FeedPreviewOutputs stops once it reaches
        // 0.
        previewCountdown = frameComposed ? 2 : previewCountdown - 1;
        FeedPreviewOutputs(Composite(), 0, value);
    }
    return 0;
}

// A pending grab is served before renderOff is looked at, so a frame can be grabbed while nothing
// is written to the device.
int MultiGraphVideoMixer::RenderToDevice(MediaBuffer* frame, MediaBuffer* sample, int x)
{
    if (!frame || !sample || !sample->data) return -1;
    if (bufferCount < 2 || !frame->data) return 0;
    if (grabRequest) {
        const int mode = g_AppConfig.m_MainConfig.iSingleImageExpMode;
        const int bytes = std::min(frame->byteSize, grabBuffer.byteSize);
        if (mode == 0 || (mode == 3 && outputMode.fieldOrder == 0) || !converter_ || layerBuffers_ < 1) {
            if (grabBuffer.data && bytes > 0) std::memcpy(grabBuffer.data, frame->data, size_t(bytes));
        } else {
            // One field is taken out at half height and stretched back to full size, 576 rows to
            // 288 and back, with the last layer's buffer in between. The frame itself is not
            // changed.
            tagPicProps full = PropsOf(*frame);
            tagPicProps half = full;
            half.height = full.height / 2;
            MediaBuffer& scratch = Pool(layerBuffers_ - 1);
            converter_->Img_CopyFieldRGB32(frame->data, scratch.data, &full, &half, mode != 2);
            converter_->Img_Resize(scratch.data, grabBuffer.data, &half, &full, nullptr, nullptr, 67, nullptr, 0);
        }
        // Cleared before the event is set: the other way round, a waiting GrabFrame could return
        // and post a new request that this line would then wipe out.
        grabRequest = 0;
        SetEvent(grabEvent);
    }
    if (outputMode.renderOff) return 0;
    // A sample that names no format is taken to match the frame. The smaller of the two sizes
    // bounds the copy.
    if (sample->format == 0 || sample->format == frame->format) {
        const int32_t bytes = std::min(sample->byteSize, frame->byteSize);
        if (bytes > 0) std::memcpy(sample->data, frame->data, size_t(bytes));
    } else if (converter_) {
        tagPicProps from = PropsOf(*frame);
        tagPicProps to = PropsOf(*sample);
        converter_->Img_Convert2(frame->data, sample->data, &from, &to, nullptr, nullptr, FALSE, nullptr);
    }
    return 0;
}

int MultiGraphVideoMixer::FeedPreviewOutputs(MediaBuffer* frame, int x, int value)
{
    if (!frame || (frameComposed == 0 && previewCountdown <= 0) || kernelAttached <= 0 || !g_pDeviceManager) return 0;
    DeviceManager* manager = g_pDeviceManager;
    // The monitor comes first because the safe-area frames below are drawn into this same picture;
    // in the other order they would show on the monitor too.
    if (manager->monitorOutput) manager->monitorOutput->Deliver(frame, value, MIXDEV_DELIVER_MONITOR);
    const auto& config = g_AppConfig.m_MainConfig;
    if (config.iDisableVideoPreview || (movieOut && config.iDisablePreviewInMovieOut)) return 0;
    if ((config.iShowSafeArea || config.iShowSafeTitleArea) && converter_ && frame->width > 0 && frame->height > 0) {
        tagPicProps props = PropsOf(*frame);
        // For 1920x1080 the lines are 9 and 5 pixels thick, the title margins 192 and 108, and the
        // other frame's margins 96 and 54.
        const int lineW = frame->width / 200, lineH = std::abs(frame->height) / 200;
        if (config.iShowSafeTitleArea) {
            const int mx = frame->width / 10, my = std::abs(frame->height) / 10;
            converter_->Img_BorderCropARGB(frame->data, &props, lineW, lineH, 0xFFFFFF, 0, 255, mx, my, mx, my,
                                           frame->fieldMode, frame->data, &props);
        }
        if (config.iShowSafeArea) {
            const int mx = frame->width / 20, my = std::abs(frame->height) / 20;
            converter_->Img_BorderCropARGB(frame->data, &props, lineW, lineH, 0xFF8080, 0, 255, mx, my, mx, my,
                                           frame->fieldMode, frame->data, &props);
        }
    }
    if (manager->previewVideo) manager->previewVideo->Deliver(frame, value, MIXDEV_DELIVER_PREVIEW);
    return 0;
}

// Posts a request and waits up to a second for RenderToDevice to serve it. The caller gets a
// pointer into grabBuffer and must not free it; the next grab overwrites it and FreeBuffers
// releases it. Null output pointers are skipped.
int MultiGraphVideoMixer::GrabFrame(uint8_t** data, int* byteSize, int* stride, int* width, int* height, int value)
{
    // Removes a signal left by a grab that was served after its caller had given up; otherwise the
    // wait would end at once with the old picture.
    ResetEvent(grabEvent);
    grabValue = value;
    grabRequest = 1;
    const bool done = WaitForSingleObject(grabEvent, 1000) == WAIT_OBJECT_0;
    ResetEvent(grabEvent);
    if (!done) {
        grabRequest = 0;
        return -1;
    }
    if (data) *data = grabBuffer.data;
    if (byteSize) *byteSize = grabBuffer.byteSize;
    if (stride) *stride = grabBuffer.stride;
    if (width) *width = grabBuffer.width;
    if (height) *height = grabBuffer.height;
    return 0;
}

// The timecode in a box over the picture. The picture's rows are bottom-up,
// so the painter is turned over to draw upright in the displayed picture.
int MultiGraphVideoMixer::BurnInTimecode(MediaBuffer* picture, double startMs, int64_t count, int style)
{
    if (!picture || !picture->data || picture->width <= 0 || picture->height == 0) return -1;
    // Text needs the program's text engine, which comes with its application object.
    if (!QGuiApplication::instance()) return -1;
    const auto& config = g_AppConfig.m_MainConfig;
    const int width = picture->width, height = std::abs(picture->height);
    // The text height in pixels, from which the box and its offsets are scaled.
    const int h = style == 2 ? 36 : style == 3 ? 62 : 24;

    CTimecode timecode;
    timecode.SetMilliseconds(startMs);
    // Widened to 64 bits before the multiplication, so a large offset does not overflow.
    timecode.m_DisplayOffset = int64_t(timecodeOffset) * 1000;
    char clock[16] = {};
    timecode.FormatText(clock);
    const bool withFrame = config.iEnableFrameInOverlay != 0;
    // A frame number is padded to seven digits, 25 as 0000025, and a negative one is shown as 0.
    char text[64];
    if (withFrame) std::snprintf(text, sizeof(text), " %07lld %s ", (long long)std::max<int64_t>(count, 0), clock);
    else std::snprintf(text, sizeof(text), " %s ", clock);

    // The position is a percentage of the picture, measured from its middle across and from its
    // bottom edge down. In 1920x1080 at 50 and 90, with style 1 and no frame number, x0 is 0 and
    // y0 is -108; the box lands at 883,957 and is 154 wide, which centres it on 960.
    const int x0 = int(double(config.iOverlayPosX) / 100.0 * width - width / 2.0);
    const int y0 = int(double(config.iOverlayPosY) / 100.0 * height - height);
    const int boxWidth = int(withFrame ? 10.75 * h : 6.42 * h);
    const int boxHeight = int(1.16 * h);
    int x = withFrame ? x0 : 2 * h + x0;
    const int y = int(boxHeight * 1.25) + y0;
    x -= int(boxWidth * 0.034);
    // Where the drawing point lands in the displayed picture.
    const QRect box(x + width / 2 - 5 * h, y + height - 2 * h, boxWidth, boxHeight);

    // The image wraps the picture's memory without copying it, so the painter writes straight into
    // the frame. The painter is declared after the image and is therefore destroyed before it, as
    // Qt requires.
    QImage image(picture->data, width, height, picture->width * 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.translate(0, height);
    painter.scale(1, -1);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The top byte is the alpha: 150 of 255 for the box and 210 for the text below, so the picture
    // shows through both.
    painter.fillRect(box, QColor::fromRgba(0x96505064u));
    QFont font("Arial");
    // Set in pixels and not in points, so the text fits its box whatever the screen's resolution.
    font.setPixelSize(h);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(0xD2FFFFFFu));
    // Drawn from the box's corner and not cut at its edge: the font the
    // system finds for "Arial" may run a little wider than the box.
    painter.drawText(QPoint(box.left(), box.top() + QFontMetrics(font).ascent()), QString::fromLatin1(text));
    return 0;
}
