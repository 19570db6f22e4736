/*
 * Decodes or converts incoming audio to interleaved 16-bit PCM and pushes it downstream.
 * Connecting the input opens the codec and fixes the output rate and channel count, which the
 * output type then reports. Each received sample becomes a packet; DrainFrames pulls the frames,
 * Convert resamples them and DeliverPcm stamps and sends them. Times come from a running clock,
 * nextTime_, which is anchored to a frame timestamp and then advanced by the samples produced,
 * until a discontinuity or flush clears it.
 */
#include "platform/dshow/AudioDecoderFilter.h"

#include "platform/dshow/CodecCarrier.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace dshow {

namespace {
// A stream with more channels than this is mixed down to stereo, not to eight channels.
const int kMaxDecoderChannels = 8;
}

AudioDecoderFilter::AudioDecoderFilter(REFCLSID clsid, bool resampler) : FilterBase(clsid), resampler_(resampler) {
    input_ = AddInputPin(L"XForm In");
    output_ = AddOutputPin(L"XForm Out");
}

AudioDecoderFilter::~AudioDecoderFilter() { CloseCodec(); }

// The class inherits both resampler interfaces in either role, but a plain decoder must deny
// having them.
HRESULT AudioDecoderFilter::QueryExtra(REFIID riid, void** ppv) {
    if (resampler_ && riid == IID_IQResamplerFrame) return ComHandOut<IQResamplerFrame>(this, ppv);
    if (resampler_ && riid == IID_IQResamplerOptions) return ComHandOut<IQResamplerOptions>(this, ppv);
    return E_NOINTERFACE;
}

HRESULT AudioDecoderFilter::SetFrameDuration(int milliseconds) {
    // Accepts 1 to 10000; a refused value leaves the earlier setting in place.
    if (milliseconds <= 0 || milliseconds > 10000) return E_INVALIDARG;
    frameMs_ = milliseconds;
    return S_OK;
}

HRESULT AudioDecoderFilter::SetOutputOption(int value) {
    option_ = value;
    return S_OK;
}

