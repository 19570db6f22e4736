#include "editing/MulticamCut.h"

#include "model/IdGenerator.h"
#include "model/Timecode.h"
#include "model/Track.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

// Every edge is compared in whole output frames: rounding a time to its
// nearest frame is the one half-frame guard of the cut.
int64_t FrameOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms < 0 ? 0 : ms);
    return tc.GetFrames();
}

double MsOf(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}

double SpeedOf(const CComponent& clip)
{
    const float s = clip.speed;
    return s == 0.0f ? 1.0 : static_cast<double>(s);
}

// The stop is the clip's end on the timeline: trims and speed changes leave it
// apart from start plus duration over speed by up to a frame.
double EndMs(const CComponent& clip) { return clip.stop; }
int64_t StartFrame(const CComponent& clip) { return FrameOf(clip.start); }
int64_t EndFrame(const CComponent& clip) { return FrameOf(EndMs(clip)); }

bool Covers(const CComponent& clip, int64_t frame) { return StartFrame(clip) <= frame && frame < EndFrame(clip); }
bool IsOnAir(const CComponent& clip) { return clip.videoDisabled == 0; }

// Media and speed arithmetic of the model holds for sound and picture files;
// other kinds take their length as their source.
bool HasMediaTime(const CComponent& clip)
{
    return (clip.type == COMPONENT_VIDEO || clip.type == COMPONENT_AUDIO) && clip.live == 0;
}

void SetEnabled(CComponent* clip, bool enabled)
{
    const uint8_t disabled = enabled ? 0 : 1;
    clip->videoDisabled = disabled;
    clip->audioDisabled = disabled;
    clip->m_Disabled = disabled;
}

struct Placed {
    CTrack* track;
    CComponent* clip;
};

// The ids, link ids and places of the timeline's clips in one flat list: one
// pass over the clips per cut, and each link group looked up in that list
// rather than in the clips themselves. Pieces made by the cut are added as
// they are made.
class LinkIndex {
public:
    explicit LinkIndex(CTimeline* timeline)
    {
        for (int32_t t = 0, n = timeline->m_Tracks.GetCount(); t < n; ++t) {
            CTrack* track = timeline->m_Tracks.GetAt(t);
            if (track == nullptr)
                continue;
            m_Tracks.emplace_back(track, t);
            for (int32_t i = 0, k = track->m_Components.GetCount(); i < k; ++i)
                if (CComponent* c = track->m_Components.GetAt(i))
                    Add(c, track, t);
        }
    }

    void Add(CComponent* clip, CTrack* track, int32_t trackIndex)
    {
        m_Entries.push_back({clip->id, clip->linkedId, clip, track, trackIndex});
    }

    void Add(CComponent* clip, CTrack* track)
    {
        for (const auto& [known, index] : m_Tracks)
            if (known == track) {
                Add(clip, track, index);
                return;
            }
    }

    // The clips linked with `clip`, itself among them, in timeline order: ids
    // or link ids that meet one of its two ids; an unsynced clip must be of
    // its kind.
    std::vector<Placed> Group(const CComponent& clip, const std::set<CComponent*>& gone) const
    {
        const int64_t id1 = clip.id, id2 = clip.linkedId;
        struct Ordered {
            int32_t trackIndex;
            int32_t index;
            Placed placed;
        };
        std::vector<Ordered> ordered;
        for (const Entry& e : m_Entries) {
            const int64_t id = e.id, linked = e.linked;
            const bool matches = id == id1 || (linked != 0 && linked == id1) || (id2 != 0 && id == id2)
                || (linked != 0 && id2 != 0 && linked == id2);
            if (!matches || gone.count(e.clip) != 0 || (e.clip->unsynced != 0 && e.clip->type != clip.type))
                continue;
            const int32_t index = e.track->m_Components.IndexOf(e.clip);
            if (index >= 0)
                ordered.push_back({e.trackIndex, index, {e.track, e.clip}});
        }
        std::sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) {
            return a.trackIndex != b.trackIndex ? a.trackIndex < b.trackIndex : a.index < b.index;
        });
        std::vector<Placed> group;
        for (const Ordered& o : ordered)
            if (group.empty() || group.back().clip != o.placed.clip)
                group.push_back(o.placed);
        return group;
    }

private:
    struct Entry {
        int64_t id;
        int64_t linked;
        CComponent* clip;
        CTrack* track;
        int32_t trackIndex;
    };
    std::vector<Entry> m_Entries;
    std::vector<std::pair<CTrack*, int32_t>> m_Tracks;
};

