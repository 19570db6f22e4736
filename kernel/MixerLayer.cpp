/*
 * Keeps the sources of one layer in two parallel lists, object pointer and serial, that change
 * together under the lock. Readers get copies, so they can walk them after the lock is released.
 * The copies hold plain pointers and do not keep a source alive.
 */
#include "kernel/MixerLayer.h"

#include <cstddef>

int MixerLayer::AddSource(SourceId id) {
    if (id.IsNull()) return -1;
    CLightLockHolder hold(lock);
    sources.push_back(id.object);
    serials.push_back(id.serial);
    return 0;
}

bool MixerLayer::RemoveSource(SourceId id) {
    CLightLockHolder hold(lock);
    for (size_t i = 0; i < sources.size(); ++i) {
        // The serial must match too, so an equal address alone removes nothing.
        if (sources[i] == id.object && serials[i] == id.serial) {
            sources.erase(sources.begin() + ptrdiff_t(i));
            serials.erase(serials.begin() + ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

void MixerLayer::Clear() {
    CLightLockHolder hold(lock);
    sources.clear();
    serials.clear();
}

std::vector<MixSubGraph*> MixerLayer::GetSources() const {
    CLightLockHolder hold(lock);
    return sources;
}

std::vector<SourceId> MixerLayer::GetSourceIds() const {
    CLightLockHolder hold(lock);
    std::vector<SourceId> ids;
    for (size_t i = 0; i < sources.size(); ++i) ids.push_back(SourceId{sources[i], serials[i]});
    return ids;
}

int32_t MixerLayer::GetSourceCount() const {
    CLightLockHolder hold(lock);
    return int32_t(sources.size());
}
