/*
 * Keeps a named set of filters, connects their pins, moves them together through stop, pause and
 * run, and merges their events into one queue. Connect and the Render calls try existing pins
 * first and then add converters, a splitter or renderers, removing those that do not lead to a
 * connection. State changes visit downstream filters before the ones that feed them. Filters
 * report through NotifyGraphEvent, which takes eventLock_ and not lock_, so they can report during
 * a transition. Code that needs both locks takes lock_ first.
 */
#include "platform/dshow/FilterGraph.h"

#include "platform/dshow/Enumerators.h"
#include "platform/dshow/HostPath.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <cwchar>
#include <thread>

namespace dshow {

namespace {

// Collects the pins before the caller touches them, each with its own reference, so callers can
// connect and disconnect while looping. A filter that cannot be enumerated yields an empty list.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter) {
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> e;
    if (FAILED(filter->EnumPins(e.Out())) || !e) return pins;
    IPin* pin = nullptr;
    ULONG got = 0;
    while (e->Next(1, &pin, &got) == S_OK && got == 1) pins.push_back(ComPtr<IPin>::Adopt(pin));
    return pins;
}

PIN_DIRECTION DirectionOf(IPin* pin) {
    // This default stands if the query fails, so such a pin counts as an input and is not taken
    // for something to render.
    PIN_DIRECTION d = PINDIR_INPUT;
    pin->QueryDirection(&d);
    return d;
}

bool IsConnected(IPin* pin) {
    ComPtr<IPin> peer;
    return SUCCEEDED(pin->ConnectedTo(peer.Out())) && peer;
}

ComPtr<IBaseFilter> OwnerOf(IPin* pin) {
    PIN_INFO info{};
    if (FAILED(pin->QueryPinInfo(&info))) return {};
    // The pin info carries a counted filter pointer; adopting it hands that reference to the
    // ComPtr, which releases it later.
    return ComPtr<IBaseFilter>::Adopt(info.pFilter);
}

// The first type a pin offers, or a zeroed one.
MediaType FirstType(IPin* pin) {
    MediaType mt;
    ComPtr<IEnumMediaTypes> e;
    if (FAILED(pin->EnumMediaTypes(e.Out())) || !e) return mt;
    AM_MEDIA_TYPE* p = nullptr;
    ULONG got = 0;
    if (e->Next(1, &p, &got) == S_OK && got == 1) {
        mt = MediaType(*p);
        // The enumerator gives its struct to the caller, who has to free it; mt is filled from it
        // first.
        DestroyMediaType(p);
    }
    return mt;
}

std::string Narrow(const std::wstring& w) { return NarrowText(w.c_str()); }

} // namespace

FilterGraph::FilterGraph() = default;

// Stops streaming, breaks every connection (pins hold their peers) and lets go
// of the filters, so nothing is left running or leaked.
FilterGraph::~FilterGraph() {
    ChangeState(State_Stopped);
    std::vector<Entry> all = Snapshot();
    for (auto& e : all)
        for (auto& pin : PinsOf(e.filter.Get())) pin->Disconnect();
    // A filter may outlive the graph if someone else holds it, so its uncounted pointer back to
    // the graph is cleared while the graph still exists.
    for (auto& e : all) e.filter->JoinFilterGraph(nullptr, nullptr);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    filters_.clear();
}

HRESULT FilterGraph::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // IUnknown has to come from the same base each time, because COM clients compare these
    // pointers to tell whether two interfaces belong to one object.
    if (riid == IID_IUnknown || riid == IID_IFilterGraph || riid == IID_IGraphBuilder)
        return ComHandOut<IGraphBuilder>(this, ppv);
    if (riid == IID_IMediaControl) return ComHandOut<IMediaControl>(this, ppv);
    if (riid == IID_IMediaSeeking) return ComHandOut<IMediaSeeking>(this, ppv);
    if (riid == IID_IMediaEvent || riid == IID_IMediaEventEx) return ComHandOut<IMediaEventEx>(this, ppv);
    if (riid == IID_IMediaFilter) return ComHandOut<IMediaFilter>(this, ppv);
    if (riid == IID_IPersist || riid == IID_IPersistStream) return ComHandOut<IPersistStream>(this, ppv);
    if (riid == IID_IQGraphEvents) return ComHandOut<IQGraphEvents>(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG FilterGraph::AddRef() { return ref_.Add(); }
ULONG FilterGraph::Release() {
    ULONG n = ref_.Drop();
    if (n == 0) delete this;
    return n;
}

std::vector<FilterGraph::Entry> FilterGraph::Snapshot() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // The copied entries hold their own references, so callers can walk them without the lock and
    // even add or remove filters during the walk, as RenderPin does.
    return filters_;
}

