/*
 * Copies timelines, repositories, tracks and clips between the project's own lists and the
 * callers' working copies, and answers queries over those lists. In the exchanges by id a getter
 * overwrites the caller's object and a setter the project's; an id that is not found changes
 * neither, and the answer is still 0. Locks on timelines go from the outside in: first the outer
 * lock of m_Timelines, then a TimelineTraversal for the timeline being read or changed. Many walks
 * go through ForEachTrack, whose visitor decides whether the search goes on. Setters of whole
 * objects, markers and clips raise m_Modified; those of the cursor and the faders do not.
 */
#include "model/Project.h"

#include "model/RecordText.h"

#include <algorithm>
#include <strings.h>

namespace {

// The second and third locks of every traversal, taken under the list's
// outer lock: the timeline's lock, then the outer lock of its track list.
class TimelineTraversal {
public:
    // Locking changes the lock object, so const is cast away here to let the const queries lock a
    // timeline they only read.
    explicit TimelineTraversal(const CTimeline* timeline)
        : m_Timeline(const_cast<CTimeline&>(*timeline).m_Lock),
          m_Tracks(const_cast<CTimeline&>(*timeline).m_Tracks.m_OuterLock) {}
private:
    // Members are built in the order of their declaration, so this order is the locking order, and
    // destruction releases them in reverse. Swapping the two lines would reverse the order for
    // every traversal.
    CLightLockHolder m_Timeline;
    CLightLockHolder m_Tracks;
};

// Calls visit(timeline, trackIndex, track) for every track of every timeline
// of the list, whose outer lock the caller holds; stops when visit answers false.
template <class Visit>
void ForEachTrack(const CTimelineList& timelines, Visit visit)
{
    for (int32_t t = 0; t < timelines.GetCount(); ++t) {
        CTimeline* timeline = timelines.GetAt(t);
        if (timeline == nullptr)
            continue;
        // Lives for one round of the loop, so a timeline's locks are released before the next
        // timeline's are taken.
        TimelineTraversal locks(timeline);
        for (int32_t i = 0; i < timeline->m_Tracks.GetCount(); ++i) {
            CTrack* track = timeline->m_Tracks.GetAt(i);
            // A false answer ends the whole walk, not just this timeline. Null tracks are passed
            // over without a call, so visitors may use the track unchecked.
            if (track != nullptr && !visit(timeline, i, track))
                return;
        }
    }
}

// The first clip of the track with the id, or null.
CComponent* FindClip(const CTrack* track, int64_t id)
{
    const CComponentList& clips = track->m_Components;
    for (int32_t j = 0; j < clips.GetCount(); ++j) {
        CComponent* clip = clips.GetAt(j);
        if (clip != nullptr && clip->id == id)
            return clip;
    }
    return nullptr;
}

CComponent* CopyOf(const CComponent* clip)
{
    // A new object for each clip, so a result list holds no pointers to the project's own clips,
    // which may change once the locks are released.
    CComponent* copy = new CComponent;
    *copy = *clip;
    return copy;
}

} // namespace

// Whole objects ------------------------------------------------------------

int CProject::GetTimeline(CTimeline* copy) const
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    // A caller may pass the project's own object; it is already up to date, and the test avoids
    // assigning it to itself.
    if (own != nullptr && own != copy)
        *copy = *own;
    return 0;
}

int CProject::SetTimeline(const CTimeline* copy)
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    // The counter rises only when something was really assigned: an unknown id, or the project's
    // own timeline passed in, leaves it alone.
    if (own != nullptr && own != copy) {
        *own = *copy;
        // An undo or redo sets a whole timeline back: a close must save it.
        ++m_Modified;
    }
    return 0;
}

int CProject::GetRepository(CRepository* copy) const
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Repositories.m_OuterLock);
    CRepository* own = m_Repositories.FindById(copy->id);
    if (own != nullptr && own != copy)
        *copy = *own;
    return 0;
}

int CProject::SetRepository(const CRepository* copy)
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Repositories.m_OuterLock);
    CRepository* own = m_Repositories.FindById(copy->id);
    if (own != nullptr && own != copy) {
        *own = *copy;
        // Raised under the repository list's lock, whereas the timeline setters raise the same
        // counter under the timeline list's lock.
        ++m_Modified;
    }
    return 0;
}

