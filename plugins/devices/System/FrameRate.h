#pragma once
// A frame rate held as an exact fraction, so that sample counts and frame
// times add up without drift: 25 fps gives 1920 samples a frame, 29.97 fps
// 8008 samples every five frames.

#include <cstdint>

struct FrameRate {
    int64_t num = 25;   // frames per second = num / den
    int64_t den = 1;

    // From a frame duration in 100-ns units; the 1000/1001 rates are
    // recognised from their rounded durations.
    static FrameRate FromDuration(double duration100ns);

    // The first sample of the frame, counted from frame 0.
    int64_t SampleAt(int64_t frame, int sampleRate) const;
    int SamplesOf(int64_t frame, int sampleRate) const
    {
        return int(SampleAt(frame + 1, sampleRate) - SampleAt(frame, sampleRate));
    }
    // The start of the frame in nanoseconds from frame 0.
    int64_t NanosecondsAt(int64_t frame) const;
    int64_t FrameNanoseconds() const { return NanosecondsAt(1); }
    double Duration100ns() const { return 1e7 * double(den) / double(num); }
};
