// Building the file source's graph: the builder chosen by the file name, the
// video and audio endings every branch shares, the resampler, the dump and
// the timing read back once the graph stands.

#include "sources/DecSubgraph.h"

#include "model/AppConfig.h"
#include "model/Timecode.h"
#include "model/TraceLog.h"
#include "platform/com/WideText.h"
#include "platform/win32/File.h"
#include "sources/DShowHelpers.h"
#include "sources/GraphBuilderTails.h"
#include "sources/GraphBuilders.h"
#include "sources/MediaFileInfo.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

namespace {

template <class T>
void ReleaseInto(T*& p) {
    if (p) p->Release();
    p = nullptr;
}


// The output pin connected to the filter's input pin 0, with a reference.
ComPtr<IPin> UpstreamOf(IBaseFilter* filter) {
    ComPtr<IPin> upstream;
    IPin* in = GetInputPin(filter, 0);
    if (in) in->ConnectedTo(upstream.Out());
    return upstream;
}

std::string FilterName(IPin* pin) {
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info)) || !info.pFilter) return {};
    FILTER_INFO finfo{};
    std::string name;
    if (SUCCEEDED(info.pFilter->QueryFilterInfo(&finfo))) {
        name = NarrowText(finfo.achName);
        if (finfo.pGraph) finfo.pGraph->Release();
    }
    info.pFilter->Release();
    return name;
}

IBaseFilter* OwnerOf(IPin* pin) {
    PIN_INFO info{};
    if (!pin || FAILED(pin->QueryPinInfo(&info))) return nullptr;
    return info.pFilter;   // with a reference
}

// Media found unreadable, by path, size and time: every piece of it that a
// cut makes is offline at once, without opening (and reporting) it again.
// A file written anew is tried again.
std::string UnreadableKey(const char* path) {
    WIN32_FIND_DATAA data{};
    HANDLE find = FindFirstFileA(path, &data);
    if (find == INVALID_HANDLE_VALUE) return {};
    FindClose(find);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "|%u|%u|%u|%u", unsigned(data.nFileSizeHigh), unsigned(data.nFileSizeLow),
                  unsigned(data.ftLastWriteTime.dwHighDateTime), unsigned(data.ftLastWriteTime.dwLowDateTime));
    return std::string(path) + stamp;
}

std::mutex g_UnreadableLock;
std::set<std::string> g_Unreadable;

bool KnownUnreadable(const std::string& key) {
    std::lock_guard<std::mutex> guard(g_UnreadableLock);
    return !key.empty() && g_Unreadable.count(key) != 0;
}

void NoteUnreadable(const std::string& key) {
    std::lock_guard<std::mutex> guard(g_UnreadableLock);
    if (!key.empty()) g_Unreadable.insert(key);
}

} // namespace

HRESULT DecSubgraph::OpenGraph(const wchar_t* path) {
    m_MediaDuration = 0;
    zeroDuration = 0;
    m_LastFrameTime = -1;
    m_LastSeekTarget = -1;
    if (!path) return E_POINTER;
    ReleaseGraph();
    std::memset(m_MediaPath2, 0, sizeof(m_MediaPath2));
    std::string narrow = NarrowText(path);
    std::snprintf(filePathA, sizeof(filePathA), "%s", narrow.c_str());
    int category = GetMediaFileCategory(filePathA);
    const std::string unreadableKey = UnreadableKey(filePathA);
    if (GetFileAttributesA(filePathA) == INVALID_FILE_ATTRIBUTES || KnownUnreadable(unreadableKey)) {
        SetOffline(category);
        m_Offline = 1;
        return 0;
    }
    m_Offline = 0;

    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph,
                                  reinterpret_cast<void**>(&graph));
    if (FAILED(hr) || !graph) {
        graph = nullptr;
        ReportBuildError("Failed to create the filter graph", filePathA);
        return FAILED(hr) ? hr : E_FAIL;
    }
    ComPtr<IGraphBuilder> builder = QueryAs<IGraphBuilder>(graph);
    if (!builder) {
        ReportBuildError("Cannot get IGraphBuilder from the filter graph", filePathA);
        return E_NOINTERFACE;
    }

    // The builder follows the file's own extension, never a folder's name.
    int result = BuildGraphForFile(*this, path, builder.Get(), category);

    // A file of which nothing could be connected plays nothing: that is a failure, not an empty source.
    if (result >= 0 && m_VideoStreamCount == 0 && m_AudioStreamCount == 0) result = -5;
    if (result < 0) {
        ReportBuildError("Failed to create the filter graph", filePathA);
        if (g_AppConfig.m_MainConfig.iEnableGraphSave)
            SaveGraphDump(graph, filePathA, g_AppConfig.m_MainConfig.sExternalDir);
        // Media that is there but cannot be read is tried once and then
        // plays as offline, like missing media: its placeholder, told once,
        // never opened again for every frame.
        ReleaseGraph();
        NoteUnreadable(unreadableKey);
        m_VideoStreamCount = 0;
        m_AudioStreamCount = 0;
        SetOffline(category);
        m_Offline = 1;
        return 0;
    }
    if (ComPtr<IMediaFilter> filter = QueryAs<IMediaFilter>(graph)) filter->SetSyncSource(nullptr);
    if (g_AppConfig.m_MainConfig.iEnableGraphSave)
        SaveGraphDump(graph, filePathA, g_AppConfig.m_MainConfig.sExternalDir);
    builder.Reset();

    if (FAILED(hr = graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&mediaControl)))) {
        mediaControl = nullptr;
        ReportBuildError("Cannot find IMediaControl interface", filePathA);
        return hr;
    }
    if (FAILED(hr = graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&mediaSeeking)))) {
        mediaSeeking = nullptr;
        ReportBuildError("Cannot find IMediaSeeking interface", filePathA);
        return hr;
    }
    if (FAILED(graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&mediaEvent)))) mediaEvent = nullptr;
    ReadGraphTiming();
    AskUnconvertedPictures();
    return 0;
}

