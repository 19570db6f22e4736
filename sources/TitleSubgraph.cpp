/*
 * Keeps a title clip's state and clock without any streaming: each command changes the members
 * directly and is finished when it returns. Open has to succeed first, since Run, Pause, CueStill,
 * Seek and GetPositions answer -1 until then. m_Lock serialises the commands, and m_PictureLock,
 * taken inside it, covers the picture block that CueStill builds and ResetPicture frees. Code that
 * needs both locks must take them in that order.
 */
#include "sources/TitleSubgraph.h"

#include "kernel/CompPlayerBind.h"
#include "model/Component.h"
#include "model/SystemUtils.h"
#include "model/Timecode.h"
#include "monitor/ThumbnailServer.h"
#include "platform/imageconverter/ImageConverter.h"
#include "platform/win32/File.h"
#include "sources/ClipEffects.h"
#include "sources/PlaceholderPicture.h"
#include "sources/SourceConverter.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Its pictures are drawn by the titler, never handed to the mixer: nothing of it ever changes there.
TitleSubgraph::TitleSubgraph() : MixSource(SOURCE_KIND_FILE) { m_CountsPictures = true; }

TitleSubgraph::~TitleSubgraph() {
    Close();
    FreeEffectResources();
    FreeTitlePicture();
}

// Under m_PictureLock.
void TitleSubgraph::FreeTitlePicture() {
    // data2 and data3 point into the block that starts at data, so one free releases all three;
    // they are nulled so that nothing points into it afterwards.
    if (m_TitlePicture.data) {
        void* block = m_TitlePicture.data;
        ::FreeBuffers(&block);
    }
    m_TitlePicture.data = m_TitlePicture.data2 = m_TitlePicture.data3 = nullptr;
    m_TitlePicture.Reset();
}

// Open (through TestTitleFile) and Close call this with m_Lock held, so it must not take that lock
// again: std::mutex is not recursive.
void TitleSubgraph::ResetPicture() {
    m_CurrentPosition = 0;
    m_StopPosition = 0;
    m_LastFrameTime = -1;
    m_PrevLastFrameTime = -1;
    m_MediaPosition = 0.0;
    m_PauseWord = 1;
    FreeEffectResources();
    CLightLockHolder hold(m_PictureLock, 1);
    FreeTitlePicture();
}

// The length of one frame in milliseconds: a default rate of 25 gives 40.0. A rate of 0 would
// divide by zero, so one frame is converted by CTimecode instead.
double TitleSubgraph::FrameMs() const {
    if (g_DefaultFrameRate != 0) return 1000.0 / g_DefaultFrameRate;
    CTimecode tc;
    tc.SetFrames(1);
    return tc.GetMilliseconds();
}

// Expects m_MediaPath to be filled in already. The old picture is dropped before the test, so it
// goes even when the new file is missing. Only the path's existence is tested; the file is not
// opened.
void TitleSubgraph::TestTitleFile() {
    m_CurrentPosition = 0;
    m_StopPosition = 0;
    m_VideoOutputTime = 0;
    m_MediaPosition = 0.0;
    ResetPicture();
    if (GetFileAttributesA(m_MediaPath) == INVALID_FILE_ATTRIBUTES) {
        SetOffline(6);
        m_Offline = 1;
        return;
    }
    m_Offline = 0;
    for (size_t i = 0; i < sizeof(m_TitlePath) - 1 && m_MediaPath[i]; ++i)
        m_TitlePath[i] = char(std::toupper(static_cast<unsigned char>(m_MediaPath[i])));
    m_VideoStreamCount = 1;
}

// The converter comes before the path is stored, so a failure returns -1 with the old path and
// m_Opened unchanged.
int TitleSubgraph::Open(const char* path, int fieldOrder, int fieldMode) {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_MediaFrameDuration = FrameMs();
    if (!EnsureSourceConverter(*this, fieldMode)) return -1;
    std::snprintf(m_MediaPath, sizeof(m_MediaPath), "%s", path ? path : "");
    m_FieldOrder = fieldOrder;
    m_OpenFieldMode = fieldMode;
    TestTitleFile();
    m_Opened = true;
    return 0;
}

int TitleSubgraph::Close() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_Opened) ResetPicture();
    m_Opened = false;
    m_State = SOURCE_STOPPED;
    return 0;
}

void TitleSubgraph::SetSuspended(int suspended) {
    if (m_Suspended != suspended) m_Suspended = suspended;
}

SourceState TitleSubgraph::GetState() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return SOURCE_STOPPED;
    // A still told to run keeps its picture paused but answers running.
    if (m_StillPicture && m_RequestedState == SOURCE_PAUSED && m_PauseWord == 0) return SOURCE_RUNNING;
    return SourceState(m_State.load());
}

int TitleSubgraph::Run(float rate) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_Rate = rate;
    m_StrobeHold = 0;
    m_StrobeHold2 = 0;
    m_PauseWord = 0;
    // A still is marked paused here while m_State says running; m_PauseWord 0 is what tells
    // GetState this apart from a real Pause, which sets it to 1.
    m_RequestedState = m_StillPicture ? SOURCE_PAUSED : SOURCE_RUNNING;
    m_State = SOURCE_RUNNING;
    return 0;
}

