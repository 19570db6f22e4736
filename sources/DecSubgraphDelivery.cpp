// The file source's sample delivery: decoded pictures converted to ARGB at the
// project size into a small queue with their media times, the picture under
// the wanted media time handed to the video mixer, and PCM handed to the
// audio mixer one output frame at a time.

#include "sources/DecSubgraph.h"

#include "model/SystemUtils.h"
#include "platform/imageconverter/ImageConverter.h"
#include "sources/ClipEffects.h"
#include "sources/DShowHelpers.h"
#include "sources/FieldLines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int64_t kTimeTolerance = 5000;    // 0.5 ms: stamps rounded to 100-ns units
constexpr int kAudioBytesPerSample = 4;     // 16-bit stereo

bool Elapsed(DWORD since, DWORD limit) { return GetTickCount() - since >= limit; }

// RGB32 leaves the fourth byte to the producer: only a picture whose samples
// there all read opaque is handed on as it is (the copy makes it opaque).
bool LooksOpaque(const uint8_t* data, size_t pixels) {
    for (size_t i = 0; i < pixels; i += 61)
        if (data[i * 4 + 3] != 0xFF) return false;
    return true;
}

} // namespace

int DecSubgraph::WaitHandoff(HANDLE first, HANDLE second, HANDLE third, DWORD ms) {
    const HANDLE handles[] = {first, second, third};
    DWORD r = WaitForMultipleObjects(3, handles, FALSE, ms);
    return r < WAIT_OBJECT_0 + 3 ? int(r - WAIT_OBJECT_0) : -1;
}

// An angle cut away is shown only in a multicam cell: the mix does not wait
// long for it (its last picture stays there), so one slow decoder among many
// never holds up the picture on air, least of all when play starts.
int DecSubgraph::VideoWaitLimit() const {
    if (m_Offline) return 20;
    if (m_LongWait) return 4000;
    // Until its decoder has delivered since the run, it is not waited for at all.
    if (m_ClipByte != 0 || m_VideoDisabled != 0) return m_FramesReceived > 0 ? 20 : 0;
    return 200;
}

// Frees every picture block; under the frame lock or with the graph stopped.
void DecSubgraph::FreePictures() {
    void* memory = DetachPictures();
    ::FreeBuffers(&memory);
}

// Forgets every picture block and hands back the memory they lie in, for the
// caller to free (outside the frame lock, where it can). Under the frame lock.
uint8_t* DecSubgraph::DetachPictures() {
    for (int i = 0; i < m_ReadyCount; ++i)
        if (m_Ready[i].sample) m_Ready[i].sample->Release();
    if (m_ShownSample) m_ShownSample->Release();
    m_ShownSample = nullptr;
    m_ShownBlock = nullptr;
    m_StillKept = false;
    uint8_t* memory = m_PictureMemory;
    m_PictureMemory = nullptr;
    m_BlockBytes = 0;
    m_FreeCount = 0;
    m_EffectScratch = nullptr;
    m_ReadyCount = 0;
    m_HasPicture = false;
    m_PictureStale = false;
    m_OutWidth = m_OutHeight = 0;
    m_SourceWidth = m_SourceHeight = m_SourceStride = 0;
    m_VideoOut.data = m_VideoOut.data2 = m_VideoOut.data3 = m_VideoOut.data4 = nullptr;
    m_VideoOut.byteSize = 0;
    return memory;
}

