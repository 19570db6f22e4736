/*
 * Measures whether multicam frames arrive complete and with fresh pictures. BeginMulticam clears
 * the tally of one frame, Deliver adds each layer and compares its start time with that layer's
 * previous one, and EndMulticam turns the tally into the counts, so the calls must come in that
 * order. Until Reset names the expected layers, no frame counts as stalled.
 */
#include "plugins/devices/Null/NullMulticam.h"

#include <cstdlib>
#include <cstring>

namespace {

// A layer's picture carries the media time of the source picture it shows:
// the same time twice in a row is the same picture again.
uint64_t PictureOf(const MediaBuffer* buffer)
{
    return buffer ? uint64_t(buffer->startTime) : 0;
}

}  // namespace

NullMulticam::NullMulticam()
{
    std::strncpy(name, "Null Multicam", sizeof(name) - 1);
    id = 2;
    direction = MIXDEV_DIR_OUT;
    media = MIXDEV_MEDIA_VIDEO;
    role = MIXDEV_ROLE_MULTICAM;
}

int NullMulticam::Open(DeviceManager*, HWND)
{
    openState = MIXDEV_OPEN;
    return 0;
}

int NullMulticam::Close()
{
    openState = MIXDEV_CLOSED;
    return 0;
}

void NullMulticam::Reset(int expectedLayers)
{
    std::lock_guard<std::mutex> hold(mutex_);
    expected_ = expectedLayers;
    lastHash_.assign(size_t(std::max(expectedLayers, 0)), 0);
    frames_ = 0;
    stalled_ = 0;
}

int NullMulticam::SetMulticamLayerCount(int count)
{
    return 0;
}

int NullMulticam::BeginMulticam()
{
    std::lock_guard<std::mutex> hold(mutex_);
    delivered_ = 0;
    repeated_ = false;
    return 0;
}

int NullMulticam::Deliver(MediaBuffer* buffer, int, int code)
{
    if (code != MIXDEV_DELIVER_MULTICAM || !buffer) return 0;
    std::lock_guard<std::mutex> hold(mutex_);
    ++delivered_;
    const int layer = buffer->layerIndex;
    // A layer outside the expected range still counts as delivered but isn't checked for repeats.
    if (layer >= 0 && layer < int(lastHash_.size())) {
        const uint64_t hash = PictureOf(buffer);
        if (hash == lastHash_[size_t(layer)]) repeated_ = true;
        lastHash_[size_t(layer)] = hash;
    }
    return 0;
}

int NullMulticam::EndMulticam(int)
{
    std::lock_guard<std::mutex> hold(mutex_);
    ++frames_;
    // A frame adds at most one, however many layers fail: with 4 expected, 3 delivered and one of
    // them repeated still make one stalled frame.
    if (delivered_ < expected_ || repeated_) ++stalled_;
    return 0;
}
