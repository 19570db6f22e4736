/*
 * Edits clips on a copy of a timeline and writes that copy back, with helpers that gather, find
 * and replace the clips involved. RunClipEdit hands the working copy to the caller's function and,
 * if that accepts, takes the undo, transition, write-back and kernel steps in that order. The
 * collecting functions append separate copies tagged with their track index; WriteClipsToTimeline
 * matches clips by id and can use the tag to carry them between tracks. Where a function locks
 * both a clip list and a timeline's tracks, the list comes first.
 */
#include "editing/ClipMoveEdit.h"

#include "editing/TransitionPass.h"
#include "kernel/PlayKernel.h"
#include "model/Project.h"
#include "model/Track.h"

#include <vector>

namespace {

void AppendCopy(CComponentList* out, const CComponent& clip, int32_t track)
{
    auto* copy = new CComponent;
    *copy = clip;
    copy->m_TrackIndex = track;
    out->Add(copy);
}

} // namespace

double ClipEndMs(const CComponent& clip)
{
    // Speed divides the duration: start 1000, duration 4000 and speed 2 end at 3000. Counting 0 as
    // 1 avoids a division by zero.
    const double speed = clip.speed == 0.0f ? 1.0 : static_cast<double>(clip.speed);
    return clip.start + clip.duration / speed;
}

int RunClipEdit(CProject* project, PlayKernel* kernel, int64_t timelineId, const char* label,
                const CComponentRange* range, const std::function<bool(CTimeline&)>& edit, CTimeline* result)
{
    if (project == nullptr)
        return -1;
    {
        CLightLockHolder hold(project->m_Timelines.m_OuterLock);
        if (project->m_Timelines.FindById(timelineId) == nullptr)
            return -1;
    }
    // Fresh from the project: what changed meanwhile elsewhere (a volume from
    // the meters) is neither lost nor restored stale by undo.
    CTimeline before;
    before.id = timelineId;
    project->GetTimeline(&before);
    CTimeline work;
    // `before` stays as read for the undo entry while `edit` changes only `work`, so a declined
    // edit returns with nothing pushed or written.
    work = before;
    if (!edit(work))
        return 0;
    if (label != nullptr)
        project->PushUndo(&before, label, 1);
    CComponentList changed;
    // Runs ahead of SetTimeline so that the transition changes made to `work` are stored with the
    // edit.
    UpdateTimelineTransitions(&work, range, &changed);
    project->SetTimeline(&work);
    // The sound clips the pass changed may stand in other timelines under the same id.
    if (changed.GetCount() > 0)
        project->ReplaceComponents(&changed);
    if (kernel != nullptr)
        kernel->TimelineChanged();
    if (result != nullptr) {
        // Read again from the project after ReplaceComponents, not copied from `work`.
        result->id = timelineId;
        project->GetTimeline(result);
    }
    return 1;
}

int WriteClipsToTimeline(CTimeline* timeline, CComponentList* clips, bool moveTracks)
{
    if (timeline == nullptr || clips == nullptr)
        return 0;
    CLightLockHolder holdClips(clips->m_OuterLock);
    CLightLockHolder holdTracks(timeline->m_Tracks.m_OuterLock);
    const int32_t trackCount = timeline->m_Tracks.GetCount();
    // Moves are made after the walk, so that no clip is met twice.
    std::vector<std::pair<CComponent*, int32_t>> moves;
    int written = 0;
    for (int32_t t = 0; t < trackCount; ++t) {
        CTrack* track = timeline->m_Tracks.GetAt(t);
        CComponentList& own = track->m_Components;
        for (int32_t j = 0; j < own.GetCount();) {
            CComponent* clip = own.GetAt(j);
            const CComponent* edited = clip != nullptr ? clips->FindById(clip->id) : nullptr;
            // Clips without a counterpart in `clips` stay as they are; entries whose id is not in
            // the timeline add nothing to the count.
            if (edited == nullptr) {
                ++j;
                continue;
            }
            *clip = *edited;
            ++written;
            const int32_t target = edited->m_TrackIndex;
            if (moveTracks && target != t && target >= 0 && target < trackCount) {
                // The next clip slides into slot j, so j must not advance. The detached clip
                // belongs to no track until the loop over `moves` adds it; added at once, a clip
                // going from track 0 to 1 would be met again at t = 1.
                own.DetachAt(j);
                moves.emplace_back(clip, target);
                continue;
            }
            // The assignment above also copied the index from `edited`; a clip that stays, even
            // because its target is out of range, gets its real track back.
            clip->m_TrackIndex = t;
            ++j;
        }
    }
    for (auto& [clip, target] : moves) {
        clip->m_TrackIndex = target;
        timeline->m_Tracks.GetAt(target)->m_Components.Add(clip);
    }
    return written;
}

int CollectLinkGroup(const CTimeline* timeline, int64_t id, int64_t id2, int32_t type, CComponentList* out)
{
    if (timeline == nullptr || out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    CLightLockHolder holdTracks(timeline->m_Tracks.m_OuterLock);
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i) {
            // The test against 0 keeps an `id` of 0 from matching every unlinked clip.
            const bool member = c->id == id || (c->linkedId != 0 && c->linkedId == id) ||
                                (id2 != 0 && (c->id == id2 || c->linkedId == id2));
            // With a type given, only unsynced clips of another type drop out; synced members stay
            // whatever their type.
            if (!member || (type != 0 && c->unsynced != 0 && c->type != type))
                continue;
            AppendCopy(out, *c, t);
        }
    return out->GetCount();
}

int CollectClipsNotIn(const CTimeline* timeline, const CComponentList* exclude, CComponentList* out)
{
    if (timeline == nullptr || exclude == nullptr || out == nullptr)
        return -1;
    CLightLockHolder holdExclude(exclude->m_OuterLock);
    CLightLockHolder holdOut(out->m_OuterLock);
    CLightLockHolder holdTracks(timeline->m_Tracks.m_OuterLock);
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            if (exclude->FindById(c->id) == nullptr)
                AppendCopy(out, *c, t);
    return out->GetCount();
}

void CopyClipList(CComponentList* to, CComponentList* from)
{
    if (to == nullptr || from == nullptr)
        return;
    // Going through `taken` means the two locks are never held together, so copies running in
    // opposite directions cannot deadlock here.
    CComponentList taken;
    {
        CLightLockHolder hold(from->m_OuterLock);
        taken = *from;
    }
    CLightLockHolder hold(to->m_OuterLock);
    *to = taken;
}

CComponent* FindTimelineClip(const CTimeline* timeline, int64_t id, int32_t* trackIndex)
{
    if (timeline == nullptr)
        return nullptr;
    // Takes no lock and returns the timeline's own clip, not a copy; `trackIndex` is left unset
    // when nothing is found.
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        if (CComponent* c = track->m_Components.FindById(id)) {
            if (trackIndex != nullptr)
                *trackIndex = t;
            return c;
        }
    return nullptr;
}