// The memory of a source's blocks, one block the larger of the source and the
// output picture; null for sizes no picture has. Takes no lock: mapping it
// costs little, and its pages are touched only as pictures are converted into
// them, so only the blocks a source uses take memory (one that hands on the
// decoder's own pictures never writes its queue blocks). The memory comes
// zeroed from the system: every block is black.
uint8_t* DecSubgraph::AllocPictures(int sourceWidth, int sourceHeight, int outWidth, int outHeight, int& blockBytes) {
    blockBytes = 0;
    if (outWidth <= 0 || outHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return nullptr;
    if (outWidth > 16384 || outHeight > 16384 || sourceWidth > 16384 || sourceHeight > 16384) return nullptr;
    int64_t bytes = std::max(int64_t(outWidth) * outHeight * 4, int64_t(sourceWidth) * sourceHeight * 4);
    void* memory = AllocBuffers(kPictureBlocks, int32_t(bytes), 0, 32);
    if (memory) blockBytes = int(bytes);
    return static_cast<uint8_t*>(memory);
}

// The output size for a source picture: the project's once the mixer told it.
void DecSubgraph::OutputSize(int sourceWidth, int sourceHeight, int& outWidth, int& outHeight) const {
    bool project = m_ProjectWidth > 0 && m_ProjectHeight > 0;
    outWidth = project ? int(m_ProjectWidth) : sourceWidth;
    outHeight = project ? int(m_ProjectHeight) : sourceHeight;
}

// Blocks for the source and output sizes in memory from AllocPictures (taken
// over): the shown picture, the converter's intermediate, the work and copy
// pictures, the queue and the effects' scratch. Only pointers are set, so the
// mixer, waiting on the frame lock, never waits for memory. Returns the memory
// held before, for the caller to free. Under the frame lock, with no picture
// being converted.
uint8_t* DecSubgraph::LayoutPictures(uint8_t* memory, int blockBytes, int sourceWidth, int sourceHeight,
                                     int sourceStride, uint32_t sourceFormat, int outWidth, int outHeight) {
    uint8_t* old = DetachPictures();
    if (!memory) return old;
    int64_t stride = (int64_t(blockBytes) + 31) / 32 * 32;
    m_PictureMemory = memory;
    m_BlockBytes = blockBytes;
    auto block = [&](int i) { return m_PictureMemory + stride * i; };
    m_VideoOut.data = block(0);
    m_ShownBlock = m_VideoOut.data;
    m_VideoOut.data2 = block(1);
    m_VideoOut.data3 = block(2);
    m_VideoOut.data4 = block(3);
    for (int i = 0; i < kQueuedPictures; ++i) m_FreeBlocks[i] = block(4 + i);
    m_FreeCount = kQueuedPictures;
    m_EffectScratch = block(4 + kQueuedPictures);
    m_ReadyCount = 0;
    m_OutWidth = outWidth;
    m_OutHeight = outHeight;
    m_SourceWidth = sourceWidth;
    m_SourceHeight = sourceHeight;
    m_SourceStride = sourceStride;
    m_SourceFormat = sourceFormat;
    m_VideoOut.byteSize = m_BlockBytes;
    m_VideoOut.format = MEDIA_FORMAT_ARGB32;
    m_VideoOut.width = outWidth;
    m_VideoOut.height = outHeight;
    m_VideoOut.stride = outWidth * 4;
    m_VideoOut.sourceWidth = sourceWidth;
    m_VideoOut.sourceHeight = sourceHeight;
    m_VideoOut.sourceStride = sourceStride;
    m_VideoOut.sourceFormat = sourceFormat;
    m_VideoOut.workFormat = MEDIA_FORMAT_ARGB32;
    m_VideoOut.fieldMode = m_FieldMode;
    m_VideoOut.frameDuration = int64_t(m_OutputFrameDuration.load());
    return old;
}

// New blocks for the decoder's picture format, at the output size: the memory
// is made before and the old freed after the frame lock is held, and the
// effects' pictures loaded outside it, so the mixer waits only for the pointers
// to change. Pictures queued for the old layout are dropped: generation is
// the new one, set under the lock.
bool DecSubgraph::PreparePictures(int sourceWidth, int sourceHeight, int sourceStride, uint32_t sourceFormat,
                                  int& generation) {
    int outWidth = 0, outHeight = 0;
    OutputSize(sourceWidth, sourceHeight, outWidth, outHeight);
    int blockBytes = 0;
    uint8_t* memory = AllocPictures(sourceWidth, sourceHeight, outWidth, outHeight, blockBytes);
    void* old = nullptr;
    {
        CLightLockHolder hold(m_FrameLock, 1);
        old = LayoutPictures(memory, blockBytes, sourceWidth, sourceHeight, sourceStride, sourceFormat, outWidth,
                             outHeight);
        generation = ++m_PictureGeneration;
    }
    ::FreeBuffers(&old);
    if (!memory) return false;
    LoadEffectResources();
    return true;
}

// The decoder's connected picture format (its media type is kept for the
// mixer); false without a video type of 32 bits.
bool DecSubgraph::ReadVideoFormat(int& width, int& height, int& stride, uint32_t& format) {
    AM_MEDIA_TYPE mt{};
    int bits = 32;
    width = height = stride = 0;
    format = 0;
    if (SUCCEEDED(GetVideoMediaType(&mt))) {
        std::memcpy(&format, &mt.subtype, sizeof(format));
        const tagBITMAPINFOHEADER_Q* bmi = nullptr;
        if ((mt.formattype == FORMAT_VideoInfo || mt.formattype == FORMAT_MPEGVideo) &&
            mt.cbFormat >= sizeof(VIDEOINFOHEADER))
            bmi = &reinterpret_cast<const VIDEOINFOHEADER*>(mt.pbFormat)->bmiHeader;
        else if ((mt.formattype == FORMAT_VideoInfo2 || mt.formattype == FORMAT_MPEG2Video) &&
                 mt.cbFormat >= sizeof(VIDEOINFOHEADER2))
            bmi = &reinterpret_cast<const VIDEOINFOHEADER2*>(mt.pbFormat)->bmiHeader;
        if (bmi) {
            width = bmi->biWidth;
            height = std::abs(bmi->biHeight);
            bits = bmi->biBitCount ? bmi->biBitCount : 32;
        }
        std::memcpy(m_VideoOut.mediaType, &mt, std::min(sizeof(mt), sizeof(m_VideoOut.mediaType)));
        reinterpret_cast<AM_MEDIA_TYPE*>(m_VideoOut.mediaType)->pbFormat = nullptr;
        reinterpret_cast<AM_MEDIA_TYPE*>(m_VideoOut.mediaType)->pUnk = nullptr;
        FreeMediaType(mt);
    }
    if (m_AlphaInRgb32 && format == PICFMT_RGB32) format = MEDIA_FORMAT_ARGB32;
    if (width <= 0 || height <= 0 || (format != PICFMT_RGB32 && format != MEDIA_FORMAT_ARGB32)) return false;
    stride = width * bits / 8;
    return true;
}

// After a seek the queued pictures are of the old position; the one shown
// stays on screen, marked stale, until the first picture of the new one.
void DecSubgraph::ClearPictures() {
    CLightLockHolder hold(m_FrameLock, 1);
    for (int i = 0; i < m_ReadyCount; ++i) Recycle(m_Ready[i]);
    m_ReadyCount = 0;
    m_PictureStale = true;
    ++m_PictureGeneration;
}

void DecSubgraph::Recycle(const PictureSlot& slot) {
    if (slot.sample) slot.sample->Release();
    else if (slot.block) m_FreeBlocks[m_FreeCount++] = slot.block;
}

void DecSubgraph::RecycleShown() {
    if (m_ShownSample) {
        m_ShownSample->Release();
        m_ShownSample = nullptr;
    } else if (m_ShownBlock) {
        m_FreeBlocks[m_FreeCount++] = m_ShownBlock;
    }
    m_ShownBlock = nullptr;
}

int DecSubgraph::WaitForPicture(DWORD ms) {
    DWORD since = GetTickCount();
    for (;;) {
        {
            CLightLockHolder hold(m_FrameLock, 10);
            m_MixerWaiting = false;
            if (m_ReadyCount > 0 || (m_HasPicture && !m_PictureStale)) return 0;
            ResetEvent(m_HandoffEvents[EV_VIDEO_READY]);
            m_MixerWaiting = true;
        }
        DWORD spent = GetTickCount() - since;
        if (spent >= ms || m_VideoEosCount > 0) return -1;
        WaitHandoff(m_HandoffEvents[EV_VIDEO_READY], m_HandoffEvents[EV_VIDEO_STOP], m_HandoffEvents[EV_VIDEO_STOP],
                    std::min<DWORD>(ms - spent, 50));
    }
}

bool DecSubgraph::ScaledPlacement(int sw, int sh, RECT& sourceRect, RECT& outputRect) const {
    const int ow = m_OutWidth, oh = m_OutHeight;
    sourceRect = RECT{0, 0, sw, sh};
    outputRect = RECT{0, 0, ow, oh};
    float outAspect = m_OutputAspect, clipAspect = m_ClipAspect;
    bool sameShape = sw == ow && sh == oh && (clipAspect == 0.0f || std::fabs(clipAspect - outAspect) <= 0.01f);
    if (m_AspectMode == 0 || sameShape) return false;
    double V = 1.0, U = 1.0;
    if (m_ProjectWidth > 0 && m_ProjectHeight > 0 && outAspect != 0.0f)
        V = (double(m_ProjectWidth) / double(m_ProjectHeight)) / outAspect;
    if (clipAspect != 0.0f) U = (double(sw) / double(sh)) / clipAspect;
    int correction = m_AspectFit;
    if (clipAspect == 0.0f || std::fabs(clipAspect - outAspect) <= 0.001f) correction = 0;
    auto apply = [](LONG& first, LONG& second, double cut, double side) {
        if (cut < 0 || cut > side / 2) cut = 0;
        // A hair over the truncation, so 15.9999 from float aspects counts as the 16 it stands for.
        LONG even = LONG(int(cut + 0.001) & 0xFFFE);
        first += even;
        second -= even;
    };
    if (correction == 1) {
        double w = sw, h = sh;
        if (clipAspect > outAspect) apply(sourceRect.left, sourceRect.right, (w - h * outAspect * V * U) * 0.5, w);
        else apply(sourceRect.top, sourceRect.bottom, (h - w / outAspect) * 0.5, h);
    } else if (correction == 2) {
        double w = ow, h = oh;
        if (outAspect > clipAspect) apply(outputRect.left, outputRect.right, (w - h * clipAspect * V) * 0.5, w);
        else apply(outputRect.top, outputRect.bottom, (h - w / clipAspect / V) * 0.5, h);
    }
    return true;
}

// Converts one decoded picture into target at the output size: scaled with the
// clip's aspect correction when the clip asks for scaling, else copied 1:1
// from the corner and cut to the output size.
bool DecSubgraph::ConvertPicture(const uint8_t* data, uint8_t* target) {
    if (!m_Converter) m_Converter = GetConvInstance(-1, 1, nullptr, m_OutWidth, m_OutHeight, 0, 0);
    if (!m_Converter) return false;
    int sw = m_SourceWidth, sh = m_SourceHeight, ow = m_OutWidth, oh = m_OutHeight;
    // A picture in the intermediate block is already ARGB32 at the source's size.
    const bool intermediate = data == m_VideoOut.data2;
    tagPicProps source;
    source.format = intermediate ? MEDIA_FORMAT_ARGB32 : m_SourceFormat;
    source.width = sw;
    source.height = sh;
    source.pitch = !intermediate && m_SourceStride / 4 > sw ? m_SourceStride / 4 : 0;
    tagPicProps output;
    output.format = MEDIA_FORMAT_ARGB32;
    output.width = ow;
    output.height = oh;
    RECT sourceRect{}, outputRect{};
    if (ScaledPlacement(sw, sh, sourceRect, outputRect)) {
        int interlaced = m_OpenFieldMode != 0 ? 1 : 0;
        int quality = m_AspectMode == 1 ? 1 : m_AspectMode == 2 ? 2 : 4;
        tagPicProps converted;
        converted.format = MEDIA_FORMAT_ARGB32;
        converted.width = sw;
        converted.height = sh;
        RECT whole{0, 0, sw, sh};
        if (!intermediate &&
            m_Converter->Img_Convert2(data, m_VideoOut.data2, &source, &converted, &whole, &whole, FALSE, nullptr) != 0)
            return false;
        if (outputRect.left != 0 || outputRect.top != 0 || outputRect.right != ow || outputRect.bottom != oh)
            std::memset(target, 0, size_t(ow) * size_t(oh) * 4);   // the bars stay black
        return m_Converter->Img_ResizeARGB(m_VideoOut.data2, target, &converted, &output, &sourceRect, &outputRect,
                                           interlaced, quality) == 0;
    }
    RECT common{0, 0, std::min(sw, ow), std::min(sh, oh)};
    return m_Converter->Img_Convert2(data, target, &source, &output, &common, &common, FALSE, nullptr) == 0;
}

// The unconverted picture is scaled to the whole output (its shown part cut by
// the aspect correction; the mixer scales bilinearly whatever quality the clip
// names) or, copied 1:1, is at least as large as the output:
// then its shown part is the output's, the bottom-left corner as the 1:1 copy
// of a bottom-up picture takes it.
bool DecSubgraph::PlaceUnconverted(PlanarPicture& planes) const {
    const int sw = planes.width, sh = planes.height, ow = m_OutWidth, oh = m_OutHeight;
    if (sw <= 0 || sh <= 0 || ow <= 0 || oh <= 0) return false;
    RECT sourceRect{}, outputRect{};
    if (ScaledPlacement(sw, sh, sourceRect, outputRect)) {
        // Interlaced media is scaled field by field, by the converted path.
        if (m_OpenFieldMode != 0) return false;
        if (outputRect.left != 0 || outputRect.top != 0 || outputRect.right != ow || outputRect.bottom != oh)
            return false;
        planes.left = sourceRect.left;
        planes.top = sourceRect.top;
        planes.right = sourceRect.right;
        planes.bottom = sourceRect.bottom;
        return true;
    }
    if (sw < ow || sh < oh) return false;
    planes.left = 0;
    planes.top = sh - oh;
    planes.right = ow;
    planes.bottom = sh;
    return true;
}

int64_t DecSubgraph::EffectTime(int64_t start, int64_t stop) const {
    return ClipEffectTime(start, stop, double(m_Rate.load()), m_Reverse != 0, m_ClipMediaIn, m_ClipMediaLength);
}

void DecSubgraph::RefreshStillEffects() {
    size_t bytes = size_t(m_OutWidth) * size_t(m_OutHeight) * 4;
    if (!m_StillKept || !m_ShownBlock || !m_VideoOut.data3 || bytes == 0) return;
    {
        CLightLockHolder list(m_Effects.m_OuterLock);
        if (m_Effects.GetCount() == 0 && !m_StillEffected) return;
        m_StillEffected = m_Effects.GetCount() > 0;
    }
    std::memcpy(m_ShownBlock, m_VideoOut.data3, bytes);
    PictureSlot slot;
    ApplyEffects(m_ShownBlock, int64_t(m_MediaPosition.load()), m_VideoOut.requestFlag, slot);
    m_VideoOut.data = m_ShownBlock;
    m_VideoOut.format = slot.format;
    m_VideoOut.hasAlpha = slot.effectApplied;
}

void DecSubgraph::ShowFieldOffNormalSpeed(int64_t wanted) {
    float rate = m_Rate;
    if (m_StillPicture || m_FieldOrder == 0 || rate == 1.0f || !m_ShownBlock || !m_VideoOut.data4 ||
        m_VideoOut.format == PICFMT_PLANAR)
        return;
    int selection = m_FieldSelection;
    if (selection == 3) return;   // progressive: the frame as it is
    double c = EffectiveRate();
    double fd = m_MediaFrameDuration * 10000.0;
    double prev = double(m_VideoOut.startTime), next = prev + fd;
    double L = double(wanted) + c * fd / 20.0;
    int field = std::fabs(L - next) >= std::fabs(L - prev) ? 1 : 2;
    if (rate > 1.0f) field = 2;
    if (selection == 1 || selection == 2) field = selection;
    if (m_FieldOrder == 2) field = 3 - field;
    // Field 1 is made of the odd lines, field 2 of the even ones.
    InterpolateField(m_ShownBlock, m_VideoOut.data4, m_OutWidth * 4, m_OutWidth, m_OutHeight, field == 1 ? 0 : 1);
    m_VideoOut.data = m_VideoOut.data4;
}

void DecSubgraph::ApplyEffects(uint8_t*& block, int64_t time, uint8_t flag, PictureSlot& slot) {
    CLightLockHolder list(m_Effects.m_OuterLock);
    if (m_Effects.GetCount() == 0 || !m_EffectScratch) return;
    MediaBuffer picture;
    picture.data = block;
    picture.data2 = m_EffectScratch;
    picture.byteSize = m_BlockBytes;
    picture.format = MEDIA_FORMAT_ARGB32;
    picture.width = m_OutWidth;
    picture.height = m_OutHeight;
    picture.stride = m_OutWidth * 4;
    picture.sourceWidth = m_SourceWidth;
    picture.sourceHeight = m_SourceHeight;
    picture.sourceFormat = m_SourceFormat;
    picture.requestFlag = flag;
    picture.fieldMode = m_FieldMode;
    picture.frameDuration = int64_t(m_OutputFrameDuration.load());
    for (int32_t i = 0; i < m_Effects.GetCount(); ++i) ApplyClipEffect(time, m_Effects.GetAt(i), &picture);
    block = picture.data;
    m_EffectScratch = picture.data2;
    slot.format = picture.format;
    slot.effectApplied = picture.hasAlpha;
}

int DecSubgraph::OnVideoSample(IMediaSample* sample, int value) {
    REFERENCE_TIME start = 0, stop = 0;
    if (sample) {
        sample->GetTime(&start, &stop);
        if (start < 0 && stop <= 0) return 0;
    } else {
        m_VideoEosCount = 100;
        SetEvent(m_HandoffEvents[EV_VIDEO_READY]);
        return 0;
    }
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || !data || length <= 0) return -1;
    int generation = m_PictureGeneration;
    // The decoder's own picture, unconverted, or an RGB32 one it made opaque.
    PlanarPicture planes;
    bool planar = false, opaque = false;
    if (ComPtr<IQPictureSample> picture = QueryAs<IQPictureSample>(sample)) {
        planar = picture->GetPlanes(&planes) == S_OK;
        opaque = picture->IsOpaque() == S_OK;
    }

    // The picture's format; a change of size or a new project size lays the blocks out again.
    int projectW = m_ProjectWidth, projectH = m_ProjectHeight;
    bool projectChanged = projectW > 0 && projectH > 0 && (projectW != m_OutWidth || projectH != m_OutHeight);
    if (!m_PictureMemory || projectChanged || (!planar && length != m_SourceStride * m_SourceHeight)) {
        int width = 0, height = 0, stride = 0;
        uint32_t format = 0;
        if (!ReadVideoFormat(width, height, stride, format)) return -1;
        if (!m_PictureMemory || projectChanged || width != m_SourceWidth || height != m_SourceHeight ||
            stride != m_SourceStride || format != m_SourceFormat) {
            if (!PreparePictures(width, height, stride, format, generation)) return -1;
        }
    }
    // A short sample would be read past its end.
    if (!planar && length < m_SourceStride * m_SourceHeight) return -1;
    m_FramesReceived = m_FramesReceived + 1;
    m_LastSampleStart = start;

    int64_t mediaStart = m_SegmentStart + start;
    int64_t mediaStop = m_SegmentStart + (stop > start ? stop : start + int64_t(m_MediaFrameDuration * 10000.0));
    bool moving = !m_StillPicture;
    // A picture that ends before the frame being mixed can never be shown: drop it unconverted.
    if (moving && m_LastState == SOURCE_RUNNING && mediaStop <= int64_t(m_MediaPosition * EffectiveRate())) return 0;

    // A decoded picture with nothing drawn over it is kept, not copied: the
    // decoder's planes, converted once where the picture is shown (by the
    // mixer at the output size, by the multicam output at its cell's), or an
    // RGB32 picture that already is the one to deliver (the output's size, no
    // scaling). Pictures with effects, strobe or fields drawn are converted here.
    float clipAspect = m_ClipAspect, outAspect = m_OutputAspect;
    const bool plain = moving && m_StrobeCount == 0 && m_Effects.GetCount() == 0 &&
                       !(m_FieldOrder != 0 && m_Rate != 1.0f);
    bool keepSample = false;
    if (planar) {
        keepSample = plain && PlaceUnconverted(planes);
    } else {
        keepSample = plain && m_SourceFormat == PICFMT_RGB32 && !m_AlphaInRgb32 && m_SourceWidth == m_OutWidth &&
                     m_SourceHeight == m_OutHeight && m_SourceStride == m_SourceWidth * 4 &&
                     (m_AspectMode == 0 || clipAspect == 0.0f || std::fabs(clipAspect - outAspect) <= 0.01f) &&
                     (opaque || LooksOpaque(data, size_t(m_SourceWidth) * size_t(m_SourceHeight)));
    }
    uint8_t* block = nullptr;
    uint8_t flag = 0;   // of the mixer's last request
    bool wakeMixer = false;
    DWORD since = GetTickCount();
    for (;;) {
        {
            CLightLockHolder hold(m_FrameLock, 1);
            m_CallbackWaiting = false;
            if (generation != m_PictureGeneration) return 0;
            if (keepSample && m_ReadyCount < kQueuedPictures) {
                sample->AddRef();
                PictureSlot slot;
                slot.block = data;
                slot.start = mediaStart;
                slot.stop = mediaStop;
                slot.sample = sample;
                if (planar) {
                    slot.format = PICFMT_PLANAR;
                    slot.planes = planes;
                }
                m_Ready[m_ReadyCount++] = slot;
                wakeMixer = m_MixerWaiting;
                break;
            }
            if (!keepSample && m_FreeCount > 0) {
                block = m_FreeBlocks[--m_FreeCount];
                flag = m_VideoOut.requestFlag;
                break;
            }
            ResetEvent(m_HandoffEvents[EV_VIDEO_TAKEN]);
            m_CallbackWaiting = true;
        }
        int woke = WaitHandoff(m_HandoffEvents[EV_VIDEO_TAKEN], m_HandoffEvents[EV_VIDEO_FLUSH],
                               m_HandoffEvents[EV_VIDEO_STOP], 200);
        if (woke == 1) return 0;
        if (woke == 2) return -1;
        // While paused the queue waits for the mixer as a renderer would; while
        // running a mixer that stopped taking pictures costs this one.
        if (woke < 0 && m_LastState != SOURCE_PAUSED && Elapsed(since, DWORD(m_LongWait ? 4000 : 1000))) return 0;
    }

    if (keepSample) {
        if (wakeMixer) SetEvent(m_HandoffEvents[EV_VIDEO_READY]);
        return 0;
    }
    bool converted = false;
    if (planar) {
        // Into the intermediate block at the source's size, as the decoder would have delivered it.
        if (!m_Converter) m_Converter = GetConvInstance(-1, 1, nullptr, m_OutWidth, m_OutHeight, 0, 0);
        tagPicProps whole;
        whole.format = MEDIA_FORMAT_ARGB32;
        whole.width = m_SourceWidth;
        whole.height = m_SourceHeight;
        converted = m_Converter && m_VideoOut.data2 &&
                    m_Converter->Img_ConvertPlanes(&planes, m_VideoOut.data2, &whole, nullptr) == 0 &&
                    ConvertPicture(m_VideoOut.data2, block);
    } else {
        converted = ConvertPicture(data, block);
    }
    PictureSlot slot;
    slot.block = block;
    slot.start = mediaStart;
    slot.stop = mediaStop;
    if (converted && !moving) {
        // The still's effects are drawn when it is handed out, over this unaltered copy.
        CLightLockHolder hold(m_FrameLock, 1);
        if (generation == m_PictureGeneration && m_VideoOut.data3) {
            std::memcpy(m_VideoOut.data3, block, size_t(m_OutWidth) * size_t(m_OutHeight) * 4);
            m_StillKept = true;
        }
    } else if (converted) {
        ApplyEffects(block, EffectTime(mediaStart, mediaStop), flag, slot);
    }
    slot.block = block;
    {
        CLightLockHolder hold(m_FrameLock, 1);
        if (!converted || generation != m_PictureGeneration || m_ReadyCount >= kQueuedPictures) {
            m_FreeBlocks[m_FreeCount++] = block;
            return converted ? 0 : -1;
        }
        m_Ready[m_ReadyCount++] = slot;
        wakeMixer = m_MixerWaiting;
    }
    if (wakeMixer) SetEvent(m_HandoffEvents[EV_VIDEO_READY]);
    return 0;
}

