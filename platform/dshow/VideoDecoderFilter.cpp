/*
 * Decodes video samples with libavcodec and passes the pictures downstream with start and stop
 * times. Connecting the input opens the codec and fixes the size, aspect and frame time that
 * GetOutputType offers. OnReceive feeds the codec, DrainFrames takes out finished frames, and
 * DeliverFrame holds each timed one back until its successor's start gives its stop. MakeSample
 * then hands out the planes or converts to RGB32. End of stream pushes out what codec and hold
 * still contain, while a flush throws both away.
 */
#include "platform/dshow/VideoDecoderFilter.h"

#include "platform/dshow/CodecCarrier.h"
#include "platform/dshow/DecoderSettings.h"

#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace dshow {

VideoDecoderFilter::VideoDecoderFilter(REFCLSID clsid) : FilterBase(clsid) {
    input_ = AddInputPin(L"XForm In");
    output_ = AddOutputPin(L"XForm Out");
}

// Works for a filter that was never connected too, since everything CloseCodec frees may be null.
VideoDecoderFilter::~VideoDecoderFilter() { CloseCodec(); }

HRESULT VideoDecoderFilter::QueryExtra(REFIID riid, void** ppv) {
    if (riid == IID_IQMpegDecoderSetup) return ComHandOut<IQMpegDecoderSetup>(this, ppv);
    if (riid == IID_IQDecoderOutput) return ComHandOut<IQDecoderOutput>(this, ppv);
    return E_NOINTERFACE;
}

HRESULT VideoDecoderFilter::SetMode(int mode) {
    mode_ = mode;
    return S_OK;
}
HRESULT VideoDecoderFilter::SetOptions(int*) { return S_OK; }

// Read again for each picture in MakeSample, so a change takes effect with the next sample made,
// even for a picture already held. The flag is atomic because setter and decoding may run on
// different threads.
HRESULT VideoDecoderFilter::SetPlanarOutput(BOOL planar) {
    planar_ = planar != 0;
    return S_OK;
}

// Parameters are either borrowed from the carrier or built here and kept in owned, which stays
// null in the borrowed case so that freeing it does nothing. On failure *out is null and the
// context has been freed.
bool VideoDecoderFilter::OpenCodec(const AM_MEDIA_TYPE& mt, AVCodecContext** out) {
    *out = nullptr;
    AVCodecParameters* owned = nullptr;
    const AVCodecParameters* params = nullptr;
    if (CodecCarrier* carrier = CarrierOf(mt)) params = carrier->Params();
    else params = owned = ParamsFromVideoInfo(mt);
    if (!params || params->codec_type != AVMEDIA_TYPE_VIDEO) {
        avcodec_parameters_free(&owned);
        return false;
    }
    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = ctx && avcodec_parameters_to_context(ctx, params) >= 0;
    // The context has its own copy of the parameters by now. In the built case params dangles from
    // here on and must not be read again.
    avcodec_parameters_free(&owned);
    if (!ok) {
        avcodec_free_context(&ctx);
        return false;
    }
    // The codec's clock runs in 100 ns units like REFERENCE_TIME, so sample times go in and frame
    // times come out unscaled: 400000 is 40 ms.
    ctx->pkt_timebase = AVRational{1, 10000000};
    // Threading has to be chosen before avcodec_open2. Frame threads delay the output by some
    // packets, one reason why OnEndOfStream must drain.
    ctx->thread_count = NextDecoderThreads();
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    // The size must be known at opening, as the output type is built from it. At the limit of
    // 16384 x 16384 a picture takes 1 GiB, which still fits the 32-bit sample size.
    if (avcodec_open2(ctx, codec, nullptr) < 0 || ctx->width <= 0 || ctx->height <= 0 || ctx->width > 16384 ||
        ctx->height > 16384) {
        avcodec_free_context(&ctx);
        return false;
    }
    *out = ctx;
    return true;
}

