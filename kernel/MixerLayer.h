#pragma once
// One layer of a mixer: the sources attached to it, in order of attachment.

#include <atomic>
#include <cstdint>
#include <vector>

#include "kernel/ChannelParams.h"
#include "model/LightLock.h"
#include "sources/MixSubGraph.h"

class MixerLayer {
public:
    MixerLayer() = default;
    MixerLayer(const MixerLayer&) = delete;
    MixerLayer& operator=(const MixerLayer&) = delete;

    // -1 for the null id; else appends the source object.
    int AddSource(SourceId id);
    // Removes the first source with this identity; true when one was removed.
    bool RemoveSource(SourceId id);
    void Clear();
    // A copy of the list, taken under the lock.
    std::vector<MixSubGraph*> GetSources() const;
    // The sources' ids, taken under the lock; no source is touched.
    std::vector<SourceId> GetSourceIds() const;
    int32_t GetSourceCount() const;

    int32_t owner = 0;
    std::atomic<int32_t> hidden{0};   // the video mixer composes the layer only while 0
    mutable CLightLock lock;          // guards sources
    std::vector<MixSubGraph*> sources;
    std::vector<uint32_t> serials;    // beside sources: removal compares the pair without touching the object
    ChannelParams channel;            // kept for the layer; no mixing step reads it
};
