/*
 * Keeps a mixer's layers with the sources attached to them and binds the mixer to one output
 * device at a time. AttachSource adapts a source to the output mode before a layer takes it, and a
 * mixing pass gets the sources back through HoldLayers. The layer list is guarded by layerLock,
 * the device binding by deviceLock. AttachDevice undoes the previous binding before it sets up the
 * new one, and DetachDevice takes that apart again.
 */
#include "kernel/MultiGraphMixer.h"

#include <algorithm>

#include "kernel/DeviceManager.h"
#include "kernel/MixDevice.h"
#include "model/AppConfig.h"
#include "model/TraceLog.h"
#include "sources/MixSource.h"

// The bits of n choose which squares of x enter the product: for x = 2, n = 5 (binary 101) result
// goes 1, 2, 2, 32 while base goes 2, 4, 16.
double IntPower(float x, int n) {
    double base = x;
    // Widened to 64 bits before negating, since the smallest int has no positive counterpart in 32
    // bits.
    unsigned e = n < 0 ? unsigned(-(int64_t)n) : unsigned(n);
    double result = 1.0;
    while (e) {
        if (e & 1u) result *= base;
        base *= base;
        e >>= 1;
    }
    return n < 0 ? 1.0 / result : result;
}

MultiGraphMixer::MultiGraphMixer() { grabEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr); }

// Detaching the device must come before the delete: virtual calls made here no longer reach a
// derived mixer's overrides.
MultiGraphMixer::~MultiGraphMixer() {
    RemoveAllLayers();
    if (grabEvent) CloseHandle(grabEvent);
    grabEvent = nullptr;
}

int MultiGraphMixer::SetKernel(PlayKernel* playKernel) {
    CLightLockHolder hold(deviceLock);
    kernel = playKernel;
    return 0;
}

int MultiGraphMixer::AddLayer() {
    CLightLockHolder hold(layerLock);
    layers.Add(new MixerLayer());
    // Mirrors the list's size in an atomic, so it can be read without layerLock.
    activeLayerCount = int32_t(layers.GetSize());
    return 0;
}

void MultiGraphMixer::RemoveAllLayers() {
    CLightLockHolder hold(layerLock);
    for (int i = 0; i < int(layers.GetSize()); ++i) {
        MixerLayer* layer = layers[i];
        if (layer) layer->Clear();
        delete layer;
    }
    layers.RemoveAll();
    activeLayerCount = 0;
}

int MultiGraphMixer::GetLayerCount() const {
    CLightLockHolder hold(layerLock);
    return int(layers.GetSize());
}

MixerLayer* MultiGraphMixer::GetLayer(int index) const {
    if (index < 0 || index >= int(layers.GetSize())) return nullptr;
    return layers[index];
}

// The raw pointers add no reference and last no longer than this HeldLayer's hold on the sources.
std::vector<MixSubGraph*> MultiGraphMixer::HeldLayer::Raw() const {
    std::vector<MixSubGraph*> raw;
    for (const auto& source : sources) raw.push_back(source.get());
    return raw;
}

// The result is shorter than count when there are fewer layers. The caller must let keep outlive
// the result: without a registry it carries the lock that protects the sources, otherwise it is
// left untouched.
std::vector<MultiGraphMixer::HeldLayer> MultiGraphMixer::HoldLayers(int count, std::unique_ptr<CLightLockHolder>& keep) {
    std::vector<HeldLayer> held;
    if (!sourceLookup) {
        keep = std::make_unique<CLightLockHolder>(layerLock);
        const int n = std::min(count, int(layers.GetSize()));
        for (int i = 0; i < n; ++i) {
            HeldLayer layer;
            layer.hidden = layers[i]->hidden != 0;
            // Not counted: the lock kept keeps them attached, and attached sources registered.
            for (MixSubGraph* source : layers[i]->GetSources())
                layer.sources.push_back(std::shared_ptr<MixSubGraph>(std::shared_ptr<MixSubGraph>(), source));
            held.push_back(std::move(layer));
        }
        return held;
    }
    // ids[i] and held[i] stand for the same layer, so a layer without sources still gets an entry
    // in both. A source removed before its lookup is simply left out of the pass.
    std::vector<std::vector<SourceId>> ids;
    {
        CLightLockHolder hold(layerLock);
        const int n = std::min(count, int(layers.GetSize()));
        for (int i = 0; i < n; ++i) {
            HeldLayer layer;
            layer.hidden = layers[i]->hidden != 0;
            held.push_back(std::move(layer));
            ids.push_back(layers[i]->GetSourceIds());
        }
    }
    // Looked up after the layer lock is let go: the registry's lock is never taken inside it.
    for (size_t i = 0; i < ids.size(); ++i)
        for (SourceId id : ids[i])
            if (auto source = sourceLookup(id)) held[i].sources.push_back(std::move(source));
    return held;
}