// A cheap test that opens nothing: a type accepted here can still be refused by OnInputConnected
// when the codec does not open.
HRESULT VideoDecoderFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    if (mt.majortype != MEDIATYPE_Video) return VFW_E_TYPE_NOT_ACCEPTED;
    if (CodecCarrier* carrier = CarrierOf(mt))
        return avcodec_find_decoder(carrier->Params()->codec_id) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    AVCodecParameters* p = ParamsFromVideoInfo(mt);
    bool ok = p != nullptr;
    avcodec_parameters_free(&p);
    return ok ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT VideoDecoderFilter::OnInputConnected(InputPin*, IPin*) {
    CloseCodec();
    const AM_MEDIA_TYPE& mt = input_->CurrentType().Get();
    if (!OpenCodec(mt, &codec_)) return VFW_E_TYPE_NOT_ACCEPTED;
    DecoderOpened();
    frame_ = av_frame_alloc();
    held_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    // These stay fixed for the whole connection. A frame of another size later in the stream is
    // scaled to them on the RGB32 way.
    width_ = codec_->width;
    height_ = codec_->height;
    // Without a usable time in the type, 400000 units (25 pictures a second) are assumed; the
    // carrier's frame rate overrides either value.
    frameTime_ = AverageFrameTime(mt) > 0 ? AverageFrameTime(mt) : 400000;
    if (CodecCarrier* carrier = CarrierOf(mt)) {
        AVRational r = carrier->FrameRate();
        // 30000/1001 pictures a second give 10000000 * 1001 / 30000, rounded to 333667 units.
        if (r.num > 0 && r.den > 0) frameTime_ = av_rescale(10000000, r.den, r.num);
        const AVCodecParameters* p = carrier->Params();
        AVRational sar = p->sample_aspect_ratio.num > 0 ? p->sample_aspect_ratio : AVRational{1, 1};
        int dx = 0, dy = 0;
        // Picture aspect is size times pixel aspect: 720x576 with 16:15 pixels gives 11520:8640,
        // reduced to 4:3. The products are 64-bit because a large pixel aspect could overflow an
        // int.
        av_reduce(&dx, &dy, int64_t(width_) * sar.num, int64_t(height_) * sar.den, 1 << 20);
        aspectX_ = DWORD(dx);
        aspectY_ = DWORD(dy);
        interlace_ = 0;
        if (p->field_order == AV_FIELD_TT || p->field_order == AV_FIELD_TB)
            interlace_ = AMINTERLACE_IsInterlaced | AMINTERLACE_Field1First;
        else if (p->field_order == AV_FIELD_BB || p->field_order == AV_FIELD_BT)
            interlace_ = AMINTERLACE_IsInterlaced;
    } else {
        // No pixel aspect is known here, so pixels count as square: 1920x1080 becomes 16:9.
        int dx = 0, dy = 0;
        av_reduce(&dx, &dy, width_, height_, 1 << 20);
        aspectX_ = DWORD(dx);
        aspectY_ = DWORD(dy);
    }
    return S_OK;
}

void VideoDecoderFilter::OnInputDisconnected(InputPin*) { CloseCodec(); }

// Safe to repeat, and run before each opening as well. The held picture goes first, while held_
// still exists; a non-null codec_ pairs DecoderClosed with the earlier DecoderOpened.
void VideoDecoderFilter::CloseCodec() {
    DropHeld();
    if (codec_) DecoderClosed();
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_frame_free(&held_);
    av_packet_free(&packet_);
    sws_freeContext(scaler_);
    // sws_freeContext takes the pointer by value, so it is cleared by hand; a stale one would
    // reach sws_getCachedContext after a reconnect.
    scaler_ = nullptr;
    av_freep(&scratch_);
    // Must fall to 0 together with the buffer: av_fast_malloc allocates nothing when the recorded
    // size is large enough.
    scratchSize_ = 0;
}

bool VideoDecoderFilter::GetOutputType(OutputPin*, int index, MediaType& out) {
    if (!codec_ || index < 0 || index > 1) return false;
    out = MediaType();
    AM_MEDIA_TYPE& mt = out.Get();
    mt.majortype = MEDIATYPE_Video;
    mt.subtype = MEDIASUBTYPE_RGB32;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = ULONG(width_) * ULONG(height_) * 4;
    tagBITMAPINFOHEADER_Q bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = width_;
    // A positive height means bottom-up rows, the order ConvertPicture writes.
    bih.biHeight = height_;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = mt.lSampleSize;
    if (index == 0) {
        VIDEOINFOHEADER2 info{};
        info.rcSource = {0, 0, width_, height_};
        info.rcTarget = info.rcSource;
        info.AvgTimePerFrame = frameTime_;
        info.dwInterlaceFlags = interlace_;
        info.dwPictAspectRatioX = aspectX_;
        info.dwPictAspectRatioY = aspectY_;
        info.bmiHeader = bih;
        out.SetFormat(FORMAT_VideoInfo2, &info, sizeof info);
    } else {
        VIDEOINFOHEADER info{};
        info.rcSource = {0, 0, width_, height_};
        info.rcTarget = info.rcSource;
        info.AvgTimePerFrame = frameTime_;
        info.bmiHeader = bih;
        out.SetFormat(FORMAT_VideoInfo, &info, sizeof info);
    }
    return true;
}

