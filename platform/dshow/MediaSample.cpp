/*
 * Implements the samples passed between pins and the pool that recycles their buffers. A sample
 * takes one of two forms: Create gives it a writable block from the pool or the heap, while
 * CreatePlanar makes it hold a reference to a decoded frame and point at that frame's first plane.
 * When the last reference goes, the destructor returns the memory by the route it came from.
 * Times, flags and the data length are plain fields without a lock, so one holder at a time should
 * change them.
 */
#include "platform/dshow/MediaSample.h"

#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
}

namespace dshow {

namespace {
const size_t kAlignment = 64;
const size_t kKeptBlocks = 6;
} // namespace

BufferPool::~BufferPool() {
    for (auto& b : free_) std::free(b.data);
}

BufferPool::Block BufferPool::Take(size_t bytes) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        for (size_t i = 0; i < free_.size(); ++i) {
            // The upper limit keeps a small request from tying up a huge block: for 1000 bytes, a
            // block of 1000 to 6096 bytes is taken.
            if (free_[i].capacity >= bytes && free_[i].capacity <= bytes * 2 + 4096) {
                Block b = free_[i];
                free_.erase(free_.begin() + long(i));
                return b;
            }
        }
    }
    Block b;
    // Rounded up to a multiple of the alignment, as aligned_alloc expects: 1000 bytes become 1024.
    // A request for 0 bytes still gets one unit of 64.
    b.capacity = (bytes + kAlignment - 1) / kAlignment * kAlignment;
    if (b.capacity == 0) b.capacity = kAlignment;
    b.data = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, b.capacity));
    if (!b.data) b.capacity = 0;
    return b;
}

void BufferPool::Give(Block block) {
    std::lock_guard<std::mutex> guard(lock_);
    // At most kKeptBlocks idle blocks are kept; a further one is freed, so a burst of samples does
    // not hold its memory for good.
    if (free_.size() < kKeptBlocks) {
        free_.push_back(block);
        return;
    }
    std::free(block.data);
}

MediaSample* MediaSample::Create(size_t bytes, const std::shared_ptr<BufferPool>& pool) {
    auto* s = new MediaSample();
    // The sample shares ownership of the pool, which therefore outlives each block still in use,
    // even after the pin that made it is gone.
    s->pool_ = pool;
    s->block_ = pool ? pool->Take(bytes) : BufferPool::Block{};
    if (!pool) {
        s->block_.capacity = (bytes + kAlignment - 1) / kAlignment * kAlignment + kAlignment;
        s->block_.data = static_cast<uint8_t*>(std::aligned_alloc(kAlignment, s->block_.capacity));
    }
    if (!s->block_.data) {
        // No reference has been counted yet, so the object is deleted directly; with no data the
        // destructor frees nothing.
        delete s;
        return nullptr;
    }
    s->size_ = LONG(bytes);
    s->actual_ = LONG(bytes);
    // This reference belongs to the caller, who ends it with Release.
    s->AddRef();
    return s;
}

MediaSample* MediaSample::CreatePlanar(const AVFrame* frame) {
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0) return nullptr;
    AVFrame* held = av_frame_alloc();
    if (!held || av_frame_ref(held, frame) < 0) {
        // Accepts null too, so both failures end here.
        av_frame_free(&held);
        return nullptr;
    }
    auto* s = new MediaSample();
    s->frame_ = held;
    s->block_.data = held->data[0];
    // Only the first plane is counted: a line size of 1920 and a height of 1080 give 2073600,
    // without the chroma planes.
    s->size_ = s->actual_ = LONG(std::abs(held->linesize[0]) * held->height);
    s->AddRef();
    return s;
}

HRESULT MediaSample::GetPlanes(PlanarPicture* planes) {
    if (!planes) return E_POINTER;
    // S_FALSE tells the caller that this sample has an ordinary buffer and GetPointer is the way
    // to its data.
    if (!frame_) return S_FALSE;
    *planes = PlanarPicture();
    planes->pixelFormat = frame_->format;
    planes->width = frame_->width;
    planes->height = frame_->height;
    for (int i = 0; i < 4; ++i) {
        // The pointers are borrowed from the held frame, so they are valid only while the caller
        // keeps the sample.
        planes->data[i] = frame_->data[i];
        planes->linesize[i] = frame_->linesize[i];
    }
    planes->right = frame_->width;
    planes->bottom = frame_->height;
    return S_OK;
}