HRESULT AudioDecoderFilter::CheckInputType(InputPin*, const AM_MEDIA_TYPE& mt) {
    if (mt.majortype != MEDIATYPE_Audio) return VFW_E_TYPE_NOT_ACCEPTED;
    if (CodecCarrier* carrier = CarrierOf(mt))
        return avcodec_find_decoder(carrier->Params()->codec_id) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    // Only the resampler takes plain PCM without a codec description.
    if (!resampler_) return VFW_E_TYPE_NOT_ACCEPTED;
    // The parameters are built only to learn whether the format is supported. Freeing is fine
    // after a failure too, as the function accepts a pointer to null.
    AVCodecParameters* p = ParamsFromWaveFormat(mt);
    bool ok = p != nullptr;
    avcodec_parameters_free(&p);
    return ok ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT AudioDecoderFilter::OnInputConnected(InputPin*, IPin*) {
    CloseCodec();
    const AM_MEDIA_TYPE& mt = input_->CurrentType().Get();
    AVCodecParameters* owned = nullptr;
    const AVCodecParameters* params = nullptr;
    if (CodecCarrier* carrier = CarrierOf(mt)) params = carrier->Params();
    else params = owned = ParamsFromWaveFormat(mt);
    const AVCodec* codec = params ? avcodec_find_decoder(params->codec_id) : nullptr;
    codec_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = codec_ && avcodec_parameters_to_context(codec_, params) >= 0;
    // owned is null when the parameters belong to a carrier, so those are not freed here. The
    // codec context has its own copy by now.
    avcodec_parameters_free(&owned);
    if (ok) {
        // Sample times are in 100-ns units, so they go into packets unscaled and come back on
        // frames in the same unit.
        codec_->pkt_timebase = AVRational{1, 10000000};
        codec_->thread_count = 1;
        ok = avcodec_open2(codec_, codec, nullptr) >= 0;
    }
    // The output type is built from the rate and channel count, so a codec that doesn't know them
    // once opened can't be connected.
    if (!ok || codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0) {
        CloseCodec();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    if (resampler_) {
        outRate_ = 48000;
        outChannels_ = 2;
    } else {
        outRate_ = codec_->sample_rate;
        outChannels_ = codec_->ch_layout.nb_channels > kMaxDecoderChannels ? 2 : codec_->ch_layout.nb_channels;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return S_OK;
}

void AudioDecoderFilter::OnInputDisconnected(InputPin*) { CloseCodec(); }

void AudioDecoderFilter::CloseCodec() {
    // These free functions accept null and reset the pointer, so closing works on a partly opened
    // codec and may be repeated.
    avcodec_free_context(&codec_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    swr_free(&swr_);
    swrFormat_ = -1;
}

bool AudioDecoderFilter::GetOutputType(OutputPin*, int index, MediaType& out) {
    // Without a connected input there is no codec, and so no rate or channel count to offer.
    if (!codec_ || index != 0) return false;
    out = MediaType();
    AM_MEDIA_TYPE& mt = out.Get();
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = ULONG(outChannels_ * 2);
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = WORD(outChannels_);
    wf.nSamplesPerSec = DWORD(outRate_);
    wf.wBitsPerSample = 16;
    wf.nBlockAlign = WORD(outChannels_ * 2);
    // For the resampler this is 48000 * 4 = 192000 bytes per second.
    wf.nAvgBytesPerSec = wf.nSamplesPerSec * wf.nBlockAlign;
    wf.cbSize = 0;
    out.SetFormat(FORMAT_WaveFormatEx, &wf, sizeof wf);
    return true;
}

HRESULT AudioDecoderFilter::OnReceive(InputPin*, IMediaSample* sample) {
    if (!codec_) return E_UNEXPECTED;
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    // An empty sample counts as success, so the stream goes on.
    if (FAILED(sample->GetPointer(&data)) || !data || length <= 0) return S_OK;
    // The copy is needed because decoders may read past the end of the data, and av_new_packet
    // adds the padding for that.
    if (av_new_packet(packet_, length) < 0) return E_OUTOFMEMORY;
    std::memcpy(packet_->data, data, size_t(length));
    REFERENCE_TIME start = 0, stop = 0;
    if (SUCCEEDED(sample->GetTime(&start, &stop))) packet_->pts = start;
    if (sample->IsDiscontinuity() == S_OK) {
        discontinuity_ = true;
        // After a gap the running clock no longer fits; clearing it makes Convert take the next
        // frame's timestamp.
        nextTime_ = AV_NOPTS_VALUE;
    }
    int r = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    if (r < 0 && r != AVERROR(EAGAIN)) return S_OK;  // damaged data is skipped
    return DrainFrames();
}

HRESULT AudioDecoderFilter::DrainFrames() {
    while (true) {
        int r = avcodec_receive_frame(codec_, frame_);
        // This covers a decoder that wants more input as well as one that is fully drained; both
        // end the loop normally.
        if (r < 0) return S_OK;
        HRESULT hr = Convert(frame_);
        av_frame_unref(frame_);
        // S_FALSE from downstream stops the loop as an error does, and is returned unchanged.
        if (hr != S_OK) return hr;
    }
}

HRESULT AudioDecoderFilter::Convert(AVFrame* frame) {
    int channels = frame->ch_layout.nb_channels;
    if (channels <= 0 || frame->sample_rate <= 0 || frame->nb_samples <= 0) return S_OK;
    // Streams may change format midway, so the converter is rebuilt whenever the frame's rate,
    // channel count or sample format differs.
    if (!swr_ || swrRate_ != frame->sample_rate || swrChannels_ != channels || swrFormat_ != frame->format) {
        swr_free(&swr_);
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, outChannels_);
        AVChannelLayout inLayout;
        // A layout of unspecified order has only a channel count; the default layout for that
        // count stands in, for instance stereo for 2.
        if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0 || inLayout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_uninit(&inLayout);
            av_channel_layout_default(&inLayout, channels);
        }
        int r = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_S16, outRate_, &inLayout,
                                    AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (r < 0 || swr_init(swr_) < 0) {
            swr_free(&swr_);
            return S_OK;
        }
        swrRate_ = frame->sample_rate;
        swrChannels_ = channels;
        swrFormat_ = frame->format;
    }
    int64_t ts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // Only the first timestamp after a reset is used. Later frames follow on by sample count, so
    // rounded timestamps can't open gaps or overlaps.
    if (nextTime_ == AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE) nextTime_ = ts;
    // An upper bound that includes samples still held in the converter; the real count is what
    // swr_convert returns.
    int capacity = swr_get_out_samples(swr_, frame->nb_samples);
    if (capacity <= 0) return S_OK;
    scratch_.resize(size_t(capacity) * size_t(outChannels_) * 2);
    uint8_t* out[1] = {scratch_.data()};
    int got = swr_convert(swr_, out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got <= 0) return S_OK;
    return DeliverPcm(scratch_.data(), got);
}

HRESULT AudioDecoderFilter::DeliverPcm(const uint8_t* data, int samples) {
    if (!output_->IsConnected()) return S_OK;
    size_t frameBytes = size_t(outChannels_) * 2;
    // Sound before media time 0 (encoder priming, or what an edit list cuts
    // away) is decoded but never heard: a packet straddling 0 is trimmed to it.
    if (nextTime_ != AV_NOPTS_VALUE && nextTime_ + segmentStart_ < 0) {
        // With nextTime_ at -210000 (21 ms early), segment start 0 and 48000 Hz, early is 1008. A
        // block of 1024 keeps its last 16 samples, which then start at media time 0.
        int64_t early = av_rescale(-(nextTime_ + segmentStart_), outRate_, 10000000);
        if (early >= samples) {
            // The whole block lies before 0: the clock moves on but nothing is sent.
            nextTime_ += av_rescale(samples, 10000000, outRate_);
            return S_OK;
        }
        data += size_t(early) * frameBytes;
        samples -= int(early);
        nextTime_ = -segmentStart_;
    }
    size_t bytes = size_t(samples) * frameBytes;
    MediaSample* sample = MediaSample::Create(bytes, pool_);
    if (!sample) return E_OUTOFMEMORY;
    std::memcpy(sample->Data(), data, bytes);
    // 1024 samples at 48000 Hz last 213333 units.
    int64_t length = av_rescale(samples, 10000000, outRate_);
    if (nextTime_ != AV_NOPTS_VALUE) {
        sample->SetTimes(nextTime_, nextTime_ + length);
        // Sample times count from the segment start, media times from the start of the media:
        // sample time 0 in a segment starting at 20000000 has media time 20000000.
        LONGLONG ms = nextTime_ + segmentStart_, me = ms + length;
        sample->SetMediaTime(&ms, &me);
        nextTime_ += length;
    }
    sample->SetSyncPoint(TRUE);
    sample->SetDiscontinuity(discontinuity_);
    // Only the first sample after a break carries the flag.
    discontinuity_ = false;
    HRESULT hr = output_->Deliver(sample);
    sample->Release();
    return hr;
}

HRESULT AudioDecoderFilter::OnEndOfStream(InputPin*) {
    if (codec_) {
        // A null packet puts the decoder into draining mode, which releases the frames it held
        // back.
        avcodec_send_packet(codec_, nullptr);
        DrainFrames();
        if (swr_) {
            int capacity = swr_get_out_samples(swr_, 0);
            if (capacity > 0) {
                scratch_.resize(size_t(capacity) * size_t(outChannels_) * 2);
                uint8_t* out[1] = {scratch_.data()};
                // Null input makes the converter give up its delayed tail, which would otherwise
                // be lost.
                int got = swr_convert(swr_, out, capacity, nullptr, 0);
                if (got > 0) DeliverPcm(scratch_.data(), got);
            }
        }
        // A drained decoder refuses further packets until it is flushed.
        avcodec_flush_buffers(codec_);
    }
    return output_->DeliverEndOfStream();
}

// Codec and clock are left alone until OnEndFlush.
void AudioDecoderFilter::OnBeginFlush(InputPin*) { output_->DeliverBeginFlush(); }

void AudioDecoderFilter::OnEndFlush(InputPin*) {
    if (codec_) avcodec_flush_buffers(codec_);
    // Dropping the converter discards its delayed samples, so sound from before the flush can't
    // run into what follows.
    swr_free(&swr_);
    swrFormat_ = -1;
    nextTime_ = AV_NOPTS_VALUE;
    discontinuity_ = true;
    output_->DeliverEndFlush();
}

void AudioDecoderFilter::OnNewSegment(InputPin*, REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
    // DeliverPcm needs this for trimming and media times, so it must be set before the segment's
    // samples arrive.
    segmentStart_ = start;
    output_->DeliverNewSegment(start, stop, rate);
}

} // namespace dshow
