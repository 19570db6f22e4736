/*
 * Helpers for walking a DirectShow filter graph: finding pins, filters and renderers, taking a
 * graph apart and saving it. The walks share one pattern, in which an enumerator hands out one
 * referenced object at a time and that reference is either released or passed to the caller.
 * Filters returned by the find functions must be released by the caller, whereas GetInputPin and
 * GetOutputPin return borrowed pins. The renderer functions all rest on MatchRenderer, and an
 * error from it ends their walk.
 */
#include "sources/DShowHelpers.h"

#include <cstring>
#include <string>

// The index counts from 0 among the pins of that direction only. On success the caller owns a
// reference to the pin; with too few pins the result is E_FAIL and a null pin.
HRESULT GetPin(IBaseFilter* filter, PIN_DIRECTION direction, int index, IPin** pin) {
    if (pin) *pin = nullptr;
    if (!filter || !pin) return E_POINTER;
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    if (FAILED(hr)) return hr;
    if (!pins) return E_FAIL;
    IPin* candidate = nullptr;
    ULONG fetched = 0;
    int seen = 0;
    while (pins->Next(1, &candidate, &fetched) == S_OK && fetched == 1) {
        PIN_DIRECTION d;
        // The order of the tests matters: seen grows only for pins of the wanted direction, so
        // index 1 means the second of them. The reference from Next goes to the caller and is not
        // released here.
        if (SUCCEEDED(candidate->QueryDirection(&d)) && d == direction && seen++ == index) {
            *pin = candidate;
            pins->Release();
            return S_OK;
        }
        candidate->Release();
    }
    pins->Release();
    return E_FAIL;
}

namespace {

// The result carries no reference: callers must not release it, nor use it after the filter is
// gone.
IPin* BorrowPin(IBaseFilter* filter, PIN_DIRECTION direction, int index) {
    IPin* pin = nullptr;
    if (FAILED(GetPin(filter, direction, index, &pin)) || !pin) return nullptr;
    pin->Release();  // the filter keeps it
    return pin;
}

// Looks at the first type the pin offers, not at a connection. A pin that offers none gives false.
bool FirstTypeIs(IPin* pin, const GUID& major) {
    if (!pin) return false;
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || !types) return false;
    AM_MEDIA_TYPE* mt = nullptr;
    ULONG fetched = 0;
    bool result = false;
    if (types->Next(1, &mt, &fetched) == S_OK && fetched == 1 && mt) {
        result = mt->majortype == major;
        // The enumerator allocated the structure and its format block, and the receiver has to
        // free both.
        DeleteMediaType(mt);
    }
    types->Release();
    return result;
}

// Narrow text of a filter name, cut to 255 characters.
std::string FilterName(const FILTER_INFO& info) {
    std::string name = NarrowText(info.achName);
    if (name.size() > 255) name.resize(255);
    return name;
}

// One step of the renderer walks: whether `filter` is a renderer connected with
// `major`. An error means the walk ends.
HRESULT MatchRenderer(IBaseFilter* filter, const GUID& major, bool& match) {
    match = false;
    ULONG inputs = 0, outputs = 0;
    HRESULT hr = CountFilterPins(filter, &inputs, &outputs);
    if (FAILED(hr)) return hr;
    // A filter without inputs or with outputs is no renderer. This returns success with match
    // false, so the walk goes on.
    if (inputs == 0 || outputs != 0) return hr;
    IPin* in = GetInputPin(filter, 0);
    if (!in) return E_FAIL;
    AM_MEDIA_TYPE mt;
    std::memset(&mt, 0, sizeof mt);
    // An unconnected pin yields an error here, and so ends the caller's walk.
    hr = in->ConnectionMediaType(&mt);
    if (FAILED(hr)) return hr;
    match = mt.majortype == major;
    // The call above filled in a format block that belongs to us; the structure itself is on the
    // stack.
    FreeMediaType(mt);
    return hr;
}

} // namespace

IPin* GetInputPin(IBaseFilter* filter, int index) { return BorrowPin(filter, PINDIR_INPUT, index); }
IPin* GetOutputPin(IBaseFilter* filter, int index) { return BorrowPin(filter, PINDIR_OUTPUT, index); }

