// The two exports of the null output plug-in, and its stepping control.

#include "kernel/MixDeviceEnumerator.h"
#include <cstdlib>
#include <cstring>

#include "plugins/devices/Null/NullDevice.h"
#include "plugins/devices/Null/NullMulticam.h"

namespace {

class NullEnumerator : public MixDeviceEnumerator {
public:
    int GetDevices(MixDeviceList* list) override
    {
        if (!list) return -1;
        list->push_back(&device_);
        const char* multicam = std::getenv("TESSARO_NULL_MULTICAM");
        if (multicam && std::strcmp(multicam, "1") == 0) list->push_back(&multicam_);
        return 0;
    }
    NullMulticam& multicam() { return multicam_; }
    NullDeck& deck() { return device_.Deck(); }
    // Every device is already listed by GetDevices.
    int GetDevicesEx(MixDeviceList* list, int flags) override { return list ? 0 : -1; }

private:
    NullDevice device_;
    NullMulticam multicam_;
};

NullEnumerator* g_enumerator = nullptr;

}  // namespace

extern "C" __attribute__((visibility("default"))) int InitSystemDevices(MixDeviceEnumerator** out, int flags)
{
    if (!out) return -1;
    *out = g_enumerator = new NullEnumerator;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int ReleaseSystemDevices(MixDeviceEnumerator** enumerator)
{
    if (!enumerator) return -1;
    if (*enumerator == g_enumerator) g_enumerator = nullptr;
    delete *enumerator;
    *enumerator = nullptr;
    return 0;
}

// Stepping mode (TESSARO_NULL_DEVICE_STEPPING=1): runs frames more video and
// audio callbacks on every started null device and answers the video frames
// run within timeoutMs. Tests reach it with dlsym on the loaded plug-in.
extern "C" __attribute__((visibility("default"))) int NullDevice_Step(int frames, int timeoutMs)
{
    return NullDevice::StepAll(frames, timeoutMs);
}

// Stepping mode: copies the last video (video non-zero) or audio buffer the
// host filled on the started null output; answers its size, -1 without one.
extern "C" __attribute__((visibility("default"))) int NullDevice_CopyLast(int video, void* out, int bytes)
{
    return NullDevice::CopyLastOfFirst(video != 0, out, bytes);
}

// Measurements: resets the multicam output's counts for the layers expected per frame.
extern "C" __attribute__((visibility("default"))) void NullMulticam_Reset(int expectedLayers)
{
    if (g_enumerator) g_enumerator->multicam().Reset(expectedLayers);
}

// Frames the multicam output saw, and those with a layer missing or repeated.
extern "C" __attribute__((visibility("default"))) int NullMulticam_Counts(int64_t* frames, int64_t* stalled)
{
    if (!g_enumerator) return -1;
    if (frames) *frames = g_enumerator->multicam().Frames();
    if (stalled) *stalled = g_enumerator->multicam().StalledFrames();
    return 0;
}

// Measurements: the lateness of every video callback since the last call, in
// microseconds past its deadline (real-time mode); answers how many were copied.
extern "C" __attribute__((visibility("default"))) int NullDevice_TakeLateness(int64_t* out, int max)
{
    return NullDevice::TakeLatenessOfFirst(out, max);
}

// The tape deck behind the null output, for tests: capabilities, which
// properties it supplies, faults (NullDeck.h), the tape position, the input
// latency in frames, the recording log and the calls it received.
extern "C" __attribute__((visibility("default"))) int NullDeck_Switch(int what, int id, int64_t value)
{
    if (!g_enumerator) return -1;
    NullDeck& deck = g_enumerator->deck();
    switch (what) {
    case 0: deck.Reset(); return 0;
    case 1: deck.SetCapability(id, int(value)); return 0;
    case 2: deck.SetPropertySupplied(id, value != 0); return 0;
    case 3: deck.SetFault(id, int(value)); return 0;
    case 4: deck.SetTape(value); return 0;
    case 5: deck.SetLatency(int(value)); return 0;
    default: return -1;
    }
}

extern "C" __attribute__((visibility("default"))) int NullDeck_CopyLog(NullDeckLogEntry* out, int max)
{
    return g_enumerator ? g_enumerator->deck().CopyLog(out, max) : -1;
}

extern "C" __attribute__((visibility("default"))) int NullDeck_CountCalls(const char* operation)
{
    return g_enumerator ? g_enumerator->deck().CountCalls(operation) : -1;
}