HRESULT VideoDecoderFilter::OnReceive(InputPin*, IMediaSample* sample) {
    if (!codec_) return E_UNEXPECTED;
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    // An empty or unreadable sample is passed over with success, so the stream goes on.
    if (FAILED(sample->GetPointer(&data)) || !data || length <= 0) return S_OK;
    // Copied because decoders read beyond the data's end, and av_new_packet adds the padding they
    // need. It also resets the times, so a sample without any keeps AV_NOPTS_VALUE.
    if (av_new_packet(packet_, length) < 0) return E_OUTOFMEMORY;
    std::memcpy(packet_->data, data, size_t(length));
    REFERENCE_TIME start = 0, stop = 0;
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        packet_->pts = start;
        if (stop > start) packet_->duration = stop - start;
    }
    if (sample->IsSyncPoint() == S_OK) packet_->flags |= AV_PKT_FLAG_KEY;
    // Only ever set here: it stays pending until a sample is really made, which may be several
    // packets later.
    if (sample->IsDiscontinuity() == S_OK) discontinuity_ = true;
    int r = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    // A damaged packet is skipped; the stream goes on with the next one.
    if (r < 0 && r != AVERROR(EAGAIN)) return S_OK;
    return DrainFrames();
}

// One packet can yield no frame or several. Running dry counts as success, while any delivery
// result but S_OK, S_FALSE included, ends the loop and goes back upstream.
HRESULT VideoDecoderFilter::DrainFrames() {
    while (true) {
        int r = avcodec_receive_frame(codec_, frame_);
        if (r < 0) return S_OK;
        HRESULT hr = DeliverFrame(frame_);
        av_frame_unref(frame_);
        if (hr != S_OK) return hr;
    }
}

HRESULT VideoDecoderFilter::DeliverFrame(AVFrame* frame) {
    if (!output_->IsConnected()) return S_OK;
    if (frame->width <= 0 || frame->height <= 0 || !held_) return S_OK;
    int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // Sends the previous picture with this one's start as its stop. It also leaves held_ empty,
    // which av_frame_ref below requires.
    HRESULT hr = DeliverHeld(ts);
    if (hr != S_OK) return hr;
    // Without a start there is nothing to time the picture by, so it goes out at once, untimed,
    // and is not held.
    if (ts == AV_NOPTS_VALUE) {
        HRESULT failure = S_OK;
        MediaSample* sample = MakeSample(frame, failure);
        if (!sample) return failure;
        sample->SetDiscontinuity(discontinuity_);
        discontinuity_ = false;
        hr = output_->Deliver(sample);
        sample->Release();
        return hr;
    }
    // Kept by reference, unconverted, until the next picture gives its stop.
    if (av_frame_ref(held_, frame) < 0) return E_OUTOFMEMORY;
    holding_ = true;
    heldStart_ = ts;
    heldLength_ = frame->pkt_duration > 0 ? frame->pkt_duration : frameTime_;
    return S_OK;
}

// Null with failure still S_OK means the picture is skipped and the stream continues; null with an
// error code stops it. Callers return failure unchanged.
MediaSample* VideoDecoderFilter::MakeSample(AVFrame* frame, HRESULT& failure) {
    failure = S_OK;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    if (!desc) return nullptr;
    // Pictures with alpha, a palette or in hardware go the RGB32 way, which keeps what they carry.
    const bool plain = !(desc->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL |
                                        AV_PIX_FMT_FLAG_BITSTREAM));
    if (planar_ && plain && sws_isSupportedInput(AVPixelFormat(frame->format))) {
        MediaSample* sample = MediaSample::CreatePlanar(frame);
        if (!sample) failure = E_OUTOFMEMORY;
        else sample->SetSyncPoint(TRUE);
        return sample;
    }
    size_t stride = size_t(width_) * 4;
    MediaSample* sample = MediaSample::Create(stride * size_t(height_), pool_);
    if (!sample) {
        failure = E_OUTOFMEMORY;
        return nullptr;
    }
    // Reuses the scaler while size and format stay the same, otherwise frees it and makes another,
    // so the result must replace scaler_ even when null.
    scaler_ = sws_getCachedContext(scaler_, frame->width, frame->height, AVPixelFormat(frame->format), width_, height_,
                                   AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler_) {
        sample->Release();
        return nullptr;
    }
    if (!ConvertPicture(frame, sample->Data(), stride)) {
        sample->Release();
        failure = E_OUTOFMEMORY;
        return nullptr;
    }
    sample->SetSyncPoint(TRUE);
    // The scaler writes full alpha for pictures without any.
    sample->SetOpaque(!(desc->flags & AV_PIX_FMT_FLAG_ALPHA));
    return sample;
}

