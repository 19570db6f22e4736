#pragma once
// Samples of the push connections. Each output pin brings its own samples; the
// buffers come from a small pool so a running decoder does not allocate per frame.

#include "platform/dshow/DShowInterfaces.h"
#include "platform/dshow/PrivateInterfaces.h"

#include <memory>
#include <mutex>
#include <vector>

#define VFW_E_SAMPLE_TIME_NOT_SET ((HRESULT)0x80040249)
#define VFW_E_MEDIA_TIME_NOT_SET ((HRESULT)0x80040251)
#define VFW_S_NO_STOP_TIME_Q ((HRESULT)0x00040270)

struct AVFrame;

namespace dshow {

// Aligned byte blocks handed back and forth between samples and their pool.
class BufferPool {
public:
    struct Block {
        uint8_t* data = nullptr;
        size_t capacity = 0;
    };
    ~BufferPool();
    Block Take(size_t bytes);
    void Give(Block block);

private:
    std::mutex lock_;
    std::vector<Block> free_;
};

class MediaSample final : public IMediaSample, public IQPictureSample {
public:
    // A sample of at least `bytes`, with no times, actual length = bytes.
    static MediaSample* Create(size_t bytes, const std::shared_ptr<BufferPool>& pool);
    // A sample holding a reference to a decoded picture (no copy), handed on
    // unconverted; its bytes are the first plane's. Null for a frame without planes.
    static MediaSample* CreatePlanar(const AVFrame* frame);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetPointer(BYTE** ppBuffer) override;
    LONG GetSize() override;
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override;
    HRESULT SetSyncPoint(BOOL value) override;
    HRESULT IsPreroll() override;
    HRESULT SetPreroll(BOOL value) override;
    LONG GetActualDataLength() override;
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** ppMediaType) override;  // S_FALSE: no change of type
    HRESULT SetMediaType(AM_MEDIA_TYPE* pMediaType) override;
    HRESULT IsDiscontinuity() override;
    HRESULT SetDiscontinuity(BOOL value) override;
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override;

    HRESULT GetPlanes(PlanarPicture* planes) override;
    HRESULT IsOpaque() override { return opaque_ ? S_OK : S_FALSE; }

    uint8_t* Data() { return block_.data; }
    void SetTimes(REFERENCE_TIME start, REFERENCE_TIME stop);
    void SetOpaque(bool opaque) { opaque_ = opaque; }

private:
    MediaSample() = default;
    ~MediaSample();
    ComRefCount ref_;
    std::shared_ptr<BufferPool> pool_;
    BufferPool::Block block_;
    LONG size_ = 0;
    LONG actual_ = 0;
    bool timeValid_ = false, stopValid_ = false, mediaTimeValid_ = false;
    REFERENCE_TIME start_ = 0, stop_ = 0;
    LONGLONG mediaStart_ = 0, mediaStop_ = 0;
    bool sync_ = false, preroll_ = false, discontinuity_ = false;
    bool opaque_ = false;
    AVFrame* frame_ = nullptr;   // a planar sample's picture
};

} // namespace dshow