int DecSubgraph::GetVideoFrame(MediaBuffer** out, int a, int b, int c, int d, uint8_t flag) {
    if (out) *out = nullptr;
    if (m_VideoStreamCount == 0) {
        ResetEvent(m_HandoffEvents[EV_VIDEO_READY]);
        return -1;
    }
    m_FramesServed = m_FramesServed + 1;
    double rate = EffectiveRate();
    bool running = m_LastState == SOURCE_RUNNING && !m_StillPicture && !m_Offline;
    int64_t wanted = int64_t(m_MediaPosition * rate);
    // Paused, the output does not wait for a picture (it shows the one held),
    // except briefly while scrubbing; running, it waits for the decoder.
    DWORD limit = running ? DWORD(VideoWaitLimit())
                  : m_Scrubbing ? (m_ScrubPositioned ? 200u : 4u)
                  : m_StillPicture ? 2u : 0u;
    if (m_Offline) limit = 0;
    DWORD since = GetTickCount();

    // The lock is held only briefly by the others; should one keep it, the
    // layer shows its last picture rather than hold up the whole mix.
    if (!m_FrameLock.TryLockFor(std::max<DWORD>(limit, 20), running ? 6 : 9)) return -1;
    if (m_Offline && m_StillKept && m_ProjectWidth > 0 && m_ProjectHeight > 0
        && (m_VideoOut.width != m_ProjectWidth || std::abs(m_VideoOut.height) != m_ProjectHeight))
        DrawOfflinePicture();
    // Wait, bounded, for the picture under the wanted time, or after a seek
    // for the first picture of the new position.
    for (;;) {
        bool covered = m_HasPicture && !m_PictureStale && m_VideoOut.stopTime > wanted + kTimeTolerance;
        for (int i = 0; i < m_ReadyCount; ++i)
            if (m_Ready[i].stop > wanted + kTimeTolerance) covered = true;
        bool have = running ? covered : ((m_HasPicture && !m_PictureStale) || m_ReadyCount > 0);
        if (have || m_VideoEosCount > 0) break;
        DWORD spent = GetTickCount() - since;
        if (spent >= limit) break;
        ResetEvent(m_HandoffEvents[EV_VIDEO_READY]);
        m_MixerWaiting = true;
        m_FrameLock.Unlock();
        int woke = WaitHandoff(m_HandoffEvents[EV_VIDEO_READY], m_HandoffEvents[EV_VIDEO_STOP],
                               m_HandoffEvents[EV_VIDEO_STOP], std::min<DWORD>(limit - spent, 50));
        if (!m_FrameLock.TryLockFor(std::max<DWORD>(limit, 20), running ? 6 : 9)) return -1;
        m_MixerWaiting = false;
        if (woke == 1) break;
    }

    // The latest picture that has begun by the wanted time; older ones go back to the free list.
    int chosen = -1;
    for (int i = 0; i < m_ReadyCount; ++i)
        if (m_Ready[i].start <= wanted + kTimeTolerance) chosen = i;
    if (chosen < 0 && (!m_HasPicture || m_PictureStale) && m_ReadyCount > 0) chosen = 0;
    if (chosen >= 0) {
        RecycleShown();
        m_ShownBlock = m_Ready[chosen].block;
        m_ShownSample = m_Ready[chosen].sample;
        if (m_Ready[chosen].format == PICFMT_PLANAR) {
            // The record of the planes stands for the picture; the sample holds them.
            m_ShownPlanes = m_Ready[chosen].planes;
            m_ShownBlock = reinterpret_cast<uint8_t*>(&m_ShownPlanes);
        }
        m_VideoOut.startTime = m_Ready[chosen].start;
        m_VideoOut.stopTime = m_Ready[chosen].stop;
        m_VideoOut.format = m_Ready[chosen].format;
        m_VideoOut.hasAlpha = m_Ready[chosen].effectApplied;
        m_LastFrameTime = m_Ready[chosen].start;
        for (int i = 0; i < chosen; ++i) Recycle(m_Ready[i]);
        int left = m_ReadyCount - chosen - 1;
        for (int i = 0; i < left; ++i) m_Ready[i] = m_Ready[chosen + 1 + i];
        m_ReadyCount = left;
        m_HasPicture = true;
        m_PictureStale = false;
        if (m_CallbackWaiting) SetEvent(m_HandoffEvents[EV_VIDEO_TAKEN]);
    }
    m_VideoOut.data = m_ShownBlock;
    if (!m_HasPicture || !m_VideoOut.data) {
        if (running && !m_Scrubbing) m_MediaPosition = m_MediaPosition + m_OutputFrameDuration;
        m_VideoOutputTime = int64_t(m_MediaPosition * rate);
        m_FrameLock.Unlock();
        return -1;
    }
    m_VideoOut.requestFlag = flag;
    // A picture drawn afresh for this frame (effects on a still, a field, a
    // strobe) counts as a new one, as does one taken from the queue.
    const bool stillEffects = m_StillPicture && [&] {
        CLightLockHolder list(m_Effects.m_OuterLock);
        return m_StillEffected || m_Effects.GetCount() > 0;
    }();
    const bool drawnAfresh = stillEffects ||
                             (!m_StillPicture && m_FieldOrder != 0 && m_Rate != 1.0f) || m_StrobeCount > 0;
    if (chosen >= 0 || drawnAfresh) ++m_PictureSerial;
    if (m_StillPicture) {
        RefreshStillEffects();
        // A still told to run moves its clock on, so its effects play.
        if (!m_isVideoOutInPause && m_State == SOURCE_RUNNING) running = true;
    } else {
        ShowFieldOffNormalSpeed(wanted);
    }
    if (running && !m_Scrubbing) m_MediaPosition = m_MediaPosition + m_OutputFrameDuration;
    m_VideoOutputTime = int64_t(m_MediaPosition * rate);
    if (m_StrobeCount > 0 && !m_StillPicture) ApplyStrobe();
    m_VideoOut.requestStart = a;
    m_VideoOut.requestStop = b;
    m_VideoOut.layerIndex = c;
    m_VideoOut.inPicture = d;
    m_VideoOut.requestFlag = flag;
    m_VideoOut.fieldMode = m_FieldMode;
    if (out) *out = &m_VideoOut;
    m_FrameHandedOut = true;
    return 0;
}

