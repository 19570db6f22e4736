/*
 * Gives each kind of track window its colours and, for some kinds, a zero margin or a header or
 * icons switched off, through constructors that set members of the shared base class.
 * CreateTrackWindow picks the class from a track's kind for the timeline view. The audio and DMX
 * tracks also pass a level point drag and its commit on to their items under the item lock.
 */
#include "timeline/TimelineTracks.h"

#include "app/ColorScheme.h"
#include "model/Component.h"
#include "timeline/ComponentBase.h"

IMPLEMENT_DYNAMIC(CTimelineVideoTrack, CTimelineBaseTrack)
IMPLEMENT_DYNAMIC(CTimelineAudioTrack, CTimelineBaseTrack)
IMPLEMENT_DYNAMIC(CTimelineEffectTrack, CTimelineBaseTrack)
IMPLEMENT_DYNAMIC(CTimelineDmxTrack, CTimelineBaseTrack)
IMPLEMENT_DYNAMIC(CTimelineMovieTrack, CTimelineBaseTrack)
IMPLEMENT_DYNAMIC(CTimelineSegmentTrack, CTimelineBaseTrack)

CTimelineVideoTrack::CTimelineVideoTrack(CWnd* host) : CTimelineBaseTrack(host) { m_TrackColor = COLOR_BK_TEXT_VIDEO; }

bool CTimelineVideoTrack::AcceptsComponentType(int clipType)
{
    // COMPONENT_NONE is let through as well, so a query without a definite clip type is not
    // refused.
    return clipType == COMPONENT_NONE || clipType == COMPONENT_VIDEO || clipType == COMPONENT_IMAGE ||
           clipType == COMPONENT_TITLE || clipType == COMPONENT_LIVE;
}

CTimelineAudioTrack::CTimelineAudioTrack(CWnd* host) : CTimelineBaseTrack(host) { m_TrackColor = COLOR_BK_TEXT_AUDIO; }

void CTimelineAudioTrack::ApplyLevelPointDrag()
{
    // Held over the whole loop, so the list cannot change under it for code that takes the same
    // lock.
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->ApplyLevelPointDrag();
}

void CTimelineAudioTrack::CommitLevelPoints()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->CommitLevelPoints();
}

CTimelineEffectTrack::CTimelineEffectTrack(CWnd* host) : CTimelineBaseTrack(host)
{
    m_TrackColor = COLOR_BK_TEXT_EFFECT;
    m_HeaderColor = COLOR_BK_TEXT_EFFECT;
    m_IconsShown = 0;
}

CTimelineDmxTrack::CTimelineDmxTrack(CWnd* host) : CTimelineBaseTrack(host) { m_TrackColor = RGB(102, 102, 102); }

void CTimelineDmxTrack::ApplyLevelPointDrag()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->ApplyLevelPointDrag();
}

void CTimelineDmxTrack::CommitLevelPoints()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->CommitLevelPoints();
}

CTimelineMovieTrack::CTimelineMovieTrack(CWnd* host) : CTimelineBaseTrack(host)
{
    m_TrackColor = COLOR_BK_TEXT_MOVIE;
    m_HeaderColor = COLOR_BK_TEXT_MOVIE;
    m_Margin = 0;
    m_HeaderShown = 0;
}

CTimelineSegmentTrack::CTimelineSegmentTrack(CWnd* host) : CTimelineBaseTrack(host)
{
    m_TrackColor = COLOR_BK_TEXT_SEGMENTS;
    m_HeaderColor = COLOR_BK_TEXT_EFFECT;
    m_Margin = 0;
    m_HeaderShown = 0;
}

// The caller owns the returned window; the timeline view frees it in DeleteTrackWindows. Movie and
// segment tracks have no case here and must be constructed directly.
CTimelineBaseTrack* CreateTrackWindow(int32_t trackKind, CWnd* host)
{
    switch (trackKind) {
    case TRACK_VIDEO: return new CTimelineVideoTrack(host);
    case TRACK_AUDIO: return new CTimelineAudioTrack(host);
    case TRACK_EFFECT: return new CTimelineEffectTrack(host);
    case TRACK_DMX: return new CTimelineDmxTrack(host);
    default: return nullptr;
    }
}
