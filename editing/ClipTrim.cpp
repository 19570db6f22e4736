#include "editing/ClipTrim.h"

#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipSplit.h"
#include "editing/ComponentUpkeep.h"
#include "editing/EditFrames.h"
#include "model/IdGenerator.h"
#include "model/SaturatingCast.h"
#include "model/Track.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

CComponent g_TrimClip;
CComponent g_ToolClip;

namespace {

int64_t FrameOf(double ms) { return EditFrameOf(ms); }

double MsOf(int64_t frames) { return EditMsOf(frames); }

std::vector<CComponent*> TimelineClips(CTimeline* timeline, std::vector<int32_t>* tracks = nullptr)
{
    std::vector<CComponent*> out;
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i) {
            out.push_back(c);
            if (tracks != nullptr)
                tracks->push_back(t);
        }
    return out;
}

bool InGroupOf(const CComponent& c, const CComponent& of)
{
    return c.id == of.id || (c.linkedId != 0 && c.linkedId == of.id) ||
           (of.linkedId != 0 && (c.id == of.linkedId || c.linkedId == of.linkedId));
}

// A clip of a link group with the type rule of the group queries.
bool InLinkGroup(const CComponent& c, const CComponent& of)
{
    return InGroupOf(c, of) && !(c.unsynced != 0 && c.type != of.type);
}

// A clip whose media ends where it starts would be clamped to nothing.
bool KeepsAFrame(const CComponent& clip) { return FrameOf(ClipEndMs(clip)) - FrameOf(clip.start) >= 1; }

// Sets the in (or out) point of `clip` to `at` unless that leaves it shorter than a frame.
bool SetEdge(CComponent* clip, int64_t at, bool outEdge)
{
    CComponent trimmed;
    trimmed = *clip;
    if (outEdge)
        trimmed.SetTimelineOut(at);
    else
        trimmed.SetTimelineIn(at);
    if (!KeepsAFrame(trimmed))
        return false;
    *clip = trimmed;
    return true;
}

} // namespace

void LimitEdgeTrim(CComponentList* copies, double anchorFrame, double* currentFrame, bool outEdge, bool everyClip,
                   int* blocked)
{
    if (copies == nullptr || currentFrame == nullptr)
        return;
    CLightLockHolder hold(copies->m_OuterLock);
    for (int32_t i = 0; const CComponent* c = copies->GetAt(i); ++i) {
        const auto d = static_cast<int64_t>(*currentFrame - anchorFrame);
        const int64_t start = FrameOf(c->start), stop = FrameOf(c->stop);
        const int64_t length = outEdge ? (stop + d) - start : stop - (start + d);
        if (length > 1)
            continue;
        if (blocked != nullptr)
            *blocked = 1;
        // Held where this clip keeps exactly one frame.
        *currentFrame = anchorFrame + static_cast<double>(outEdge ? 1 - (stop - start) : (stop - start) - 1);
        if (!everyClip)
            return;
    }
}

double ApplyEdgeTrim(CComponentList* copies, double anchorFrame, double currentFrame, bool outEdge, bool varSpeed)
{
    if (copies == nullptr)
        return currentFrame;
    const double shiftMs = MsOf(static_cast<int64_t>(currentFrame - anchorFrame));
    CLightLockHolder hold(copies->m_OuterLock);
    const bool follow = !varSpeed || copies->GetCount() == 1;
    for (int32_t i = 0; CComponent* c = copies->GetAt(i); ++i) {
        int64_t landed;
        if (outEdge) {
            const auto at = static_cast<int64_t>(c->stop + shiftMs);
            landed = varSpeed ? c->SetVarSpeedOut(at) : c->SetTimelineOut(at);
        } else {
            const auto at = static_cast<int64_t>(c->start + shiftMs);
            landed = varSpeed ? c->SetVarSpeedIn(at) : c->SetTimelineIn(at);
        }
        if (i == 0 && follow)
            currentFrame = static_cast<double>(FrameOf(static_cast<double>(landed)));
    }
    return currentFrame;
}

int TrimToPlayhead(CTimeline* timeline, const CComponentList* selected, int64_t playMs, bool outEdge)
{
    if (timeline == nullptr || selected == nullptr)
        return 0;
    CLightLockHolder holdSelected(selected->m_OuterLock);
    CLightLockHolder holdTracks(timeline->m_Tracks.m_OuterLock);
    const std::vector<CComponent*> clips = TimelineClips(timeline);
    const auto p = static_cast<double>(playMs);
    int trimmed = 0;
    for (int32_t i = 0; const CComponent* s = selected->GetAt(i); ++i) {
        // A clip still in sync with its partner is trimmed with it through
        // the partner, never on its own.
        const bool takesPart =
            s->linkedId == 0 || (s->sharedAudio == 0 && s->unsynced != 0 && s->start < p && p < ClipEndMs(*s));
        if (!takesPart)
            continue;
        // The play position must lie a frame inside the clip: on an edge
        // the trim would leave a sliver of a frame or change nothing.
        const int64_t playFrame = FrameOf(p);
        for (CComponent* c : clips) {
            if (!InLinkGroup(*c, *s) || !(FrameOf(c->start) < playFrame && playFrame < FrameOf(ClipEndMs(*c))))
                continue;
            if (SetEdge(c, playMs, outEdge))
                ++trimmed;
        }
    }
    return trimmed;
}