// The filter whose output feeds the filter's first input, with a reference; null when none.
static IBaseFilter* FilterFeeding(IBaseFilter* filter) {
    IPin* in = GetInputPin(filter, 0);
    IPin* upstream = nullptr;
    if (!in || FAILED(in->ConnectedTo(&upstream)) || !upstream) return nullptr;
    PIN_INFO info{};
    if (FAILED(upstream->QueryPinInfo(&info))) info.pFilter = nullptr;
    upstream->Release();
    return info.pFilter;
}

// The decoder before the grabber (and the field swap, which passes the
// decoder's unconverted pictures on untouched) hands its pictures on
// unconverted, except while the fields are swapped: that works on RGB32 rows.
void DecSubgraph::AskUnconvertedPictures() {
    IBaseFilter* upstream = FilterFeeding(videoGrabber);
    if (upstream && fieldSwap && upstream == fieldSwap) {
        IBaseFilter* decoder = FilterFeeding(fieldSwap);
        upstream->Release();
        upstream = decoder;
    }
    if (!upstream) return;
    const bool swapped = fieldSwap && FieldSwapValue(m_FieldOrder, m_Reverse, m_FieldMode) == 1;
    if (ComPtr<IQDecoderOutput> output = QueryAs<IQDecoderOutput>(upstream)) output->SetPlanarOutput(!swapped);
    upstream->Release();
}

// The video ending: field swap (not for stills), grabber, null renderer. The
// stream counts only once the grabber is connected.
static int VideoTail(DecSubgraph& s, IGraphBuilder* builder, ComPtr<IPin> v, int category) {
    return RunVideoTail(s, builder, v.Get(), category, VideoTailOptions{});
}

// The audio ending: resampler to 48 kHz stereo 16-bit, grabber, null renderer.
// A branch that does not connect all the way is taken out again with its
// resampler, so the mixers never wait on sound that cannot come.
static int AudioTail(DecSubgraph& s, IGraphBuilder* builder, ComPtr<IPin> a) {
    const int32_t streams = s.m_AudioStreamCount;
    const int r = RunAudioTail(s, builder, a.Get(), Link::Intelligent, false);
    if (r == 0 && s.m_AudioStreamCount == streams) DiscardFilter(builder, s.resampler);
    return r;
}

int DecSubgraph::CreateResampler(IGraphBuilder* builder) {
    if (FAILED(CoCreateInstance(CLSID_QResampler, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&resampler))) || !resampler) {
        resampler = nullptr;
        return -5;
    }
    builder->AddFilter(resampler, L"QOR Audio Resampler");
    if (ComPtr<IQResamplerFrame> frame = QueryAs<IQResamplerFrame>(resampler)) {
        CTimecode tc;
        tc.SetFrames(1);
        frame->SetFrameDuration(int(std::lround(tc.GetMilliseconds())));
    }
    if (ComPtr<IQResamplerOptions> options = QueryAs<IQResamplerOptions>(resampler)) options->SetOutputOption(0);
    return 0;
}

