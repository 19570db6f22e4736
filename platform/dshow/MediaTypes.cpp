/*
 * Copies, compares and inspects media type records, whose format block and pUnk are owned by the
 * record. CopyMediaType is the base of the ownership rules: it fills a record with its own block
 * and reference, and ClearMediaType gives both back. MediaType wraps the pair so that records held
 * by value clean up after themselves. The inspection helpers return pointers into the record,
 * valid only until it is changed or cleared.
 */
#include "platform/dshow/MediaTypes.h"

#include <cstring>
#include <string>

// Overwrites the target without freeing it, so a target that already owns a block or a reference
// must be cleared first.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
    if (!target || !source) return E_POINTER;
    *target = *source;
    if (source->cbFormat && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            target->cbFormat = 0;
            // The pointer was copied but not yet counted; left in place, a later clear would
            // release a reference the target never took.
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        // A size without a block, or a block without a size, is stored as no format at all.
        target->cbFormat = 0;
        target->pbFormat = nullptr;
    }
    if (target->pUnk) target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
    if (!source) return nullptr;
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!mt) return nullptr;
    if (FAILED(CopyMediaType(mt, source))) {
        // Only the record needs freeing, because a failed copy leaves it owning nothing.
        CoTaskMemFree(mt);
        return nullptr;
    }
    return mt;
}

namespace dshow {

void ClearMediaType(AM_MEDIA_TYPE& mt) {
    if (mt.pbFormat) CoTaskMemFree(mt.pbFormat);
    if (mt.pUnk) mt.pUnk->Release();
    // Zeroing makes a second clear harmless and leaves the record ready for CopyMediaType.
    std::memset(&mt, 0, sizeof mt);
}

void DestroyMediaType(AM_MEDIA_TYPE* mt) {
    if (!mt) return;
    ClearMediaType(*mt);
    CoTaskMemFree(mt);
}

MediaType::MediaType() { std::memset(&mt_, 0, sizeof mt_); }
MediaType::MediaType(const AM_MEDIA_TYPE& mt) {
    std::memset(&mt_, 0, sizeof mt_);
    CopyMediaType(&mt_, &mt);
}
MediaType::MediaType(const MediaType& o) : MediaType(o.mt_) {}
MediaType& MediaType::operator=(const MediaType& o) {
    // Self-assignment would otherwise clear the source before it is copied.
    if (this != &o) {
        ClearMediaType(mt_);
        CopyMediaType(&mt_, &o.mt_);
    }
    return *this;
}
MediaType::~MediaType() { ClearMediaType(mt_); }

void MediaType::SetFormat(const GUID& formatType, const void* bytes, size_t size) {
    // The old block is freed before the new bytes are read, so bytes must not point into the
    // current format block.
    if (mt_.pbFormat) CoTaskMemFree(mt_.pbFormat);
    mt_.pbFormat = nullptr;
    mt_.cbFormat = 0;
    mt_.formattype = formatType;
    if (size) {
        mt_.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(size));
        std::memcpy(mt_.pbFormat, bytes, size);
        mt_.cbFormat = ULONG(size);
    }
}

void MediaType::SetUnknown(IUnknown* unk) {
    // Counting the new object before releasing the old one keeps it alive when both are the same.
    if (unk) unk->AddRef();
    if (mt_.pUnk) mt_.pUnk->Release();
    mt_.pUnk = unk;
}

bool SameMediaType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b) {
    if (a.majortype != b.majortype || a.subtype != b.subtype || a.formattype != b.formattype) return false;
    if (a.cbFormat != b.cbFormat) return false;
    // Two types without a block are equal whatever their pointers hold; pUnk, the sample size and
    // the flags are not compared.
    return a.cbFormat == 0 || (a.pbFormat && b.pbFormat && std::memcmp(a.pbFormat, b.pbFormat, a.cbFormat) == 0);
}

const tagBITMAPINFOHEADER_Q* BitmapHeader(const AM_MEDIA_TYPE& mt) {
    if (!mt.pbFormat) return nullptr;
    // The MPEG-1 and MPEG-2 format blocks begin with the plain video headers, so the same cast
    // serves both.
    if ((mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGVideo) &&
        mt.cbFormat >= sizeof(VIDEOINFOHEADER))
        return &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
    if ((mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video) &&
        mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
        return &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
    return nullptr;
}

REFERENCE_TIME AverageFrameTime(const AM_MEDIA_TYPE& mt) {
    // Two rectangles of 16 bytes and two 4-byte rates precede the field at byte 40, and its 8
    // bytes end at 48. A value of 400000 means 25 frames per second.
    if (!mt.pbFormat || mt.cbFormat < 48) return 0;
    if (mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_VideoInfo2 ||
        mt.formattype == FORMAT_MPEGVideo || mt.formattype == FORMAT_MPEG2Video) {
        REFERENCE_TIME t;
        std::memcpy(&t, mt.pbFormat + 40, sizeof t);
        return t;
    }
    return 0;
}

const WAVEFORMATEX* WaveFormat(const AM_MEDIA_TYPE& mt) {
    // The 2 bytes allowed to be missing are the trailing cbSize of older PCM blocks, so check
    // cbFormat before reading that field.
    if (mt.formattype != FORMAT_WaveFormatEx || !mt.pbFormat || mt.cbFormat < sizeof(WAVEFORMATEX) - 2)
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(mt.pbFormat);
}

bool IsUncompressedRgb(const AM_MEDIA_TYPE& mt) {
    return mt.majortype == MEDIATYPE_Video && (mt.subtype == MEDIASUBTYPE_RGB32 || mt.subtype == MEDIASUBTYPE_ARGB32);
}

bool IsPlainPcm(const AM_MEDIA_TYPE& mt) {
    const WAVEFORMATEX* wf = WaveFormat(mt);
    // Only 16-bit samples pass; other PCM depths are refused. The null test on wf must stay ahead
    // of the fields read from it.
    return mt.majortype == MEDIATYPE_Audio && mt.subtype == MEDIASUBTYPE_PCM && wf &&
           wf->wFormatTag == WAVE_FORMAT_PCM && wf->wBitsPerSample == 16 && wf->nChannels > 0;
}

std::string DescribeMediaType(const AM_MEDIA_TYPE& mt) {
    std::string text = "major " + GuidToString(mt.majortype) + " sub " + GuidToString(mt.subtype) + " format " +
                       GuidToString(mt.formattype);
    if (const auto* bih = BitmapHeader(mt))
        text += " " + std::to_string(bih->biWidth) + "x" + std::to_string(bih->biHeight) + "x" +
                std::to_string(bih->biBitCount) + " frame " + std::to_string(AverageFrameTime(mt));
    if (const auto* wf = WaveFormat(mt))
        text += " tag " + std::to_string(wf->wFormatTag) + " " + std::to_string(wf->nSamplesPerSec) + " Hz " +
                std::to_string(wf->nChannels) + " ch " + std::to_string(wf->wBitsPerSample) + " bit";
    return text;
}

} // namespace dshow