int CProject::GetTrack(CTrack* copy) const
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    // Taken before the loop, so the search keeps to the requested id even after a match has
    // overwritten *copy.
    int64_t id = copy->id;
    for (int32_t t = 0; t < m_Timelines.GetCount(); ++t) {
        CTimeline* timeline = m_Timelines.GetAt(t);
        TimelineTraversal locks(timeline);
        for (int32_t i = 0; i < timeline->m_Tracks.GetCount(); ++i) {
            CTrack* track = timeline->m_Tracks.GetAt(i);
            if (track->id == id) {
                // If several timelines hold a track with this id, each match overwrites the copy,
                // and the one from the last timeline remains.
                if (track != copy)
                    *copy = *track;
                break;   // the search goes on in the later timelines
            }
        }
    }
    return 0;
}

int CProject::SetTrack(const CTrack* copy)
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    int64_t id = copy->id;
    for (int32_t t = 0; t < m_Timelines.GetCount(); ++t) {
        CTimeline* timeline = m_Timelines.GetAt(t);
        TimelineTraversal locks(timeline);
        for (int32_t i = 0; i < timeline->m_Tracks.GetCount(); ++i) {
            CTrack* track = timeline->m_Tracks.GetAt(i);
            if (track->id == id) {
                if (track != copy)
                    *track = *copy;
                // Outside the test above, so passing the project's own track, edited in place,
                // counts as a change too. With the id in two timelines the counter rises by two.
                ++m_Modified;
                break;
            }
        }
    }
    return 0;
}

int CProject::GetTimelineMarkers(CTimeline* copy) const
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    // When both are the same timeline, going on would take one marker lock twice and assign the
    // list to itself.
    if (own == nullptr || own == copy)
        return 0;
    CLightLockHolder holdDestination(copy->m_Markers.m_OuterLock);
    CLightLockHolder holdSource(own->m_Markers.m_OuterLock);
    copy->m_Markers = own->m_Markers;
    // The count is stored apart from the list, so both are copied under the same locks to stay in
    // step.
    copy->markerCount = own->markerCount;
    return 0;
}

int CProject::SetTimelineMarkers(const CTimeline* copy)
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    if (own == nullptr || own == copy)
        return 0;
    {
        // The inner scope releases both marker locks before the counter is raised; the outer lock
        // of the timeline list is still held then.
        CLightLockHolder holdDestination(own->m_Markers.m_OuterLock);
        CLightLockHolder holdSource(copy->m_Markers.m_OuterLock);
        own->m_Markers = copy->m_Markers;
        own->markerCount = copy->markerCount;
    }
    ++m_Modified;
    return 0;
}

int CProject::SetTimelineCursor(const CTimeline* copy, int64_t time)
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    // Only the id of the copy is used; the new position comes from time. No test for the project's
    // own object is needed, since no object is assigned.
    if (own != nullptr)
        own->cursor = static_cast<double>(time);
    return 0;
}

int CProject::GetTrackLevels(CTimeline* copy) const
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    if (own == nullptr || own == copy)
        return 0;
    TimelineTraversal locks(own);
    int32_t count = own->m_Tracks.GetCount();
    // Tracks are paired by position, not by id, so the faders are copied only when both sides have
    // the same number of tracks. A copy with 3 tracks against 4 in the project stays as it was,
    // and the answer is 0.
    if (count != copy->m_Tracks.GetCount())
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        const CTrack* from = own->m_Tracks.GetAt(i);
        CTrack* to = copy->m_Tracks.GetAt(i);
        to->fader1 = from->fader1;
        to->fader2 = from->fader2;
        to->faderLink = from->faderLink;
    }
    return 0;
}

int CProject::SetTrackLevels(const CTimeline* copy)
{
    if (copy == nullptr)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* own = m_Timelines.FindById(copy->id);
    if (own == nullptr || own == copy)
        return 0;
    TimelineTraversal locks(own);
    // The same pairing by position as in GetTrackLevels, in the other direction: with unequal
    // counts no fader of the project changes.
    int32_t count = own->m_Tracks.GetCount();
    if (count != copy->m_Tracks.GetCount())
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        const CTrack* from = copy->m_Tracks.GetAt(i);
        CTrack* to = own->m_Tracks.GetAt(i);
        to->fader1 = from->fader1;
        to->fader2 = from->fader2;
        to->faderLink = from->faderLink;
    }
    return 0;
}

// Clips ---------------------------------------------------------------------

int CProject::UpdateComponent(const CComponent* clip)
{
    if (clip == nullptr)
        return -1;
    int64_t id = clip->id;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        // The clip is overwritten where it stands and keeps its place in the list; moving it to
        // another track is left to UpdateComponents. The visitor answers true throughout, so an id
        // found on several tracks is updated on each of them.
        CComponent* own = FindClip(track, id);
        if (own != nullptr && own != clip) {
            *own = *clip;
            ++m_Modified;
        }
        return true;
    });
    return 0;
}

int CProject::ReplaceComponents(CComponentList* clips)
{
    // With 0 for moveTracks the clips get their new content but stay on their tracks, whatever
    // m_TrackIndex the edited ones carry.
    return UpdateComponents(clips, 0);
}