int32_t IndexOf(const CTrack* track, const CComponent* clip) { return track->m_Components.IndexOf(clip); }

// Gives `piece` (a copy of `whole`) the part of `whole` from frame a to frame b.
void ShapePiece(CComponent* piece, const CComponent& whole, int64_t a, int64_t b)
{
    if (!HasMediaTime(whole)) {
        piece->SetTimelineIn(std::llround(MsOf(a)));
        piece->SetTimelineOut(std::llround(MsOf(b)));
        return;
    }
    const double s = SpeedOf(whole);
    const bool first = a == StartFrame(whole), last = b == EndFrame(whole);
    const double from = first ? whole.start : MsOf(a), to = last ? whole.stop : MsOf(b);
    piece->start = from;
    piece->stop = to;
    piece->duration = (to - from) * s;
    // A reversed clip plays its media backwards: its left part holds the media's end.
    piece->trimIn = whole.reverse == 0 ? whole.trimIn + (from - whole.start) * s
                                       : whole.trimIn + (EndMs(whole) - to) * s;
    // The piece that holds the media's end keeps the rest of the media, so the
    // pieces together play exactly what the clip played.
    if (whole.reverse == 0 ? last : first)
        piece->duration = std::max(0.0, whole.trimIn + whole.duration - piece->trimIn);
}

struct CutState {
    CTimeline* timeline;
    LinkIndex* links;
    int64_t m;
    int64_t t;
    std::set<CComponent*> cut;       // each clip is cut once, whatever groups it is in
    std::set<CComponent*> removed;
    std::vector<CComponent*> pieces;
    std::set<int64_t> flagged;       // kept ids whose enable bytes changed
};

// Cuts one clip of a group at the span's edges and gives the part inside the
// span the new state. The part inside keeps the clip's id (the kernel's
// binding follows it); the parts before and after join the fresh groups
// `left` and `right`.
void CutMember(CutState* st, const Placed& q, bool enable, int64_t left, int64_t right)
{
    CComponent* clip = q.clip;
    const int64_t qs = StartFrame(*clip), qe = EndFrame(*clip);
    if (qe <= qs)
        return;
    std::vector<int64_t> edges{qs};
    if (qs < st->m && st->m < qe)
        edges.push_back(st->m);
    if (qs < st->t && st->t < qe && st->t != st->m)
        edges.push_back(st->t);
    edges.push_back(qe);

    const size_t count = edges.size() - 1;
    size_t keep = 0;
    for (size_t i = 0; i < count; ++i)
        if (edges[i] >= st->m && edges[i + 1] <= st->t)
            keep = i;
    const bool keepInSpan = edges[keep] >= st->m && edges[keep + 1] <= st->t;
    if (count == 1 && !keepInSpan)
        return;

    CComponent whole;
    whole = *clip;
    int32_t at = IndexOf(q.track, clip);
    for (size_t i = 0; i < count; ++i) {
        const int64_t a = edges[i], b = edges[i + 1];
        const bool inSpan = a >= st->m && b <= st->t;
        CComponent* piece = clip;
        if (i != keep) {
            piece = new CComponent;
            *piece = whole;
            piece->id = CIdGenerator::NewId(ID_KIND_COMPONENT);
            const int64_t group = b <= st->m ? left : right;
            if (whole.linkedId != 0)
                piece->linkedId = group;
            else
                piece->id = group;
            q.track->m_Components.InsertAt(i < keep ? at++ : at + static_cast<int32_t>(i - keep), piece);
            st->links->Add(piece, q.track);
        }
        if (count > 1)
            ShapePiece(piece, whole, a, b);
        if (inSpan)
            SetEnabled(piece, enable);
        st->pieces.push_back(piece);
    }
    const int64_t id = clip->id;
    if (keepInSpan && IsOnAir(whole) != enable)
        st->flagged.insert(id);
}

bool SameValues(const CComponent& x, const CComponent& y)
{
    return x.type == y.type && x.live == y.live && HasMediaTime(x)
        && std::strncmp(x.mediaPath, y.mediaPath, sizeof x.mediaPath) == 0
        && x.videoDisabled == y.videoDisabled && x.audioDisabled == y.audioDisabled && x.speed == y.speed
        && x.reverse == y.reverse && x.sourceDuration == y.sourceDuration && x.volume == y.volume
        && x.volume2 == y.volume2 && x.pan == y.pan;
}

