/*
 * Carries out the attribute edits as callbacks given to RunClipEdit, which work on the timeline
 * passed to them and answer whether there is anything to keep. Simple edits go through
 * ChangeProjectClips with a small function per clip; enabling and resyncing need several clips at
 * once and bring their own callback. Each callback notes the ids it changed and sets `range` to
 * the time they cover. Clips are found again by id after a cut or a write, as pointers into a
 * track's list may no longer hold.
 */
#include "editing/ClipAttributes.h"

#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipSplit.h"
#include "editing/EditFrames.h"
#include "model/IdGenerator.h"
#include "model/Project.h"
#include "model/Track.h"

#include <algorithm>
#include <cstring>

namespace {

void AddCopy(CComponentList* list, const CComponent& clip, int32_t track)
{
    auto* copy = new CComponent;
    *copy = clip;
    // Records the source track, which the copy could not tell once it is outside that track's
    // list.
    copy->m_TrackIndex = track;
    list->Add(copy);
}

// Record fields are packed: ids are copied out before a container takes them
// by reference, and only byte fields are assigned through a reference.
int64_t IdOf(const CComponent* clip) { return clip->id; }

bool Assign(uint8_t& field, int value)
{
    // Compared after narrowing, so the answer matches what is really stored: 257 against a stored
    // 1 is no change.
    const auto wanted = static_cast<uint8_t>(value);
    if (field == wanted)
        return false;
    field = wanted;
    return true;
}

// The sound clips of `timeline` that follow the picture `clip`: its link
// group's sound, unless cut loose from it.
std::vector<CComponent*> LinkedSoundOf(CTimeline* timeline, const CComponent& clip)
{
    std::vector<CComponent*> sound;
    CComponentList group;
    CollectLinkGroup(timeline, clip.id, clip.linkedId, 0, &group);
    // The group serves only for its ids; each sound is looked up again so that the caller gets the
    // timeline's own clip and can write to it.
    for (int32_t i = 0; const CComponent* member = group.GetAt(i); ++i)
        if (member->type == COMPONENT_AUDIO && member->unsynced == 0)
            if (CComponent* c = FindTimelineClip(timeline, member->id))
                sound.push_back(c);
    return sound;
}

// Cuts `clip` with its link group at `t` (ms); nothing when t is not inside.
void CutGroupAt(CTimeline* timeline, const CComponent& clip, int64_t t)
{
    // Collected before the first split, because splitting changes the tracks being searched. The
    // one new id is shared by all splits of this cut.
    CComponentList group;
    CollectLinkGroup(timeline, clip.id, clip.linkedId, clip.type, &group);
    const int64_t shared = CIdGenerator::NewId(ID_KIND_COMPONENT);
    for (int32_t i = 0; const CComponent* member = group.GetAt(i); ++i)
        SplitTimelineComponent(timeline, member->id, t, shared);
}

bool SetEnableBytes(CComponent* clip, int disabled)
{
    bool changed = Assign(clip->videoDisabled, disabled);
    // Must not become a short-circuiting `||`: the second byte has to be written even when the
    // first one changed.
    changed |= Assign(clip->audioDisabled, disabled);
    return changed;
}

// Takes every angle but the one on `ownTrack` off air over [from, to)
// frames, cutting the clips on air there at the span's edges.
void TakeOtherAnglesOffAir(CTimeline* timeline, int32_t ownTrack, int64_t from, int64_t to, std::vector<int64_t>* changed)
{
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        if (t == ownTrack || track->type != TRACK_VIDEO)
            continue;
        // A snapshot of the clips to cut, since cutting adds clips to the list that would
        // otherwise be walked. Touching the span's edge is not enough to be included.
        CComponentList onAir;
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            if (IsPictureClip(c->type) && c->videoDisabled == 0 && EditFrameOf(c->start) < to &&
                EditFrameOf(c->stop) > from)
                AddCopy(&onAir, *c, t);
        // The left part keeps the id: the later edge first, so the clip still
        // holds the earlier one.
        for (int32_t i = 0; const CComponent* c = onAir.GetAt(i); ++i) {
            // A clip over frames 0 to 100 with a span of 30 to 60 is first cut at 60 and keeps 0
            // to 60, then cut at 30 and keeps 0 to 30; the piece 30 to 60 is what gets switched
            // off below.
            CutGroupAt(timeline, *c, static_cast<int64_t>(EditMsOf(to)));
            CutGroupAt(timeline, *c, static_cast<int64_t>(EditMsOf(from)));
        }
        // After the cuts, what lies wholly inside the span goes off air. Clips already off are
        // passed over, so they are not reported as changed.
        for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i) {
            if (!IsPictureClip(c->type) || c->videoDisabled != 0 || EditFrameOf(c->start) < from ||
                EditFrameOf(c->stop) > to)
                continue;
            SetEnableBytes(c, 1);
            changed->push_back(IdOf(c));
            for (CComponent* sound : LinkedSoundOf(timeline, *c))
                if (SetEnableBytes(sound, 1))
                    changed->push_back(IdOf(sound));
        }
    }
}

} // namespace

