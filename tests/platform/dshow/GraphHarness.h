/*
 * Builds and runs filter graphs for the tests and records what arrives at their grabbers. A test
 * adds filters to a Graph, picks their pins by direction and index, and connects them directly or
 * lets the graph insert converters. The tails end a branch in a grabber whose callback writes to a
 * Counter, then in a null renderer. Those callbacks run on the graph's streaming threads, so a
 * Counter must be declared before its Graph and outlive it. Failures come back as empty pointers,
 * HRESULTs or false, and it is left to the test to assert on them.
 */
#pragma once
// A small driver for filter graphs in tests: filters by class id, pins by
// direction and index, the builders' video and audio tails, and grabber
// callbacks that count what reaches them.

#include "platform/dshow/DShow.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <thread>
#include <vector>

namespace harness {

// Written by streaming threads while the test reads. The numbers are atomic for that reason; the
// two vectors need the lock whenever samples may still arrive.
struct Counter {
    std::atomic<int> samples{0};
    std::atomic<int64_t> bytes{0};
    std::atomic<int> ends{0};
    std::atomic<int> dropped{0};   // samples wholly before time 0
    std::mutex lock;
    std::vector<REFERENCE_TIME> starts;
    std::vector<LONGLONG> mediaStarts;
    // A plain int, so it has to be set before the graph starts streaming.
    int holdMs = 0;   // how long the callback blocks, as a slow consumer would
};

// Counts as the sources' callbacks do: a sample wholly before time 0 is dropped.
inline int CountingCallback(IMediaSample* sample, int, void* context) {
    auto* c = static_cast<Counter*>(context);
    // A null sample marks the end of the stream.
    if (!sample) {
        ++c->ends;
        return 0;
    }
    REFERENCE_TIME start = 0, stop = 0;
    bool timed = SUCCEEDED(sample->GetTime(&start, &stop));
    // A sample from -400000 to 0 is dropped, while one from -200000 to 200000 reaches past zero
    // and counts. A sample without times is never dropped.
    if (timed && start < 0 && stop <= 0) {
        ++c->dropped;
        return 0;
    }
    ++c->samples;
    c->bytes += sample->GetActualDataLength();
    LONGLONG ms = 0, me = 0;
    bool media = SUCCEEDED(sample->GetMediaTime(&ms, &me));
    {
        std::lock_guard<std::mutex> guard(c->lock);
        // LLONG_MIN stands for a missing time, so both vectors get an entry for each counted
        // sample and their indexes stay in step.
        c->starts.push_back(timed ? start : LLONG_MIN);
        c->mediaStarts.push_back(media ? ms : LLONG_MIN);
    }
    // Sleeps after the lock is released, so a slow consumer does not also block a test that is
    // reading the vectors.
    if (c->holdMs) std::this_thread::sleep_for(std::chrono::milliseconds(c->holdMs));
    return 0;
}

// The index counts only pins of the wanted direction: in a filter with pins in, out, out, output 1
// is the third pin. A null filter or an index past the end gives an empty pointer, which callers
// use to find the last pin.
inline ComPtr<IPin> Pin(IBaseFilter* filter, PIN_DIRECTION dir, int index) {
    ComPtr<IEnumPins> e;
    if (!filter || FAILED(filter->EnumPins(e.Out()))) return {};
    IPin* p = nullptr;
    ULONG got = 0;
    int seen = 0;
    while (e->Next(1, &p, &got) == S_OK) {
        // Next has already added a reference for the caller. Adopting it without adding another
        // means that pins passed over are released on each round.
        ComPtr<IPin> pin = ComPtr<IPin>::Adopt(p);
        PIN_DIRECTION d;
        pin->QueryDirection(&d);
        if (d == dir && seen++ == index) return pin;
    }
    return {};
}
inline ComPtr<IPin> In(IBaseFilter* f, int i = 0) { return Pin(f, PINDIR_INPUT, i); }
inline ComPtr<IPin> Out(IBaseFilter* f, int i = 0) { return Pin(f, PINDIR_OUTPUT, i); }

// Gives the subtype the pin prefers, the first it lists, or GUID_NULL when there is no pin, no
// enumerator or no type.
inline GUID FirstSubtype(IPin* pin) {
    ComPtr<IEnumMediaTypes> e;
    GUID sub = GUID_NULL;
    if (!pin || FAILED(pin->EnumMediaTypes(e.Out()))) return sub;
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG got = 0;
    if (e->Next(1, &mt, &got) == S_OK) {
        sub = mt->subtype;
        dshow::DestroyMediaType(mt);
    }
    return sub;
}

inline AM_MEDIA_TYPE StereoPcm48k() {
    // Static because the returned type points into it. The format block is not allocated, so
    // callers must not free it as they would one from a filter. Two channels of 16 bits make 4
    // bytes a frame, and 48000 frames make 192000 bytes a second.
    static WAVEFORMATEX wf{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    AM_MEDIA_TYPE mt{};
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = 4;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.cbFormat = sizeof wf;
    mt.pbFormat = reinterpret_cast<BYTE*>(&wf);
    return mt;
}

class Graph {
public:
    Graph() {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(builder.Out()));
        // The other three are interfaces of the same graph object, so each also keeps it alive.
        control = QueryAs<IMediaControl>(builder.Get());
        seeking = QueryAs<IMediaSeeking>(builder.Get());
        events = QueryAs<IMediaEventEx>(builder.Get());
    }

    // Empty when the class cannot be created or the graph refuses the filter. A name already in
    // use is a success code, so the filter is returned although the graph knows it by another
    // name.
    ComPtr<IBaseFilter> Add(const GUID& clsid, const wchar_t* name) {
        ComPtr<IBaseFilter> f;
        if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(f.Out()))))
            return {};
        if (FAILED(builder->AddFilter(f.Get(), name))) return {};
        return f;
    }

    HRESULT Load(IBaseFilter* source, const std::string& path) {
        auto file = QueryAs<IFileSourceFilter>(source);
        if (!file) return E_NOINTERFACE;
        std::wstring w(path.begin(), path.end());
        return file->Load(w.c_str(), nullptr);
    }

    // Joins exactly these two pins and fails if they share no type, whereas Smart may put further
    // filters in between.
    HRESULT Direct(IPin* out, IPin* in) { return builder->ConnectDirect(out, in, nullptr); }
    HRESULT Smart(IPin* out, IPin* in) { return builder->Connect(out, in); }

    // The builders' video tail: grabber without a type, then a null renderer.
    HRESULT VideoTail(IPin* v, Counter& counter) {
        auto renderer = Add(CLSID_NullRenderer, L"Null Renderer");
        auto grabber = Add(CLSID_QGrabber, L"Video Frame Grabber");
        if (!renderer || !grabber) return E_FAIL;
        QueryAs<IQGrabber>(grabber.Get())->SetCallback(CountingCallback, &counter);
        // On failure the two filters stay in the graph unconnected; there is no undoing here.
        HRESULT hr = Smart(v, In(grabber.Get()).Get());
        if (FAILED(hr)) return hr;
        return Smart(Out(grabber.Get()).Get(), In(renderer.Get()).Get());
    }

    // The builders' audio tail: resampler, grabber of 48000/16/2, null renderer.
    HRESULT AudioTail(IPin* a, Counter& counter, bool resampler = true) {
        auto renderer = Add(CLSID_NullRenderer, L"Null Audio Renderer");
        auto grabber = Add(CLSID_QGrabber, L"Audio Sample Grabber");
        if (!renderer || !grabber) return E_FAIL;
        auto g = QueryAs<IQGrabber>(grabber.Get());
        g->SetCallback(CountingCallback, &counter);
        AM_MEDIA_TYPE wanted = StereoPcm48k();
        // Comes before any connection to the grabber, so the chain has to deliver this type or
        // fail.
        g->SetMediaType(&wanted);
        ComPtr<IPin> from(a);
        if (resampler) {
            auto r = Add(CLSID_QResampler, L"QOR Audio Resampler");
            HRESULT hr = Smart(a, In(r.Get()).Get());
            if (FAILED(hr)) return hr;
            // From here on the resampler's output stands in for the caller's pin; without a
            // resampler the caller's pin goes to the grabber itself.
            from = Out(r.Get());
        }
        HRESULT hr = Smart(from.Get(), In(grabber.Get()).Get());
        if (FAILED(hr)) return hr;
        return Smart(Out(grabber.Get()).Get(), In(renderer.Get()).Get());
    }

    // Runs and waits for EC_COMPLETE; false on time-out.
    bool RunToEnd(int timeoutMs = 15000) {
        if (FAILED(control->Run())) return false;
        LONG code = 0;
        // The wait also ends with S_OK when playback is aborted by an error, so the event code has
        // to be checked as well. The graph is left running; stopping it is up to the caller.
        return events->WaitForCompletion(timeoutMs, &code) == S_OK && code == EC_COMPLETE;
    }

    ComPtr<IGraphBuilder> builder;
    ComPtr<IMediaControl> control;
    ComPtr<IMediaSeeking> seeking;
    ComPtr<IMediaEventEx> events;
};

} // namespace harness
