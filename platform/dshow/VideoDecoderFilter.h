#pragma once
// The libavcodec video decoder behind every video decoder class id. It takes
// any video type whose codec libavcodec knows (from the demultiplexer's codec
// description, or an uncompressed picture type) and delivers RGB32 pictures,
// bottom-up, at the stream's size: first offered with VIDEOINFOHEADER2 (picture
// aspect, interlacing), then VIDEOINFOHEADER. Asked through IQDecoderOutput,
// it hands its pictures on unconverted instead, for the consumer to convert
// once at the size it shows them. A picture is converted only when it is
// delivered: those wholly before the segment's start (a seek's preroll) are
// dropped as decoded.

#include "platform/dshow/FilterBase.h"
#include "platform/dshow/MediaSample.h"
#include "platform/dshow/PrivateInterfaces.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <atomic>

namespace dshow {

class VideoDecoderFilter : public FilterBase, public IQMpegDecoderSetup, public IQDecoderOutput {
public:
    explicit VideoDecoderFilter(REFCLSID clsid);
    ~VideoDecoderFilter() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return FilterBase::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return FilterBase::AddRef(); }
    ULONG Release() override { return FilterBase::Release(); }

    // IQMpegDecoderSetup: stored only.
    HRESULT SetMode(int mode) override;
    HRESULT SetOptions(int* options) override;
    // IQDecoderOutput.
    HRESULT SetPlanarOutput(BOOL planar) override;

    HRESULT CheckInputType(InputPin* pin, const AM_MEDIA_TYPE& mt) override;
    HRESULT OnInputConnected(InputPin* pin, IPin* peer) override;
    void OnInputDisconnected(InputPin* pin) override;
    HRESULT OnReceive(InputPin* pin, IMediaSample* sample) override;
    HRESULT OnEndOfStream(InputPin* pin) override;
    void OnBeginFlush(InputPin* pin) override;
    void OnEndFlush(InputPin* pin) override;
    void OnNewSegment(InputPin* pin, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
    bool GetOutputType(OutputPin* pin, int index, MediaType& out) override;

protected:
    HRESULT QueryExtra(REFIID riid, void** ppv) override;

private:
    bool OpenCodec(const AM_MEDIA_TYPE& mt, AVCodecContext** out);
    HRESULT DrainFrames();
    HRESULT DeliverFrame(AVFrame* frame);
    // Delivers the held picture, stopping where the next one starts (or after
    // its own length when nextStart is AV_NOPTS_VALUE).
    HRESULT DeliverHeld(int64_t nextStart);
    void DropHeld();
    // The frame's picture as a sample: its planes, or converted to RGB32. Null when it cannot be made.
    MediaSample* MakeSample(AVFrame* frame, HRESULT& failure);
    // Converts the frame into a bottom-up RGB32 picture of stride x height_.
    bool ConvertPicture(AVFrame* frame, uint8_t* picture, size_t stride);
    void CloseCodec();

    InputPin* input_;
    OutputPin* output_;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    uint8_t* scratch_ = nullptr;        // aligned rows for pictures the scaler cannot write in place
    unsigned scratchSize_ = 0;
    AVFrame* held_ = nullptr;            // the last picture, until the next one gives its stop
    bool holding_ = false;
    REFERENCE_TIME heldStart_ = 0, heldLength_ = 0;
    int width_ = 0, height_ = 0;
    REFERENCE_TIME frameTime_ = 400000;
    DWORD aspectX_ = 0, aspectY_ = 0, interlace_ = 0;
    bool discontinuity_ = true;
    REFERENCE_TIME segmentStart_ = 0;   // media time of sample time 0
    std::shared_ptr<BufferPool> pool_ = std::make_shared<BufferPool>();
    int mode_ = 0;
    std::atomic<bool> planar_{false};
};

} // namespace dshow