std::vector<int64_t> ClipIdsOf(CComponentList* clips)
{
    std::vector<int64_t> ids;
    if (clips == nullptr)
        return ids;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; const CComponent* c = clips->GetAt(i); ++i)
        ids.push_back(IdOf(c));
    return ids;
}

// The result follows the tracks and the order within each, not the order of `ids`. Unknown ids are
// skipped, a repeated id still gives one copy, and the count includes what `out` held before.
int CollectClipsById(const CTimeline* timeline, const std::vector<int64_t>& ids, CComponentList* out)
{
    if (timeline == nullptr || out == nullptr)
        return -1;
    CLightLockHolder hold(out->m_OuterLock);
    for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            if (std::find(ids.begin(), ids.end(), IdOf(c)) != ids.end())
                AddCopy(out, *c, t);
    return out->GetCount();
}

bool IsPictureClip(int32_t type)
{
    return type == COMPONENT_VIDEO || type == COMPONENT_IMAGE || type == COMPONENT_TITLE || type == COMPONENT_LIVE;
}

// The callback runs `change` on the clips in track order and answers false to drop the edit.
// Anything `change` captures must therefore outlive this call only.
int ChangeProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const char* label,
                       const std::vector<int64_t>& ids, const std::function<bool(CComponent&)>& change,
                       CComponentList* written, const std::function<bool()>& accept)
{
    CComponentRange range{0, 0};
    std::vector<int64_t> changed;
    CTimeline after;
    const int result = RunClipEdit(project, kernel, timelineId, label, &range, [&](CTimeline& timeline) {
        CComponentList touched;
        for (int32_t t = 0; CTrack* track = timeline.m_Tracks.GetAt(t); ++t)
            for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i)
                if (std::find(ids.begin(), ids.end(), IdOf(c)) != ids.end() && change(*c)) {
                    changed.push_back(IdOf(c));
                    // Copied after the change, so `range` covers the clips at their new times.
                    AddCopy(&touched, *c, t);
                }
        touched.GetTimeRange(&range, 0, 0);
        // `accept` is asked only when at least one clip changed, and after all changes are made.
        return !changed.empty() && (!accept || accept());
    }, &after);
    // Read from the finished timeline, so `written` stays untouched when the edit did not go
    // through.
    if (result == 1 && written != nullptr)
        CollectClipsById(&after, changed, written);
    return result;
}

int SetProjectClipsDisabled(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                            int32_t currentType, int disabled, CComponentList* flagged)
{
    // The current clip alone decides the kind; selected clips of the other kind are ignored, apart
    // from sound linked to a picture.
    const bool sound = currentType == COMPONENT_AUDIO;
    if (!sound && !IsPictureClip(currentType))
        return 0;
    CComponentRange range{0, 0};
    std::vector<int64_t> changed;
    CTimeline after;
    const int result = RunClipEdit(project, kernel, timelineId, kDisableClipUndoLabel, &range, [&](CTimeline& timeline) {
        // Collected first and handled after the walk, because taking other angles off air cuts
        // clips in the lists being walked.
        std::vector<std::pair<int64_t, int32_t>> pictures;   // switched on, with their track
        for (int32_t t = 0; CTrack* track = timeline.m_Tracks.GetAt(t); ++t)
            for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i) {
                if (std::find(ids.begin(), ids.end(), IdOf(c)) == ids.end())
                    continue;
                if (sound ? c->type != COMPONENT_AUDIO : !IsPictureClip(c->type))
                    continue;
                if (SetEnableBytes(c, disabled))
                    changed.push_back(IdOf(c));
                if (sound)
                    continue;
                for (CComponent* linked : LinkedSoundOf(&timeline, *c))
                    if (SetEnableBytes(linked, disabled))
                        changed.push_back(IdOf(linked));
                // Does not depend on whether the bytes changed: a picture that was on already
                // still takes the other angles off air. Pictures on other kinds of track do not.
                if (disabled == 0 && track->type == TRACK_VIDEO)
                    pictures.emplace_back(IdOf(c), t);
            }
        // Looked up afresh, since the cuts made for an earlier picture may have shortened this
        // clip.
        for (const auto& [id, track] : pictures)
            if (const CComponent* c = FindTimelineClip(&timeline, id)) {
                const int64_t from = EditFrameOf(c->start), to = EditFrameOf(c->stop);
                TakeOtherAnglesOffAir(&timeline, track, from, to, &changed);
            }
        CComponentList touched;
        // `changed` can name an id twice, as when linked sound is also reached by another way; the
        // collection still holds each clip once.
        CollectClipsById(&timeline, changed, &touched);
        touched.GetTimeRange(&range, 0, 0);
        return !changed.empty();
    }, &after);
    if (result == 1 && flagged != nullptr)
        CollectClipsById(&after, changed, flagged);
    return result;
}

