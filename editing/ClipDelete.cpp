#include "editing/ClipDelete.h"

#include "editing/EditFrames.h"
#include "editing/TransitionPass.h"
#include "kernel/PlayKernel.h"
#include "model/Project.h"
#include "model/Track.h"
#include "timeline/EditState.h"

#include <vector>

namespace {

// The track kinds the editor shows; other tracks are not the editor's to change.
bool IsEditorTrack(const CTrack* track)
{
    return track != nullptr && track->type >= TRACK_VIDEO && track->type <= TRACK_DMX;
}

CComponentRange RangeOf(const CComponentList* clips, const CComponentRange* widen)
{
    CComponentRange range{0, 0};
    if (clips == nullptr || clips->GetCount() == 0)
        return widen != nullptr ? *widen : range;
    clips->GetTimeRange(&range, widen != nullptr ? widen->from : 0, widen != nullptr ? widen->to : 0);
    return range;
}

// The caller holds `to`'s outer lock.
void CopyList(const CComponentList* from, CComponentList* to)
{
    to->RemoveAll();
    if (from == nullptr)
        return;
    CLightLockHolder holdFrom(from->m_OuterLock);
    *to = *from;
}

} // namespace

bool FetchProjectTimeline(CProject* project, int64_t timelineId, CTimeline* copy)
{
    if (project == nullptr || copy == nullptr)
        return false;
    {
        CLightLockHolder hold(project->m_Timelines.m_OuterLock);
        if (project->m_Timelines.FindById(timelineId) == nullptr)
            return false;
    }
    copy->id = timelineId;
    project->GetTimeline(copy);
    return true;
}

void CommitTimelineEdit(CProject* project, PlayKernel* kernel, CTimeline* timeline, const CComponentRange* range)
{
    CComponentList changed;
    UpdateTimelineTransitions(timeline, range, &changed);
    project->SetTimeline(timeline);
    // The sound clips whose fades the pass changed may stand in other
    // timelines under the same ids.
    if (changed.GetCount() > 0)
        project->ReplaceComponents(&changed);
    if (kernel != nullptr)
        kernel->TimelineChanged();
}

int CollectLinkGroup(const CTimeline* timeline, int64_t id, int64_t linkedId, int32_t type, CComponentList* out)
{
    if (timeline == nullptr || out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        if (!IsEditorTrack(track))
            continue;
        std::vector<CComponent*> group;
        track->m_Components.CollectByIds(id, linkedId, type, &group);
        for (const CComponent* clip : group) {
            auto* copy = new CComponent;
            *copy = *clip;
            copy->m_TrackIndex = t;
            out->Add(copy);
        }
    }
    return out->GetCount();
}

int RemoveComponentsFromTimeline(CTimeline* timeline, const CComponentList* clips)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    CLightLockHolder holdClips(clips->m_OuterLock);
    int removed = 0;
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        if (!IsEditorTrack(track))
            continue;
        CComponentList& own = track->m_Components;
        for (int32_t i = 0; i < own.GetCount();) {
            CComponent* clip = own.GetAt(i);
            if (clip != nullptr && clips->FindById(clip->id) != nullptr) {
                own.DetachAt(i);
                delete clip;
                ++removed;
            } else {
                ++i;
            }
        }
    }
    return removed;
}

int RemoveProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* clips,
                            const CComponentRange* widen, const char* undoLabel)
{
    CTimeline timeline;
    if (!FetchProjectTimeline(project, timelineId, &timeline))
        return -1;
    if (undoLabel != nullptr)
        project->PushUndo(&timeline, undoLabel, 1);
    if (clips == nullptr)
        return 0;
    CComponentRange range;
    {
        CLightLockHolder hold(clips->m_OuterLock);
        range = RangeOf(clips, widen);
    }
    const int removed = RemoveComponentsFromTimeline(&timeline, clips);
    if (removed > 0)
        CommitTimelineEdit(project, kernel, &timeline, &range);
    return removed;
}

int CutProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* selected,
                         const CComponentList* unselected, const CComponentRange* widen)
{
    CTimeline probe;
    if (!FetchProjectTimeline(project, timelineId, &probe))
        return -1;
    {
        CLightLockHolder holdStatic(g_StaticClips.m_OuterLock);
        CLightLockHolder holdClipboard(g_ClipClipboard.m_OuterLock);
        CopyList(selected, &g_ClipClipboard);
        CopyList(unselected, &g_StaticClips);
    }
    {
        CLightLockHolder hold(g_DragValidClips.m_OuterLock);
        g_DragValidClips.RemoveAll();
    }
    return RemoveProjectComponents(project, kernel, timelineId, selected, widen, kCutUndoLabel);
}

int RippleDeleteComponent(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponent* current,
                          const CComponentRange* widen, CGapSpan* gap)
{
    CTimeline timeline;
    if (current == nullptr || !FetchProjectTimeline(project, timelineId, &timeline))
        return -1;
    CComponentList group;
    CollectLinkGroup(&timeline, current->id, current->linkedId, current->type, &group);
    if (group.FindById(current->id) == nullptr)
        return -1;
    project->PushUndo(&timeline, kRippleDeleteUndoLabel, 1);
    const CComponentRange range = RangeOf(&group, widen);
    const int removed = RemoveComponentsFromTimeline(&timeline, &group);
    CommitTimelineEdit(project, kernel, &timeline, &range);
    if (gap != nullptr) {
        gap->startFrame = static_cast<double>(EditFrameOf(current->start));
        gap->endFrame = static_cast<double>(EditFrameOf(current->stop));
        gap->track = current->m_TrackIndex;
    }
    return removed;
}

int SliceProjectComponents(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* clips,
                           int64_t timeMs, const CComponentRange* widen)
{
    CTimeline timeline;
    if (!FetchProjectTimeline(project, timelineId, &timeline))
        return -1;
    if (clips == nullptr || clips->GetCount() == 0)
        return 0;
    project->PushUndo(&timeline, kSliceUndoLabel, 1);
    CComponentRange range;
    {
        CLightLockHolder hold(clips->m_OuterLock);
        range = RangeOf(clips, widen);
    }
    const int split = SliceTimeline(&timeline, clips, timeMs);
    if (split > 0)
        CommitTimelineEdit(project, kernel, &timeline, &range);
    return split;
}

int RemoveProjectAudioOrVideo(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponentList* selected,
                              int32_t removedType)
{
    if (selected == nullptr || selected->GetCount() == 0)
        return 0;
    CTimeline timeline;
    if (!FetchProjectTimeline(project, timelineId, &timeline))
        return -1;
    project->PushUndo(&timeline, kRemoveAudioUndoLabel, 1);
    CComponentRange range;
    {
        CLightLockHolder hold(selected->m_OuterLock);
        range = RangeOf(selected, nullptr);
    }
    CComponentList removed;
    if (SeparateAudioVideo(&timeline, selected, removedType, &removed) > 0)
        CommitTimelineEdit(project, kernel, &timeline, &range);
    else if (kernel != nullptr)
        kernel->TimelineChanged();
    if (kernel != nullptr) {
        // The halves that stay are bound anew: unsynced, they play on their own.
        CLightLockHolder hold(selected->m_OuterLock);
        for (int32_t i = 0; CComponent* clip = selected->GetAt(i); ++i)
            if (removed.FindById(clip->id) == nullptr)
                kernel->ReleaseComponentPlayer(clip);
        kernel->Pause();
    }
    return removed.GetCount();
}
