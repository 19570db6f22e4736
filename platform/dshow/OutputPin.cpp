/*
 * Sends data to the connected input pin over two routes: samples through the peer's IMemInputPin,
 * and stream events through its IPin. The first is fetched while connecting and kept until
 * BreakConnect.
 */
#include "platform/dshow/OutputPin.h"

#include "platform/dshow/FilterBase.h"

namespace dshow {

OutputPin::OutputPin(FilterBase* filter, std::wstring name) : PinBase(filter, PINDIR_OUTPUT, std::move(name)) {}

HRESULT OutputPin::Deliver(IMediaSample* sample) {
    if (!peerInput_) return VFW_E_NOT_CONNECTED;
    return peerInput_->Receive(sample);
}

HRESULT OutputPin::DeliverEndOfStream() { return Peer() ? Peer()->EndOfStream() : VFW_E_NOT_CONNECTED; }
HRESULT OutputPin::DeliverBeginFlush() { return Peer() ? Peer()->BeginFlush() : VFW_E_NOT_CONNECTED; }
HRESULT OutputPin::DeliverEndFlush() { return Peer() ? Peer()->EndFlush() : VFW_E_NOT_CONNECTED; }
HRESULT OutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    return Peer() ? Peer()->NewSegment(start, stop, rate) : VFW_E_NOT_CONNECTED;
}

HRESULT OutputPin::CheckMediaType(const AM_MEDIA_TYPE& mt) { return Filter()->CheckOutputType(this, mt); }
bool OutputPin::GetMediaType(int index, MediaType& out) { return Filter()->GetOutputType(this, index, out); }

HRESULT OutputPin::CompleteConnect(IPin* peer) {
    peerInput_ = QueryAs<IMemInputPin>(peer);
    if (!peerInput_) return E_NOINTERFACE;
    // peerInput_ is already set when the filter hears of the connection. If the filter refuses, it
    // is reset here, because PinBase does not call BreakConnect for a connection that failed to
    // complete.
    HRESULT hr = Filter()->OnOutputConnected(this, peer);
    if (FAILED(hr)) peerInput_.Reset();
    return hr;
}

void OutputPin::BreakConnect() {
    // The filter is told first, while the peer can still be reached.
    Filter()->OnOutputDisconnected(this);
    peerInput_.Reset();
}

} // namespace dshow
