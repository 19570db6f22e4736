// The editor view keeps its timeline sound: dissolves follow the overlaps,
// added clips join their tracks, invalid clips go, missing media shows, and
// the kernel rebuilds the sources of changed clips.

#include "timeline/TimelineView.h"

#include "editing/AudioFades.h"
#include "editing/ComponentUpkeep.h"
#include "editing/OfflineMedia.h"
#include "editing/TransitionPass.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Track.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/VUMeterView.h"
#include "timeline/EditState.h"

#include <algorithm>

namespace {

constexpr const char* kInvalidClipsText = "Invalid objects detected.... removed.";
constexpr const char* kInvalidClipsCaption = "Warning";

void RefreshMeters()
{
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
}

} // namespace

// Works in two ways. With `commit` it reads the project's timeline first, then stores the result,
// tells the kernel and reloads the view. Without it only m_Timeline changes and the caller stores
// it. AddComponents and RemoveInvalidComponents need the second way, since reading the project
// again would wipe out their unsaved changes.
int CTimelineView::UpdateTransitions(BOOL commit, const CComponentRange* range)
{
    CComponentList changed;
    if (commit && g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    {
        CLightLockHolder hold(m_Timeline.m_Lock);
        UpdateTimelineTransitions(&m_Timeline, range, &changed);
    }
    if (!commit || !g_pProject)
        return 0;
    g_pProject->SetTimeline(&m_Timeline);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    RefreshMeters();
    if (changed.GetCount() > 0) {
        // The sound clips may stand in other timelines under the same id.
        g_pProject->ReplaceComponents(&changed);
        // ReplaceComponents has just changed clips in the project, so the working copy is read
        // again before the view reloads from it.
        g_pProject->GetTimeline(&m_Timeline);
    }
    ReloadTimeline(TRUE);
    return 0;
}

int CTimelineView::ApplyAutoAudioDissolve(CComponentList* clips, CComponentList* changed, const CComponentRange* range)
{
    // The leading :: picks the free function. Without it the name would find this method, which
    // takes no timeline.
    return ::ApplyAutoAudioDissolve(&m_Timeline, clips, changed, range);
}

// Adds the clips to a fresh copy of the project's timeline, brings the transitions in their range
// up to date and stores both in one go. Returns what AddComponentsToTimeline reports, or 0 for a
// null or empty list.
int CTimelineView::AddComponents(CComponentList* clips, BOOL newIds)
{
    if (clips == nullptr)
        return 0;
    CComponentRange range{0, 0};
    {
        CLightLockHolder hold(clips->m_OuterLock);
        if (clips->GetCount() == 0)
            return 0;
        // The edit's own range may reach beyond the clips it adds.
        clips->GetTimeRange(&range, static_cast<int64_t>(g_DragContext.rangeStart),
                            static_cast<int64_t>(g_DragContext.rangeEnd));
    }
    // The copy is refreshed before the clips go in. Doing it later would lose them, and leaving it
    // out could store an old state over newer edits.
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    int added;
    {
        CLightLockHolder hold(m_Timeline.m_Lock);
        added = AddComponentsToTimeline(&m_Timeline, clips, newIds != FALSE, g_pPlayKernel);
    }
    // Runs after the block above has let go of m_Timeline.m_Lock, which UpdateTransitions takes
    // itself.
    UpdateTransitions(FALSE, &range);
    if (g_pProject) {
        g_pProject->SetTimeline(&m_Timeline);
        if (g_pPlayKernel)
            g_pPlayKernel->TimelineChanged();
        RefreshMeters();
    }
    ReloadTimeline(TRUE);
    return added;
}

int CTimelineView::RemoveInvalidComponents()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    // The length is noted beforehand because the check can change it even when it removes no clip.
    const double length = m_Timeline.length;
    int removed;
    {
        CLightLockHolder hold(m_Timeline.m_Lock);
        removed = ::RemoveInvalidComponents(&m_Timeline);
    }
    if (removed > 0) {
        const CComponentRange start{0, 0};
        UpdateTransitions(FALSE, &start);
    }
    // A timeline that grew to hold its clips is stored as well: the kernel
    // plays the project's length.
    if ((removed > 0 || m_Timeline.length != length) && g_pProject) {
        g_pProject->SetTimeline(&m_Timeline);
        if (g_pPlayKernel)
            g_pPlayKernel->TimelineChanged();
        RefreshMeters();
    }
    // The box waits for an answer, so it comes after the cleaned timeline has been stored and the
    // kernel told.
    if (removed > 0)
        ::MessageBox(GetSafeHwnd(), kInvalidClipsText, kInvalidClipsCaption, MB_OK | MB_ICONWARNING);
    return removed;
}

