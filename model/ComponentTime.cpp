/*
 * Moves the start and end of a component on the timeline and maps timeline times to media frames.
 * Times are stored in milliseconds, but edge moves are worked out in whole frames and converted
 * back. For audio and video, trim, duration and source length are media times: they are divided by
 * the speed to compare them with timeline positions, and multiplied by it on the way back.
 * SetTimelineOut and SetTimelineIn keep the speed and stop at the ends of the source, while
 * SetVarSpeedOut and SetVarSpeedIn keep the media range and change the speed. The remaining
 * methods report available lengths and refit key points to them.
 */
#include "model/Component.h"

#include "model/SaturatingCast.h"
#include "model/Timecode.h"

#include <algorithm>

namespace {

// A negative time counts as 0 ms.
int64_t FrameOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms < 0 ? 0 : ms);
    return tc.GetFrames();
}

double MsOf(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}

// Media frames to timeline frames and back; speed 0 converts nothing.
int64_t ToTimeline(int64_t mediaFrames, float speed)
{
    if (speed == 0.0f)
        return mediaFrames;
    // The offset is just under a half, so an exact half does not reach the next whole number: 101
    // media frames at speed 2 give 50.5 + 0.4999 = 50.9999 before the integer conversion.
    return SaturatingInt64(static_cast<double>(mediaFrames) / speed + 0.4999);
}

int64_t ToMedia(int64_t timelineFrames, float speed)
{
    if (speed == 0.0f)
        return timelineFrames;
    return SaturatingInt64(static_cast<double>(speed) * static_cast<double>(timelineFrames) + 0.4999);
}

bool IsAudioVideo(int32_t type) { return type == COMPONENT_VIDEO || type == COMPONENT_AUDIO; }

// For these the source length follows the edited length, so stretching the clip also stretches its
// effect keys.
bool TakesLengthAsSource(int32_t type, uint8_t live)
{
    return type == COMPONENT_IMAGE || type == COMPONENT_TITLE || type == COMPONENT_DMX || live != 0;
}

} // namespace

void CComponent::RefitEffectsTo(int64_t length)
{
    // Locks are taken from the outside in, first the effect list, then the key groups of one
    // effect at a time. A null from GetAt ends each loop.
    CLightLockHolder hold(m_Effects.m_OuterLock);
    for (int32_t i = 0; CEffect* effect = m_Effects.GetAt(i); ++i) {
        CLightLockHolder holdGroups(effect->m_KeyGroups.m_OuterLock);
        for (int32_t k = 0; CKeyGroup* group = effect->m_KeyGroups.GetAt(k); ++k)
            group->m_Points.StretchTo(length);
    }
}

// Moves the end with the start fixed and returns the resulting stop, which may differ from the
// request.
int64_t CComponent::SetTimelineOut(int64_t newOut)
{
    const float s = speed;
    int64_t n = FrameOf(static_cast<double>(newOut));
    const int64_t st = FrameOf(start);
    const int64_t sp = FrameOf(stop);
    // Asks for at least one frame after the start; the limits of the source are applied later.
    n = std::max(n, st + 1);

    if (!IsAudioVideo(type) || live != 0) {
        stop = MsOf(n);
        duration = MsOf(n - st);
        trimIn = 0;
        if (TakesLengthAsSource(type, live)) {
            sourceDuration = duration;
            RefitEffectsTo(SaturatingInt64(sourceDuration));
        }
        return SaturatingInt64(stop);
    }

    // From here on trim, duration and source length are in timeline frames, so they can be added
    // to st, sp and n directly.
    const int64_t T = ToTimeline(FrameOf(trimIn), s);
    const int64_t D = ToTimeline(FrameOf(duration), s);
    const int64_t S = ToTimeline(FrameOf(sourceDuration), s);
    if (reverse == 0) {
        // Playing forward, the end can go no further than the source left after the trim. At speed
        // 1 with st 100, T 10 and S 60, a request for 200 becomes 150, mediaEnd is 60 and the
        // duration 50 frames.
        n = std::min(n, S + st - T);
        const int64_t mediaEnd = std::min(n + T - st, S);
        duration = MsOf(ToMedia(mediaEnd - T, s));
        stop = MsOf(st + (mediaEnd - T));
    } else {
        // Played in reverse, the end of the clip shows the earliest media, so a later end uses up
        // the trim. At speed 1 with sp 140, T 10, D 40 and S 60, a request for 200 becomes 150,
        // used is 50 and the trim drops to 0.
        n = std::min(n, sp + T);
        const int64_t used = std::min(D + (n - sp), S);
        trimIn = MsOf(ToMedia(std::max<int64_t>(T + D - used, 0), s));
        duration = MsOf(ToMedia(used, s));
        stop = MsOf(n);
    }
    return SaturatingInt64(stop);
}