int CProject::UpdateComponents(CComponentList* clips, int32_t moveTracks)
{
    if (clips == nullptr)
        return -1;
    // The caller's list is locked before the project's timelines, as in GetComponentsAtTime and
    // GetAllComponents. Code that takes the two in the opposite order could deadlock with these
    // methods.
    CLightLockHolder holdClips(clips->m_OuterLock);
    if (clips->GetCount() == 0)
        return 0;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    for (int32_t t = 0; t < m_Timelines.GetCount(); ++t) {
        CTimeline* timeline = m_Timelines.GetAt(t);
        TimelineTraversal locks(timeline);
        int32_t trackCount = timeline->m_Tracks.GetCount();
        for (int32_t ti = 0; ti < trackCount; ++ti) {
            CTrack* track = timeline->m_Tracks.GetAt(ti);
            CComponentList& own = track->m_Components;
            int32_t j = 0;
            // The count is read anew each round because Detach shortens the list during the walk.
            while (j < own.GetCount()) {
                CComponent* clip = own.GetAt(j);
                const CComponent* edited = clip != nullptr ? clips->FindById(clip->id) : nullptr;
                // Covers a null entry, a clip that was not edited, and a list that holds the
                // project's own clip object.
                if (edited == nullptr || edited == clip) {
                    ++j;
                    continue;
                }
                *clip = *edited;
                ++m_Modified;
                int32_t target = edited->m_TrackIndex;
                // The target counts within this timeline. With 3 tracks, a clip on track 0 with
                // target 2 moves there, while target 3 or -1 only updates its content. The walk
                // meets the moved clip again on track 2, overwrites it once more and raises the
                // counter again, but then target equals ti and it stays.
                if (moveTracks != 0 && target != ti && target >= 0 && target < trackCount) {
                    // The next clip slides into this position and is examined next.
                    CComponent* moved = own.Detach(j);
                    timeline->m_Tracks.GetAt(target)->m_Components.Add(moved);
                    moved->m_TrackIndex = target;
                    continue;
                }
                ++j;
            }
        }
    }
    return 0;
}

int CProject::GetComponent(CComponent* clip) const
{
    if (clip == nullptr)
        return -1;
    int64_t id = clip->id;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        const CComponentList& own = track->m_Components;
        // Unlike FindClip this does not stop at the first match: if the id occurs more than once,
        // the last clip in timeline, track and list order remains in the caller's object.
        for (int32_t j = 0; j < own.GetCount(); ++j) {
            const CComponent* found = own.GetAt(j);
            if (found->id == id && found != clip)
                *clip = *found;
        }
        return true;
    });
    return 0;
}

int CProject::GetComponentsAtTime(int64_t timelineId, CComponentList* out, int64_t time) const
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    // Emptied before the lookup, so an unknown timeline id gives an empty list and not the result
    // of an earlier call.
    out->RemoveAll();
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    const CTimeline* timeline = m_Timelines.FindById(timelineId);
    if (timeline == nullptr)
        return 0;
    TimelineTraversal locks(timeline);
    double at = static_cast<double>(time);
    for (int32_t i = 0; i < timeline->m_Tracks.GetCount(); ++i) {
        const CComponentList& clips = timeline->m_Tracks.GetAt(i)->m_Components;
        for (int32_t j = 0; j < clips.GetCount(); ++j) {
            const CComponent* clip = clips.GetAt(j);
            double start = clip->start;
            double stop = clip->stop;
            // Both ends belong to the clip: at time 100, a clip from 0 to 100 and the next one
            // from 100 to 200 are both returned.
            if (start <= at && at <= stop)
                out->Add(CopyOf(clip));
        }
    }
    return 0;
}

int CProject::GetAllComponents(CComponentList* out) const
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdOut(out->m_OuterLock);
    out->RemoveAll();
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    // The copies come out in timeline order, then track order, then the order within each track.
    // Clips of all timelines end up in the one list, with nothing added to tell them apart.
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        const CComponentList& clips = track->m_Components;
        for (int32_t j = 0; j < clips.GetCount(); ++j)
            out->Add(CopyOf(clips.GetAt(j)));
        return true;
    });
    return 0;
}

int CProject::SetComponentVolume(int64_t clipId, float volume)
{
    // Without this test, the first clip with id 0 on each track would get the volume.
    if (clipId == 0)
        return -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        CComponent* clip = FindClip(track, clipId);
        if (clip != nullptr) {
            clip->volume = volume;
            ++m_Modified;
        }
        return true;
    });
    return 0;
}

// Queries -------------------------------------------------------------------

