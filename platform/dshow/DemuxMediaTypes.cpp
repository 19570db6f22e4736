/*
 * Turns a libavformat stream's codec parameters into the DirectShow media type that describes it.
 * MakeStreamMediaType refuses unusable streams, picks a subtype through VideoSubtype or
 * AudioSubtypeAndTag, builds a format block with the extradata behind its fixed part, and finally
 * attaches a CodecCarrier as pUnk. The container kind from ContainerOf sways a few video subtypes
 * and has no effect on audio. Nothing is kept between calls, so the result depends on the
 * arguments alone.
 */
#include "platform/dshow/DemuxMediaTypes.h"

#include "platform/dshow/CodecCarrier.h"

#include <cstring>
#include <string>
#include <vector>

namespace dshow {

namespace {

// Extradata above this size is left out whole rather than cut, since a truncated codec header
// would be useless. The stream is still offered.
const size_t kMaxExtradata = 1 << 16;

// Known codecs map to a fixed subtype. Those left over, including raw video in a pixel format not
// listed, use the stream's own codec tag, and without a tag a FourCC made from libavcodec's codec
// name.
GUID VideoSubtype(const AVCodecParameters* p, ContainerKind c) {
    switch (p->codec_id) {
    case AV_CODEC_ID_H264:
        // The MXF builder decodes only the second H.264 subtype.
        return c == ContainerKind::Mxf ? MEDIASUBTYPE_H264_ALT : MEDIASUBTYPE_AVC1;
    case AV_CODEC_ID_MPEG2VIDEO: return MEDIASUBTYPE_MPEG2_VIDEO;
    case AV_CODEC_ID_MPEG1VIDEO: return MEDIASUBTYPE_MPEG1Payload;
    case AV_CODEC_ID_MPEG4: return MEDIASUBTYPE_XVID;
    case AV_CODEC_ID_DVVIDEO:
        // The order matters: width decides first, then chroma format together with bit rate. A
        // 720-wide 4:2:2 stream at 50000000 bit/s gives dv50, while the same stream at 25000000
        // gives dvsd.
        if (p->width >= 1280) return MEDIASUBTYPE_dvhd;
        if (p->format == AV_PIX_FMT_YUV422P && p->bit_rate > 40000000) return MEDIASUBTYPE_dv50;
        return MEDIASUBTYPE_dvsd;
    case AV_CODEC_ID_MJPEG:
        return c == ContainerKind::Mov ? MEDIASUBTYPE_jpeg : MEDIASUBTYPE_MJPG;
    case AV_CODEC_ID_JPEG2000:
        return c == ContainerKind::Mov ? MEDIASUBTYPE_mjp2 : MEDIASUBTYPE_MJ2C;
    // Every ProRes and VC-3 flavour goes to the decoder the QuickTime builder picks
    // for "apch" and "WVC3".
    case AV_CODEC_ID_PRORES: return MEDIASUBTYPE_apch;
    case AV_CODEC_ID_DNXHD: return MEDIASUBTYPE_WVC3;
    case AV_CODEC_ID_RAWVIDEO:
        if (p->format == AV_PIX_FMT_YUYV422) return MEDIASUBTYPE_YUY2;
        if (p->format == AV_PIX_FMT_UYVY422) return MEDIASUBTYPE_UYVY;
        if (p->format == AV_PIX_FMT_BGRA) return MEDIASUBTYPE_RGB32;
        if (p->format == AV_PIX_FMT_BGR24) return MEDIASUBTYPE_RGB24;
        break;
    default: break;
    }
    if (p->codec_tag) return FourCCGuid(p->codec_tag);
    const AVCodecDescriptor* d = avcodec_descriptor_get(p->codec_id);
    // Short names are padded with underscores, so "vp9" becomes 'v', 'p', '9', '_'. Each later
    // character is looked at only after the ones before it proved non-zero, which keeps the reads
    // inside the string.
    uint32_t tag = d ? MakeFourCC(d->name[0], d->name[1] ? d->name[1] : '_', d->name[1] && d->name[2] ? d->name[2] : '_',
                                  d->name[1] && d->name[2] && d->name[3] ? d->name[3] : '_')
                     : MakeFourCC('?', '?', '?', '?');
    return FourCCGuid(tag);
}

// MakeStreamMediaType adds the two float codecs to this set to decide which formats get a block
// size computed from channels and bits.
bool IsLittlePcm(AVCodecID id) {
    return id == AV_CODEC_ID_PCM_S16LE || id == AV_CODEC_ID_PCM_U8 || id == AV_CODEC_ID_PCM_S24LE ||
           id == AV_CODEC_ID_PCM_S32LE;
}

// Sets both outputs on every path. The tag becomes wFormatTag, and 0 means that the format has no
// 16-bit tag to give.
void AudioSubtypeAndTag(const AVCodecParameters* p, GUID& subtype, WORD& tag) {
    switch (p->codec_id) {
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S32LE: subtype = MEDIASUBTYPE_PCM; tag = WAVE_FORMAT_PCM; return;
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F64LE: subtype = MEDIASUBTYPE_IEEE_FLOAT; tag = WAVE_FORMAT_IEEE_FLOAT; return;
    case AV_CODEC_ID_AC3: subtype = MEDIASUBTYPE_DOLBY_AC3; tag = 0x2000; return;
    case AV_CODEC_ID_MP1:
    case AV_CODEC_ID_MP2: subtype = MEDIASUBTYPE_MPEG_AUDIO_ALT; tag = 0x0050; return;
    case AV_CODEC_ID_MP3: subtype = MEDIASUBTYPE_MPEG_AUDIO_ALT; tag = 0x0055; return;
    case AV_CODEC_ID_AAC: subtype = MEDIASUBTYPE_RAW_AAC1; tag = 0x00FF; return;
    case AV_CODEC_ID_PCM_DVD: subtype = MEDIASUBTYPE_DVD_LPCM_AUDIO; tag = 0; return;
    case AV_CODEC_ID_PCM_BLURAY: subtype = MEDIASUBTYPE_LPCM_ALT; tag = 0; return;
    default: break;
    }
    // A tag that fits in 16 bits serves as both subtype and format tag, so 0x0161 is passed on as
    // 0x0161. A four-character tag exceeds 0xFFFF and yields 0, as does a missing tag, whose
    // subtype is then built from 'aud?'.
    uint32_t fourcc = p->codec_tag ? p->codec_tag : MakeFourCC('a', 'u', 'd', '?');
    subtype = FourCCGuid(fourcc);
    tag = WORD(p->codec_tag <= 0xFFFF ? p->codec_tag : 0);
}

} // namespace

// A null context or input format gives an empty name and so ends at Other. libavformat can list
// several names in one string, such as "matroska,webm", which is why some kinds are searched for
// as substrings while others must match exactly.
ContainerKind ContainerOf(const AVFormatContext* ctx) {
    std::string name = ctx && ctx->iformat ? ctx->iformat->name : "";
    if (name == "avi") return ContainerKind::Avi;
    if (name.find("mov") != std::string::npos || name.find("mp4") != std::string::npos) return ContainerKind::Mov;
    if (name.find("mxf") != std::string::npos) return ContainerKind::Mxf;
    if (name == "mpeg" || name == "mpegts" || name == "mpegvideo" || name == "mpegtsraw") return ContainerKind::Mpeg;
    if (name.find("matroska") != std::string::npos) return ContainerKind::Matroska;
    if (name == "wav") return ContainerKind::Wav;
    return ContainerKind::Other;
}

REFERENCE_TIME StreamFrameTime(const AVStream* s) {
    // The average rate is preferred, and r_frame_rate steps in when either half of the average is
    // not positive.
    AVRational r = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (r.num <= 0 || r.den <= 0) return 400000;
    // av_rescale rounds to nearest: 30000/1001 frames per second gives 10000000 * 1001 / 30000 =
    // 333667.
    REFERENCE_TIME t = av_rescale(10000000, r.den, r.num);
    // A duration that rounds to 0, or one of ten seconds or more, is treated as an unknown rate.
    return t > 0 && t < 100000000 ? t : 400000;
}

// Use the result only when this returns true: a refusal after the reset below can leave it partly
// filled.
bool MakeStreamMediaType(const AVStream* stream, ContainerKind container, MediaType& out) {
    const AVCodecParameters* p = stream->codecpar;
    if (p->codec_id == AV_CODEC_ID_NONE) return false;
    // A null pointer or a non-positive size counts as no extradata, so the copies below can test
    // the length alone.
    size_t extra = p->extradata && p->extradata_size > 0 ? size_t(p->extradata_size) : 0;
    if (extra > kMaxExtradata) extra = 0;
    out = MediaType();
    AM_MEDIA_TYPE& mt = out.Get();

    if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        // Cover art arrives as a video stream with this disposition, and would otherwise be
        // offered as a video.
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) return false;
        // The upper bounds also keep the image size computed below within 32 bits: 16384 * 16384 *
        // 3 is 805306368.
        if (p->width <= 0 || p->height <= 0 || p->width > 16384 || p->height > 16384) return false;
        mt.majortype = MEDIATYPE_Video;
        mt.subtype = VideoSubtype(p, container);
        mt.bTemporalCompression = p->codec_id != AV_CODEC_ID_RAWVIDEO;
        mt.bFixedSizeSamples = p->codec_id == AV_CODEC_ID_RAWVIDEO;
        REFERENCE_TIME frame = StreamFrameTime(stream);
        tagBITMAPINFOHEADER_Q bih{};
        bih.biSize = sizeof bih;
        bih.biWidth = p->width;
        bih.biHeight = p->height;
        bih.biPlanes = 1;
        bih.biBitCount = p->codec_id == AV_CODEC_ID_RAWVIDEO && p->format == AV_PIX_FMT_BGRA ? 32 : 24;
        bih.biCompression = mt.subtype.Data1;
        bih.biSizeImage = DWORD(p->width) * DWORD(p->height) * 3;
        if (p->codec_id == AV_CODEC_ID_MPEG2VIDEO) {
            // The structure ends in a one-element array where the sequence header begins. Four
            // spare bytes keep the whole structure inside the block even without extradata; they
            // are not counted in the length given to SetFormat.
            std::vector<uint8_t> block(offsetof(MPEG2VIDEOINFO, dwSequenceHeader) + extra + 4, 0);
            auto* info = reinterpret_cast<MPEG2VIDEOINFO*>(block.data());
            info->hdr.rcSource = {0, 0, p->width, p->height};
            info->hdr.rcTarget = info->hdr.rcSource;
            // The field has 32 bits, so an unknown rate or one too large for it is stored as 0.
            info->hdr.dwBitRate = DWORD(p->bit_rate > 0 && p->bit_rate < 0xFFFFFFFFll ? p->bit_rate : 0);
            info->hdr.AvgTimePerFrame = frame;
            AVRational sar = p->sample_aspect_ratio.num > 0 ? p->sample_aspect_ratio : AVRational{1, 1};
            AVRational dar;
            // The display aspect is the frame size scaled by the pixel aspect. For 720x576 with
            // 16:15 pixels, 11520:8640 reduces to 4:3. The products are taken in 64 bits before
            // the reduction.
            av_reduce(&dar.num, &dar.den, int64_t(p->width) * sar.num, int64_t(p->height) * sar.den, 1 << 20);
            info->hdr.dwPictAspectRatioX = DWORD(dar.num);
            info->hdr.dwPictAspectRatioY = DWORD(dar.den);
            // The flags follow the field that is coded first, so TB counts as field 1 first even
            // though its bottom field is shown first. Progressive and unknown orders leave the
            // flags at 0.
            if (p->field_order == AV_FIELD_TT || p->field_order == AV_FIELD_TB)
                info->hdr.dwInterlaceFlags = AMINTERLACE_IsInterlaced | AMINTERLACE_Field1First;
            else if (p->field_order == AV_FIELD_BB || p->field_order == AV_FIELD_BT)
                info->hdr.dwInterlaceFlags = AMINTERLACE_IsInterlaced;
            info->hdr.bmiHeader = bih;
            info->cbSequenceHeader = DWORD(extra);
            if (extra) std::memcpy(info->dwSequenceHeader, p->extradata, extra);
            out.SetFormat(FORMAT_MPEG2Video, block.data(), offsetof(MPEG2VIDEOINFO, dwSequenceHeader) + extra);
        } else if (p->codec_id == AV_CODEC_ID_MPEG1VIDEO) {
            // Same layout rule as for MPEG-2: the sequence header starts at the trailing array,
            // and the spare bytes stay outside the reported length.
            std::vector<uint8_t> block(offsetof(MPEG1VIDEOINFO, bSequenceHeader) + extra + 4, 0);
            auto* info = reinterpret_cast<MPEG1VIDEOINFO*>(block.data());
            info->hdr.rcSource = {0, 0, p->width, p->height};
            info->hdr.rcTarget = info->hdr.rcSource;
            info->hdr.AvgTimePerFrame = frame;
            info->hdr.bmiHeader = bih;
            info->cbSequenceHeader = DWORD(extra);
            if (extra) std::memcpy(info->bSequenceHeader, p->extradata, extra);
            out.SetFormat(FORMAT_MPEGVideo, block.data(), offsetof(MPEG1VIDEOINFO, bSequenceHeader) + extra);
        } else {
            // Here the extradata follows the complete header and has no length field of its own. A
            // reader finds its size by subtracting the header size from the format length.
            std::vector<uint8_t> block(sizeof(VIDEOINFOHEADER) + extra, 0);
            auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block.data());
            info->rcSource = {0, 0, p->width, p->height};
            info->rcTarget = info->rcSource;
            info->dwBitRate = DWORD(p->bit_rate > 0 && p->bit_rate < 0xFFFFFFFFll ? p->bit_rate : 0);
            info->AvgTimePerFrame = frame;
            info->bmiHeader = bih;
            if (extra) std::memcpy(block.data() + sizeof(VIDEOINFOHEADER), p->extradata, extra);
            out.SetFormat(FORMAT_VideoInfo, block.data(), block.size());
        }
        AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        CodecCarrier* carrier = CodecCarrier::Create(p, rate);
        // Without a carrier the codec parameters could not travel with the type, so the stream is
        // refused although the format block is complete.
        if (!carrier) return false;
        // The reference taken here spans SetUnknown and is given back right after, so this
        // function keeps no claim on the carrier.
        carrier->AddRef();
        out.SetUnknown(carrier);
        carrier->Release();
        return true;
    }

    if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
        int channels = p->ch_layout.nb_channels;
        // With at most 64 channels, the PCM block size below stays well within its 16-bit field
        // for ordinary sample depths.
        if (channels <= 0 || channels > 64 || p->sample_rate <= 0 || p->sample_rate > 768000) return false;
        mt.majortype = MEDIATYPE_Audio;
        WORD tag = 0;
        AudioSubtypeAndTag(p, mt.subtype, tag);
        bool pcm = IsLittlePcm(p->codec_id) || p->codec_id == AV_CODEC_ID_PCM_F32LE || p->codec_id == AV_CODEC_ID_PCM_F64LE;
        // These big-endian formats are offered with cbSize 0. They are not counted as PCM here, so
        // their block size comes from the stream.
        if (!pcm && (p->codec_id == AV_CODEC_ID_PCM_S16BE || p->codec_id == AV_CODEC_ID_PCM_S24BE)) extra = 0;
        std::vector<uint8_t> block(sizeof(WAVEFORMATEX) + extra, 0);
        auto* wf = reinterpret_cast<WAVEFORMATEX*>(block.data());
        // The depth stored in the stream wins, then the one implied by the codec, and 16 stands in
        // for compressed audio that has neither.
        int bits = p->bits_per_coded_sample > 0 ? p->bits_per_coded_sample
                   : av_get_bits_per_sample(p->codec_id) > 0 ? av_get_bits_per_sample(p->codec_id) : 16;
        wf->wFormatTag = tag;
        wf->nChannels = WORD(channels);
        wf->nSamplesPerSec = DWORD(p->sample_rate);
        wf->wBitsPerSample = WORD(bits);
        // PCM sizes are computed: 2 channels at 24 bits give 6 bytes per block, and at 48000 Hz
        // 288000 bytes per second. Other codecs take the stream's block size, or 1 when it has
        // none, and a byte rate of one eighth of the bit rate.
        wf->nBlockAlign = WORD(pcm ? channels * bits / 8 : (p->block_align > 0 ? p->block_align : 1));
        wf->nAvgBytesPerSec = pcm ? DWORD(p->sample_rate) * wf->nBlockAlign : DWORD(p->bit_rate / 8);
        wf->cbSize = WORD(extra);
        if (extra) std::memcpy(block.data() + sizeof(WAVEFORMATEX), p->extradata, extra);
        mt.bFixedSizeSamples = pcm;
        mt.lSampleSize = pcm ? wf->nBlockAlign : 0;
        out.SetFormat(FORMAT_WaveFormatEx, block.data(), block.size());
        // Audio has no frame rate, hence the zero fraction.
        CodecCarrier* carrier = CodecCarrier::Create(p, AVRational{0, 1});
        if (!carrier) return false;
        carrier->AddRef();
        out.SetUnknown(carrier);
        carrier->Release();
        return true;
    }
    return false;
}

} // namespace dshow
