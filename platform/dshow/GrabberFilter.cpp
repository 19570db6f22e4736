/*
 * Sits between an upstream and a downstream pin, shows every sample to a callback and forwards the
 * same sample. The input accepts types by the wanted type, if one is set, and the output offers
 * only what the input is connected with, so the input has to be connected first. The lock covers
 * the wanted type, the callback pair and the sample counter; it is released before the callback or
 * a downstream pin is called.
 */
#include "platform/dshow/GrabberFilter.h"

namespace dshow {

GrabberFilter::GrabberFilter() : FilterBase(CLSID_QGrabber) {
    input_ = AddInputPin(L"Input");
    output_ = AddOutputPin(L"Output");
}

HRESULT GrabberFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IQGrabber) return ComHandOut<IQGrabber>(this, ppv);
    return E_NOINTERFACE;
}

// Null clears the wish and brings back the default check. The type is consulted while pins
// connect, so setting it leaves an existing connection as it is.
HRESULT GrabberFilter::SetMediaType(const AM_MEDIA_TYPE* pmt) {
    std::lock_guard<std::mutex> guard(lock_);
    hasWanted_ = pmt != nullptr;
    wanted_ = pmt ? MediaType(*pmt) : MediaType();
    return S_OK;
}

HRESULT GrabberFilter::GetConnectedMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt) return E_POINTER;
    return input_->ConnectionMediaType(pmt);
}

HRESULT GrabberFilter::SetCallback(QSampleCallback callback, void* context) {
    // Both values change under one lock, so Call never pairs a new callback with an old context. A
    // call already under way may still use the old pair after this returns, so the old context
    // must outlive it.
    std::lock_guard<std::mutex> guard(lock_);
    callback_ = callback;
    context_ = context;
    return S_OK;
}

HRESULT GrabberFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!hasWanted_) return IsUncompressedRgb(mt) || IsPlainPcm(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    const AM_MEDIA_TYPE& w = wanted_.Get();
    // GUID_NULL in the wanted type matches anything, here and in the next two checks.
    if (w.majortype != GUID_NULL && w.majortype != mt.majortype) return VFW_E_TYPE_NOT_ACCEPTED;
    if (w.subtype != GUID_NULL && w.subtype != mt.subtype) return VFW_E_TYPE_NOT_ACCEPTED;
    if (w.formattype != GUID_NULL && w.formattype != mt.formattype) return VFW_E_TYPE_NOT_ACCEPTED;
    const WAVEFORMATEX* a = WaveFormat(w);
    const WAVEFORMATEX* b = WaveFormat(mt);
    // Only these four fields count: wanting 48000 Hz stereo refuses 44100 Hz stereo, while other
    // fields may differ.
    if (a && (!b || a->wFormatTag != b->wFormatTag || a->nChannels != b->nChannels ||
              a->nSamplesPerSec != b->nSamplesPerSec || a->wBitsPerSample != b->wBitsPerSample))
        return VFW_E_TYPE_NOT_ACCEPTED;
    const tagBITMAPINFOHEADER_Q* wb = BitmapHeader(w);
    const tagBITMAPINFOHEADER_Q* mb = BitmapHeader(mt);
    // A wanted depth of 0 accepts any depth; 32 refuses 24. Width and height are not compared.
    if (wb && wb->biBitCount && (!mb || mb->biBitCount != wb->biBitCount)) return VFW_E_TYPE_NOT_ACCEPTED;
    // Without a picture description, a video type needs the one the system reads.
    if (w.majortype == MEDIATYPE_Video && !mb) return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

// The wanted type is offered so an upstream pin that can produce it picks it.
bool GrabberFilter::GetInputType(InputPin*, int index, MediaType& out) {
    std::lock_guard<std::mutex> guard(lock_);
    // A partly filled wanted type is not offered, yet CheckInputType still filters by it.
    if (index != 0 || !hasWanted_ || !IsFullySpecified(wanted_.Get())) return false;
    out = wanted_;
    return true;
}

bool GrabberFilter::GetOutputType(OutputPin*, int index, MediaType& out) {
    if (index != 0 || !input_->IsConnected()) return false;
    out = input_->CurrentType();
    return true;
}

void GrabberFilter::Call(IMediaSample* sample) {
    QSampleCallback callback;
    void* context;
    int value;
    {
        // The callback runs on copies taken here, without the lock, so it may itself call
        // SetCallback or SetMediaType; std::mutex would not allow that from a thread already
        // holding it.
        std::lock_guard<std::mutex> guard(lock_);
        callback = callback_;
        context = context_;
        value = count_;
        // Counts samples even with no callback set, but not the end of stream: three samples
        // arrive as 0, 1, 2, then null with 3.
        if (sample) ++count_;
    }
    if (!callback) return;
    // A callback that throws must not take the streaming thread down with it.
    try {
        callback(sample, value, context);
    } catch (...) {
    }
}

HRESULT GrabberFilter::OnReceive(InputPin*, IMediaSample* sample) {
    Call(sample);
    // An unconnected output is no error, so the grabber can end a chain.
    if (!output_->IsConnected()) return S_OK;
    return output_->Deliver(sample);
}

HRESULT GrabberFilter::OnEndOfStream(InputPin*) {
    Call(nullptr);
    return output_->IsConnected() ? output_->DeliverEndOfStream() : S_OK;
}

void GrabberFilter::OnBeginFlush(InputPin*) {
    if (output_->IsConnected()) output_->DeliverBeginFlush();
}

void GrabberFilter::OnEndFlush(InputPin*) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Numbering restarts after a flush: following samples 0 to 4, the next one is 0 again. A
        // new segment alone does not reset it.
        count_ = 0;
    }
    if (output_->IsConnected()) output_->DeliverEndFlush();
}

void GrabberFilter::OnNewSegment(InputPin*, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    if (output_->IsConnected()) output_->DeliverNewSegment(start, stop, rate);
}

} // namespace dshow
