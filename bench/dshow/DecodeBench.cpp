// Decodes a file through a graph shaped like the file source's: reader,
// demultiplexer, decoder, grabber, null renderer. Prints as its last line
// "frames N seconds S fps F".

#include "platform/dshow/DShow.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

// Atomic because the graph may deliver samples on a streaming thread while main runs on its own.
std::atomic<int> g_frames{0};

// Counts as the media sources do: a picture wholly before time 0 is not shown.
int CountFrame(IMediaSample* sample, int, void*) {
    REFERENCE_TIME start = 0, stop = 0;
    // A sample without a readable time is still counted. In units of 100 ns, -400000 to 0 is left
    // out, while -200000 to 200000 reaches past time 0 and counts.
    if (!sample || (SUCCEEDED(sample->GetTime(&start, &stop)) && start < 0 && stop <= 0)) return 0;
    ++g_frames;
    return 0;
}

// Returns the first pin of the wanted direction, or an empty pointer when the filter has none.
ComPtr<IPin> PinOf(IBaseFilter* filter, PIN_DIRECTION dir) {
    ComPtr<IEnumPins> e;
    filter->EnumPins(e.Out());
    IPin* p = nullptr;
    ULONG got = 0;
    while (e->Next(1, &p, &got) == S_OK) {
        // Next hands over a reference; Adopt takes it without adding another, so a pin that does
        // not match is released at the end of its pass.
        ComPtr<IPin> pin = ComPtr<IPin>::Adopt(p);
        PIN_DIRECTION d;
        pin->QueryDirection(&d);
        if (d == dir) return pin;
    }
    return {};
}

// Creates a filter and puts it in the graph under the given name; the result is empty when the
// class cannot be created.
ComPtr<IBaseFilter> Add(IGraphBuilder* graph, const GUID& clsid, const wchar_t* name) {
    ComPtr<IBaseFilter> f;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(f.Out()))))
        return {};
    graph->AddFilter(f.Get(), name);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    std::wstring wide(path.begin(), path.end());
    // Timed from the start, opening included, as the ffmpeg program's run is.
    auto start = std::chrono::steady_clock::now();
    ComPtr<IGraphBuilder> graph;
    CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                     reinterpret_cast<void**>(graph.Out()));
    auto reader = Add(graph.Get(), CLSID_AsyncReader, L"MPG File Source");
    // The file is loaded before any pin is looked up, since a source has to know its file before
    // its output can be connected.
    if (FAILED(QueryAs<IFileSourceFilter>(reader.Get())->Load(wide.c_str(), nullptr))) {
        std::fprintf(stderr, "cannot load %s\n", path.c_str());
        return 1;
    }
    auto splitter = Add(graph.Get(), CLSID_QMpeg4Splitter, L"QOR MPEG4 Splitter PRO");
    auto decoder = Add(graph.Get(), CLSID_QH264Decoder, L"H264 Decoder");
    auto grabber = Add(graph.Get(), CLSID_QGrabber, L"Video Frame Grabber");
    auto renderer = Add(graph.Get(), CLSID_NullRenderer, L"Null Renderer");
    // Set before the graph runs, so that the first pictures are counted too.
    QueryAs<IQGrabber>(grabber.Get())->SetCallback(CountFrame, nullptr);
    // The links are made from the source downwards, and && looks up a filter's output only after
    // its input is connected, which a demultiplexer needs to know its streams. ConnectDirect puts
    // nothing in between; Connect may add converting filters.
    bool ok = SUCCEEDED(graph->ConnectDirect(PinOf(reader.Get(), PINDIR_OUTPUT).Get(),
                                             PinOf(splitter.Get(), PINDIR_INPUT).Get(), nullptr)) &&
              SUCCEEDED(graph->ConnectDirect(PinOf(splitter.Get(), PINDIR_OUTPUT).Get(),
                                             PinOf(decoder.Get(), PINDIR_INPUT).Get(), nullptr)) &&
              SUCCEEDED(graph->Connect(PinOf(decoder.Get(), PINDIR_OUTPUT).Get(), PinOf(grabber.Get(), PINDIR_INPUT).Get())) &&
              SUCCEEDED(graph->Connect(PinOf(grabber.Get(), PINDIR_OUTPUT).Get(), PinOf(renderer.Get(), PINDIR_INPUT).Get()));
    if (!ok) {
        std::fprintf(stderr, "cannot build the graph for %s\n", path.c_str());
        return 1;
    }
    auto control = QueryAs<IMediaControl>(graph.Get());
    auto events = QueryAs<IMediaEventEx>(graph.Get());
    control->Run();
    LONG code = 0;
    // Waits at most 600000 ms, ten minutes. On a timeout the code is not EC_COMPLETE.
    events->WaitForCompletion(600000, &code);
    // The clock is read before Stop, so shutting the graph down does not count.
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    control->Stop();
    // Read after Stop, when no more samples arrive.
    int frames = g_frames.load();
    std::printf("frames %d seconds %.3f fps %.1f\n", frames, seconds, seconds > 0 ? frames / seconds : 0.0);
    // The figures are printed either way; only a run that reached the end of the file exits with
    // 0.
    return code == EC_COMPLETE ? 0 : 1;
}
