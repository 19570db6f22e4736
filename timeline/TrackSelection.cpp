// The selection states of a track window's clip items and the copies of
// their clips that the editor view's queries hand out.

#include "timeline/TimelineBaseTrack.h"

#include "timeline/ClipSelection.h"
#include "timeline/ComponentBase.h"

#include <algorithm>

namespace {

// Both ends count as inside: a clip at 1000-2000 fits the range 1000 to 2000, one starting at
// 999.5 does not. The bounds become doubles so that fractions of a millisecond in the clip are
// kept in the comparison.
bool Inside(const CComponent& clip, int64_t from, int64_t to)
{
    return static_cast<double>(from) <= clip.start && clip.stop <= static_cast<double>(to);
}

// The list gets a new clip object, not the item's own m_Clip. Unlike CopyWithRunTime, this sets no
// selection state, track index or track kind.
void AddCopy(CComponentList* out, const CComponent& clip)
{
    auto* copy = new CComponent;
    *copy = clip;
    out->Add(copy);
}

// A copy of an item's clip as the editor's commands take it: with its
// selection state and its track's index, kind and disabled byte.
void CopyWithRunTime(CComponent* out, const CComponentBase& item, const CTrack& track, int state, int trackIndex)
{
    *out = item.m_Clip;
    // These fields are set after the assignment, which would overwrite them.
    ClipSelState(*out) = state;
    ClipTrackDisabled(*out) = track.mute;
    out->m_TrackIndex = trackIndex;
    ClipTrackKind(*out) = track.type;
}

} // namespace

void CTimelineBaseTrack::SelectLinked(const CComponent* clip)
{
    if (clip == nullptr)
        return;
    // Both sides of a link come to the same key. With a picture of id 7 and a sound of id 8 linked
    // to 7, the picture gives its own id and the sound its linkedId, so either one finds both.
    const int64_t key = clip->linkedId != 0 ? clip->linkedId : clip->id;
    // A key of 0 would match every clip without a link, since their linkedId is 0.
    if (key == 0)
        return;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        const CComponent& c = item->m_Clip;
        // Items already selected keep their state, so the current clip is not turned into a merely
        // selected one.
        if ((c.id != key && c.linkedId != key) || item->GetSelState() != CLIP_UNSELECTED)
            continue;
        // Unsynced sound and picture go their own ways unless of one kind.
        if ((c.unsynced == 0 && clip->unsynced == 0) || c.type == clip->type)
            item->SetSelState(CLIP_SELECTED);
    }
}

// The result counts the clips found in the range, including those that were selected before.
// Nothing is redrawn here; SelectRangeAndRedraw does that as well.
int CTimelineBaseTrack::SelectInRange(int64_t from, int64_t to)
{
    if (m_Track.locked)
        return 0;
    int count = 0;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (Inside(item->m_Clip, from, to)) {
            item->SetSelState(CLIP_SELECTED);
            ++count;
        }
    return count;
}

// Stops at the first item with the id. The loop touches no other item, so it does not itself
// unselect the clip that was current before.
void CTimelineBaseTrack::FocusComponent(int64_t id)
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (item->GetId() == id) {
            item->SetSelState(CLIP_CURRENT);
            return;
        }
}

// The current clip becomes merely selected like the rest, so GetFocusedComponent finds none on
// this track afterwards.
void CTimelineBaseTrack::SelectAll()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->SetSelState(CLIP_SELECTED);
}

void CTimelineBaseTrack::SelectComponents(const CComponentList* clips)
{
    if (clips == nullptr)
        return;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (CComponent* listed = clips->FindById(item->GetId())) {
            // A listed clip brings its own state, which lets a current clip come back as current.
            // A state of 0 or less still means selected, because being in the list is enough.
            // Items not listed keep what they had.
            const int state = ClipSelState(*listed);
            item->SetSelState(state > 0 ? state : CLIP_SELECTED);
        }
}

void CTimelineBaseTrack::SetComponentSelState(int64_t id, int state)
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (item->GetId() == id) {
            item->SetSelState(state);
            item->RedrawSelection();
        }
}

// Acts only on an item that is current, so a track without one is left as it is.
void CTimelineBaseTrack::SetFocusedSelState(int state)
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (item->GetSelState() == CLIP_CURRENT) {
            item->SetSelState(state);
            item->RedrawSelection();
        }
}

// A current clip inside the range drops to plain selected. Clips outside it keep their state, so a
// caller who wants only the range must unselect first, as SelectRangeOnTracks does.
void CTimelineBaseTrack::SelectRangeAndRedraw(int64_t from, int64_t to)
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (Inside(item->m_Clip, from, to)) {
            item->SetSelState(CLIP_SELECTED);
            item->RedrawSelection();
        }
}

void CTimelineBaseTrack::UnselectAll()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        // Skipping these saves needless redraws. It also leaves their level selection untouched;
        // ClearLevelSelections is the one that goes through every item.
        if (item->GetSelState() == CLIP_UNSELECTED)
            continue;
        item->SetSelState(CLIP_UNSELECTED);
        item->ClearLevelSelection();
        item->RedrawSelection();
    }
}