int TitleSubgraph::Pause() {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_PauseWord = 1;
    m_RequestedState = SOURCE_PAUSED;
    m_State = SOURCE_PAUSED;
    return 0;
}

// Works on a closed source too, and rewinds the clock but keeps the title picture, which goes at
// the next cue, Open or Close.
int TitleSubgraph::RequestStop() {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_CurrentPosition = 0;
    m_VideoOutputTime = 0;
    m_MediaPosition = 0.0;
    m_LastFrameTime = -1;
    m_PauseWord = 1;
    m_StrobeHold = 0;
    m_RequestedState = SOURCE_STOPPED;
    m_State = SOURCE_STOPPED;
    return 0;
}

// Returns -1 only for a null argument or a closed source. Failing to make the picture still
// answers 0, with the clip cued and paused.
int TitleSubgraph::CueStill(CComponent* clip, CompPlayerBind* binding, double timeMs) {
    if (!clip || !binding) return -1;
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_Rate = clip->speed;
    m_RangeOffset = int64_t(timeMs);
    LoadEffectResources();
    m_PauseWord = 1;
    m_RequestedState = SOURCE_PAUSED;
    m_State = SOURCE_PAUSED;
    // Width and height are taken as a pair: 1920 x 0 gives 720 x 576, not 1920 x 576.
    int width = m_ProjectWidth > 0 && m_ProjectHeight > 0 ? int(m_ProjectWidth) : 720;
    int height = m_ProjectWidth > 0 && m_ProjectHeight > 0 ? int(m_ProjectHeight) : 576;
    CLightLockHolder picture(m_PictureLock, 1);
    FreeTitlePicture();
    // Without the thumbnail service, or its picture, the title picture stays empty.
    if (width > 16384 || height > 16384) return 0;
    // With both sides at most 16384 the product is at most 1,073,741,824, which fits in int32_t.
    int32_t bytes = width * height * 4;
    void* block = AllocBuffers(3, bytes, 0, 32);
    if (!block) return 0;
    // Rounds a picture up to a multiple of 32 bytes, the distance between the three in the block:
    // 718 x 575 needs 1,651,400 bytes and gets 1,651,424.
    size_t stride = (size_t(bytes) + 31) / 32 * 32;
    uint8_t* data = static_cast<uint8_t*>(block);
    std::memset(data, 0, stride * 3);
    if (!DrawPlaceholderPicture(m_Converter, THUMBNAIL_PLACEHOLDER_OFFLINE, data, width, height)) {
        ::FreeBuffers(&block);
        return 0;
    }
    // The third picture is copied only after the drawing succeeded; the second stays zeroed.
    std::memcpy(data + stride * 2, data, size_t(bytes));
    // The members are filled in last, so each early return above leaves the picture empty, as
    // FreeTitlePicture left it.
    m_TitlePicture.data = data;
    m_TitlePicture.data2 = data + stride;
    m_TitlePicture.data3 = data + stride * 2;
    m_TitlePicture.width = m_TitlePicture.sourceWidth = width;
    m_TitlePicture.height = m_TitlePicture.sourceHeight = height;
    m_TitlePicture.format = m_TitlePicture.sourceFormat = m_TitlePicture.workFormat = MEDIA_FORMAT_ARGB32;
    m_TitlePicture.stride = m_TitlePicture.sourceStride = width * 4;
    m_TitlePicture.byteSize = m_TitlePicture.audioBytes = bytes;
    return 0;
}

// The target is stored as it is, and only m_VideoOutputTime is scaled by the rate. At rate 2.0 and
// 40 ms a frame, target 10,000,000 gives output time 20,000,000 and m_PrevLastFrameTime
// 10,400,000.
int TitleSubgraph::Seek(int64_t target, int, int, int tag) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_SeekCount = m_SeekCount + 1;
    m_SeekTarget = target;
    m_SeekTag = tag;
    double r = m_Rate > 0.0f ? double(m_Rate) : 1.0;
    m_MediaPosition = double(target);
    m_VideoOutputTime = int64_t(double(target) * r);
    m_LastFrameTime = target;
    m_PrevLastFrameTime = target + int64_t(m_MediaFrameDuration * 10000.0);
    return 0;
}

// The current position is what Seek stored, already unscaled, while the stop is the duration
// divided by the rate: 100,000,000 at rate 2.0 answers 50,000,000. Either pointer may be null.
int TitleSubgraph::GetPositions(int64_t* current, int64_t* stop) {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (!m_Opened) return -1;
    m_PositionRequests = m_PositionRequests + 1;
    double r = m_Rate > 0.0f ? double(m_Rate) : 1.0;
    if (current) *current = int64_t(m_MediaPosition.load());
    if (stop) *stop = int64_t(double(m_MediaDuration.load()) / r);
    return 0;
}

int TitleSubgraph::ApplyClipEffect(int64_t time, CEffect* effect, MediaBuffer* picture) {
    ClipEffectContext context;
    context.converter = m_Converter;
    context.fieldMode = m_OpenFieldMode;
    context.frameDurationMs = m_MediaFrameDuration;
    context.effectPicture = &m_EffectPicture;
    // The leading :: is needed, as the plain name would find this member instead of the free
    // function.
    return ::ApplyClipEffect(context, time, effect, picture);
}