MediaSample::~MediaSample() {
    // Must come first: block_.data points into the frame here and must reach neither the pool nor
    // free.
    if (frame_) {
        av_frame_free(&frame_);
        return;
    }
    if (!block_.data) return;
    if (pool_)
        pool_->Give(block_);
    else
        std::free(block_.data);
}

HRESULT MediaSample::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    // IUnknown is answered through the IMediaSample base each time, since COM identity needs one
    // fixed pointer for an object with two interface bases.
    if (riid == IID_IUnknown || riid == IID_IMediaSample) return ComHandOut<IMediaSample>(this, ppv);
    if (riid == IID_IQPictureSample) return ComHandOut<IQPictureSample>(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}
ULONG MediaSample::AddRef() { return ref_.Add(); }
ULONG MediaSample::Release() {
    ULONG n = ref_.Drop();
    if (n == 0) delete this;
    return n;
}

HRESULT MediaSample::GetPointer(BYTE** ppBuffer) {
    if (!ppBuffer) return E_POINTER;
    *ppBuffer = block_.data;
    return S_OK;
}
LONG MediaSample::GetSize() { return size_; }

HRESULT MediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    if (!start || !stop) return E_POINTER;
    if (!timeValid_) return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = start_;
    *stop = stopValid_ ? stop_ : start_ + 1;
    return stopValid_ ? S_OK : VFW_S_NO_STOP_TIME_Q;
}

HRESULT MediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) {
    // A null start clears both times, and a start without a stop leaves the stop unset; GetTime
    // then reports a stop of start + 1 with its own success code.
    timeValid_ = start != nullptr;
    stopValid_ = start && stop;
    if (start) start_ = *start;
    if (stop) stop_ = *stop;
    return S_OK;
}

void MediaSample::SetTimes(REFERENCE_TIME start, REFERENCE_TIME stop) { SetTime(&start, &stop); }

HRESULT MediaSample::IsSyncPoint() { return sync_ ? S_OK : S_FALSE; }
HRESULT MediaSample::SetSyncPoint(BOOL value) {
    sync_ = value != 0;
    return S_OK;
}
HRESULT MediaSample::IsPreroll() { return preroll_ ? S_OK : S_FALSE; }
HRESULT MediaSample::SetPreroll(BOOL value) {
    preroll_ = value != 0;
    return S_OK;
}
LONG MediaSample::GetActualDataLength() { return actual_; }
HRESULT MediaSample::SetActualDataLength(LONG length) {
    // The length can shrink to 0 or grow back to size_, the size asked for at creation, but not
    // into the spare capacity of the block.
    if (length < 0 || length > size_) return E_INVALIDARG;
    actual_ = length;
    return S_OK;
}
HRESULT MediaSample::GetMediaType(AM_MEDIA_TYPE** ppMediaType) {
    if (!ppMediaType) return E_POINTER;
    *ppMediaType = nullptr;
    return S_FALSE;
}
HRESULT MediaSample::SetMediaType(AM_MEDIA_TYPE*) { return E_NOTIMPL; }
HRESULT MediaSample::IsDiscontinuity() { return discontinuity_ ? S_OK : S_FALSE; }
HRESULT MediaSample::SetDiscontinuity(BOOL value) {
    discontinuity_ = value != 0;
    return S_OK;
}
HRESULT MediaSample::GetMediaTime(LONGLONG* start, LONGLONG* stop) {
    if (!start || !stop) return E_POINTER;
    if (!mediaTimeValid_) return VFW_E_MEDIA_TIME_NOT_SET;
    *start = mediaStart_;
    *stop = mediaStop_;
    return S_OK;
}
HRESULT MediaSample::SetMediaTime(LONGLONG* start, LONGLONG* stop) {
    // Media times count only as a pair; if either pointer is null, both are dropped.
    mediaTimeValid_ = start && stop;
    if (mediaTimeValid_) {
        mediaStart_ = *start;
        mediaStop_ = *stop;
    }
    return S_OK;
}

} // namespace dshow