bool FilterGraph::Contains(IBaseFilter* filter) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (auto& e : filters_)
        if (e.filter.Get() == filter) return true;
    return false;
}

bool FilterGraph::PinInGraph(IPin* pin) {
    ComPtr<IBaseFilter> owner = OwnerOf(pin);
    return owner && Contains(owner.Get());
}

// ---- building --------------------------------------------------------------

HRESULT FilterGraph::AddFilter(IBaseFilter* filter, LPCOLESTR name) {
    if (!filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Adding the same filter twice is an error, whereas a second filter with a used name gets in
    // under a changed one and a success code.
    if (Contains(filter)) return VFW_E_DUPLICATE_NAME;
    std::wstring wanted = name && *name ? name : L"Filter";
    // A name at or over the limit is cut to leave 6 places: a space, four digits and the
    // terminator.
    if (wanted.size() >= MAX_FILTER_NAME) wanted.resize(MAX_FILTER_NAME - 6);
    std::wstring chosen = wanted;
    HRESULT result = S_OK;
    // The number is put after the wanted name, not after the last attempt: with "Filter" and
    // "Filter 0001" present, the next one becomes "Filter 0002".
    for (int n = 1;; ++n) {
        bool taken = false;
        for (auto& e : filters_)
            if (e.name == chosen) taken = true;
        if (!taken) break;
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L" %04d", n);
        chosen = wanted + suffix;
        result = VFW_S_DUPLICATE_NAME;
    }
    // The filter joins before it is listed, so a refusal leaves the graph as it was.
    HRESULT hr = filter->JoinFilterGraph(this, chosen.c_str());
    if (FAILED(hr)) return hr;
    filters_.push_back({ComPtr<IBaseFilter>(filter), chosen});
    dirty_ = true;
    return result;
}