// Mirror of SetTimelineOut: the stop stays fixed and the resulting start is returned.
int64_t CComponent::SetTimelineIn(int64_t newIn)
{
    const float s = speed;
    int64_t n = FrameOf(static_cast<double>(newIn));
    const int64_t st = FrameOf(start);
    const int64_t sp = FrameOf(stop);
    n = std::min(n, sp - 1);

    if (!IsAudioVideo(type) || live != 0) {
        start = MsOf(n);
        duration = MsOf(sp - n);
        trimIn = 0;
        if (TakesLengthAsSource(type, live)) {
            sourceDuration = duration;
            RefitEffectsTo(SaturatingInt64(sourceDuration));
        }
        return SaturatingInt64(start);
    }

    const int64_t T = ToTimeline(FrameOf(trimIn), s);
    const int64_t D = ToTimeline(FrameOf(duration), s);
    const int64_t S = ToTimeline(FrameOf(sourceDuration), s);
    int64_t used;
    if (reverse == 0) {
        // Forward, the start can move back only as far as there is trimmed media before it. At
        // speed 1 with st 100, sp 150, T 10, D 50 and S 60, a request for 80 becomes 90, used is
        // 60 and the trim 0.
        n = std::max(n, st - T);
        used = std::min(sp - n, S);
        trimIn = MsOf(ToMedia(std::max<int64_t>(T + D - used, 0), s));
    } else {
        // In reverse the start shows the latest media, so the room is what lies behind the used
        // range, S - T - D, and the trim keeps its value.
        n = std::max(n, st + T + D - S);
        used = std::min(D + (st - n), S);
        if (trimIn < 0)
            trimIn = 0;
    }
    duration = MsOf(ToMedia(used, s));
    // The start is derived from used, not from n, so it still matches the duration when the source
    // length caps it.
    start = MsOf(sp - used);
    return SaturatingInt64(start);
}

// Fits the same media into a new timeline length: 4000 ms of media over 2000 ms of timeline gives
// speed 2. Types other than audio and video change their duration instead.
int64_t CComponent::SetVarSpeedOut(int64_t newOut)
{
    const int64_t st = FrameOf(start);
    const int64_t n = std::max(FrameOf(static_cast<double>(newOut)), st + 1);
    stop = MsOf(n);
    if (IsAudioVideo(type)) {
        // Uses the stop stored just above, so the speed matches the frame-aligned edge and not the
        // raw request.
        const double length = stop - start;
        speed = length != 0 ? static_cast<float>(duration / length) : 1.0f;
    } else {
        duration = MsOf(n - st);
        trimIn = 0;
    }
    return SaturatingInt64(stop);
}

int64_t CComponent::SetVarSpeedIn(int64_t newIn)
{
    const int64_t sp = FrameOf(stop);
    const int64_t n = std::min(FrameOf(static_cast<double>(newIn)), sp - 1);
    start = MsOf(n);
    if (IsAudioVideo(type)) {
        // The start must already be stored here, as the length is measured from it.
        const double length = stop - start;
        speed = length != 0 ? static_cast<float>(duration / length) : 1.0f;
    } else {
        duration = MsOf(sp - n);
        trimIn = 0;
    }
    return SaturatingInt64(start);
}

int64_t CComponent::GetAvailableTimelineLength() const
{
    // Speed 0 counts as 1, which avoids a division by zero and agrees with ToTimeline.
    const double s = speed == 0.0f ? 1.0 : static_cast<double>(speed);
    const double d = duration;
    const double source = sourceDuration;
    if (type == COMPONENT_IMAGE)
        return SaturatingInt64(d / s);
    if (type == COMPONENT_EFFECTEDIT)
        return SaturatingInt64(std::max(d / s, source / s));
    return SaturatingInt64(source / s);
}

// The same choice by type as GetAvailableTimelineLength, but in media time, without the speed.
int64_t CComponent::GetAvailableLength() const
{
    const double d = duration;
    const double source = sourceDuration;
    if (type == COMPONENT_IMAGE)
        return SaturatingInt64(d);
    if (type == COMPONENT_EFFECTEDIT)
        return SaturatingInt64(std::max(d, source));
    return SaturatingInt64(source);
}

int64_t CComponent::GetMediaFrame(double timelineTime) const
{
    const double s = speed;
    double media = trimIn + (timelineTime - start) * s;
    // In reverse the clip start maps to the end of the used media, where the following frame
    // begins. Half a frame less lands inside the last one: with 40 ms frames, trim 0 and duration
    // 400, the start gives 380 ms instead of 400.
    if (reverse != 0) {
        CTimecode oneFrame;
        oneFrame.SetFrames(1);
        const double halfFrame = oneFrame.GetMilliseconds() * 0.5;
        media = trimIn + duration - (timelineTime - start) * s - halfFrame;
    }
    return FrameOf(media);
}

int64_t CComponent::GetSourceTimecodeFrame(double timelineTime) const
{
    const double s = speed;
    double media = trimIn + (timelineTime - start) * s;
    if (reverse != 0) {
        CTimecode oneFrame;
        oneFrame.SetFrames(1);
        const double halfFrame = oneFrame.GetMilliseconds() * 0.5;
        media = trimIn + duration - (timelineTime - start) * s - halfFrame;
    }
    // The start timecode is added in milliseconds before the conversion, so the sum is turned into
    // frames once.
    return FrameOf(media + mediaStartTimecode);
}

int CComponent::FitEffectKeys()
{
    const int64_t length = GetAvailableTimelineLength();
    CLightLockHolder hold(m_Effects.m_OuterLock);
    for (int32_t i = 0; CEffect* effect = m_Effects.GetAt(i); ++i) {
        CLightLockHolder holdGroups(effect->m_KeyGroups.m_OuterLock);
        for (int32_t k = 0; CKeyGroup* group = effect->m_KeyGroups.GetAt(k); ++k) {
            // Points are stretched first, then the anchors are set to exactly 0 and the full
            // length.
            group->m_Points.StretchTo(length);
            group->m_Points.SetAnchorTimes(0, length);
        }
    }
    return 0;
}

int CComponent::ResetLevelEnvelope()
{
    m_LevelPoints.RemoveFades(nullptr);
    CLightLockHolder hold(m_LevelPoints.m_OuterLock);
    // The envelope spans the source in media time, so the speed plays no part.
    m_LevelPoints.SetAnchorTimes(0, SaturatingInt64(sourceDuration));
    return 0;
}
