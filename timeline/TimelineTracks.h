#pragma once
// The track window classes, one per track kind.

#include "timeline/TimelineBaseTrack.h"

class CTimelineVideoTrack : public CTimelineBaseTrack {
    DECLARE_DYNAMIC(CTimelineVideoTrack)
public:
    explicit CTimelineVideoTrack(CWnd* host);
    bool AcceptsComponentType(int clipType) override;
};

class CTimelineAudioTrack : public CTimelineBaseTrack {
    DECLARE_DYNAMIC(CTimelineAudioTrack)
public:
    explicit CTimelineAudioTrack(CWnd* host);
    void ApplyLevelPointDrag() override;
    void CommitLevelPoints() override;
};

class CTimelineEffectTrack : public CTimelineBaseTrack {
    DECLARE_DYNAMIC(CTimelineEffectTrack)
public:
    explicit CTimelineEffectTrack(CWnd* host);
    // The transition menu, wherever the release is: its items get no menu of their own.
    void OnRButtonUp(UINT flags, int x, int y) override;
};

class CTimelineDmxTrack : public CTimelineBaseTrack {
    DECLARE_DYNAMIC(CTimelineDmxTrack)
public:
    explicit CTimelineDmxTrack(CWnd* host);
    void ApplyLevelPointDrag() override;
    void CommitLevelPoints() override;
};

class CTimelineMovieTrack : public CTimelineBaseTrack {
    DECLARE_DYNAMIC(CTimelineMovieTrack)
public:
    explicit CTimelineMovieTrack(CWnd* host);
    // The movie bar has no menu of its own.
    void OnRButtonUp(UINT flags, int x, int y) override {}
};

class CTimelineSegmentTrack : public CTimelineBaseTrack {
    DECLARE_DYNAMIC(CTimelineSegmentTrack)
public:
    explicit CTimelineSegmentTrack(CWnd* host);
};

// The track window of a track kind shown in the editor view (video, audio,
// effect, DMX), or null for any other kind.
CTimelineBaseTrack* CreateTrackWindow(int32_t trackKind, CWnd* host);
