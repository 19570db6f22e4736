#pragma once
// The common part of every filter: identity, name and graph, state, and the pin
// list. Concrete filters override the hooks their pins call.

#include "platform/dshow/GraphEvents.h"
#include "platform/dshow/InputPin.h"
#include "platform/dshow/OutputPin.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace dshow {

class FilterBase : public IBaseFilter {
public:
    explicit FilterBase(REFCLSID clsid);
    virtual ~FilterBase();

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetClassID(CLSID* pClassID) override;
    HRESULT Stop() override;
    HRESULT Pause() override;
    HRESULT Run(REFERENCE_TIME tStart) override;
    HRESULT GetState(DWORD timeout, FILTER_STATE* state) override;
    HRESULT SetSyncSource(IReferenceClock* clock) override;   // stored; no clock is used
    HRESULT GetSyncSource(IReferenceClock** clock) override;
    HRESULT EnumPins(IEnumPins** ppEnum) override;
    HRESULT FindPin(LPCOLESTR id, IPin** ppPin) override;
    HRESULT QueryFilterInfo(FILTER_INFO* info) override;
    HRESULT JoinFilterGraph(IFilterGraph* graph, LPCOLESTR name) override;
    HRESULT QueryVendorInfo(LPOLESTR* info) override;   // E_NOTIMPL

    // Hooks of the pins.
    virtual HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) { return VFW_E_TYPE_NOT_ACCEPTED; }
    virtual bool GetInputType(InputPin* pin, int index, MediaType& out) { return false; }
    virtual HRESULT OnInputConnected(InputPin* pin, IPin* peer) { return S_OK; }
    virtual void OnInputDisconnected(InputPin* pin) {}
    virtual HRESULT OnReceive(InputPin* pin, IMediaSample* sample) { return S_OK; }
    virtual HRESULT OnEndOfStream(InputPin* pin) { return S_OK; }
    virtual void OnBeginFlush(InputPin* pin) {}
    virtual void OnEndFlush(InputPin* pin) {}
    virtual void OnNewSegment(InputPin* pin, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {}
    // By default an output takes exactly one of the types it offers, format block included.
    virtual HRESULT CheckOutputType(OutputPin* pin, const AM_MEDIA_TYPE& mt);
    virtual bool GetOutputType(OutputPin* pin, int index, MediaType& out) { return false; }
    virtual HRESULT OnOutputConnected(OutputPin* pin, IPin* peer) { return S_OK; }
    virtual void OnOutputDisconnected(OutputPin* pin) {}

    FILTER_STATE State() const { return state_.load(); }
    std::vector<PinBase*> Pins();
    std::wstring GraphName();
    void NotifyEvent(LONG code, LONG_PTR param1, LONG_PTR param2);

protected:
    virtual HRESULT QueryExtra(REFIID riid, void** ppv) { return E_NOINTERFACE; }
    // Called with the state already changed; sources start and stop threads here.
    virtual void OnStateChange(FILTER_STATE from, FILTER_STATE to) {}
    // A renderer still waiting for its first sample answers VFW_S_STATE_INTERMEDIATE.
    virtual HRESULT TransitionResult() { return S_OK; }

    InputPin* AddInputPin(const std::wstring& name);
    OutputPin* AddOutputPin(const std::wstring& name);
    // Hides the pins from `index` on; they stay alive until the filter dies,
    // since someone may still hold one.
    void RetirePinsFrom(size_t index);

    std::mutex transitionLock_;

private:
    ComRefCount ref_;
    CLSID clsid_;
    std::atomic<FILTER_STATE> state_{State_Stopped};
    std::mutex pinsLock_;
    std::vector<std::unique_ptr<PinBase>> pins_;
    std::vector<std::unique_ptr<PinBase>> retired_;
    std::mutex graphLock_;
    IFilterGraph* graph_ = nullptr;   // weak: the graph holds us
    IQGraphEvents* events_ = nullptr; // weak, as graph_
    std::wstring name_;
};

} // namespace dshow