// Strobe: a picture is held for the strobe count of frames (from the work
// picture), optionally built from one of its fields. Under the frame lock.
void DecSubgraph::ApplyStrobe() {
    size_t bytes = size_t(m_OutWidth) * size_t(m_OutHeight) * 4;
    if (!m_VideoOut.data || !m_VideoOut.data3 || bytes == 0 || m_VideoOut.format == PICFMT_PLANAR) return;
    if (m_StrobeHold > 0) {
        std::memcpy(m_VideoOut.data, m_VideoOut.data3, bytes);
        m_StrobeHold = m_StrobeHold - 1;
        return;
    }
    m_StrobeHold = m_StrobeCount - 1;
    int field = m_StrobeField;
    if (field == 1 || field == 2) {
        InterpolateField(m_VideoOut.data, m_VideoOut.data3, m_OutWidth * 4, m_OutWidth, m_OutHeight, field == 1 ? 1 : 0);
        std::memcpy(m_VideoOut.data, m_VideoOut.data3, bytes);
    } else {
        std::memcpy(m_VideoOut.data3, m_VideoOut.data, bytes);
    }
}

int DecSubgraph::ReleaseVideoFrame() {
    // Only a frame handed out holds the lock; a stray release must not free it for someone else.
    if (!m_FrameHandedOut.exchange(false)) return 0;
    bool wake = m_CallbackWaiting;
    m_FrameLock.Unlock();
    if (wake) SetEvent(m_HandoffEvents[EV_VIDEO_TAKEN]);
    return 0;
}

