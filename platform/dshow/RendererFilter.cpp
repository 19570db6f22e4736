/*
 * Consumes samples on the streaming thread and, while paused, keeps that thread waiting inside
 * OnReceive. The flags under lock_ are shared by the streaming, flush and state callbacks, and
 * changed_ wakes the held thread when one of them changes. EC_COMPLETE goes out once, from
 * OnEndOfStream if the graph is already running, else from OnStateChange when it starts to run; a
 * stop, flush or disconnect arms it again. TransitionResult reads the same flags to tell whether a
 * pause is complete.
 */
#include "platform/dshow/RendererFilter.h"

namespace dshow {

RendererFilter::RendererFilter(REFCLSID clsid, RendererKind kind) : FilterBase(clsid), kind_(kind) {
    input_ = AddInputPin(L"In");
}

HRESULT RendererFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    switch (kind_) {
    case RendererKind::Null: return S_OK;
    case RendererKind::DefaultVideo: return IsUncompressedRgb(mt) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    case RendererKind::DefaultAudio:
        return mt.majortype == MEDIATYPE_Audio && mt.subtype == MEDIASUBTYPE_PCM && WaveFormat(mt)
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT RendererFilter::OnReceive(InputPin*, IMediaSample* sample) {
    ++received_;
    std::unique_lock<std::mutex> lk(lock_);
    if (State() != State_Paused) return State() == State_Running ? S_OK : VFW_E_WRONG_STATE;
    REFERENCE_TIME start = 0, stop = 0;
    // A sample from -400000 to 0 passes here; one from 0 to 400000, or one without times, is held.
    if (SUCCEEDED(sample->GetTime(&start, &stop)) && stop <= 0) return S_OK;
    prerolled_ = true;
    changed_.notify_all();
    changed_.wait(lk, [&] { return State() != State_Paused || flushing_; });
    // S_FALSE, unlike S_OK, tells the source to stop sending, so a flush is tested before the
    // state.
    if (flushing_) return S_FALSE;
    return State() == State_Running ? S_OK : VFW_E_WRONG_STATE;
}

HRESULT RendererFilter::OnEndOfStream(InputPin*) {
    bool notify = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        endOfStream_ = true;
        changed_.notify_all();
        if (State() == State_Running && !completeSent_) notify = completeSent_ = true;
    }
    // Sent after lock_ is released, so a handler that calls back into the filter cannot deadlock
    // on it.
    if (notify) NotifyEvent(EC_COMPLETE, S_OK, 0);
    return S_OK;
}

void RendererFilter::OnBeginFlush(InputPin*) {
    std::lock_guard<std::mutex> guard(lock_);
    flushing_ = true;
    changed_.notify_all();
}

void RendererFilter::OnEndFlush(InputPin*) {
    std::lock_guard<std::mutex> guard(lock_);
    flushing_ = false;
    prerolled_ = false;
    endOfStream_ = false;
    completeSent_ = false;
}

void RendererFilter::OnInputDisconnected(InputPin*) {
    std::lock_guard<std::mutex> guard(lock_);
    prerolled_ = endOfStream_ = completeSent_ = false;
}

void RendererFilter::OnStateChange(FILTER_STATE from, FILTER_STATE to) {
    bool notify = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (to == State_Stopped) prerolled_ = endOfStream_ = completeSent_ = false;
        if (to == State_Running && endOfStream_ && !completeSent_) notify = completeSent_ = true;
        changed_.notify_all();
    }
    if (notify) NotifyEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT RendererFilter::TransitionResult() {
    std::lock_guard<std::mutex> guard(lock_);
    // No sample can reach an unconnected renderer, so waiting for a preroll would never end.
    if (!input_->IsConnected()) return S_OK;
    return prerolled_ || endOfStream_ ? S_OK : VFW_S_STATE_INTERMEDIATE;
}

} // namespace dshow