int32_t CProject::CountVideoTracks(int32_t timelineIndex) const
{
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    // Selected by position in the list, not by id as in most methods here; a null answer counts as
    // no video tracks.
    const CTimeline* timeline = m_Timelines.GetAt(timelineIndex);
    if (timeline == nullptr)
        return 0;
    TimelineTraversal locks(timeline);
    int32_t count = 0;
    for (int32_t i = 0; i < timeline->m_Tracks.GetCount(); ++i)
        if (timeline->m_Tracks.GetAt(i)->type == TRACK_VIDEO)
            ++count;
    return count;
}

int32_t CProject::FindTrackIndex(const CTrack* track) const
{
    if (track == nullptr)
        return -1;
    int64_t id = track->id;
    int32_t index = -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    // The index is the position within the track's own timeline, and the answer does not tell
    // which timeline that is. The walk runs to the end, so the last match wins; -1 means the id
    // was not found.
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t i, CTrack* own) {
        if (own->id == id)
            index = i;
        return true;
    });
    return index;
}

int32_t CProject::FindComponentTrack(const CComponent* clip) const
{
    if (clip == nullptr)
        return -1;
    int64_t id = clip->id;
    int32_t index = -1;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t i, CTrack* track) {
        // Goes by the list that really holds the clip, not by the m_TrackIndex of the object
        // passed in, which may be out of date.
        if (FindClip(track, id) != nullptr)
            index = i;
        return true;
    });
    return index;
}

int32_t CProject::GetComponentTrackState(const CComponent* clip, int32_t which) const
{
    if (clip == nullptr)
        return 0;
    int32_t type = clip->type;
    // Clips of these two types are answered from the type alone, without a search: 1 when which is
    // 1, otherwise 0, whatever the state of a track that holds them.
    if (type == COMPONENT_TITLE || type == COMPONENT_DMX)
        return which == 1 ? 1 : 0;
    int64_t id = clip->id;
    int32_t state = 0;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        // Here true means keep looking. The first track that holds the clip decides and ends the
        // walk, whereas FindComponentTrack reports the last one.
        if (FindClip(track, id) == nullptr)
            return true;
        switch (which) {
        case 0: state = track->locked; break;
        case 1: state = track->mute; break;
        case 2: state = track->state0DC; break;
        case 3: state = track->state0DD; break;
        default: state = 0; break;
        }
        return false;
    });
    return state;
}

int32_t CProject::GetMaxGroupId() const
{
    // Starting at 0 makes 0 the answer for a project without clips, and negative group numbers
    // never show: -1, 3 and 7 give 7.
    int32_t highest = 0;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        const CComponentList& clips = track->m_Components;
        for (int32_t j = 0; j < clips.GetCount(); ++j) {
            int32_t group = clips.GetAt(j)->groupNumber;   // packed: copied out, never bound
            highest = std::max(highest, group);
        }
        return true;
    });
    return highest;
}

int32_t CProject::CountVirtualClips() const
{
    int32_t count = 0;
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    // Counts entries, not distinct ids: a clip id that is offline on two tracks counts twice.
    ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
        const CComponentList& clips = track->m_Components;
        for (int32_t j = 0; j < clips.GetCount(); ++j)
            if (clips.GetAt(j)->offline != 0)
                ++count;
        return true;
    });
    return count;
}

int CProject::MarkRepositoryClipsInUse(CRepository* repository) const
{
    if (repository == nullptr)
        return -1;
    // Held during the whole run and taken before the timelines' lock. Code that needs both locks
    // has to keep this order, or two threads can block each other.
    CLightLockHolder holdRepository(repository->m_Lock);
    for (int32_t r = 0; r < repository->m_Components.GetCount(); ++r) {
        CComponent* entry = repository->m_Components.GetAt(r);
        std::string path = RECORD_TEXT(entry->mediaPath);
        bool used = false;
        // Taken anew for each entry, so other threads can reach the timelines in between. Each
        // mark fits the moment its entry was checked, not one common moment.
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        ForEachTrack(m_Timelines, [&](CTimeline*, int32_t, CTrack* track) {
            const CComponentList& clips = track->m_Components;
            for (int32_t j = 0; j < clips.GetCount() && !used; ++j)
                used = strcasecmp(RECORD_TEXT(clips.GetAt(j)->mediaPath).c_str(), path.c_str()) == 0;
            // Stops the walk at the first clip with the same path, since one use is enough. The
            // comparison ignores case, so "Clip.MOV" and "clip.mov" count as one file.
            return !used;
        });
        // Written for either result, so a mark from an earlier run is cleared once no clip uses
        // the file.
        entry->inUse = used ? 1 : 0;
    }
    return 0;
}