int DecSubgraph::NextAudioFrameSamples() {
    double frame = m_OutputFrameDuration;
    double perFrame = frame > 0 ? 48000.0 * frame / 10000000.0 : 1920.0;
    // A seek on the control thread resets the fraction under the same lock.
    CLightLockHolder hold(m_AudioAccum.lock);
    m_AudioFraction += perFrame;
    int samples = int(std::floor(m_AudioFraction + 1e-9));
    m_AudioFraction -= samples;
    return samples;
}

int DecSubgraph::OnAudioSample(IMediaSample* sample, int value) {
    if (m_Rate != 1.0f) return 0;
    REFERENCE_TIME start = 0, stop = 0;
    if (sample) {
        sample->GetTime(&start, &stop);
        if (start < 0 && stop <= 0) return 0;
    }
    if (m_AudioDisabled) return 0;
    if (!sample) {
        m_AudioEosCount = 100;
        SetEvent(m_HandoffEvents[EV_AUDIO_READY]);
        return 0;
    }
    BYTE* data = nullptr;
    LONG length = sample->GetActualDataLength();
    if (FAILED(sample->GetPointer(&data)) || !data || length <= 0 || sample->GetSize() <= 0) return -1;
    m_AudioSamplesReceived = m_AudioSamplesReceived + 1;
    // Sound from before the seek target is cut off, not played early.
    LONG skip = 0;
    if (start < 0 && stop > start) {
        double perByte = double(stop - start) / double(length);
        skip = LONG(double(-start) / perByte) / kAudioBytesPerSample * kAudioBytesPerSample;
        if (skip > length) skip = length;
    }
    const BYTE* bytes = data + skip;
    int32_t count = length - skip;
    int64_t mediaStart = m_SegmentStart + std::max<int64_t>(start, 0);
    int generation = m_AudioGeneration;
    if (sample->IsDiscontinuity() == S_OK) m_DiscontinuityCount = m_DiscontinuityCount + 1;

    DWORD since = GetTickCount();
    for (;;) {
        {
            CLightLockHolder hold(m_AudioAccum.lock);
            if (generation != m_AudioGeneration) return 0;
            int32_t need = std::max<int32_t>(192000 / 2, 3 * count);
            if (m_AudioAccum.audioCapacity < need) {
                void* grown = std::realloc(m_AudioAccum.data, size_t(need));
                if (!grown) {
                    m_AudioAccum.audioFill = 0;
                    return -1;
                }
                m_AudioAccum.data = static_cast<uint8_t*>(grown);
                m_AudioAccum.audioCapacity = need;
            }
            if (m_AudioAccum.audioFill + count <= m_AudioAccum.audioCapacity) {
                if (m_AudioAccum.audioFill == 0) m_AudioHeadTime = mediaStart;
                std::memcpy(m_AudioAccum.data + m_AudioAccum.audioFill, bytes, size_t(count));
                m_AudioAccum.audioFill += count;
                break;
            }
            ResetEvent(m_HandoffEvents[EV_AUDIO_TAKEN]);
        }
        int woke = WaitHandoff(m_HandoffEvents[EV_AUDIO_TAKEN], m_HandoffEvents[EV_AUDIO_FLUSH],
                               m_HandoffEvents[EV_AUDIO_STOP], 200);
        if (woke == 1) return 0;
        if (woke == 2) return -1;
        if (woke < 0 && m_LastState != SOURCE_PAUSED && Elapsed(since, DWORD(m_LongWait ? 2000 : 1200))) return 0;
    }
    SetEvent(m_HandoffEvents[EV_AUDIO_READY]);
    return 0;
}