// Whether `later` continues `earlier`'s media with no jump, `earlier` ending
// where `later` starts on the timeline.
bool Continues(const CComponent& earlier, const CComponent& later)
{
    if (!SameValues(earlier, later) || EndFrame(earlier) != StartFrame(later))
        return false;
    const double tolerance = MsOf(1) * 0.5 * SpeedOf(earlier);
    const double gap = earlier.reverse == 0 ? later.trimIn - (earlier.trimIn + earlier.duration)
                                            : earlier.trimIn - (later.trimIn + later.duration);
    return std::fabs(gap) < tolerance;
}

// A group without a picture on a video track is sound cut off from its
// angle: sound of two angles from one file continues across their meeting
// point, and joining it would hand one angle's sound to the other.
bool HoldsAnAngle(const std::vector<Placed>& group)
{
    for (const Placed& p : group)
        if (p.track->type == TRACK_VIDEO)
            return true;
    return false;
}

// Merges the group of `piece` with the group of its neighbour `other`, member
// by member, when every member continues its partner; otherwise nothing.
bool MergeGroups(CutState* st, CComponent* piece, CComponent* other, bool otherFirst)
{
    const std::vector<Placed> mine = st->links->Group(*piece, st->removed);
    const std::vector<Placed> theirs = st->links->Group(*other, st->removed);
    if (mine.size() != theirs.size() || !HoldsAnAngle(mine))
        return false;
    std::vector<std::pair<CComponent*, Placed>> pairs;
    std::set<CComponent*> used;
    for (const Placed& x : mine) {
        const Placed* match = nullptr;
        for (const Placed& y : theirs) {
            if (y.track != x.track || used.count(y.clip) != 0 || y.clip == x.clip)
                continue;
            if (otherFirst ? Continues(*y.clip, *x.clip) : Continues(*x.clip, *y.clip)) {
                match = &y;
                break;
            }
        }
        if (match == nullptr)
            return false;
        used.insert(match->clip);
        pairs.emplace_back(x.clip, *match);
    }
    for (auto& [x, y] : pairs) {
        CComponent* gone = y.clip;
        if (otherFirst) {
            x->start = gone->start;
            if (x->reverse == 0)
                x->trimIn = gone->trimIn;
        } else {
            x->stop = gone->stop;
            if (x->reverse != 0)
                x->trimIn = gone->trimIn;
        }
        // The merged clip ends exactly where its neighbour ended: recomputing
        // the stop from the duration leaves slivers at fractional frame rates.
        x->duration += gone->duration;
        y.track->m_Components.Detach(IndexOf(y.track, gone));
        st->removed.insert(gone);
    }
    return true;
}

CComponent* Neighbour(const CTrack* track, const CComponent* piece, bool before, const std::set<CComponent*>& gone)
{
    const int64_t edge = before ? StartFrame(*piece) : EndFrame(*piece);
    for (int32_t i = 0, n = track->m_Components.GetCount(); i < n; ++i) {
        CComponent* c = track->m_Components.GetAt(i);
        if (c == nullptr || c == piece || gone.count(c) != 0)
            continue;
        if ((before ? EndFrame(*c) : StartFrame(*c)) == edge)
            return c;
    }
    return nullptr;
}

CTrack* TrackOf(CTimeline* timeline, const CComponent* clip)
{
    for (int32_t t = 0, n = timeline->m_Tracks.GetCount(); t < n; ++t)
        if (CTrack* track = timeline->m_Tracks.GetAt(t); track != nullptr && IndexOf(track, clip) >= 0)
            return track;
    return nullptr;
}

} // namespace

bool IsCameraClip(const CComponent& clip)
{
    const int32_t type = clip.type;
    if (type != COMPONENT_VIDEO && type != COMPONENT_IMAGE && type != COMPONENT_TITLE && type != COMPONENT_LIVE)
        return false;
    return clip.linkedId == 0 || (clip.unsynced != 0 && clip.sharedAudio == 0);
}

