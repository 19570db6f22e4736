/*
 * Gates calls from the upstream pin by the filter's state and the flushing flag, then passes them
 * to the owning filter's hooks. A flush is a pair, BeginFlush then EndFlush, and samples arriving
 * in between are refused with S_FALSE.
 */
#include "platform/dshow/InputPin.h"

#include "platform/dshow/FilterBase.h"

namespace dshow {

InputPin::InputPin(FilterBase* filter, std::wstring name) : PinBase(filter, PINDIR_INPUT, std::move(name)) {}

HRESULT InputPin::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IMemInputPin) return ComHandOut<IMemInputPin>(this, ppv);
    return E_NOINTERFACE;
}

HRESULT InputPin::Receive(IMediaSample* sample) {
    if (!sample) return E_POINTER;
    if (Filter()->State() == State_Stopped) return VFW_E_WRONG_STATE;
    if (flushing_) return S_FALSE;
    return Filter()->OnReceive(this, sample);
}

HRESULT InputPin::EndOfStream() {
    if (flushing_) return S_OK;
    return Filter()->OnEndOfStream(this);
}

HRESULT InputPin::BeginFlush() {
    // Raised before the hook runs, so Receive already turns new samples away while the filter
    // handles the flush.
    flushing_ = true;
    Filter()->OnBeginFlush(this);
    return S_OK;
}

HRESULT InputPin::EndFlush() {
    // The flag stays up during this hook; samples get through only after the filter has finished
    // its part.
    Filter()->OnEndFlush(this);
    flushing_ = false;
    return S_OK;
}

HRESULT InputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    Filter()->OnNewSegment(this, start, stop, rate);
    return S_OK;
}

HRESULT InputPin::CheckMediaType(const AM_MEDIA_TYPE& mt) { return Filter()->CheckInputType(this, mt); }
bool InputPin::GetMediaType(int index, MediaType& out) { return Filter()->GetInputType(this, index, out); }
HRESULT InputPin::CompleteConnect(IPin* peer) { return Filter()->OnInputConnected(this, peer); }
void InputPin::BreakConnect() { Filter()->OnInputDisconnected(this); }

} // namespace dshow
