#pragma once
// Copying and freeing media type records inside the layer. (The system has its
// own FreeMediaType and DeleteMediaType; these do the same for our filters.)

#include "platform/dshow/DShowInterfaces.h"

#include <vector>

// Deep copy: a new format block and one more reference on pUnk.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
// A CoTaskMemAlloc'ed deep copy, or null.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);

namespace dshow {

// Frees the format block and pUnk and zeroes the record.
void ClearMediaType(AM_MEDIA_TYPE& mt);
// Frees the fields and the record itself.
void DestroyMediaType(AM_MEDIA_TYPE* mt);

// A media type owned by value.
class MediaType {
public:
    MediaType();
    MediaType(const AM_MEDIA_TYPE& mt);
    MediaType(const MediaType& o);
    MediaType& operator=(const MediaType& o);
    ~MediaType();
    AM_MEDIA_TYPE& Get() { return mt_; }
    const AM_MEDIA_TYPE& Get() const { return mt_; }
    const AM_MEDIA_TYPE* operator->() const { return &mt_; }
    // Replaces the format block with a copy of bytes.
    void SetFormat(const GUID& formatType, const void* bytes, size_t size);
    template <class T>
    const T* Format() const {
        return mt_.cbFormat >= sizeof(T) && mt_.pbFormat ? reinterpret_cast<const T*>(mt_.pbFormat) : nullptr;
    }
    void SetUnknown(IUnknown* unk);

private:
    AM_MEDIA_TYPE mt_;
};

// Same major, sub and format type and the same format block bytes.
bool SameMediaType(const AM_MEDIA_TYPE& a, const AM_MEDIA_TYPE& b);

// The picture size and bit count in a video format block, when it has one.
const tagBITMAPINFOHEADER_Q* BitmapHeader(const AM_MEDIA_TYPE& mt);
// The frame time of a video format block (byte 40), 0 when none.
REFERENCE_TIME AverageFrameTime(const AM_MEDIA_TYPE& mt);
// The WAVEFORMATEX of an audio type, or null.
const WAVEFORMATEX* WaveFormat(const AM_MEDIA_TYPE& mt);
// Uncompressed pictures the grabber and the field swap take.
bool IsUncompressedRgb(const AM_MEDIA_TYPE& mt);
bool IsPlainPcm(const AM_MEDIA_TYPE& mt);

// A text line describing a type, for the graph dump.
std::string DescribeMediaType(const AM_MEDIA_TYPE& mt);

} // namespace dshow
