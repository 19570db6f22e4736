#pragma once
// The codec description that travels with a compressed media type in its pUnk
// field, so a decoder of this layer learns exactly what the demultiplexer found
// (codec, extradata, sizes, rates) without guessing from the format block.

#include "platform/dshow/MediaTypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

DSHOW_GUID(IID_IQCodecCarrier, "{5A3B8C10-7E21-4F6A-9C1D-2B7E4A90C101}");

namespace dshow {

class CodecCarrier final : public IUnknown {
public:
    static constexpr const GUID& Iid() { return IID_IQCodecCarrier; }
    // A copy of the parameters; frameRate may be {0, 1} when unknown.
    static CodecCarrier* Create(const AVCodecParameters* params, AVRational frameRate);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return ref_.Add(); }
    ULONG Release() override;

    const AVCodecParameters* Params() const { return params_; }
    AVRational FrameRate() const { return frameRate_; }

private:
    CodecCarrier() = default;
    ~CodecCarrier();
    ComRefCount ref_;
    AVCodecParameters* params_ = nullptr;
    AVRational frameRate_{0, 1};
};

// The carrier of a media type, or null (borrowed: valid while the type lives).
CodecCarrier* CarrierOf(const AM_MEDIA_TYPE& mt);

// Codec parameters for a plain audio type given by a WAVEFORMATEX (PCM and float),
// as a decoder-side fallback when the type carries none. Null when unknown.
AVCodecParameters* ParamsFromWaveFormat(const AM_MEDIA_TYPE& mt);
// The same for an uncompressed picture type (RGB32, ARGB32, RGB24, YUY2, UYVY, YVYU).
AVCodecParameters* ParamsFromVideoInfo(const AM_MEDIA_TYPE& mt);

} // namespace dshow
