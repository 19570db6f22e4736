#pragma once
// An output pin: pushes samples, end of stream, flushes and segments downstream.

#include "platform/dshow/PinBase.h"

namespace dshow {

class OutputPin : public PinBase {
public:
    OutputPin(FilterBase* filter, std::wstring name);

    // VFW_E_NOT_CONNECTED without a peer; else what the peer's Receive answers.
    HRESULT Deliver(IMediaSample* sample);
    HRESULT DeliverEndOfStream();
    HRESULT DeliverBeginFlush();
    HRESULT DeliverEndFlush();
    HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& mt) override;
    bool GetMediaType(int index, MediaType& out) override;

protected:
    HRESULT CompleteConnect(IPin* peer) override;
    void BreakConnect() override;

private:
    ComPtr<IMemInputPin> peerInput_;
};

} // namespace dshow
