/*
 * Takes and restores timeline snapshots that share unchanged clips. The constructor copies the
 * timeline's and tracks' plain records and the markers, then cuts each track's clips into chunks
 * and compares them with the same track of an earlier snapshot: an unchanged chunk is shared
 * whole, otherwise each clip is shared or copied on its own. IsSameClip and the helpers under it
 * decide what counts as unchanged, so sharing is only as correct as that comparison. CopyTo goes
 * the other way and writes record, tracks, clips and markers into a timeline, holding the target's
 * list locks as it fills them.
 */
#include "model/UndoSnapshot.h"

#include <cstring>
#include <unordered_map>

namespace {

// Compares the Data base of two items byte by byte, then their selected flags. Values that are
// equal but differ in their bits count as a change, which costs an extra copy but never loses an
// edit.
template <class Data, class Item>
bool SameData(const Item& a, const Item& b)
{
    return memcmp(static_cast<const Data*>(&a), static_cast<const Data*>(&b), sizeof(Data)) == 0
        && a.selected == b.selected;
}

// Order and null members count: lists are the same only when each position holds two equal items
// or two nulls. Nested lists are handled by passing another comparison as same, as SameEffect does
// with SameKeyGroup.
template <class List, class Same>
bool SameLists(const List& a, const List& b, Same same)
{
    const int32_t n = a.GetCount();
    if (n != b.GetCount())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        const auto* x = a.GetAt(i);
        const auto* y = b.GetAt(i);
        if ((x == nullptr) != (y == nullptr) || (x != nullptr && !same(*x, *y)))
            return false;
    }
    return true;
}

bool SameKeyGroup(const CKeyGroup& a, const CKeyGroup& b)
{
    return SameData<CKeyGroupData>(a, b) && SameLists(a.m_Points, b.m_Points, SameData<CLevelPointData, CLevelPoint>);
}

bool SameEffect(const CEffect& a, const CEffect& b)
{
    return SameData<CEffectData>(a, b) && memcmp(&a.m_Block, &b.m_Block, sizeof a.m_Block) == 0
        && SameLists(a.m_KeyGroups, b.m_KeyGroups, SameKeyGroup);
}

// The clips of a list, in order, null members left out as a copy does.
std::vector<const CComponent*> ClipsOf(const CComponentList& list)
{
    std::vector<const CComponent*> clips;
    CLightLockHolder hold(list.m_OuterLock);
    for (int32_t i = 0, n = list.GetCount(); i < n; ++i)
        if (const CComponent* clip = list.GetAt(i))
            clips.push_back(clip);
    return clips;
}

std::shared_ptr<const CComponent> CopyOf(const CComponent& clip)
{
    auto copy = std::make_shared<CComponent>();
    *copy = clip;
    return copy;
}

} // namespace

// Must cover every value that assigning a CComponent carries over. A field left out here would let
// a changed clip pass as unchanged, and the snapshot would then keep the old clip in its place.
// The fixed-size parts come first, so the lists are walked only when those match.
bool IsSameClip(const CComponent& a, const CComponent& b)
{
    return memcmp(static_cast<const CComponentData*>(&a), static_cast<const CComponentData*>(&b),
                  sizeof(CComponentData))
            == 0
        && a.m_TrackIndex == b.m_TrackIndex && memcmp(a.m_EditorValues, b.m_EditorValues, sizeof a.m_EditorValues) == 0
        && a.m_Disabled == b.m_Disabled && a.m_Spare0 == b.m_Spare0
        && memcmp(a.m_ItemFlags, b.m_ItemFlags, sizeof a.m_ItemFlags) == 0
        && memcmp(a.m_WorkValues, b.m_WorkValues, sizeof a.m_WorkValues) == 0
        && memcmp(a.m_Spare1, b.m_Spare1, sizeof a.m_Spare1) == 0 && a.m_Spare2 == b.m_Spare2
        && SameLists(a.m_LevelPoints, b.m_LevelPoints, SameData<CLevelPointData, CLevelPoint>)
        && SameLists(a.m_Markers, b.m_Markers, SameData<CMarkerPointData, CMarkerPoint>)
        && SameLists(a.m_Effects, b.m_Effects, SameEffect);
}