HRESULT FilterGraph::RemoveFilter(IBaseFilter* filter) {
    if (!filter) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (size_t i = 0; i < filters_.size(); ++i) {
        if (filters_[i].filter.Get() != filter) continue;
        // This reference keeps the filter alive past the erase below, which drops the graph's own.
        ComPtr<IBaseFilter> keep = filters_[i].filter;
        // A running filter is stopped first so its pins can be let go.
        keep->Stop();
        for (auto& pin : PinsOf(filter)) {
            ComPtr<IPin> peer;
            // Both ends have to be told, since each pin holds its peer; breaking one end alone
            // would leave the other still pointing at it.
            if (SUCCEEDED(pin->ConnectedTo(peer.Out())) && peer) {
                peer->Disconnect();
                pin->Disconnect();
            }
        }
        filter->JoinFilterGraph(nullptr, nullptr);
        filters_.erase(filters_.begin() + long(i));
        dirty_ = true;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT FilterGraph::EnumFilters(IEnumFilters** ppEnum) {
    if (!ppEnum) return E_POINTER;
    std::vector<ComPtr<IBaseFilter>> items;
    for (auto& e : Snapshot()) items.push_back(e.filter);
    auto* en = new UnknownEnumerator<IEnumFilters, IBaseFilter>(std::move(items));
    return en->QueryInterface(IID_IEnumFilters, reinterpret_cast<void**>(ppEnum));
}

HRESULT FilterGraph::FindFilterByName(LPCOLESTR name, IBaseFilter** filter) {
    if (!name || !filter) return E_POINTER;
    *filter = nullptr;
    for (auto& e : Snapshot())
        if (e.name == name) {
            *filter = e.filter.Get();
            (*filter)->AddRef();
            return S_OK;
        }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterGraph::ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* pmt) {
    if (!out || !in) return E_POINTER;
    if (!PinInGraph(out) || !PinInGraph(in)) return VFW_E_NOT_IN_GRAPH;
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    if (DirectionOf(out) != PINDIR_OUTPUT || DirectionOf(in) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    // No converter is tried here, unlike in Connect: the pins agree on a type themselves or the
    // failure goes back to the caller.
    HRESULT hr = out->Connect(in, pmt);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

HRESULT FilterGraph::Reconnect(IPin*) { return E_NOTIMPL; }

HRESULT FilterGraph::Disconnect(IPin* pin) {
    if (!pin) return E_POINTER;
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    HRESULT hr = pin->Disconnect();
    // Disconnecting a free pin gives S_FALSE, which is a success code but changes nothing, so the
    // graph is not marked dirty.
    if (hr == S_OK) dirty_ = true;
    return hr;
}

HRESULT FilterGraph::SetDefaultSyncSource() { return S_OK; }

ComPtr<IBaseFilter> FilterGraph::AddNew(REFCLSID clsid, const wchar_t* name) {
    ComPtr<IBaseFilter> filter;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(filter.Out()))) ||
        !filter)
        return {};
    // When adding fails, the ComPtr releases the new filter on return, so an empty result means
    // the graph gained nothing.
    if (FAILED(AddFilter(filter.Get(), name))) return {};
    return filter;
}

HRESULT FilterGraph::ConnectVia(IPin* out, IPin* in, int depth) {
    HRESULT hr = out->Connect(in, nullptr);
    // The depth is the number of converters that may still be inserted. Connect starts at 2, so at
    // most two stand between the pins; RenderPin passes 1 for a renderer.
    if (SUCCEEDED(hr) || depth <= 0) return hr;
    // The converter is picked by the first type the output offers; later offers are not looked at,
    // and other major types get no converter.
    MediaType mt = FirstType(out);
    struct Converter { GUID clsid; const wchar_t* name; };
    std::vector<Converter> converters;
    if (mt->majortype == MEDIATYPE_Video) converters.push_back({CLSID_QVideoDecoder, L"Video Decoder"});
    if (mt->majortype == MEDIATYPE_Audio) converters.push_back({CLSID_QResampler, L"Audio Resampler"});
    for (const auto& c : converters) {
        ComPtr<IBaseFilter> conv = AddNew(c.clsid, c.name);
        if (!conv) continue;
        bool done = false;
        auto pins = PinsOf(conv.Get());
        for (auto& p : pins) {
            if (DirectionOf(p.Get()) != PINDIR_INPUT) continue;
            // One input of the converter is tried. If it refuses, the search for this converter
            // ends, because its outputs have nothing to work from.
            if (FAILED(out->Connect(p.Get(), nullptr))) break;
            for (auto& q : pins)
                if (DirectionOf(q.Get()) == PINDIR_OUTPUT && SUCCEEDED(ConnectVia(q.Get(), in, depth - 1))) {
                    done = true;
                    break;
                }
            break;
        }
        if (done) return S_OK;
        // Removal also breaks the link from out to the converter, so the pin is free again when
        // the next attempt or the caller tries it.
        RemoveFilter(conv.Get());
    }
    return VFW_E_CANNOT_CONNECT;
}

HRESULT FilterGraph::Connect(IPin* out, IPin* in) {
    if (!out || !in) return E_POINTER;
    if (!PinInGraph(out) || !PinInGraph(in)) return VFW_E_NOT_IN_GRAPH;
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    if (DirectionOf(out) != PINDIR_OUTPUT || DirectionOf(in) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    // The lock is recursive because adding and removing converters below takes it again on this
    // thread.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    HRESULT hr = ConnectVia(out, in, 2);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

HRESULT FilterGraph::RenderFilterOutputs(IBaseFilter* filter, int depth) {
    int outputs = 0, rendered = 0;
    for (auto& pin : PinsOf(filter)) {
        // Outputs that are already connected are not counted, so a filter with nothing left to
        // render, such as a renderer, gives S_OK.
        if (DirectionOf(pin.Get()) != PINDIR_OUTPUT || IsConnected(pin.Get())) continue;
        ++outputs;
        if (SUCCEEDED(RenderPin(pin.Get(), depth))) ++rendered;
    }
    if (outputs == 0 || rendered == outputs) return S_OK;
    // With a video output rendered and an audio output not, the counts are 2 and 1 and the result
    // is a partial render, which is a success code. With none rendered it is a failure.
    return rendered ? VFW_S_PARTIAL_RENDER : VFW_E_CANNOT_RENDER;
}

HRESULT FilterGraph::RenderPin(IPin* out, int depth) {
    // RenderPin and RenderFilterOutputs call each other, and this limit ends the chain; each
    // filter further along costs one level.
    if (depth <= 0) return VFW_E_CANNOT_RENDER;
    // Free inputs of filters already in the graph come first.
    for (auto& e : Snapshot()) {
        ComPtr<IBaseFilter> owner = OwnerOf(out);
        // The pin's own filter is passed over, so it is not wired back into itself.
        if (owner.Get() == e.filter.Get()) continue;
        for (auto& pin : PinsOf(e.filter.Get())) {
            if (DirectionOf(pin.Get()) != PINDIR_INPUT || IsConnected(pin.Get())) continue;
            if (SUCCEEDED(out->Connect(pin.Get(), nullptr))) {
                // The pin counts as rendered once this link stands; what becomes of the outputs
                // further along does not change its result.
                RenderFilterOutputs(e.filter.Get(), depth - 1);
                return S_OK;
            }
        }
    }
    MediaType mt = FirstType(out);
    const AM_MEDIA_TYPE& t = mt.Get();
    // A byte stream has to be taken apart before anything can show it, so a splitter goes in and
    // each of its outputs is rendered in turn. Their joint result, partial or not, becomes the
    // result of this pin.
    if (t.majortype == MEDIATYPE_Stream) {
        ComPtr<IBaseFilter> splitter = AddNew(CLSID_QMpeg2Splitter, L"Splitter");
        if (!splitter) return VFW_E_CANNOT_RENDER;
        for (auto& pin : PinsOf(splitter.Get()))
            if (DirectionOf(pin.Get()) == PINDIR_INPUT) {
                HRESULT hr = out->Connect(pin.Get(), nullptr);
                if (FAILED(hr)) {
                    RemoveFilter(splitter.Get());
                    return hr;
                }
                return RenderFilterOutputs(splitter.Get(), depth - 1);
            }
        RemoveFilter(splitter.Get());
        return VFW_E_CANNOT_RENDER;
    }
    GUID rendererClass;
    const wchar_t* rendererName;
    if (t.majortype == MEDIATYPE_Video) {
        rendererClass = CLSID_VideoRenderer;
        rendererName = L"Video Renderer";
    } else if (t.majortype == MEDIATYPE_Audio) {
        rendererClass = CLSID_DSoundRender;
        rendererName = L"Default DirectSound Device";
    } else {
        return VFW_E_CANNOT_RENDER;
    }
    ComPtr<IBaseFilter> renderer = AddNew(rendererClass, rendererName);
    if (!renderer) return VFW_E_CANNOT_RENDER;
    for (auto& pin : PinsOf(renderer.Get()))
        if (DirectionOf(pin.Get()) == PINDIR_INPUT && SUCCEEDED(ConnectVia(out, pin.Get(), 1))) return S_OK;
    // The renderer was added for this pin alone, so it leaves again when neither a direct link nor
    // one converter reaches it.
    RemoveFilter(renderer.Get());
    return VFW_E_CANNOT_RENDER;
}

HRESULT FilterGraph::Render(IPin* out) {
    if (!out) return E_POINTER;
    if (!PinInGraph(out)) return VFW_E_NOT_IN_GRAPH;
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    if (DirectionOf(out) != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    if (IsConnected(out)) return VFW_E_ALREADY_CONNECTED;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Four levels bound the chain built from this pin. RenderFile starts from a filter with five.
    HRESULT hr = RenderPin(out, 4);
    if (SUCCEEDED(hr)) dirty_ = true;
    return hr;
}

HRESULT FilterGraph::AddSourceFilter(LPCOLESTR file, LPCOLESTR filterName, IBaseFilter** filter) {
    if (!file || !filter) return E_POINTER;
    *filter = nullptr;
    ComPtr<IBaseFilter> reader;
    HRESULT hr = CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                  reinterpret_cast<void**>(reader.Out()));
    if (FAILED(hr)) return hr;
    ComPtr<IFileSourceFilter> source = QueryAs<IFileSourceFilter>(reader.Get());
    if (!source) return E_NOINTERFACE;
    // The file is loaded before the filter is added, so a file that cannot be opened leaves the
    // graph unchanged.
    hr = source->Load(file, nullptr);
    if (FAILED(hr)) return hr;
    // Without a name the path itself serves as one, subject to the same shortening and numbering
    // as in AddFilter.
    hr = AddFilter(reader.Get(), filterName && *filterName ? filterName : file);
    if (FAILED(hr)) return hr;
    *filter = reader.Detach();
    return S_OK;
}

HRESULT FilterGraph::RenderFile(LPCOLESTR file, LPCOLESTR) {
    if (!file) return E_POINTER;
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (state_ != State_Stopped) return VFW_E_NOT_STOPPED;
    ComPtr<IBaseFilter> source;
    HRESULT hr = AddSourceFilter(file, nullptr, source.Out());
    if (FAILED(hr)) return hr;
    hr = RenderFilterOutputs(source.Get(), 5);
    // A partial render is not a failure, so the source and the branches that worked stay. Filters
    // that rendering added are dealt with where they were added.
    if (FAILED(hr)) RemoveFilter(source.Get());
    return hr;
}

HRESULT FilterGraph::RenderFile(LPCOLESTR file) { return RenderFile(file, nullptr); }
HRESULT FilterGraph::SetLogFile(LONG_PTR) { return S_OK; }
HRESULT FilterGraph::Abort() { return S_OK; }
HRESULT FilterGraph::ShouldOperationContinue() { return S_OK; }

// ---- control ---------------------------------------------------------------

std::vector<ComPtr<IBaseFilter>> FilterGraph::TransitionOrder() {
    std::vector<Entry> all = Snapshot();
    std::vector<ComPtr<IBaseFilter>> order;
    std::vector<IBaseFilter*> seen;
    auto known = [&](IBaseFilter* f) { return std::find(seen.begin(), seen.end(), f) != seen.end(); };
    // Depth first along the connections: a filter joins the order after every
    // filter downstream of it, whatever order they were added in (a converter
    // added before the file was rendered must not be still stopped when its
    // source starts pushing).
    std::function<void(IBaseFilter*)> visit = [&](IBaseFilter* filter) {
        if (known(filter)) return;
        // The filter is marked before its outputs are followed, so a loop of connections ends
        // instead of recursing forever. For source to decoder to renderer, the order comes out as
        // renderer, decoder, source.
        seen.push_back(filter);
        for (auto& pin : PinsOf(filter)) {
            ComPtr<IPin> peer;
            if (DirectionOf(pin.Get()) != PINDIR_OUTPUT || FAILED(pin->ConnectedTo(peer.Out())) || !peer) continue;
            ComPtr<IBaseFilter> next = OwnerOf(peer.Get());
            // A peer outside the graph is not followed, as its state is not the graph's to change.
            if (next && Contains(next.Get())) visit(next.Get());
        }
        for (auto& e : all)
            if (e.filter.Get() == filter) order.push_back(e.filter);
    };
    // Unconnected filters keep the old rule: those with inputs, newest first, then the sources.
    std::vector<IBaseFilter*> withInputs, sources;
    for (auto& e : all) {
        bool hasInput = false;
        for (auto& pin : PinsOf(e.filter.Get()))
            if (DirectionOf(pin.Get()) == PINDIR_INPUT) hasInput = true;
        (hasInput ? withInputs : sources).push_back(e.filter.Get());
    }
    // Both passes may meet filters already reached through a connection; visit skips those, so
    // each filter appears once in the order.
    for (auto it = withInputs.rbegin(); it != withInputs.rend(); ++it) visit(*it);
    for (IBaseFilter* f : sources) visit(f);
    return order;
}

HRESULT FilterGraph::ChangeState(FILTER_STATE to) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    FILTER_STATE from = state_;
    // Filters are paused as a whole graph before the first one runs. If pausing fails, Run ends
    // there with the graph state left at Paused; S_FALSE, a pause still pending, does not hold it
    // up.
    if (to == State_Running && from == State_Stopped) {
        HRESULT hr = ChangeState(State_Paused);
        if (FAILED(hr)) return hr;
    }
    if (to == State_Running) {
        // The count is renewed before any filter is told to run, so a renderer that finishes at
        // once is measured against this run and not the previous one.
        std::lock_guard<std::mutex> events(eventLock_);
        completed_.clear();
        renderersAtRun_ = 0;
        for (auto& e : filters_) {
            // Only renderers with something connected will ever see an end of stream.
            int inputs = 0, outputs = 0;
            for (auto& pin : PinsOf(e.filter.Get())) {
                if (DirectionOf(pin.Get()) == PINDIR_INPUT) {
                    if (IsConnected(pin.Get())) ++inputs;
                } else {
                    ++outputs;
                }
            }
            // A filter with outputs passes data on and is not waited for. A film with one video
            // and one audio renderer gives 2.
            if (inputs > 0 && outputs == 0) ++renderersAtRun_;
        }
    }
    // The state is stored before the filters are called and is not rolled back if one of them
    // fails.
    state_ = to;
    HRESULT result = S_OK;
    for (auto& f : TransitionOrder()) {
        HRESULT hr = to == State_Stopped ? f->Stop() : to == State_Paused ? f->Pause() : f->Run(0);
        // A failure does not stop the loop, so the remaining filters still get the change. The
        // last failure is reported, and S_FALSE shows only when there was none.
        if (FAILED(hr)) result = hr;
        else if (hr == S_FALSE && result == S_OK) result = S_FALSE;
    }
    return result;
}

HRESULT FilterGraph::Run() {
    HRESULT hr = ChangeState(State_Running);
    // Filters still settling are not reported by Run, while Pause passes S_FALSE on so the caller
    // knows to wait with GetState.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT FilterGraph::Run(REFERENCE_TIME) { return Run(); }

HRESULT FilterGraph::Pause() {
    HRESULT hr = ChangeState(State_Paused);
    return FAILED(hr) ? hr : hr == S_FALSE ? S_FALSE : S_OK;
}

HRESULT FilterGraph::Stop() {
    HRESULT hr = ChangeState(State_Stopped);
    return FAILED(hr) ? hr : S_OK;
}

HRESULT FilterGraph::GetState(LONG msTimeout, OAFilterState* state) {
    if (!state) return E_POINTER;
    FILTER_STATE s = State_Stopped;
    // A negative timeout becomes the infinite value, which the other overload limits to one hour.
    HRESULT hr = GetState(DWORD(msTimeout < 0 ? INFINITE_Q : DWORD(msTimeout)), &s);
    *state = OAFilterState(s);
    return hr;
}

HRESULT FilterGraph::GetState(DWORD msTimeout, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    // An infinite wait is cut to 3,600,000 ms, one hour, so a filter that never gets its first
    // sample cannot hold the caller forever.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout == INFINITE_Q ? 3600000 : msTimeout);
    while (true) {
        *state = state_.load();
        if (*state != State_Paused) return S_OK;
        bool pending = false;
        for (auto& e : Snapshot()) {
            FILTER_STATE fs;
            // Filters are asked with a timeout of 0, so the waiting happens in this loop alone and
            // one deadline covers them all.
            if (e.filter->GetState(0, &fs) == VFW_S_STATE_INTERMEDIATE) pending = true;
        }
        if (!pending) return S_OK;
        // The deadline is tested after a full look at the filters, so a timeout of 0 still gives a
        // true answer for this moment.
        if (std::chrono::steady_clock::now() >= deadline) return VFW_S_STATE_INTERMEDIATE;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

HRESULT FilterGraph::StopWhenReady() {
    Pause();
    FILTER_STATE s;
    // The wait lasts at most five seconds and its outcome is not used: the graph is stopped
    // whether or not the filters settled.
    GetState(DWORD(5000), &s);
    return Stop();
}

HRESULT FilterGraph::GetClassID(CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_FilterGraph;
    return S_OK;
}

HRESULT FilterGraph::SetSyncSource(IReferenceClock*) { return S_OK; }
HRESULT FilterGraph::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    *clock = nullptr;
    return S_OK;
}

// ---- seeking ---------------------------------------------------------------

std::vector<ComPtr<IMediaSeeking>> FilterGraph::Seekers() {
    std::vector<ComPtr<IMediaSeeking>> out;
    for (auto& e : Snapshot())
        if (auto s = QueryAs<IMediaSeeking>(e.filter.Get())) out.push_back(s);
    return out;
}

HRESULT FilterGraph::GetCapabilities(DWORD* caps) {
    if (!caps) return E_POINTER;
    auto seekers = Seekers();
    if (seekers.empty()) {
        *caps = 0;
        return E_NOTIMPL;
    }
    // Starting from all bits set, each AND keeps what the filters have in common. A filter that
    // leaves c at 0 clears the whole set.
    DWORD all = 0xFFFFFFFF;
    for (auto& s : seekers) {
        DWORD c = 0;
        s->GetCapabilities(&c);
        all &= c;
    }
    *caps = all;
    return S_OK;
}
HRESULT FilterGraph::GetDuration(LONGLONG* duration) {
    if (!duration) return E_POINTER;
    *duration = 0;
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    for (auto& s : seekers) {
        LONGLONG d = 0;
        // The longest answer wins: with 600,000,000 and 580,000,000 units of 100 ns the graph
        // lasts 60 seconds, not 58. A failing filter is passed over.
        if (SUCCEEDED(s->GetDuration(&d)) && d > *duration) *duration = d;
    }
    return S_OK;
}
HRESULT FilterGraph::GetStopPosition(LONGLONG* stop) {
    if (!stop) return E_POINTER;
    *stop = 0;
    for (auto& s : Seekers()) {
        LONGLONG v = 0;
        if (SUCCEEDED(s->GetStopPosition(&v)) && v > *stop) *stop = v;
    }
    return S_OK;
}
HRESULT FilterGraph::GetCurrentPosition(LONGLONG* current) {
    if (!current) return E_POINTER;
    *current = 0;
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    return seekers.front()->GetCurrentPosition(current);
}

HRESULT FilterGraph::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto seekers = Seekers();
    if (seekers.empty()) return E_NOTIMPL;
    HRESULT result = S_OK;
    for (auto& s : seekers) {
        // Each filter gets fresh copies, because a seek may write the position it reached back
        // into its arguments and would otherwise shift the next filter's target.
        LONGLONG c = current ? *current : 0, e = stop ? *stop : 0;
        HRESULT hr = s->SetPositions(current ? &c : nullptr, currentFlags, stop ? &e : nullptr, stopFlags);
        if (FAILED(hr)) result = hr;
    }
    {
        std::lock_guard<std::mutex> events(eventLock_);
        // Renderers that had finished will play on after the seek, so their earlier completions
        // must not count towards the next end of stream.
        completed_.clear();
    }
    return result;
}

HRESULT FilterGraph::GetPositions(LONGLONG* current, LONGLONG* stop) {
    if (current) GetCurrentPosition(current);
    if (stop) GetStopPosition(stop);
    return Seekers().empty() ? E_NOTIMPL : S_OK;
}
HRESULT FilterGraph::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
    if (earliest) *earliest = 0;
    if (latest) GetDuration(latest);
    return S_OK;
}
HRESULT FilterGraph::SetRate(double rate) {
    // Written as a negation so that NaN is refused together with zero and negative rates.
    if (!(rate > 0)) return E_INVALIDARG;
    for (auto& s : Seekers()) s->SetRate(rate);
    rate_ = rate;
    return S_OK;
}
HRESULT FilterGraph::GetRate(double* rate) {
    if (!rate) return E_POINTER;
    *rate = rate_;
    return S_OK;
}
HRESULT FilterGraph::GetPreroll(LONGLONG* preroll) {
    if (!preroll) return E_POINTER;
    *preroll = 0;
    return S_OK;
}

// ---- events ----------------------------------------------------------------

void FilterGraph::PostEvent(LONG code, LONG_PTR p1, LONG_PTR p2) {
    // The caller has to hold eventLock_, as NotifyGraphEvent does; this method does not lock for
    // itself.
    events_.push_back({code, p1, p2});
    eventArrived_.notify_all();
}

// EC_COMPLETE goes out once every renderer of the running graph has sent its own.
void FilterGraph::NotifyGraphEvent(IBaseFilter* sender, LONG code, LONG_PTR p1, LONG_PTR p2) {
    std::lock_guard<std::mutex> guard(eventLock_);
    if (code == EC_COMPLETE) {
        completed_.insert(sender);
        // The set counts a sender once even if it reports twice. With two renderers the first
        // completion is held back, and the second puts one EC_COMPLETE for the graph in the queue.
        if (completed_.size() == renderersAtRun_ && renderersAtRun_ > 0) PostEvent(EC_COMPLETE, S_OK, 0);
        return;
    }
    PostEvent(code, p1, p2);
}

HRESULT FilterGraph::GetEventHandle(OAEVENT* handle) {
    if (!handle) return E_POINTER;
    *handle = 0;
    // There is no handle to wait on; GetEvent and WaitForCompletion do the waiting with their own
    // timeouts.
    return E_NOTIMPL;
}

HRESULT FilterGraph::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
    if (!code || !param1 || !param2) return E_POINTER;
    std::unique_lock<std::mutex> lk(eventLock_);
    auto wait = std::chrono::milliseconds(msTimeout < 0 ? 3600000 : msTimeout);
    // The predicate covers events queued before the call as well as wakeups without one. On a
    // timeout the outputs are left unwritten.
    if (!eventArrived_.wait_for(lk, wait, [&] { return !events_.empty(); })) return E_ABORT;
    Event e = events_.front();
    events_.pop_front();
    *code = e.code;
    *param1 = e.p1;
    *param2 = e.p2;
    return S_OK;
}

HRESULT FilterGraph::WaitForCompletion(LONG msTimeout, LONG* code) {
    if (!code) return E_POINTER;
    // The end time is fixed once, so a run of other events cannot stretch the wait; each GetEvent
    // call gets what is left of it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(msTimeout < 0 ? 3600000 : msTimeout);
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return E_ABORT;
        LONG c;
        LONG_PTR a, b;
        // Events with other codes are taken from the queue and dropped, so a caller that needs
        // them should loop over GetEvent instead. A timeout of 0 ends above without looking at the
        // queue.
        if (GetEvent(&c, &a, &b, LONG(left.count())) == S_OK &&
            (c == EC_COMPLETE || c == EC_ERRORABORT || c == EC_USERABORT)) {
            *code = c;
            return S_OK;
        }
    }
}

