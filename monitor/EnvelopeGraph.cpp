/*
 * Builds a filter graph that feeds a media file's sound to the envelope writer, runs it and takes
 * it down. Build lets RenderFile choose the filters, swaps the audio renderers for the writer and
 * strips the video; when the plain rendering fails, it adds the writer first and renders again.
 * Run works only after a Build that reached the control and event interfaces. A step that fails
 * with a code leaves what was created in the members, which Teardown, also called by the
 * destructor, releases.
 */
#include "monitor/EnvelopeGraph.h"

#include "model/AppConfig.h"
#include "sources/DShowHelpers.h"
#include "platform/com/WideText.h"
#include "platform/win32/Path.h"

#include <unistd.h>

#include <string>

namespace {

bool InputIsConnectedWith(IBaseFilter* filter, const GUID& major)
{
    IPin* in = GetInputPin(filter, 0);
    if (!in)
        return false;
    AM_MEDIA_TYPE mt{};
    // A pin that is not connected fails here, so unconnected filters never match.
    if (FAILED(in->ConnectionMediaType(&mt)))
        return false;
    const bool same = mt.majortype == major;
    FreeMediaType(mt);
    return same;
}

// Removes the first filter fed with video; false when there is none.
bool RemoveOneVideoFilter(IGraphBuilder* graph)
{
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)) || !filters)
        return false;
    IBaseFilter* filter = nullptr;
    ULONG got = 0;
    bool removed = false;
    // Stops at the first removal, because changing the graph puts the enumerator out of step;
    // Build calls again until nothing is found.
    while (!removed && filters->Next(1, &filter, &got) == S_OK) {
        if (InputIsConnectedWith(filter, MEDIATYPE_Video)) {
            graph->RemoveFilter(filter);
            removed = true;
        }
        filter->Release();
    }
    filters->Release();
    return removed;
}

} // namespace

int EnvelopeGraph::AddWriter(const char* wfmPath)
{
    if (FAILED(CoCreateInstance(CLSID_QEnvelopeWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSinkFilter,
                                reinterpret_cast<void**>(&m_Sink))))
        return -3;
    // The same object seen through a second interface: m_Sink takes the file name, m_Writer goes
    // into the graph.
    if (FAILED(m_Sink->QueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&m_Writer))))
        return -4;
    const std::wstring name = WideText(MapToHostPath(wfmPath));
    if (FAILED(m_Sink->SetFileName(name.c_str(), nullptr)))
        return -5;
    if (FAILED(m_Graph->AddFilter(m_Writer, nullptr)))
        return -7;
    return 0;
}