CUndoSnapshot::CUndoSnapshot(const CTimeline& timeline, const CUndoSnapshot* like)
{
    memset(m_Label, 0, sizeof m_Label);
    memcpy(static_cast<void*>(&m_Record), static_cast<const CTimelineData*>(&timeline), sizeof m_Record);
    // Clips are matched by id below, so a snapshot of another timeline is dropped here and
    // everything is copied.
    if (like != nullptr && like->GetTimelineId() != m_Record.id)
        like = nullptr;
    {
        CLightLockHolder hold(timeline.m_Markers.m_OuterLock);
        for (int32_t i = 0, n = timeline.m_Markers.GetCount(); i < n; ++i)
            if (const CMarkerPoint* marker = timeline.m_Markers.GetAt(i)) {
                m_Markers.emplace_back();
                m_Markers.back() = *marker;
            }
    }
    CLightLockHolder hold(timeline.m_Tracks.m_OuterLock);
    for (int32_t t = 0, nt = timeline.m_Tracks.GetCount(); t < nt; ++t) {
        const CTrack* track = timeline.m_Tracks.GetAt(t);
        if (track == nullptr)
            continue;
        TrackPart part;
        memcpy(static_cast<void*>(&part.record), static_cast<const CTrackData*>(track), sizeof part.record);
        const std::vector<const CComponent*> clips = ClipsOf(track->m_Components);
        part.clipCount = clips.size();

        // The same track of the earlier snapshot: by position when its id
        // matches there, else by id.
        const TrackPart* before = nullptr;
        if (like != nullptr) {
            // The index counts the tracks stored so far, not t, because null tracks are skipped:
            // with tracks A, null, B, track B has t = 2 but is compared with entry 1 of the
            // earlier snapshot.
            const size_t index = m_Tracks.size();
            if (index < like->m_Tracks.size() && like->m_Tracks[index].record.id == part.record.id)
                before = &like->m_Tracks[index];
            for (size_t i = 0; before == nullptr && i < like->m_Tracks.size(); ++i)
                if (like->m_Tracks[i].record.id == part.record.id)
                    before = &like->m_Tracks[i];
        }
        // Filled on the first clip that needs a lookup by id, so a track whose chunks are all
        // shared whole never builds it. Of clips that share an id, the first is kept.
        std::unordered_map<int64_t, std::shared_ptr<const CComponent>> earlierById;
        auto earlierClip = [&](const CComponent& clip) -> std::shared_ptr<const CComponent> {
            if (before == nullptr)
                return nullptr;
            if (earlierById.empty())
                for (const auto& chunk : before->chunks)
                    for (const auto& shared : *chunk) {
                        const int64_t id = shared->id;   // a packed field: copied, never bound
                        earlierById.emplace(id, shared);
                    }
            const int64_t id = clip.id;
            auto found = earlierById.find(id);
            // A matching id only finds the candidate; an edited clip may keep its id, so the
            // contents must match too.
            return found != earlierById.end() && IsSameClip(*found->second, clip) ? found->second : nullptr;
        };

        // With 130 clips the chunks hold 64, 64 and 2. Changing clip 70 shares chunks 0 and 2
        // whole and rebuilds chunk 1 from 63 shared clips and one copy. Inserting a clip at the
        // front shifts every place, so all chunks are rebuilt, yet only the new clip is copied if
        // the others are unchanged and their ids distinct.
        for (size_t first = 0, chunkIndex = 0; first < clips.size(); first += kClipsPerChunk, ++chunkIndex) {
            const size_t count = std::min(kClipsPerChunk, clips.size() - first);
            // A chunk whose clips are all unchanged and in place is shared whole.
            if (before != nullptr && chunkIndex < before->chunks.size()
                && before->chunks[chunkIndex]->size() == count) {
                const ClipChunk& old = *before->chunks[chunkIndex];
                bool same = true;
                for (size_t i = 0; i < count && same; ++i)
                    same = IsSameClip(*old[i], *clips[first + i]);
                if (same) {
                    part.chunks.push_back(before->chunks[chunkIndex]);
                    continue;
                }
            }
            auto chunk = std::make_shared<ClipChunk>();
            chunk->reserve(count);
            for (size_t i = 0; i < count; ++i) {
                std::shared_ptr<const CComponent> shared = earlierClip(*clips[first + i]);
                chunk->push_back(shared != nullptr ? shared : CopyOf(*clips[first + i]));
            }
            part.chunks.push_back(std::move(chunk));
        }
        m_Tracks.push_back(std::move(part));
    }
}

void CUndoSnapshot::CopyTo(CTimeline* out) const
{
    if (out == nullptr)
        return;
    memcpy(static_cast<void*>(static_cast<CTimelineData*>(out)), &m_Record, sizeof m_Record);
    // Into the tracks and clips the copy holds already, so a copy that held
    // much the same timeline is only written over where it differs.
    {
        CTrackList& tracks = out->m_Tracks;
        CLightLockHolder hold(tracks.m_OuterLock);
        const auto wanted = static_cast<int32_t>(m_Tracks.size());
        // Surplus tracks go from the end, so the kept ones stay at their positions to be written
        // over.
        while (tracks.GetCount() > wanted)
            tracks.RemoveAt(tracks.GetCount() - 1);
        for (int32_t t = 0; t < wanted; ++t) {
            if (t == tracks.GetCount())
                tracks.Add(new CTrack);
            else if (tracks.GetAt(t) == nullptr) {
                // Removed and inserted at the same index, so the tracks after it keep their
                // places.
                tracks.RemoveAt(t);
                tracks.InsertAt(t, new CTrack);
            }
            CTrack* track = tracks.GetAt(t);
            const TrackPart& part = m_Tracks[static_cast<size_t>(t)];
            memcpy(static_cast<void*>(static_cast<CTrackData*>(track)), &part.record, sizeof part.record);
            // Plain pointers suffice here: the chunks own the clips for as long as this snapshot
            // lives.
            std::vector<const CComponent*> clips;
            clips.reserve(part.clipCount);
            for (const auto& chunk : part.chunks)
                for (const auto& clip : *chunk)
                    clips.push_back(clip.get());
            CLightLockHolder holdClips(track->m_Components.m_OuterLock);
            track->m_Components.AssignItems(clips, [](const CComponent* clip) { return clip; });
        }
    }
    CLightLockHolder hold(out->m_Markers.m_OuterLock);
    out->m_Markers.AssignItems(m_Markers, [](const CMarkerPoint& marker) { return &marker; });
}