void CTimelineBaseTrack::ClearLevelSelections()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->ClearLevelSelection();
}

int CTimelineBaseTrack::SelectInRubberBand(const RECT& band)
{
    if (m_Track.locked)
        return 0;
    // Takes the band from the view's coordinates to those of this track's clip area, to the right
    // of the header. The band may be drawn in any direction: with a header of 100 and the track at
    // 0, a drag from 350 to 150 gives 250 and 50, which the next step sorts to 50..250.
    const int x0 = band.left - m_HeaderWidth - m_Rect.left, x1 = band.right - m_HeaderWidth - m_Rect.left;
    const int y0 = band.top - m_Rect.top, y1 = band.bottom - m_Rect.top;
    const RECT b{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    int count = 0;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        RECT r{};
        GetItemRect(item, &r);
        if (r.right == r.left && r.bottom == r.top)
            continue;   // scrolled out to the left
        // Touching is enough, edges included, whereas the time ranges want the whole clip inside.
        if (r.left <= b.right && r.right >= b.left && r.top <= b.bottom && r.bottom >= b.top) {
            item->SetSelState(CLIP_SELECTED);
            ++count;
        }
    }
    return count;
}

int CTimelineBaseTrack::CollectSelected(CComponentList* out, BOOL unselected, int trackIndex)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        const int state = item->GetSelState();
        // Any state above 0 counts as selected, so the current clip is among them. With the flag
        // set the test is turned round and gives the rest.
        if (unselected ? state > 0 : state <= 0)
            continue;
        auto* copy = new CComponent;
        CopyWithRunTime(copy, *item, m_Track, state, trackIndex);
        out->Add(copy);
    }
    return 0;
}

// Returns 0 on success, not the number of clips, and -1 without a list.
int CTimelineBaseTrack::CollectAll(CComponentList* out, int trackIndex)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        auto* copy = new CComponent;
        CopyWithRunTime(copy, *item, m_Track, item->GetSelState(), trackIndex);
        out->Add(copy);
    }
    return 0;
}

int CTimelineBaseTrack::CollectInRange(CComponentList* out, int64_t from, int64_t to, BOOL skip)
{
    if (out == nullptr)
        return -1;
    // Nothing is collected and the count is 0, just as for a range without clips.
    if (skip)
        return 0;
    int count = 0;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (Inside(item->m_Clip, from, to)) {
            AddCopy(out, item->m_Clip);
            ++count;
        }
    return count;
}

int CTimelineBaseTrack::CollectLinked(int64_t id, int64_t id2, int type, CComponentList* out)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        const CComponent& c = item->m_Clip;
        const int64_t cid = c.id, linked = c.linkedId;
        // Zero means no link, so it is kept from matching. Asked for a sound with id 8 and id2 7,
        // this finds the sound itself, the picture with id 7 and every other clip linked to 7.
        const bool match = cid == id || (linked != 0 && linked == id) || (id2 != 0 && cid == id2) ||
                           (linked != 0 && linked == id2);
        if (!match)
            continue;
        // An unsynced clip is taken only if it is of the type asked for. Type 0 takes both kinds.
        if (type != 0 && c.unsynced != 0 && c.type != type)
            continue;
        AddCopy(out, c);
    }
    return 0;
}

int CTimelineBaseTrack::CollectById(int64_t id, CComponentList* out)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        // The id must not be 0 here, as that would match every clip without a link.
        const int64_t cid = item->m_Clip.id, linked = item->m_Clip.linkedId;
        if (cid == id || linked == id)
            AddCopy(out, item->m_Clip);
    }
    return 0;
}

// Clips are told apart by id alone, so an excluded copy need not be up to date in its other
// fields.
int CTimelineBaseTrack::CollectNotIn(const CComponentList* exclude, CComponentList* out)
{
    if (exclude == nullptr || out == nullptr)
        return -1;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (exclude->FindById(item->GetId()) == nullptr)
            AddCopy(out, item->m_Clip);
    return 0;
}

bool CTimelineBaseTrack::GetFocusedComponent(CComponent* out, int trackIndex)
{
    if (out == nullptr)
        return false;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        if (item->GetSelState() != CLIP_CURRENT)
            continue;
        // The first current item wins. When there is none, the caller's clip is left unchanged.
        CopyWithRunTime(out, *item, m_Track, CLIP_CURRENT, trackIndex);
        return true;
    }
    return false;
}

bool CTimelineBaseTrack::GetComponentAt(double ms, CComponent* out)
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items) {
        const CComponent& c = item->m_Clip;
        // The start belongs to the clip and the stop does not, so where clips at 0-1000 and
        // 1000-2000 meet, time 1000 gives the second. Without an output clip the call just tells
        // whether there is one.
        if (c.start <= ms && ms < c.stop) {
            if (out != nullptr)
                *out = c;
            return true;
        }
    }
    return false;
}
