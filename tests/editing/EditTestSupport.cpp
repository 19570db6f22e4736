/*
 * Gives edit tests access to the first timeline of a project and checks a timeline for faults.
 * Reading works on a copy: the id is fetched under the lock, set in an empty timeline and filled
 * in by the project, so changes to the copy do not reach the project until it is handed back with
 * SetTimeline.
 */
#include "EditTestSupport.h"

#include "CutTestSupport.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"
#include "model/Track.h"
#include "model/UndoData.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace edittest {

int64_t TimelineIdOf(CProject& project)
{
    CLightLockHolder hold(project.m_Timelines.m_OuterLock);
    return project.m_Timelines.GetAt(0)->id;
}

// Fills the caller's timeline and returns the same pointer, so the call can be used inside an
// expression.
CTimeline* Current(CProject& project, CTimeline* copy)
{
    copy->id = TimelineIdOf(project);
    project.GetTimeline(copy);
    return copy;
}

std::string Now(CProject& project)
{
    CTimeline copy;
    return cuttest::Describe(*Current(project, &copy));
}

// Pushes nothing on the redo stack, unlike cuttest::UndoKeepingRedo, so a test cannot redo after
// it.
bool Undo(CProject& project)
{
    CUndoData entry;
    if (!project.PopUndo(&entry))
        return false;
    project.SetTimeline(&entry.m_Timeline);
    return true;
}

// Judges one timeline by itself, without an earlier state to compare. Faults are collected, not
// stopped at, so one call can report several; an empty timeline gives an empty string.
std::string CheckTimeline(const CTimeline& timeline)
{
    std::ostringstream fault;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t) {
        std::vector<const CComponent*> clips;
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            clips.push_back(c);
        std::sort(clips.begin(), clips.end(), [](auto* a, auto* b) { return a->start < b->start; });
        for (size_t i = 0; i < clips.size(); ++i) {
            const CComponent& c = *clips[i];
            const int64_t from = EditFrameOf(c.start), to = EditFrameOf(ClipEndMs(c));
            if (from < 0 || to - from < 1)
                fault << "track " << t << ": bad span at " << from << "; ";
            // The start must equal its frame's time exactly, while the end may be off by up to
            // 0.001 ms.
            if (EditMsOf(from) != c.start || std::fabs(EditMsOf(to) - ClipEndMs(c)) > 1e-3)
                fault << "track " << t << ": off the grid at " << from << "; ";
            if (!track->CanHold(c.type))
                fault << "track " << t << ": cannot hold the clip at " << from << "; ";
            if (i + 1 < clips.size() && EditFrameOf(clips[i + 1]->start) < to)
                fault << "track " << t << ": overlap at " << EditFrameOf(clips[i + 1]->start) << "; ";
        }
    }
    return fault.str();
}

// Each pair must name an existing clip, as the lookups are not checked. New clips are made because
// the timeline they are read from ends with this function.
void TakeClips(CProject& project, const std::vector<std::pair<int, int>>& which, CComponentList* out)
{
    CTimeline copy;
    Current(project, &copy);
    for (auto [track, index] : which) {
        auto* c = new CComponent;
        *c = *copy.m_Tracks.GetAt(track)->m_Components.GetAt(index);
        c->m_TrackIndex = track;
        out->Add(c);
    }
}

} // namespace edittest
