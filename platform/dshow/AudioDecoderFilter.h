#pragma once
// The libavcodec audio decoder behind the audio decoder class ids, and, in its
// resampling role, the "QOR Audio Resampler": any audio in (PCM of any layout,
// or compressed, which it decodes first), interleaved 16-bit PCM out through
// libswresample. As a decoder it keeps the stream's rate and channels (at most
// 8); as the resampler it always gives 48000 Hz stereo.

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/MediaSample.h"
#include "platform/dshow/PrivateInterfaces.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
}

namespace dshow {

class AudioDecoderFilter : public FilterBase, public IQResamplerFrame, public IQResamplerOptions {
public:
    AudioDecoderFilter(REFCLSID clsid, bool resampler);
    ~AudioDecoderFilter() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    HRESULT SetFrameDuration(int milliseconds) override;
    HRESULT Reserved3() override { return E_NOTIMPL; }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT Reserved13() override { return E_NOTIMPL; }
    HRESULT Reserved14() override { return E_NOTIMPL; }
    HRESULT Reserved15() override { return E_NOTIMPL; }
    HRESULT Reserved16() override { return E_NOTIMPL; }
    HRESULT SetOutputOption(int value) override;

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT OnInputConnected(InputPin* pin, IPin* peer) override;
    void OnInputDisconnected(InputPin* pin) override;
    HRESULT OnReceive(InputPin* pin, IMediaSample* sample) override;
    HRESULT OnEndOfStream(InputPin* pin) override;
    void OnBeginFlush(InputPin* pin) override;
    void OnEndFlush(InputPin* pin) override;
    void OnNewSegment(InputPin* pin, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;

    int FrameDurationMs() const { return frameMs_; }

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;

private:
    HRESULT DrainFrames();
    HRESULT Convert(AVFrame* frame);
    HRESULT DeliverPcm(const uint8_t* data, int samples);
    void CloseCodec();

    bool resampler_;
    InputPin* input_;
    OutputPin* output_;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwrContext* swr_ = nullptr;
    int swrRate_ = 0, swrChannels_ = 0, swrFormat_ = -1;
    int outRate_ = 48000, outChannels_ = 2;
    int64_t nextTime_ = AV_NOPTS_VALUE;   // 100-ns start of the next output sample
    bool discontinuity_ = true;
    REFERENCE_TIME segmentStart_ = 0;   // media time of sample time 0
    std::vector<uint8_t> scratch_;
    std::shared_ptr<BufferPool> pool_ = std::make_shared<BufferPool>();
    int frameMs_ = 40;
    int option_ = 0;
};

} // namespace dshow