namespace {

struct CutPlan {
    std::vector<CTrack*> angles;
    CTrack* chosenTrack = nullptr;
    CComponent* chosen = nullptr;
};

std::vector<CComponent*> CameraClipsOf(CTrack* track)
{
    std::vector<CComponent*> clips;
    for (int32_t i = 0, n = track->m_Components.GetCount(); i < n; ++i)
        if (CComponent* c = track->m_Components.GetAt(i); c != nullptr && IsCameraClip(*c))
            clips.push_back(c);
    return clips;
}

int Plan(CTimeline* timeline, int32_t camera, int64_t playFrame, CutPlan* plan)
{
    if (timeline == nullptr || timeline->kind == TIMELINE_REPLAY || camera < 0)
        return MULTICAM_CUT_NO_ANGLE;
    for (int32_t t = 0, n = timeline->m_Tracks.GetCount(); t < n; ++t)
        if (CTrack* track = timeline->m_Tracks.GetAt(t); track != nullptr && track->type == TRACK_VIDEO)
            plan->angles.push_back(track);
    if (static_cast<size_t>(camera) >= plan->angles.size())
        return MULTICAM_CUT_NO_ANGLE;
    plan->chosenTrack = plan->angles[static_cast<size_t>(camera)];
    for (CComponent* c : CameraClipsOf(plan->chosenTrack))
        if (Covers(*c, playFrame)) {
            plan->chosen = c;
            break;
        }
    if (plan->chosen == nullptr)
        return MULTICAM_CUT_NO_CLIP;
    return IsOnAir(*plan->chosen) ? MULTICAM_CUT_ON_AIR : MULTICAM_CUT_DONE;
}

} // namespace

int PlanCutToCamera(CTimeline* timeline, int32_t camera, int64_t playFrame)
{
    CutPlan plan;
    return Plan(timeline, camera, playFrame, &plan);
}

int CutTimelineToCamera(CTimeline* timeline, int32_t camera, int64_t playFrame, CComponentList* flagged)
{
    CutPlan plan;
    const int planned = Plan(timeline, camera, playFrame, &plan);
    if (planned != MULTICAM_CUT_DONE)
        return planned;
    const std::vector<CTrack*>& angles = plan.angles;
    CTrack* chosenTrack = plan.chosenTrack;
    CComponent* chosen = plan.chosen;
    auto cameraClipsOf = CameraClipsOf;

    // The chosen angle takes over up to the next existing cut.
    LinkIndex links(timeline);
    CutState st{timeline, &links, playFrame, EndFrame(*chosen), {}, {}, {}, {}};
    for (CTrack* track : angles)
        if (track != chosenTrack)
            for (CComponent* c : cameraClipsOf(track))
                if (IsOnAir(*c) && Covers(*c, playFrame))
                    st.t = std::min(st.t, EndFrame(*c));

    std::vector<std::pair<CComponent*, bool>> targets{{chosen, true}};
    for (CTrack* track : angles)
        if (track != chosenTrack)
            for (CComponent* c : cameraClipsOf(track))
                if (IsOnAir(*c) && StartFrame(*c) < st.t && EndFrame(*c) > st.m)
                    targets.emplace_back(c, false);

    for (auto& [p, enable] : targets) {
        if (st.cut.count(p) != 0)
            continue;
        const int64_t left = CIdGenerator::NewId(ID_KIND_COMPONENT);
        const int64_t right = CIdGenerator::NewId(ID_KIND_COMPONENT);
        for (const Placed& q : links.Group(*p, st.removed)) {
            if (!st.cut.insert(q.clip).second)
                continue;
            CutMember(&st, q, enable, left, right);
        }
    }

    // Pieces that meet a neighbour continuing the same media become one clip
    // again, so repeated cuts do not fragment the tracks.
    for (CComponent* piece : st.pieces) {
        for (bool before : {true, false}) {
            if (st.removed.count(piece) != 0)
                break;
            CTrack* track = TrackOf(timeline, piece);
            CComponent* other = track != nullptr ? Neighbour(track, piece, before, st.removed) : nullptr;
            if (other != nullptr)
                MergeGroups(&st, piece, other, before);
        }
    }
    for (CComponent* gone : st.removed) {
        const int64_t id = gone->id;
        st.flagged.erase(id);
        delete gone;
    }

    if (flagged != nullptr) {
        CLightLockHolder hold(flagged->m_OuterLock);
        for (int32_t t = 0, n = timeline->m_Tracks.GetCount(); t < n; ++t) {
            CTrack* track = timeline->m_Tracks.GetAt(t);
            if (track == nullptr)
                continue;
            for (int32_t i = 0, k = track->m_Components.GetCount(); i < k; ++i) {
                CComponent* c = track->m_Components.GetAt(i);
                if (c == nullptr)
                    continue;
                const int64_t id = c->id;
                if (st.flagged.count(id) == 0)
                    continue;
                auto* copy = new CComponent;
                *copy = *c;
                copy->m_TrackIndex = t;
                flagged->Add(copy);
            }
        }
    }
    return MULTICAM_CUT_DONE;
}
