#include "kernel/MultiGraphManager.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include "kernel/KernelTrace.h"
#include "kernel/MultiGraphMixer.h"
#include "model/Component.h"
#include "platform/win32/Win32.h"
#include "sources/DecSubgraph.h"
#include "sources/EffectSubgraph.h"
#include "sources/LiveSubgraph.h"
#include "sources/MixSource.h"
#include "sources/TitleSubgraph.h"

namespace {

MultiGraphManager::SourceFactory& Factory()
{
    static MultiGraphManager::SourceFactory factory;
    return factory;
}

// Stops, closes and deletes a source. A source whose stop request fails is
// closed all the same: its Close ends the control thread within its own
// bounded waits, and nothing else holds it any more.
void DisposeSource(MixSubGraph* source)
{
    if (!source) return;
    try {
        source->RequestStop();
        source->Close();
    } catch (...) {
        KernelTrace(TRACE_ERROR, "Source release failed\r\n");
    }
    delete source;
}

thread_local bool t_disposeHere = false;

// The registry's hold on a source: when the last user lets go, the source is
// disposed of on a thread of its own, so a slow stop never blocks a kernel
// thread; while the player itself is released it happens in place.
SourceRef Adopt(MixSubGraph* source)
{
    return SourceRef(source, [](MixSubGraph* gone) {
        if (t_disposeHere) DisposeSource(gone);
        else std::thread(DisposeSource, gone).detach();
    });
}

// The source class of a clip type: live inputs, titles and transitions have
// their own; every other clip plays a media file.
MixSubGraph* NewSource(int type)
{
    switch (type) {
    case COMPONENT_LIVE: return new LiveSubgraph;
    case COMPONENT_TITLE: return new TitleSubgraph;
    case COMPONENT_EFFECT: return new EffectSubgraph;
    default: return new DecSubgraph;
    }
}

bool FileExists(const char* path)
{
    struct stat info;
    return path && stat(MapToHostPath(path).c_str(), &info) == 0;
}

}  // namespace

void MultiGraphManager::SetSourceFactory(SourceFactory factory)
{
    Factory() = std::move(factory);
}

MultiGraphManager::~MultiGraphManager()
{
    ReleaseMixers();
    ReleaseSources();
}

int MultiGraphManager::ReleaseAll()
{
    ReleaseMixers();
    ReleaseSources();
    return 0;
}

int MultiGraphManager::CreateSource(const char* path, SourceId* out, CComponent* clip, int videoOff, int audioOff,
                                    int renderFlag)
{
    if (out) *out = SourceId();
    const int type = clip ? clip->type : COMPONENT_VIDEO;
    if (!path && type != COMPONENT_EFFECT) return REGISTRY_E_POINTER;
    MixSubGraph* source = nullptr;
    int result = -1;
    try {
        // A factory that makes no source for a type leaves it to the real class.
        if (Factory()) source = Factory()(type);
        if (!source) source = NewSource(type);
        if (!source) return -1;
        const bool missing = type != COMPONENT_EFFECT && type != COMPONENT_LIVE && type != COMPONENT_TITLE &&
                             !FileExists(path);
        const int openOption = clip ? clip->fieldOrder : 0;
        const int fieldMode = clip ? clip->fieldMode : 0;
        if (clip) {
            source->m_VideoDisabled = clip->videoDisabled;
            source->m_AudioChannelMode = clip->audioChannelMode;
        }
        if (type != COMPONENT_EFFECT) {
            source->m_VideoDisabled = source->m_VideoDisabled || videoOff;
            source->m_AudioDisabled = audioOff;
        }
        if (auto* mix = dynamic_cast<MixSource*>(source); mix && clip) mix->SetEffects(clip);
        source->m_LongWait = renderFlag;
        // The output's size before the open, so the source makes its picture
        // buffers once, at the size it delivers, not again at the attach.
        {
            CLightLockHolder hold(mixerLock_);
            for (MultiGraphMixer* mixer : mixers_)
                if (mixer && mixer->kind == MIXER_KIND_VIDEO) mixer->GiveOutputSize(source);
        }
        if (type != COMPONENT_EFFECT && type != COMPONENT_LIVE && type != COMPONENT_TITLE) source->SetFieldMode(fieldMode);
        const int number = clip && type == COMPONENT_LIVE ? clip->liveInput : openOption;
        result = source->Open(path, number, fieldMode);
        if (result < 0) {
            DisposeSource(source);
            return -1;
        }
        SourceId id = source->GetSourceId();
        {
            CLightLockHolder hold(sourceLock_);
            sources_.push_back(Adopt(source));
        }
        if (out) *out = id;
        return missing ? -1 : result;
    } catch (...) {
        if (source) DisposeSource(source);
        if (out) *out = SourceId();
        return -1;
    }
}