int DecSubgraph::GetAudioBuffer(MediaBuffer** out) {
    if (out) *out = nullptr;
    int state = m_LastState;
    bool silence = (state != SOURCE_RUNNING && !m_Scrubbing) || m_AudioDisabled || m_AudioRetryCount >= 8 ||
                   m_Rate != 1.0f;
    if (!silence && m_AudioStreamCount == 0) {
        ResetEvent(m_HandoffEvents[EV_AUDIO_READY]);
        return -1;
    }
    int samples = NextAudioFrameSamples();
    int32_t bytes = samples * kAudioBytesPerSample;
    m_AudioBytesPerFrame = bytes;
    auto ensure = [](MediaBuffer& b, int32_t size) {
        if (b.audioCapacity >= size) return true;
        void* grown = std::realloc(b.data, size_t(size));
        if (!grown) return false;
        b.data = static_cast<uint8_t*>(grown);
        b.audioCapacity = size;
        b.byteSize = size;
        return true;
    };
    auto describe = [&](MediaBuffer& b) {
        b.wave = MediaWaveFormat{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16};
        b.sampleRate = bytes;
        b.audioBytes = bytes;
        b.frameDuration = int64_t(m_OutputFrameDuration.load());
    };
    if (silence) {
        m_CuePending = 0;
        ResetEvent(m_HandoffEvents[EV_AUDIO_READY]);
        if (!ensure(m_AudioSilence, bytes)) return -1;
        std::memset(m_AudioSilence.data, 0, size_t(bytes));
        describe(m_AudioSilence);
        m_AudioSilence.audioFill = 0;
        if (out) *out = &m_AudioSilence;
        return 0;
    }

    // The first buffer after a run waits for the graph to start; later ones are due at once.
    DWORD patience = m_AudioBuffersDelivered == 0 ? 200 : 30;
    DWORD since = GetTickCount();
    for (;;) {
        {
            CLightLockHolder hold(m_AudioAccum.lock);
            int32_t fill = m_AudioAccum.audioFill;
            if (fill >= bytes || (m_AudioEosCount > 0 && fill > 0)) {
                if (!ensure(m_AudioOut, bytes)) return -1;
                int32_t take = std::min(fill, bytes);
                std::memcpy(m_AudioOut.data, m_AudioAccum.data, size_t(take));
                if (take < bytes) std::memset(m_AudioOut.data + take, 0, size_t(bytes - take));
                std::memmove(m_AudioAccum.data, m_AudioAccum.data + take, size_t(fill - take));
                m_AudioAccum.audioFill = m_Scrubbing ? 0 : fill - take;
                describe(m_AudioOut);
                m_AudioOut.startTime = m_AudioHeadTime;
                m_AudioOut.stopTime = m_AudioHeadTime + int64_t(samples) * 10000000 / 48000;
                m_AudioHeadTime = m_AudioOut.stopTime;
                m_AudioRetryCount = 0;
                m_AudioBuffersDelivered = m_AudioBuffersDelivered + 1;
                break;
            }
            ResetEvent(m_HandoffEvents[EV_AUDIO_READY]);
        }
        DWORD spent = GetTickCount() - since;
        if (spent >= patience || m_AudioEosCount > 0) {
            // Late sound: the previous buffer once more, and silence from the eighth time on.
            m_AudioRetryCount = m_AudioRetryCount + 1;
            if (!ensure(m_AudioOut, bytes)) return -1;
            describe(m_AudioOut);
            if (m_AudioEosCount > 0) std::memset(m_AudioOut.data, 0, size_t(bytes));
            break;
        }
        if (WaitHandoff(m_HandoffEvents[EV_AUDIO_READY], m_HandoffEvents[EV_AUDIO_STOP],
                        m_HandoffEvents[EV_AUDIO_STOP], patience - spent) == 1)
            break;
    }
    m_CuePending = 0;
    if (out) *out = &m_AudioOut;
    return 0;
}

int DecSubgraph::ReleaseAudioBuffer() {
    SetEvent(m_HandoffEvents[EV_AUDIO_TAKEN]);
    return 0;
}
