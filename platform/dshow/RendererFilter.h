#pragma once
// The null renderers, and the placeholder default renderers that Render and
// RenderFile insert (the builders find them by kind and strip them). There is
// no clock: while running every sample is consumed at once. While paused the
// first sample that ends after time 0 is held (the preroll) and the streaming
// thread waits until the graph runs, stops or flushes; samples wholly before 0
// (decoded before a seek target) pass without being held.

#include "platform/dshow/FilterBase.h"

#include <condition_variable>

namespace dshow {

enum class RendererKind { Null, DefaultVideo, DefaultAudio };

class RendererFilter : public FilterBase {
public:
    RendererFilter(REFCLSID clsid, RendererKind kind);

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT OnReceive(InputPin* pin, IMediaSample* sample) override;
    HRESULT OnEndOfStream(InputPin* pin) override;
    void OnBeginFlush(InputPin* pin) override;
    void OnEndFlush(InputPin* pin) override;
    void OnInputDisconnected(InputPin* pin) override;

    int64_t SamplesReceived() const { return received_; }

protected:
    void OnStateChange(FILTER_STATE from, FILTER_STATE to) override;
    HRESULT TransitionResult() override;

private:
    RendererKind kind_;
    InputPin* input_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool prerolled_ = false;
    bool endOfStream_ = false;
    bool completeSent_ = false;
    bool flushing_ = false;
    std::atomic<int64_t> received_{0};
};

} // namespace dshow