int SetProjectClipsGroup(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                         bool link)
{
    // Checked here because the group number is read from the project before ChangeProjectClips
    // makes its own check.
    if (project == nullptr)
        return -1;
    // With 7 as the largest number in use the new group is 8, so it cannot merge with an existing
    // one.
    const int32_t group = link ? project->GetMaxGroupId() + 1 : 0;
    return ChangeProjectClips(project, kernel, timelineId, link ? kLinkUndoLabel : kUnlinkUndoLabel, ids,
                              [&](CComponent& c) {
                                  if (c.groupNumber == group)
                                      return false;
                                  c.groupNumber = group;
                                  return true;
                              });
}

int UnsyncProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids)
{
    return ChangeProjectClips(project, kernel, timelineId, kUnsyncUndoLabel, ids, [](CComponent& c) {
        // Only a clip with both picture and sound can lose sync; one already marked is left out,
        // so repeating the command makes no undo entry.
        if (c.videoStreams <= 0 || c.audioChannels <= 0 || c.unsynced == 1)
            return false;
        c.unsynced = 1;
        return true;
    });
}

// The callback reports its reason through `outcome`, as RunClipEdit only tells whether something
// was written. The starting value also covers a clip that is no longer on the timeline.
int ResyncProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponent& current,
                       CComponentList* group)
{
    int outcome = RESYNC_NOT_UNSYNCED;
    CComponentRange range{0, 0};
    const int result = RunClipEdit(project, kernel, timelineId, kResyncUndoLabel, &range, [&](CTimeline& timeline) {
        // `current` supplies only the id; place, trim and speed come from the clip as it stands
        // now.
        const CComponent* now = FindTimelineClip(&timeline, current.id);
        if (now == nullptr || now->unsynced == 0)
            return false;
        CComponentList members;
        CollectLinkGroup(&timeline, now->id, now->linkedId, 0, &members);
        // The group includes the clip itself, so a partner needs a second entry.
        if (members.GetCount() < 2) {
            outcome = RESYNC_ALONE;
            return false;
        }
        for (int32_t i = 0; CComponent* m = members.GetAt(i); ++i) {
            // A member still in sync keeps its own place; only unsynced ones move. With the clip
            // at 2000 to 5000, an unsynced sound at 2400 to 5400 goes back to 2000 to 5000. These
            // are copies, so `now` stays unchanged throughout the loop.
            if (m->unsynced == 0)
                continue;
            m->unsynced = 0;
            m->trimIn = now->trimIn;
            m->duration = now->duration;
            m->start = now->start;
            m->stop = now->stop;
            m->speed = now->speed;
            m->reverse = now->reverse;
            m->strobeField = now->strobeField;
            m->strobeHold = now->strobeHold;
            m->offline = now->offline;
            m->sourceIn = now->sourceIn;
        }
        if (group != nullptr)
            CopyClipList(group, &members);
        CComponentList others;
        CollectClipsNotIn(&timeline, &members, &others);
        // Tested on the copies before writing; a member past the end of the timeline is refused
        // like an overlap.
        if (TestCollision(&timeline, &members, &others, nullptr, false) != 0) {
            outcome = RESYNC_COLLISION;
            return false;
        }
        outcome = RESYNC_DONE;
        members.GetTimeRange(&range, 0, 0);
        return WriteClipsToTimeline(&timeline, &members, false) > 0;
    });
    // A negative result overrides `outcome`, which would otherwise still claim the clip was in
    // sync.
    return result < 0 ? -1 : outcome;
}

int SplitProjectAudioChannels(CProject* project, PlayKernel* kernel, int64_t timelineId,
                              const std::vector<int64_t>& ids, CComponentList* written)
{
    return ChangeProjectClips(project, kernel, timelineId, kSplitAudioUndoLabel, ids, [](CComponent& c) {
        // Mode 0 means not yet split. Both branches below store a mode above 0 for channels from 0
        // up, so a second run changes nothing.
        if (c.audioChannels <= 0 || c.audioChannelMode != 0)
            return false;
        if (c.type == COMPONENT_VIDEO) {
            c.audioChannels = 0;
            c.audioChannelMode = 1;
        } else if (c.type == COMPONENT_AUDIO) {
            c.videoStreams = 0;
            // Shifted by one to keep 0 free for unsplit sound: channel 0 becomes mode 1, channel 1
            // becomes mode 2.
            c.audioChannelMode = c.sharedSourceChannel + 1;
        } else {
            // Refused before the link is touched, so other kinds of clip stay in their group.
            return false;
        }
        c.linkedId = 0;
        c.unsynced = 1;
        return true;
    }, written);
}
