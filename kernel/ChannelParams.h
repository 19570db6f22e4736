#pragma once
// The per-channel audio record of sources, mixer layers and the audio master.
// The kernel's tick writes levels while the output threads read them, so every
// field is a relaxed atomic: single loads and stores, no lock.

#include <atomic>
#include <cstdint>

struct ChannelParams {
    // Sources and layers: 0..n with 80 as unity. Audio master: attenuation 0..100, 0 unity.
    std::atomic<int32_t> levelL{80};
    std::atomic<int32_t> levelR{80};
    std::atomic<int32_t> averageMeterL{0};
    std::atomic<int32_t> averageMeterR{0};
    std::atomic<int32_t> peakMeterL{0};    // decaying peak
    std::atomic<int32_t> peakMeterR{0};
    int32_t reserved = 0;
    std::atomic<int32_t> lastLevelL{-1};   // level at the previous meter update
    std::atomic<int32_t> lastLevelR{-1};
    std::atomic<int32_t> saturatedL{0};    // buffers with more than 10 clipped samples
    std::atomic<int32_t> saturatedR{0};
    std::atomic<int32_t> saturatedReadL{0};  // the counts at the last meter read
    std::atomic<int32_t> saturatedReadR{0};
    std::atomic<uint8_t> mute{0};
    std::atomic<uint8_t> panEnabled{0};    // spread over both outputs by panPercent
    std::atomic<float> panPercent{0.0f};   // share sent to the right, percent

    ChannelParams() = default;
    ChannelParams(int32_t left, int32_t right) : levelL(left), levelR(right) {}
    ChannelParams(const ChannelParams&) = delete;
    ChannelParams& operator=(const ChannelParams&) = delete;
};