// Both counts start from 0 once the pointers are checked, so they are set even when the
// enumeration fails.
HRESULT CountFilterPins(IBaseFilter* filter, ULONG* inputs, ULONG* outputs) {
    if (!filter || !inputs || !outputs) return E_POINTER;
    *inputs = 0;
    *outputs = 0;
    IEnumPins* pins = nullptr;
    HRESULT hr = filter->EnumPins(&pins);
    if (FAILED(hr)) return hr;
    if (!pins) return E_FAIL;
    hr = S_OK;
    IPin* pin = nullptr;
    ULONG fetched = 0;
    while (pins->Next(1, &pin, &fetched) == S_OK && fetched == 1) {
        PIN_DIRECTION d;
        hr = pin->QueryDirection(&d);
        if (d == PINDIR_INPUT) ++*inputs;
        else ++*outputs;
        pin->Release();
    }
    pins->Release();
    return hr;
}

bool IsAudioPin(IPin* pin) { return FirstTypeIs(pin, MEDIATYPE_Audio); }
bool IsVideoPin(IPin* pin) { return FirstTypeIs(pin, MEDIATYPE_Video); }

// The comparison is exact and respects case. The caller must release the filter it gets.
IBaseFilter* FindFilterByName(IFilterGraph* graph, const char* name) {
    if (!graph || !name) return nullptr;
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)) || !filters) return nullptr;
    IBaseFilter* filter = nullptr;
    ULONG fetched = 0;
    IBaseFilter* found = nullptr;
    while (!found && filters->Next(1, &filter, &fetched) == S_OK && fetched == 1) {
        FILTER_INFO info;
        if (FAILED(filter->QueryFilterInfo(&info))) {
            filter->Release();
            // A filter that cannot report its name ends the search, and the result is null.
            break;
        }
        // QueryFilterInfo adds a reference to the graph, which would keep it alive if not
        // released.
        if (info.pGraph) info.pGraph->Release();
        if (FilterName(info) == name) found = filter;
        else filter->Release();
    }
    filters->Release();
    return found;
}

bool HasDvSplitter(IFilterGraph* graph) {
    IBaseFilter* filter = FindFilterByName(graph, "DV Splitter");
    if (!filter) return false;
    // Only the presence matters, so the reference from the search is given back.
    filter->Release();
    return true;
}

// The index counts from 0 among the renderers whose first input is connected with this major type.
// On a match the caller owns the filter.
HRESULT GetRenderer(int index, IFilterGraph* graph, const GUID* majorType, IBaseFilter** out) {
    if (out) *out = nullptr;
    if (!graph) return E_NOINTERFACE;
    if (!majorType || !out) return E_POINTER;
    IEnumFilters* filters = nullptr;
    HRESULT hr = graph->EnumFilters(&filters);
    if (FAILED(hr)) return hr;
    if (!filters) return E_FAIL;
    hr = S_OK;
    IBaseFilter* filter = nullptr;
    ULONG fetched = 0;
    int matched = 0;
    while (filters->Next(1, &filter, &fetched) == S_OK && fetched == 1) {
        bool match = false;
        hr = MatchRenderer(filter, *majorType, match);
        // matched grows only on a match, so with index 1 the first renderer is released and the
        // second returned.
        if (SUCCEEDED(hr) && match && matched++ == index) {
            *out = filter;
            filters->Release();
            return S_OK;
        }
        filter->Release();
        if (FAILED(hr)) break;
    }
    filters->Release();
    // Without a match this is the result of the last step, which can be S_OK; the pointer, still
    // null, tells the caller that nothing was found.
    return hr;
}

HRESULT FindRenderer(IFilterGraph* graph, const GUID* majorType, IBaseFilter** filter) {
    return GetRenderer(0, graph, majorType, filter);
}

HRESULT FindAudioRenderer(IFilterGraph* graph, IBaseFilter** filter) {
    return FindRenderer(graph, &MEDIATYPE_Audio, filter);
}

HRESULT FindVideoRenderer(IFilterGraph* graph, IBaseFilter** filter) {
    return FindRenderer(graph, &MEDIATYPE_Video, filter);
}

