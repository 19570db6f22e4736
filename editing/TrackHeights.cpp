/*
 * Changes the heights of timeline tracks, either by a preset or by a drag, while holding the track
 * list's lock. Both ways write through one helper that reports whether the value differed, and the
 * reports are gathered into the result. SetTrackHeights stores its height as given; the limits of
 * 5 and 270 are applied in DraggedTrackHeight.
 */
#include "editing/TrackHeights.h"

#include "model/ComponentTypes.h"
#include "model/Track.h"

#include <algorithm>

namespace {

// Zero stands for a track type without a default; the expand and reset presets leave such tracks
// alone.
int DefaultOf(int32_t type, const TrackHeightDefaults& d)
{
    switch (type) {
    case TRACK_VIDEO: return d.video;
    case TRACK_AUDIO:
    case TRACK_DMX: return d.audio;
    case TRACK_EFFECT: return d.effect;
    default: return 0;
    }
}

bool IsMedia(int32_t type) { return type == TRACK_VIDEO || type == TRACK_AUDIO || type == TRACK_DMX; }

bool Set(CTrack* track, int height)
{
    if (track->height == height)
        return false;
    track->height = height;
    return true;
}

} // namespace

bool ApplyTrackHeightPreset(CTimeline* timeline, TrackHeightPreset preset, const TrackHeightDefaults& defaults)
{
    if (timeline == nullptr)
        return false;
    bool changed = false;
    CLightLockHolder hold(timeline->m_Tracks.m_OuterLock);
    for (int32_t i = 0; CTrack* track = timeline->m_Tracks.GetAt(i); ++i) {
        const int def = DefaultOf(track->type, defaults);
        switch (preset) {
        case TRACK_HEIGHTS_EXPAND_ALL:
            // A track taller than its default keeps its height: with a default of 30, a height of
            // 50 stays and 5 becomes 30.
            if (def > 0)
                changed |= Set(track, std::max<int>(+track->height, def));
            break;
        case TRACK_HEIGHTS_RESET:
            if (def > 0)
                changed |= Set(track, def);
            break;
        case TRACK_HEIGHTS_COLLAPSE_AUDIO:
            if (track->type == TRACK_AUDIO)
                changed |= Set(track, kMinTrackHeight);
            break;
        case TRACK_HEIGHTS_COLLAPSE_VIDEO:
            if (track->type == TRACK_VIDEO)
                changed |= Set(track, kMinTrackHeight);
            break;
        case TRACK_HEIGHTS_COLLAPSE_ALL:
            changed |= Set(track, kMinTrackHeight);
            break;
        }
    }
    return changed;
}

int DraggedTrackHeight(int startHeight, int startY, int currentY)
{
    // Moving down enlarges the track: from height 30, a drag from y 100 to 140 gives 70, while one
    // to 60 gives -10, which is raised to 5.
    return std::clamp(startHeight + (currentY - startY), kMinTrackHeight, kMaxTrackHeight);
}

bool SetTrackHeights(CTimeline* timeline, int track, int height, TrackResizeScope scope)
{
    if (timeline == nullptr)
        return false;
    CLightLockHolder hold(timeline->m_Tracks.m_OuterLock);
    CTrack* dragged = timeline->m_Tracks.GetAt(track);
    if (dragged == nullptr)
        return false;
    if (scope == TRACK_RESIZE_ONE)
        return Set(dragged, height);
    const int32_t type = dragged->type;
    bool changed = false;
    // The dragged track gets no special treatment here, so an effect track dragged with the media
    // scope keeps its own height.
    for (int32_t i = 0; CTrack* t = timeline->m_Tracks.GetAt(i); ++i)
        if (scope == TRACK_RESIZE_SAME_TYPE ? t->type == type : IsMedia(t->type))
            changed |= Set(t, height);
    return changed;
}
