/*
 * Carries the state, pin list and graph membership that concrete filters share, and calls their
 * hooks where behaviour differs. A transition stores the new state and then runs OnStateChange,
 * both under transitionLock_, so hooks see one change at a time. Pins are owned here and handed
 * out as raw pointers, and retired ones are kept until the filter dies. The graph and its event
 * sink are borrowed pointers, guarded by graphLock_ and valid between joining and leaving.
 */
#include "platform/dshow/FilterBase.h"

#include "platform/dshow/Enumerators.h"

#include <cstring>
#include <cwchar>

namespace dshow {

FilterBase::FilterBase(REFCLSID clsid) : clsid_(clsid) {}

// Pins die before anything else of the filter so their connections are gone
// while the filter's hooks can still be called.
FilterBase::~FilterBase() {
    pins_.clear();
    retired_.clear();
}

HRESULT FilterBase::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return ComHandOut<IBaseFilter>(this, ppv);
    // The derived filter is asked after the basic interfaces, so it can add interfaces but not
    // replace these.
    if (SUCCEEDED(QueryExtra(riid, ppv))) return S_OK;
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG FilterBase::AddRef() { return ref_.Add(); }
ULONG FilterBase::Release() {
    ULONG n = ref_.Drop();
    // The count is kept in a local because ref_ is gone once the object is deleted.
    if (n == 0) delete this;
    return n;
}

HRESULT FilterBase::GetClassID(CLSID* pClassID) {
    if (!pClassID) return E_POINTER;
    *pClassID = clsid_;
    return S_OK;
}

HRESULT FilterBase::Stop() {
    std::lock_guard<std::mutex> guard(transitionLock_);
    // The exchange yields the old state in one step, so a repeated Stop succeeds without running
    // the hook again.
    FILTER_STATE from = state_.exchange(State_Stopped);
    if (from != State_Stopped) OnStateChange(from, State_Stopped);
    return S_OK;
}

HRESULT FilterBase::Pause() {
    std::lock_guard<std::mutex> guard(transitionLock_);
    FILTER_STATE from = state_.exchange(State_Paused);
    if (from != State_Paused) OnStateChange(from, State_Paused);
    // The hook has already run here; S_FALSE tells the caller that the pause is accepted but not
    // yet complete.
    return TransitionResult() == VFW_S_STATE_INTERMEDIATE ? S_FALSE : S_OK;
}

HRESULT FilterBase::Run(REFERENCE_TIME) {
    std::lock_guard<std::mutex> guard(transitionLock_);
    FILTER_STATE from = state_.load();
    // A stopped filter passes through Paused, so hooks get Stopped to Paused and then Paused to
    // Running, and need no case for a direct jump.
    if (from == State_Stopped) {
        state_ = State_Paused;
        OnStateChange(State_Stopped, State_Paused);
        from = State_Paused;
    }
    state_ = State_Running;
    if (from != State_Running) OnStateChange(from, State_Running);
    return S_OK;
}

HRESULT FilterBase::GetState(DWORD, FILTER_STATE* state) {
    if (!state) return E_POINTER;
    *state = state_.load();
    // The timeout is not waited out: the answer is immediate, and a caller that wants to wait has
    // to ask again.
    return *state == State_Paused ? TransitionResult() : S_OK;
}

HRESULT FilterBase::SetSyncSource(IReferenceClock*) { return S_OK; }
HRESULT FilterBase::GetSyncSource(IReferenceClock** clock) {
    if (!clock) return E_POINTER;
    *clock = nullptr;
    return S_OK;
}

std::vector<PinBase*> FilterBase::Pins() {
    std::lock_guard<std::mutex> guard(pinsLock_);
    // A copy lets callers walk the pins without holding pinsLock_. The pointers stay good for the
    // filter's lifetime, because retiring a pin does not destroy it.
    std::vector<PinBase*> out;
    for (auto& p : pins_) out.push_back(p.get());
    return out;
}

HRESULT FilterBase::EnumPins(IEnumPins** ppEnum) {
    if (!ppEnum) return E_POINTER;
    std::vector<ComPtr<IPin>> items;
    for (PinBase* p : Pins()) items.emplace_back(static_cast<IPin*>(p));
    auto* e = new UnknownEnumerator<IEnumPins, IPin>(std::move(items));
    return e->QueryInterface(IID_IEnumPins, reinterpret_cast<void**>(ppEnum));
}

HRESULT FilterBase::FindPin(LPCOLESTR id, IPin** ppPin) {
    if (!id || !ppPin) return E_POINTER;
    *ppPin = nullptr;
    for (PinBase* p : Pins()) {
        if (p->Name() == id) {
            *ppPin = p;
            p->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

HRESULT FilterBase::QueryFilterInfo(FILTER_INFO* info) {
    if (!info) return E_POINTER;
    std::lock_guard<std::mutex> guard(graphLock_);
    std::wcsncpy(info->achName, name_.c_str(), MAX_FILTER_NAME - 1);
    // wcsncpy writes no terminator when the name fills the space it is given, so the last element
    // is set by hand.
    info->achName[MAX_FILTER_NAME - 1] = 0;
    info->pGraph = graph_;
    // The caller receives a counted reference and has to release pGraph.
    if (graph_) graph_->AddRef();
    return S_OK;
}

HRESULT FilterBase::JoinFilterGraph(IFilterGraph* graph, LPCOLESTR name) {
    std::lock_guard<std::mutex> guard(graphLock_);
    graph_ = graph;
    name_ = name ? name : L"";
    // The old sink is dropped before the new graph is asked, so after leaving, or with a graph
    // that lacks the interface, NotifyEvent does nothing.
    events_ = nullptr;
    if (graph) {
        IQGraphEvents* events = nullptr;
        if (SUCCEEDED(graph->QueryInterface(IID_IQGraphEvents, reinterpret_cast<void**>(&events))) && events) {
            events_ = events;
            events->Release();  // weak: the graph outlives its membership
        }
    }
    return S_OK;
}

HRESULT FilterBase::QueryVendorInfo(LPOLESTR*) { return E_NOTIMPL; }

std::wstring FilterBase::GraphName() {
    std::lock_guard<std::mutex> guard(graphLock_);
    return name_;
}

void FilterBase::NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2) {
    // The lock is held across the call so the filter cannot leave the graph halfway through it.
    // The receiver must therefore not call back into methods here that take graphLock_.
    std::lock_guard<std::mutex> guard(graphLock_);
    if (events_) events_->NotifyGraphEvent(this, code, param1, param2);
}

HRESULT FilterBase::CheckOutputType(OutputPin* pin, const AM_MEDIA_TYPE& mt) {
    MediaType offered;
    // The offers are tried from index 0 until GetOutputType returns false. A filter that keeps the
    // default offers none, so its outputs refuse every type.
    for (int i = 0; GetOutputType(pin, i, offered); ++i) {
        const AM_MEDIA_TYPE& o = offered.Get();
        if (SameMediaType(o, mt)) return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

InputPin* FilterBase::AddInputPin(const std::wstring& name) {
    auto pin = std::make_unique<InputPin>(this, name);
    InputPin* raw = pin.get();
    std::lock_guard<std::mutex> guard(pinsLock_);
    pins_.push_back(std::move(pin));
    return raw;
}

OutputPin* FilterBase::AddOutputPin(const std::wstring& name) {
    auto pin = std::make_unique<OutputPin>(this, name);
    OutputPin* raw = pin.get();
    std::lock_guard<std::mutex> guard(pinsLock_);
    pins_.push_back(std::move(pin));
    return raw;
}

void FilterBase::RetirePinsFrom(size_t index) {
    std::lock_guard<std::mutex> guard(pinsLock_);
    // Pins leave from the back, so those before index keep their places: with 5 pins and index 2,
    // pins 4, 3 and 2 go.
    while (pins_.size() > index) {
        retired_.push_back(std::move(pins_.back()));
        pins_.pop_back();
    }
}

} // namespace dshow