int DecSubgraph::BuildStillGraph(const wchar_t* path, IGraphBuilder* builder, int category, REFCLSID sourceClass) {
    if (!path) return E_POINTER;
    const wchar_t* name = sourceClass == CLSID_QTgaSource   ? L"qor TGA Source"
                          : sourceClass == CLSID_QBmpSource ? L"qor BMP Source"
                                                            : L"qor JPG Source";
    fileSource = AddFilterNamed(builder, sourceClass, name);
    if (!fileSource) return -5;
    ComPtr<IFileSourceFilter> load = QueryAs<IFileSourceFilter>(fileSource);
    if (!load) return E_NOINTERFACE;
    HRESULT hr = load->Load(path, nullptr);
    if (FAILED(hr)) return hr;
    m_StillPicture = category == MEDIA_STILL ? 1 : 0;
    ComPtr<IPin> v = GetOutputPin(fileSource, 0);
    if (!v) return -5;
    return VideoTail(*this, builder, v, category);
}

int DecSubgraph::BuildRenderedGraph(const wchar_t* path, IGraphBuilder* builder, int category) {
    if (!path) return E_POINTER;
    builder->RenderFile(path, nullptr);

    IBaseFilter* renderer = nullptr;
    if (FAILED(FindVideoRenderer(builder, &renderer))) return -10;
    ComPtr<IPin> v;
    if (renderer) {
        // The point to take pictures from is the output that feeds the first
        // of the renderer and the converters inserted for it; all of those go.
        std::vector<IBaseFilter*> doomed{renderer};
        v = UpstreamOf(renderer);
        while (v) {
            std::string owner = FilterName(v.Get());
            if (owner != "Color Space Converter" && owner != "AVI Decompressor") break;
            IBaseFilter* converter = OwnerOf(v.Get());
            if (!converter) break;
            doomed.push_back(converter);
            v = UpstreamOf(converter);
        }
        for (IBaseFilter* f : doomed) {
            builder->RemoveFilter(f);
            f->Release();
        }
    }

    int n = CountRenderers(builder, &MEDIATYPE_Audio);
    ComPtr<IPin> a;
    for (int i = 0; i < n; ++i) {
        IBaseFilter* audio = nullptr;
        GetRenderer(0, builder, &MEDIATYPE_Audio, &audio);
        if (!audio) break;
        ComPtr<IPin> feed = UpstreamOf(audio);
        builder->RemoveFilter(audio);
        ReleaseInto(removedAudioRenderer);
        removedAudioRenderer = audio;
        if (feed) a = feed;
    }

    if (v) {
        int r = VideoTail(*this, builder, v, category);
        if (r < 0) return r;
    }
    if (a) {
        int r = AudioTail(*this, builder, a);
        if (r < 0) return r;
    }
    return 0;
}

void DecSubgraph::ReadGraphTiming() {
    LONGLONG duration = 0;
    if (m_VideoStreamCount > 0) {
        if (mediaSeeking) mediaSeeking->GetDuration(&duration);
        if (duration == 0) zeroDuration = 1;
    } else if (m_AudioStreamCount > 0 && mediaSeeking) {
        mediaSeeking->GetDuration(&duration);
    }
    m_MediaDuration = duration;
    if (g_DefaultFrameRate != 0) {
        m_MediaFrameDuration = 1000.0 / g_DefaultFrameRate;
    } else {
        CTimecode tc;
        tc.SetFrames(1);
        m_MediaFrameDuration = tc.GetMilliseconds();
    }
    AM_MEDIA_TYPE mt{};
    if (SUCCEEDED(GetVideoMediaType(&mt))) {
        if ((mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGStreams ||
             mt.formattype == FORMAT_MPEGVideo || mt.formattype == FORMAT_MPEG2Video ||
             mt.formattype == FORMAT_VideoInfo2) &&
            mt.pbFormat && mt.cbFormat >= 48) {
            int64_t avg = 0;
            std::memcpy(&avg, mt.pbFormat + 40, sizeof(avg));
            float ms = float(double(avg) / 10000.0);
            if (ms != 0.0f) m_MediaFrameDuration = ms;
        }
        FreeMediaType(mt);
    }
}
