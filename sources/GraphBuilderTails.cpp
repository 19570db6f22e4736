/*
 * Ends a DirectShow branch by leading its pin through a sample grabber into a null renderer, so
 * samples reach the source's callbacks and nothing is shown or played. Both tails create filters
 * with AddFilterNamed, keep them in the source's members and link them with Join. A stream count
 * is raised at the end of a tail, which is how BuildGraphForFile knows that a branch exists.
 */
#include "sources/GraphBuilderTails.h"

#include "model/AppConfig.h"
#include "model/Timecode.h"
#include "model/TraceLog.h"
#include "sources/DShowHelpers.h"
#include "sources/MediaFileInfo.h"

#include <cmath>
#include <cstdio>

HRESULT Join(IGraphBuilder* builder, IPin* out, IPin* in, Link link) {
    // The null test lets callers pass the result of a pin lookup straight in. Connect may insert
    // filters between the two pins, ConnectDirect does not.
    if (!builder || !out || !in) return E_POINTER;
    return link == Link::Direct ? builder->ConnectDirect(out, in, nullptr) : builder->Connect(out, in);
}

IBaseFilter* AddFilterNamed(IGraphBuilder* builder, REFCLSID clsid, const wchar_t* name) {
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter))) || !filter)
        return nullptr;
    // The graph takes a reference of its own, so the one from CoCreateInstance stays with the
    // caller; on failure it is dropped here.
    if (FAILED(builder->AddFilter(filter, name))) {
        filter->Release();
        return nullptr;
    }
    return filter;
}

// The graph is built on the control thread while the player waits, so the
// texts go to the trace log rather than into a box nobody could answer in time.
void ReportBuildError(const char* text, const char* path) {
    if (!g_pTraceLog) return;
    char line[600];
    std::snprintf(line, sizeof(line), "%s  File%s\r\n", text, path ? path : "");
    g_pTraceLog->AddLine(line, 1, TRACE_ERROR);
}

int RunVideoTail(DecSubgraph& s, IGraphBuilder* builder, IPin* v, int category, const VideoTailOptions& options) {
    if (options.fieldSwap && category != MEDIA_STILL) {
        s.fieldSwap = AddFilterNamed(builder, CLSID_QFieldSwap, L"DV Field Swap");
        if (s.fieldSwap) {
            Join(builder, v, GetInputPin(s.fieldSwap, 0), options.link);
            v = GetOutputPin(s.fieldSwap, 0);
        } else {
            // With no pin, the Join to the grabber below answers E_POINTER and the tail ends with
            // -5.
            v = nullptr;
        }
    }
    s.nullVideoRenderer = AddFilterNamed(builder, CLSID_NullRenderer, L"Null Renderer");
    if (!s.nullVideoRenderer) return -5;
    try {
        if (options.honourNoVideo && s.noVideo) {
            Join(builder, v, GetInputPin(s.nullVideoRenderer, 0), options.link);
        } else {
            s.videoGrabber = AddFilterNamed(builder, CLSID_QGrabber, L"Video Frame Grabber");
            if (!s.videoGrabber) return -5;
            if (ComPtr<IQGrabber> grabber = QueryAs<IQGrabber>(s.videoGrabber))
                grabber->SetCallback(VideoSampleCallback, &s);
            if (FAILED(Join(builder, v, GetInputPin(s.videoGrabber, 0), options.link))) return -5;
            Join(builder, GetOutputPin(s.videoGrabber, 0), GetInputPin(s.nullVideoRenderer, 0), options.link);
        }
        s.m_VideoStreamCount = s.m_VideoStreamCount + 1;
    } catch (...) {
        ReportBuildError("Failed to create the filter graph, incompatible pixel format type.", s.filePathA);
        return -6;
    }
    return 0;
}

// The pointer is taken by reference, so the member itself becomes null and a second call does
// nothing.
void DiscardFilter(IGraphBuilder* builder, IBaseFilter*& filter) {
    if (!filter) return;
    DisconnectOutputPins(builder, filter);
    builder->RemoveFilter(filter);
    filter->Release();
    filter = nullptr;
}

int RunAudioTail(DecSubgraph& s, IGraphBuilder* builder, IPin* a, Link link, bool resamplerInPlace) {
    s.nullAudioRenderer = AddFilterNamed(builder, CLSID_NullRenderer, L"Null Audio Renderer");
    if (!s.nullAudioRenderer) return -5;
    s.audioGrabber = AddFilterNamed(builder, CLSID_QGrabber, L"Audio Sample Grabber");
    if (!s.audioGrabber) return -5;
    if (ComPtr<IQGrabber> grabber = QueryAs<IQGrabber>(s.audioGrabber)) {
        grabber->SetCallback(AudioSampleCallback, &s);
        WAVEFORMATEX wave{};
        wave.wFormatTag = WAVE_FORMAT_PCM;
        wave.nChannels = 2;
        wave.nSamplesPerSec = 48000;
        // Two channels of 16 bits make 4 bytes a sample frame, and 48000 of them make 192000 bytes
        // a second.
        wave.nAvgBytesPerSec = 192000;
        wave.nBlockAlign = 4;
        wave.wBitsPerSample = 16;
        AM_MEDIA_TYPE mt{};
        mt.majortype = MEDIATYPE_Audio;
        mt.subtype = MEDIASUBTYPE_PCM;
        mt.bFixedSizeSamples = TRUE;
        mt.lSampleSize = 4;
        mt.formattype = FORMAT_WaveFormatEx;
        mt.cbFormat = sizeof(wave);
        // Points at a local structure that is valid until this block ends.
        mt.pbFormat = reinterpret_cast<BYTE*>(&wave);
        grabber->SetMediaType(&mt);
    }
    bool linked;
    if (resamplerInPlace) {
        linked = SUCCEEDED(Join(builder, a, GetInputPin(s.audioGrabber, 0), link));
    } else {
        // A resampler the builder has already made is used again.
        if (!s.resampler && s.CreateResampler(builder) != 0) return -5;
        linked = SUCCEEDED(Join(builder, a, GetInputPin(s.resampler, 0), link)) &&
                 SUCCEEDED(Join(builder, GetOutputPin(s.resampler, 0), GetInputPin(s.audioGrabber, 0), link));
    }
    linked = linked && SUCCEEDED(Join(builder, GetOutputPin(s.audioGrabber, 0), GetInputPin(s.nullAudioRenderer, 0),
                                      Link::Intelligent));
    // A branch that does not reach the renderer is taken out, so the mixers never wait on it.
    if (!linked) {
        DiscardFilter(builder, s.audioGrabber);
        DiscardFilter(builder, s.nullAudioRenderer);
        // Sound that cannot be linked is not an error: the answer is 0, the count stays as it was
        // and the picture can still play.
        return 0;
    }
    s.m_AudioStreamCount = s.m_AudioStreamCount + 1;
    return 0;
}
