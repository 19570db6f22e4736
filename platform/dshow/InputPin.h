#pragma once
// An input pin: takes samples through IMemInputPin and hands every call to its
// filter's hooks.

#include "platform/dshow/PinBase.h"

#include <atomic>

namespace dshow {

class InputPin : public PinBase, public IMemInputPin {
public:
    InputPin(FilterBase* filter, std::wstring name);

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return PinBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return PinBase::AddRef(); }
    ULONG Release() override { return PinBase::Release(); }

    // S_FALSE while flushing; VFW_E_WRONG_STATE while stopped.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT ReceiveCanBlock() override { return S_OK; }

    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    bool GetMediaType(int index, MediaType& out) override;
    bool IsFlushing() const { return flushing_; }

protected:
    HRESULT CompleteConnect(IPin* peer) override;
    void BreakConnect() override;
    HRESULT QueryExtra(REFIID riid, void** ppv) override;

private:
    std::atomic<bool> flushing_{false};
};

} // namespace dshow
