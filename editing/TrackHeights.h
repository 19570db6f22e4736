#pragma once
// Track heights: the presets of the track menu and the heights a drag of a
// track header's grip gives.

#include "model/Timeline.h"

constexpr int kMinTrackHeight = 5;
constexpr int kMaxTrackHeight = 270;

enum TrackHeightPreset {
    TRACK_HEIGHTS_EXPAND_ALL,     // at least the default
    TRACK_HEIGHTS_RESET,          // the default
    TRACK_HEIGHTS_COLLAPSE_AUDIO,
    TRACK_HEIGHTS_COLLAPSE_VIDEO,
    TRACK_HEIGHTS_COLLAPSE_ALL,
};

struct TrackHeightDefaults {
    int video = 30;
    int audio = 30;    // audio and DMX tracks
    int effect = 20;
};

// True when a height changed.
bool ApplyTrackHeightPreset(CTimeline* timeline, TrackHeightPreset preset, const TrackHeightDefaults& defaults);

// The height a drag from startY to currentY (screen y) gives a track that was startHeight high.
int DraggedTrackHeight(int startHeight, int startY, int currentY);

enum TrackResizeScope {
    TRACK_RESIZE_ONE,          // the dragged track
    TRACK_RESIZE_SAME_TYPE,    // Ctrl: every track of its type
    TRACK_RESIZE_MEDIA,        // Shift: every video, audio and DMX track
};

// Gives `height` to the tracks of `scope` around track `track`; true when one changed.
bool SetTrackHeights(CTimeline* timeline, int track, int height, TrackResizeScope scope);