// Marks missing media on a throwaway copy and passes the marked clips to the track windows.
// Returns -1 without a project, otherwise the result of the check.
int CTimelineView::CheckOfflineMedia()
{
    if (!g_pProject)
        return -1;
    g_pProject->GetTimeline(&m_Timeline);
    // The marks go to the clip items only: the working copy is what edits
    // store, and a drive away for a moment must not leave the saved
    // timeline offline.
    CTimeline checked;
    checked = m_Timeline;
    const int offline = ::CheckOfflineMedia(&checked);
    CComponentList marked;
    {
        CLightLockHolder hold(checked.m_Tracks.m_OuterLock);
        for (int32_t t = 0; CTrack* track = checked.m_Tracks.GetAt(t); ++t)
            while (track->m_Components.GetCount() > 0) {
                // The clip moves from the track to `marked`. It is detached and not deleted,
                // because both lists would otherwise hold the same clip. Taking index 0 each time
                // works since the rest move up.
                marked.Add(track->m_Components.GetAt(0));
                track->m_Components.DetachAt(0);
            }
    }
    UpdateTrackComponents(&marked);
    InvalidateAllItems();
    return offline;
}

int CTimelineView::MarkOfflineComponents(CComponentList* clips) { return ::MarkOfflineComponents(clips); }

// Releases the clips' players so that the kernel has to build their sources anew. A null list
// gives -1, while a missing kernel is no error and gives 0.
int CTimelineView::RestartComponentSources(CComponentList* clips)
{
    if (clips == nullptr)
        return -1;
    if (!g_pPlayKernel)
        return 0;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i)
        g_pPlayKernel->ReleaseComponentPlayer(clip);
    return 0;
}

// Goes further than RestartComponentSources: the thumbnails of each clip's file are dropped as
// well. Either part works without the other, so thumbnails are refreshed even when there is no
// kernel.
int CTimelineView::ReloadComponentMedia(CComponentList* clips)
{
    if (clips == nullptr)
        return -1;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i) {
        if (g_pPlayKernel)
            g_pPlayKernel->ReleaseComponentPlayer(clip);
        // A clip with an empty path has no file whose thumbnails could be dropped.
        if (g_pThumbnailServer && clip->mediaPath[0] != 0)
            g_pThumbnailServer->InvalidateFile(clip->mediaPath, FALSE);
    }
    return 0;
}

// Restarts images and titles only; the players of other clips are left alone. Here a missing
// kernel gives -1, unlike in RestartComponentSources.
int CTimelineView::RestartStillSources(CComponentList* clips)
{
    if (clips == nullptr || !g_pPlayKernel)
        return -1;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i)
        if (clip->type == COMPONENT_IMAGE || clip->type == COMPONENT_TITLE)
            g_pPlayKernel->ReleaseComponentPlayer(clip);
    return 0;
}

// Gives the clip's range joined with from..to. Equal bounds mean that there is nothing to join: a
// clip from 500 to 900 with 200 and 700 gives 200 to 900, but with 0 and 0 it stays 500 to 900.
int CTimelineView::GetEditRange(const CComponent* clip, CComponentRange* out, int64_t from, int64_t to)
{
    if (out == nullptr || clip == nullptr)
        return -1;
    out->from = static_cast<int64_t>(clip->start);
    out->to = static_cast<int64_t>(clip->stop);
    if (from != to) {
        out->from = std::min(out->from, from);
        out->to = std::max(out->to, to);
    }
    return 0;
}
