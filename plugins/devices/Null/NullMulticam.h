#pragma once
// The null multicam output: it takes every layer's picture of every output
// frame and shows nothing. It is offered only while the environment variable
// TESSARO_NULL_MULTICAM is "1" when the plug-in is loaded, for measurements
// that need every layer delivered. It keeps per-frame counts: layers
// delivered, and layers whose picture did not change since the frame before.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kernel/MixDevice.h"

class NullMulticam : public MixDevice {
public:
    NullMulticam();

    int Open(DeviceManager* owner, HWND window) override;
    int Close() override;
    int Start() override { return 0; }
    int Stop() override { return 0; }
    int SetMulticamLayerCount(int count) override;
    int BeginMulticam() override;
    int EndMulticam(int code) override;
    int Deliver(MediaBuffer* buffer, int argument, int code) override;

    // Frames ended so far, and those in which fewer than expected layers came
    // or some layer repeated its picture.
    int64_t Frames() const { return frames_; }
    int64_t StalledFrames() const { return stalled_; }
    void Reset(int expectedLayers);

private:
    std::mutex mutex_;
    int expected_ = 0;
    int delivered_ = 0;
    bool repeated_ = false;
    std::vector<uint64_t> lastHash_;
    std::atomic<int64_t> frames_{0};
    std::atomic<int64_t> stalled_{0};
};