// Counts up to the first filter that gives an error and returns what it has by then. Null
// arguments give 0.
int CountRenderers(IFilterGraph* graph, const GUID* majorType) {
    if (!graph || !majorType) return 0;
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)) || !filters) return 0;
    IBaseFilter* filter = nullptr;
    ULONG fetched = 0;
    int count = 0;
    while (filters->Next(1, &filter, &fetched) == S_OK && fetched == 1) {
        bool match = false;
        HRESULT hr = MatchRenderer(filter, *majorType, match);
        // Released before hr is tested, so that both ways out of the loop have given the filter
        // back.
        filter->Release();
        if (FAILED(hr)) break;
        if (match) ++count;
    }
    filters->Release();
    return count;
}

void DisconnectOutputPins(IFilterGraph* graph, IBaseFilter* filter) {
    if (!graph || !filter) return;
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins) return;
    IPin* pin = nullptr;
    ULONG fetched = 0;
    while (pins->Next(1, &pin, &fetched) == S_OK && fetched == 1) {
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            PIN_INFO info;
            if (FAILED(peer->QueryPinInfo(&info))) {
                peer->Release();
                pin->Release();
                break;
            }
            // QueryPinInfo adds a reference to the pin's filter, which is not needed here.
            if (info.pFilter) info.pFilter->Release();
            // A peer that is an input means this pin is an output, so connections on the filter's
            // own inputs are kept.
            if (info.dir == PINDIR_INPUT) {
                // Disconnect acts on a single pin, so each end needs its own call.
                graph->Disconnect(peer);
                graph->Disconnect(pin);
            }
            peer->Release();
        }
        pin->Release();
    }
    pins->Release();
}

// Returns -1 only without a graph, otherwise 0, even when some filters stay.
int RemoveAllFilters(IFilterGraph* graph) {
    if (!graph) return -1;
    // Removing a filter puts an open enumerator out of step with the graph, so each round makes a
    // new one and takes its first filter.
    while (true) {
        IEnumFilters* filters = nullptr;
        if (FAILED(graph->EnumFilters(&filters)) || !filters) return 0;
        IBaseFilter* filter = nullptr;
        ULONG fetched = 0;
        bool got = filters->Next(1, &filter, &fetched) == S_OK && fetched == 1;
        filters->Release();
        if (!got) return 0;
        DisconnectOutputPins(graph, filter);
        HRESULT hr = graph->RemoveFilter(filter);
        // Our reference keeps the filter alive until the graph has let go of it.
        filter->Release();
        // A filter the graph refuses to remove would be found first forever.
        if (FAILED(hr)) return 0;
    }
}

// Frees what the structure points to, not the structure. The fields are reset, so a second call
// does nothing.
void FreeMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.cbFormat != 0) {
        CoTaskMemFree(mt.pbFormat);
        mt.cbFormat = 0;
        mt.pbFormat = nullptr;
    }
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

// For structures that were themselves allocated as task memory, such as those from a type
// enumerator. One on the stack takes FreeMediaType instead.
void DeleteMediaType(AM_MEDIA_TYPE* mt) {
    if (!mt) return;
    FreeMediaType(*mt);
    CoTaskMemFree(mt);
}

HRESULT SaveGraphFile(IFilterGraph* graph, const wchar_t* path) {
    if (!graph || !path) return E_POINTER;
    IStorage* storage = nullptr;
    // In transacted mode the changes reach the file only with Commit.
    HRESULT hr = StgCreateDocfile(path, STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                  &storage);
    if (FAILED(hr)) return hr;
    IStream* stream = nullptr;
    hr = storage->CreateStream(L"ActiveMovieGraph", STGM_WRITE | STGM_CREATE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream);
    if (SUCCEEDED(hr)) {
        IPersistStream* persist = nullptr;
        hr = graph->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist));
        if (SUCCEEDED(hr)) {
            hr = persist->Save(stream, TRUE);
            // Commit follows a successful Save only; otherwise releasing the storage discards the
            // unfinished stream.
            if (SUCCEEDED(hr)) hr = storage->Commit(STGC_DEFAULT);
            persist->Release();
        }
        stream->Release();
    }
    storage->Release();
    return hr;
}
