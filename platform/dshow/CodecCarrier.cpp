/*
 * Carries codec parameters inside a media type, and derives such parameters from plain format
 * blocks when there is no carrier. CarrierOf finds the carrier through the type's pUnk and lends
 * it out. The two ParamsFrom functions instead return a new structure, which the caller must free
 * with avcodec_parameters_free.
 */
#include "platform/dshow/CodecCarrier.h"

namespace dshow {

CodecCarrier* CodecCarrier::Create(const AVCodecParameters* params, AVRational frameRate) {
    // The count starts at 0, so whoever stores the carrier must take the first reference.
    auto* c = new CodecCarrier();
    c->params_ = avcodec_parameters_alloc();
    if (!c->params_ || avcodec_parameters_copy(c->params_, params) < 0) {
        // The destructor copes with both failures, since freeing null parameters does nothing.
        delete c;
        return nullptr;
    }
    c->frameRate_ = frameRate;
    return c;
}

CodecCarrier::~CodecCarrier() { avcodec_parameters_free(&params_); }

HRESULT CodecCarrier::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // Both ids give out the IUnknown pointer, and CarrierOf casts back along the same path; the
    // two must change together.
    if (riid == IID_IUnknown || riid == IID_IQCodecCarrier) return ComHandOut<IUnknown>(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CodecCarrier::Release() {
    ULONG n = ref_.Drop();
    if (n == 0) delete this;
    return n;
}

CodecCarrier* CarrierOf(const AM_MEDIA_TYPE& mt) {
    if (!mt.pUnk) return nullptr;
    void* p = nullptr;
    if (FAILED(mt.pUnk->QueryInterface(IID_IQCodecCarrier, &p)) || !p) return nullptr;
    auto* carrier = static_cast<CodecCarrier*>(static_cast<IUnknown*>(p));
    carrier->Release();  // the type keeps it alive
    return carrier;
}

AVCodecParameters* ParamsFromWaveFormat(const AM_MEDIA_TYPE& mt) {
    const WAVEFORMATEX* wf = WaveFormat(mt);
    if (mt.majortype != MEDIATYPE_Audio || !wf || wf->nChannels == 0 || wf->nChannels > 16 ||
        wf->nSamplesPerSec == 0 || wf->nSamplesPerSec > 768000)
        return nullptr;
    AVCodecID id = AV_CODEC_ID_NONE;
    // Either the subtype or the format tag can mark float, and float is tested before PCM.
    bool isFloat = mt.subtype == MEDIASUBTYPE_IEEE_FLOAT || wf->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    if (isFloat)
        id = wf->wBitsPerSample == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_PCM_F32LE;
    else if (mt.subtype == MEDIASUBTYPE_PCM || wf->wFormatTag == WAVE_FORMAT_PCM)
        id = wf->wBitsPerSample == 8    ? AV_CODEC_ID_PCM_U8
             : wf->wBitsPerSample == 16 ? AV_CODEC_ID_PCM_S16LE
             : wf->wBitsPerSample == 24 ? AV_CODEC_ID_PCM_S24LE
             : wf->wBitsPerSample == 32 ? AV_CODEC_ID_PCM_S32LE
                                        : AV_CODEC_ID_NONE;
    if (id == AV_CODEC_ID_NONE) return nullptr;
    AVCodecParameters* p = avcodec_parameters_alloc();
    p->codec_type = AVMEDIA_TYPE_AUDIO;
    p->codec_id = id;
    p->sample_rate = int(wf->nSamplesPerSec);
    // WAVEFORMATEX has only a channel count, so the usual layout for it is assumed.
    av_channel_layout_default(&p->ch_layout, wf->nChannels);
    p->bits_per_coded_sample = wf->wBitsPerSample;
    p->block_align = wf->nBlockAlign;
    return p;
}

AVCodecParameters* ParamsFromVideoInfo(const AM_MEDIA_TYPE& mt) {
    const tagBITMAPINFOHEADER_Q* bih = BitmapHeader(mt);
    if (mt.majortype != MEDIATYPE_Video || !bih) return nullptr;
    // A negative height marks a top-down picture; only the size is kept, so -1080 becomes 1080.
    int w = bih->biWidth, h = bih->biHeight < 0 ? -bih->biHeight : bih->biHeight;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return nullptr;
    AVPixelFormat fmt = AV_PIX_FMT_NONE;
    // Windows RGB is stored blue first in memory, hence the BGR formats.
    if (mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_ARGB32) fmt = AV_PIX_FMT_BGRA;
    else if (mt.subtype == MEDIASUBTYPE_RGB24) fmt = AV_PIX_FMT_BGR24;
    else if (mt.subtype == MEDIASUBTYPE_YUY2) fmt = AV_PIX_FMT_YUYV422;
    else if (mt.subtype == MEDIASUBTYPE_UYVY) fmt = AV_PIX_FMT_UYVY422;
    else if (mt.subtype == MEDIASUBTYPE_YVYU) fmt = AV_PIX_FMT_YVYU422;
    if (fmt == AV_PIX_FMT_NONE) return nullptr;
    AVCodecParameters* p = avcodec_parameters_alloc();
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    p->format = fmt;
    p->width = w;
    p->height = h;
    // Windows RGB pictures with a positive height are bottom-up; the decoder flips them.
    p->codec_tag = 0;
    return p;
}

} // namespace dshow