int ExtendToGap(CTimeline* timeline, const CComponentList* selected, bool right)
{
    if (timeline == nullptr || selected == nullptr)
        return 0;
    CLightLockHolder holdSelected(selected->m_OuterLock);
    // The link groups take the track list's lock themselves.
    timeline->ResetTrackRanges();
    // Each selected clip extends into its own gap, together with its link
    // group: the group goes as far as the nearest of its members' gap edges.
    std::set<int64_t> done;
    int changed = 0;
    for (int32_t i = 0; const CComponent* s = selected->GetAt(i); ++i) {
        const int64_t selectedId = s->id;   // packed: copied out
        if (done.count(selectedId) != 0)
            continue;
        int32_t track = 0;
        const CComponent* picked = FindTimelineClip(timeline, s->id, &track);
        if (picked == nullptr)
            continue;
        CComponentList group;
        CollectLinkGroup(timeline, picked->id, picked->linkedId, picked->type, &group);
        std::vector<CComponent*> members;
        bool fits = true;
        int64_t edge = right ? INT64_MAX : INT64_MIN;
        for (int32_t k = 0; const CComponent* g = group.GetAt(k); ++k) {
            const int64_t memberId = g->id;
            done.insert(memberId);
            CComponent* clip = FindTimelineClip(timeline, g->id, &track);
            if (clip == nullptr)
                continue;
            // The first frame after the clip (its stop frame) or the last one before it.
            const int64_t frame = right ? FrameOf(clip->stop) : FrameOf(clip->start) - 1;
            int64_t gapStart = 0, gapEnd = 0;
            if (frame < 0 || timeline->m_Tracks.GetAt(track)->GetClipOrGapAt(frame, &gapStart, &gapEnd, nullptr, nullptr)) {
                fits = false;
                break;
            }
            edge = right ? std::min(edge, gapEnd) : std::max(edge, gapStart);
            members.push_back(clip);
        }
        if (!fits || members.empty())
            continue;
        const auto at = static_cast<int64_t>(MsOf(edge));
        for (CComponent* clip : members)
            changed += SetEdge(clip, at, right) ? 1 : 0;
    }
    return changed;
}

int ScissorAt(CProject* project, PlayKernel* kernel, int64_t timelineId, int64_t t, const CComponent* clip,
              const CComponentRange* range)
{
    if (clip == nullptr)
        return 0;
    CComponent picked;
    picked = *clip;
    return RunClipEdit(project, kernel, timelineId, kScissorUndoLabel, range, [&](CTimeline& timeline) {
        CComponentList group;
        CollectLinkGroup(&timeline, picked.id, picked.linkedId, picked.type, &group);
        const int64_t shared = CIdGenerator::NewId(ID_KIND_COMPONENT);
        int cut = 0;
        for (int32_t i = 0; const CComponent* member = group.GetAt(i); ++i)
            cut += SplitTimelineComponent(&timeline, member->id, t, shared);
        return cut > 0;
    });
}

bool ApplyTrimClip(const CTimeline* timeline, const CComponent& picked, const CComponent& work, bool preservePosition,
                   CComponentList* group)
{
    if (group == nullptr)
        return false;
    const auto din = static_cast<int64_t>(picked.trimIn - work.trimIn);
    const auto dout = static_cast<int64_t>((picked.trimIn + picked.duration) - (work.trimIn + work.duration));
    {
        CLightLockHolder hold(group->m_OuterLock);
        // Each member moves its own media edges by the picked clip's change:
        // a sound that starts elsewhere in its file keeps its own trim.
        for (int32_t i = 0; CComponent* c = group->GetAt(i); ++i) {
            c->trimIn += static_cast<double>(din);
            c->duration += static_cast<double>(dout - din);
            if (c->id == picked.id) {
                CLightLockHolder holdMarkers(c->m_Markers.m_OuterLock);
                CLightLockHolder holdPicked(picked.m_Markers.m_OuterLock);
                c->m_Markers.CopyItemsFrom(picked.m_Markers);
            }
            if (preservePosition) {
                c->stop += static_cast<double>(dout - din);
            } else {
                c->start += static_cast<double>(din);
                c->stop += static_cast<double>(dout);
            }
        }
    }
    CComponentList others;
    CollectClipsNotIn(timeline, group, &others);
    return TestCollision(timeline, group, &others, nullptr, false) == 0;
}