HRESULT FilterGraph::CancelDefaultHandling(LONG) { return S_OK; }
HRESULT FilterGraph::RestoreDefaultHandling(LONG) { return S_OK; }
HRESULT FilterGraph::FreeEventParams(LONG, LONG_PTR, LONG_PTR) { return S_OK; }
HRESULT FilterGraph::SetNotifyWindow(OAHWND, LONG, LONG_PTR) { return S_OK; }
HRESULT FilterGraph::SetNotifyFlags(LONG flags) {
    notifyFlags_ = flags;
    return S_OK;
}
HRESULT FilterGraph::GetNotifyFlags(LONG* flags) {
    if (!flags) return E_POINTER;
    *flags = notifyFlags_;
    return S_OK;
}

// ---- the dump --------------------------------------------------------------

std::string FilterGraph::DescribeGraph() {
    std::string text = "filter graph\n";
    auto all = Snapshot();
    for (size_t i = 0; i < all.size(); ++i) {
        CLSID clsid{};
        all[i].filter->GetClassID(&clsid);
        text += "filter " + std::to_string(i) + " \"" + Narrow(all[i].name) + "\" " + GuidToString(clsid) + "\n";
        for (auto& pin : PinsOf(all[i].filter.Get())) {
            PIN_INFO info{};
            pin->QueryPinInfo(&info);
            // Only the name and direction are used from here on, so the filter reference that came
            // with the info is returned at once.
            if (info.pFilter) info.pFilter->Release();
            text += std::string("  pin ") + (info.dir == PINDIR_INPUT ? "in " : "out ") + "\"" +
                    Narrow(info.achName) + "\"";
            ComPtr<IPin> peer;
            // A connection is written from its output side alone, so it appears once, for example
            // as: pin out "Output" -> "Video Renderer" "Input" and then the type.
            if (SUCCEEDED(pin->ConnectedTo(peer.Out())) && peer && info.dir == PINDIR_OUTPUT) {
                PIN_INFO pi{};
                peer->QueryPinInfo(&pi);
                FILTER_INFO fi{};
                if (pi.pFilter) {
                    pi.pFilter->QueryFilterInfo(&fi);
                    // QueryFilterInfo hands out a counted graph pointer. Left unreleased, each
                    // dump would keep the graph alive; the name is in fi's own array and stays
                    // usable.
                    if (fi.pGraph) fi.pGraph->Release();
                    pi.pFilter->Release();
                }
                AM_MEDIA_TYPE mt{};
                pin->ConnectionMediaType(&mt);
                text += " -> \"" + Narrow(fi.achName) + "\" \"" + Narrow(pi.achName) + "\" " + DescribeMediaType(mt);
                // The caller owns the format block that ConnectionMediaType fills in, so it is
                // freed after being described.
                ClearMediaType(mt);
            }
            text += "\n";
        }
    }
    return text;
}

// S_FALSE is a success code too, so callers have to compare with S_OK instead of testing for
// success.
HRESULT FilterGraph::IsDirty() { return dirty_ ? S_OK : S_FALSE; }
HRESULT FilterGraph::Load(IStream*) { return E_NOTIMPL; }
HRESULT FilterGraph::Save(IStream* stream, BOOL clearDirty) {
    if (!stream) return E_POINTER;
    // What is saved is the readable dump, which Load does not take back.
    std::string text = DescribeGraph();
    ULONG written = 0;
    HRESULT hr = stream->Write(text.data(), ULONG(text.size()), &written);
    if (FAILED(hr)) return hr;
    // A stream may accept fewer bytes and still report success; that counts as a failed save, and
    // the dirty flag stays set.
    if (written != text.size()) return STG_E_WRITEFAULT;
    if (clearDirty) dirty_ = false;
    return S_OK;
}
HRESULT FilterGraph::GetSizeMax(ULONGLONG* size) {
    // The size comes from building the whole text now, so it holds for a later Save only if
    // filters, names and connections stay the same.
    if (!size) return E_POINTER;
    *size = DescribeGraph().size();
    return S_OK;
}

} // namespace dshow