int MultiGraphMixer::Release() {
    RemoveAllLayers();
    FreeBuffers();
    DetachOutputDevice();
    return 0;
}

// Uses id.object directly, so the caller must keep the source alive during the call, as
// MultiGraphManager does with its SourceRef.
int MultiGraphMixer::AttachSource(SourceId id, int layerIndex) {
    if (id.IsNull()) return -1;
    MixSubGraph* source = id.object;
    if (!source) return -1;
    source->m_LongWait = movieOut != 0 ? 1 : 0;
    bool transition = false;
    if (auto* mixSource = dynamic_cast<MixSource*>(source)) transition = mixSource->m_Kind == SOURCE_KIND_TRANSITION;
    if (!transition) {
        if (kind == MIXER_KIND_AUDIO && source->m_AudioStreamCount == 0) return 0;
        if (kind == MIXER_KIND_VIDEO && source->m_VideoStreamCount == 0) return 0;
    }
    if (kind == MIXER_KIND_AUDIO || kind == MIXER_KIND_VIDEO) {
        GiveOutputSize(source);
        if (kind == MIXER_KIND_VIDEO) {
            source->m_FieldOrder = outputMode.fieldOrder;
            source->SetFieldMode(source->GetFieldMode());
        }
    }
    // Taken after the source is set up, so a pass cannot find it in this layer with its output
    // parameters still unset.
    CLightLockHolder hold(layerLock);
    if (layerIndex >= 0 && layerIndex < int(layers.GetSize())) layers[layerIndex]->AddSource(id);
    return 0;
}

void MultiGraphMixer::GiveOutputSize(MixSubGraph* source) const {
    source->m_ProjectWidth = outputMode.width;
    source->m_ProjectHeight = outputMode.height;
    source->m_OutputFrameDuration = outputMode.frameDuration;
    // The casts keep the fraction: 16 by 9 gives 1.78, where integer division would give 1. With
    // aspectY 0 the source keeps the aspect it has.
    if (outputMode.aspectY != 0) source->m_OutputAspect = float(outputMode.aspectX) / float(outputMode.aspectY);
}

// A pass that already holds a counted reference goes on using the source until it ends.
int MultiGraphMixer::DetachSource(SourceId id) {
    CLightLockHolder hold(layerLock);
    for (int i = 0; i < int(layers.GetSize()); ++i) layers[i]->RemoveSource(id);
    return 0;
}

MixDevice* MultiGraphMixer::LookupDevice() {
    if (!g_pDeviceManager || !outputDevice) return nullptr;
    return g_pDeviceManager->FindDevice(outputDevice);
}

int MultiGraphMixer::AttachDevice(MixDevice* device, OutputQueue* queue) {
    // Runs before deviceLock is taken here, because DetachDevice locks it itself. A null or
    // unknown device therefore still ends the old binding.
    DetachOutputDevice();
    if (!g_pDeviceManager) return -1;
    MixDevice* known = device ? g_pDeviceManager->FindDevice(device) : nullptr;
    if (!known) return -1;
    CLightLockHolder hold(deviceLock);
    outputDevice = known;
    movieOut = known->movieOutput ? 1 : 0;
    // A device that is already open keeps its settings and mode and is not started again.
    if (known->openState == MIXDEV_OPEN) {
        RegisterQueueCallbacks(known, queue);
        AllocBuffers();
        return 0;
    }
    known->settings = &g_AppConfig;
    if (kind == MIXER_KIND_VIDEO) known->traceLog = g_pTraceLog;
    known->SetDeviceMode(&outputMode);
    // outputDevice is already set, so after a failure from here on DetachDevice can still find and
    // close the device.
    int result = known->Open(g_pDeviceManager, nullptr);
    if (result != 0) return result;
    result = AllocBuffers();
    if (result != 0) return result;
    // Buffers and callbacks are in place before Start, so the running device finds both.
    if (queue) RegisterQueueCallbacks(known, queue);
    known->Start();
    return 0;
}

int MultiGraphMixer::DetachDevice() {
    if (!g_pDeviceManager) return -1;
    CLightLockHolder hold(deviceLock);
    MixDevice* device = LookupDevice();
    outputDevice = nullptr;
    if (device) {
        // Stopped and cut off from its callbacks before the buffers go, so that no callback works
        // on freed ones. deviceLock is held throughout, so Stop must not wait for a thread that
        // needs it.
        device->Stop();
        device->SetVideoOutputCallback(nullptr, nullptr);
        device->SetAudioOutputCallback(nullptr, nullptr);
        FreeBuffers();
        device->Close();
    } else {
        FreeBuffers();
    }
    return 0;
}