// A picture lasts until the next one starts: with the nominal frame length its
// stop could pass the next picture's start (rates whose frame length is no
// whole number of units, variable rates), and a seek to that next picture
// would preroll this one.
HRESULT VideoDecoderFilter::DeliverHeld(int64_t nextStart) {
    if (!holding_) return S_OK;
    holding_ = false;
    // Start 400000 and next start 800000 give stop 800000. A next start that is missing or not
    // later falls back to the picture's own length.
    REFERENCE_TIME stop = nextStart != AV_NOPTS_VALUE && nextStart > heldStart_ ? nextStart : heldStart_ + heldLength_;
    // Sample times count from the segment's start. After a seek to 50000000, a picture from
    // -800000 to -400000 is dropped, while one from -200000 to 200000 is delivered.
    LONGLONG ms = heldStart_ + segmentStart_, me = stop + segmentStart_;
    // Pictures wholly before the segment's start (a seek's preroll) or before
    // media time 0 (an edit list's start) only fed the decoder: they are not
    // converted.
    if (stop <= 0 || me <= 0) {
        av_frame_unref(held_);
        return S_OK;
    }
    HRESULT failure = S_OK;
    MediaSample* sample = MakeSample(held_, failure);
    av_frame_unref(held_);
    if (!sample) return failure;
    sample->SetDiscontinuity(discontinuity_);
    // Cleared only once a sample exists, so a dropped preroll picture does not use up the mark.
    discontinuity_ = false;
    sample->SetTimes(heldStart_, stop);
    sample->SetMediaTime(&ms, &me);
    HRESULT hr = output_->Deliver(sample);
    sample->Release();
    return hr;
}

void VideoDecoderFilter::DropHeld() {
    if (held_) av_frame_unref(held_);
    holding_ = false;
}

// libswscale writes whole 64-byte blocks of a row, past the row's end where
// the row is not a multiple of them: such pictures are converted into an
// aligned scratch and their rows copied, or they would write past the sample
// and over the start of the row before.
bool VideoDecoderFilter::ConvertPicture(AVFrame* frame, uint8_t* picture, size_t stride) {
    const size_t kBlock = 64;
    // Bottom-up rows: start at the last row and walk upwards.
    uint8_t* bottom = picture + stride * size_t(height_ - 1);
    if (stride % kBlock == 0 && reinterpret_cast<uintptr_t>(picture) % kBlock == 0) {
        uint8_t* dst[4] = {bottom, nullptr, nullptr, nullptr};
        int dstStride[4] = {-int(stride), 0, 0, 0};
        sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        return true;
    }
    // A width of 854 gives a stride of 3416, no multiple of 64, and a scratch stride of 3456; 1920
    // gives 7680 and is written in place.
    size_t scratchStride = (stride + kBlock - 1) / kBlock * kBlock;
    av_fast_malloc(&scratch_, &scratchSize_, scratchStride * size_t(height_) + kBlock);
    if (!scratch_) return false;
    uint8_t* dst[4] = {scratch_, nullptr, nullptr, nullptr};
    int dstStride[4] = {int(scratchStride), 0, 0, 0};
    sws_scale(scaler_, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
    // The scratch is top-down, so this copy also turns the picture over, leaving out each row's
    // padding.
    for (int y = 0; y < height_; ++y)
        std::memcpy(bottom - ptrdiff_t(y) * ptrdiff_t(stride), scratch_ + size_t(y) * scratchStride, stride);
    return true;
}

HRESULT VideoDecoderFilter::OnEndOfStream(InputPin*) {
    if (codec_) {
        // A null packet makes the codec give up the frames it still keeps for reordering or
        // threading. The flush afterwards ends that draining state, so that it accepts packets
        // again.
        avcodec_send_packet(codec_, nullptr);
        DrainFrames();
        avcodec_flush_buffers(codec_);
    }
    // The last picture has no successor and stops after its own length. Results are ignored here,
    // so the end of stream is passed on even after a failed delivery.
    DeliverHeld(AV_NOPTS_VALUE);
    return output_->DeliverEndOfStream();
}

// Only passed on, which frees a delivery blocked downstream. The codec is left alone because the
// upstream thread may still be inside OnReceive.
void VideoDecoderFilter::OnBeginFlush(InputPin*) { output_->DeliverBeginFlush(); }

// The upstream thread has stopped by now, so the codec can be reset safely.
void VideoDecoderFilter::OnEndFlush(InputPin*) {
    if (codec_) avcodec_flush_buffers(codec_);
    DropHeld();
    discontinuity_ = true;
    output_->DeliverEndFlush();
}

void VideoDecoderFilter::OnNewSegment(InputPin*, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // DeliverHeld adds this to sample times to get media times.
    segmentStart_ = start;
    output_->DeliverNewSegment(start, stop, rate);
}

} // namespace dshow