SourceRef MultiGraphManager::FindSource(SourceId id)
{
    if (id.IsNull()) return nullptr;
    CLightLockHolder hold(sourceLock_);
    for (const SourceRef& source : sources_)
        if (source.get() == id.object && source->GetSourceId() == id) return source;
    return nullptr;
}

int MultiGraphManager::GetSourceCount()
{
    CLightLockHolder hold(sourceLock_);
    return int(sources_.size());
}

int MultiGraphManager::UpdateSourceEffects(SourceId id, CComponent* clip)
{
    SourceRef source = FindSource(id);
    if (auto* mix = dynamic_cast<MixSource*>(source.get()); mix && clip) mix->SetEffects(clip);
    return 0;
}

int MultiGraphManager::AttachSourceToMixer(SourceId id, MultiGraphMixer* mixer, int layer)
{
    if (id.IsNull()) return -1;
    // The source must be registered: a mixer keeps only its address.
    SourceRef source = FindSource(id);
    if (source && FindMixer(mixer)) mixer->AttachSource(id, layer);
    return 0;
}

int MultiGraphManager::DetachSourceFromMixers(SourceId id)
{
    std::vector<MultiGraphMixer*> mixers;
    {
        CLightLockHolder hold(mixerLock_);
        mixers = mixers_;
    }
    for (MultiGraphMixer* mixer : mixers) mixer->DetachSource(id);
    return 0;
}

MultiGraphMixer* MultiGraphManager::FindMixer(MultiGraphMixer* mixer)
{
    if (!mixer) return nullptr;
    CLightLockHolder hold(mixerLock_);
    return std::find(mixers_.begin(), mixers_.end(), mixer) != mixers_.end() ? mixer : nullptr;
}

int MultiGraphManager::AddMixer(MultiGraphMixer* mixer)
{
    if (!mixer) return -1;
    CLightLockHolder hold(mixerLock_);
    if (std::find(mixers_.begin(), mixers_.end(), mixer) == mixers_.end()) mixers_.push_back(mixer);
    mixer->sourceLookup = [this](SourceId id) { return FindSource(id); };
    return 0;
}

int MultiGraphManager::GetSourceAudioMeters(SourceId id, int* peakLeft, int* peakRight, int* saturatedLeft,
                                            int* saturatedRight)
{
    auto zero = [&] {
        for (int* out : {peakLeft, peakRight, saturatedLeft, saturatedRight})
            if (out) *out = 0;
    };
    SourceRef source = FindSource(id);
    if (!source) {
        zero();
        return -1;
    }
    try {
        if (source->GetAudioMeters(peakLeft, peakRight, saturatedLeft, saturatedRight) != 0) {
            zero();
            return -1;
        }
    } catch (...) {
        zero();
        return -1;
    }
    return 0;
}

int MultiGraphManager::RemoveSource(SourceId id)
{
    DetachSourceFromMixers(id);
    SourceRef removed;
    {
        CLightLockHolder hold(sourceLock_);
        for (auto at = sources_.begin(); at != sources_.end(); ++at) {
            if (at->get() == id.object && (*at)->GetSourceId() == id) {
                removed = *at;
                sources_.erase(at);
                break;
            }
        }
    }
    return removed ? 0 : -1;
}

int MultiGraphManager::ReleaseMixers()
{
    for (;;) {
        MultiGraphMixer* mixer = nullptr;
        {
            CLightLockHolder hold(mixerLock_);
            if (mixers_.empty()) break;
            mixer = mixers_.front();
            mixers_.erase(mixers_.begin());
        }
        try {
            mixer->DetachOutputDevice();
            delete mixer;
        } catch (...) {
            return -1;
        }
    }
    return 0;
}

int MultiGraphManager::ReleaseSources()
{
    std::vector<SourceRef> gone;
    {
        CLightLockHolder hold(sourceLock_);
        gone.swap(sources_);
    }
    for (SourceRef& source : gone) DetachSourceFromMixers(source->GetSourceId());
    t_disposeHere = true;
    gone.clear();
    t_disposeHere = false;
    return 0;
}