int EnvelopeGraph::Build(const char* mediaPath, const char* wfmPath)
{
    // One object holds one graph: Teardown must clear m_Graph before another Build does any work.
    if (m_Graph)
        return 1;
    if (!mediaPath || !*mediaPath || !wfmPath || !*wfmPath)
        return 0;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&m_Graph))))
        return -2;
    if (::access(MapToHostPath(mediaPath).c_str(), R_OK) != 0)
        return -13;
    if (g_AppConfig.m_MainConfig.iUseQorResampler) {
        if (FAILED(CoCreateInstance(CLSID_QResampler, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                    reinterpret_cast<void**>(&m_Resampler))))
            return -5;
        // Added before rendering, since RenderFile tries filters already in the graph when it
        // connects pins.
        m_Graph->AddFilter(m_Resampler, L"Qor Audio Resampler");
    }
    // Paths are UTF-8: the filters take them back to the same bytes.
    const std::wstring media = WideText(mediaPath);
    if (FAILED(m_Graph->RenderFile(media.c_str(), nullptr))) {
        const int added = AddWriter(wfmPath);
        if (added < 0)
            return added;
        if (FAILED(m_Graph->RenderFile(media.c_str(), nullptr)))
            return -3;
    } else {
        // Counted before the loop, which removes the renderer it handles, so index 0 is the next
        // one each time. The last feeding pin found is kept: with two connected renderers the
        // first pin is released and the second goes to the writer.
        const int renderers = CountRenderers(m_Graph, &MEDIATYPE_Audio);
        IBaseFilter* first = nullptr;
        if (FAILED(FindAudioRenderer(m_Graph, &first)) || !first)
            return -6;
        first->Release();
        IPin* kept = nullptr;
        for (int i = 0; i < renderers; ++i) {
            IBaseFilter* renderer = nullptr;
            if (FAILED(GetRenderer(0, m_Graph, &MEDIATYPE_Audio, &renderer)) || !renderer)
                break;
            IPin* in = GetInputPin(renderer, 0);
            IPin* feeder = nullptr;
            if (in && SUCCEEDED(in->ConnectedTo(&feeder)) && feeder) {
                // Disconnect acts on one pin only, so both ends are needed.
                m_Graph->Disconnect(feeder);
                m_Graph->Disconnect(in);
                if (kept)
                    kept->Release();
                kept = feeder;
            }
            m_Graph->RemoveFilter(renderer);
            renderer->Release();
        }
        if (!kept)
            return -6;
        const int added = AddWriter(wfmPath);
        if (added < 0) {
            kept->Release();
            return added;
        }
        // ConnectDirect inserts no filters between the pins, so the two must agree on a format by
        // themselves.
        const HRESULT hr = m_Graph->ConnectDirect(kept, GetInputPin(m_Writer, 0), nullptr);
        kept->Release();
        if (FAILED(hr))
            return -8;
    }
    while (RemoveOneVideoFilter(m_Graph)) {
    }
    if (FAILED(m_Graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_Control))))
        return 0;
    if (FAILED(m_Graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_Events))))
        return 0;
    // No clock: the graph runs as fast as the filters allow.
    IMediaFilter* timing = nullptr;
    if (SUCCEEDED(m_Graph->QueryInterface(IID_IMediaFilter, reinterpret_cast<void**>(&timing))) && timing) {
        timing->SetSyncSource(nullptr);
        timing->Release();
    }
    return 1;
}

long EnvelopeGraph::Run(DWORD timeoutMs)
{
    if (!m_Control || !m_Events || FAILED(m_Control->Run()))
        return -1;
    m_Running = true;
    LONG code = 0;
    // A timeout also ends here with -1 and leaves the graph running; Teardown stops it.
    if (m_Events->WaitForCompletion(LONG(timeoutMs), &code) != S_OK)
        return -1;
    return code;
}

void EnvelopeGraph::Teardown()
{
    if (m_Control) {
        // Stopping may take time: GetState waits up to 100 ms and the pause adds 100 ms, so ten
        // tries wait about two seconds at most.
        for (int i = 0; i < 10; ++i) {
            m_Control->Stop();
            OAFilterState state = State_Running;
            if (SUCCEEDED(m_Control->GetState(100, &state)) && state == State_Stopped)
                break;
            ::Sleep(100);
        }
    }
    m_Running = false;
    if (m_Events) { m_Events->Release(); m_Events = nullptr; }
    if (m_Control) { m_Control->Release(); m_Control = nullptr; }
    // Each pointer is tested and cleared, so Teardown can run after a partial Build and again from
    // the destructor.
    if (m_Graph && m_Writer) m_Graph->RemoveFilter(m_Writer);
    if (m_Graph && m_Resampler) m_Graph->RemoveFilter(m_Resampler);
    if (m_Writer) { m_Writer->Release(); m_Writer = nullptr; }
    if (m_Sink) { m_Sink->Release(); m_Sink = nullptr; }
    if (m_Resampler) { m_Resampler->Release(); m_Resampler = nullptr; }
    if (m_Graph) {
        RemoveAllFilters(m_Graph);
        m_Graph->Release();
        m_Graph = nullptr;
    }
}
