/*
 * Stores one track with its clips, answers what lies at a given position, and copies or updates
 * clips. Position lookups compare whole frame numbers obtained through FrameOf, while
 * CopyComponents compares milliseconds. The two lookups take m_Lock before the clip list's outer
 * lock, an order that new code must keep to avoid a deadlock. Reading fills local objects first
 * and changes the track only once the record and clips have loaded.
 */
#include "model/Track.h"

#include "model/IdGenerator.h"
#include "model/RecordIO.h"
#include "model/Timecode.h"

#include <cstring>

namespace {

// Uses the frame rate that new timecode values take: at 25.0 a frame lasts 40 ms, so 1000 ms is
// frame 25.
int64_t FrameOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    return tc.GetFrames();
}

} // namespace

CTrackData::CTrackData()
{
    memset(static_cast<void*>(this), 0, sizeof(CTrackData));
    size = sizeof(CTrackData);
    id = CIdGenerator::NewId(ID_KIND_TRACK);
    floatSetting0D2 = 1.0f;
    height = 30;
    fader1 = 20.0f;
    fader2 = 20.0f;
    timesAreDoubles = 1;
}

// Copies the stored record, id included, and then the clips with both outer locks held. m_Lock
// stays the track's own.
CTrack& CTrack::operator=(const CTrack& other)
{
    if (this == &other)
        return *this;
    memcpy(static_cast<void*>(static_cast<CTrackData*>(this)), static_cast<const CTrackData*>(&other), sizeof(CTrackData));
    CLightLockHolder holdDestination(m_Components.m_OuterLock);
    CLightLockHolder holdSource(other.m_Components.m_OuterLock);
    m_Components.CopyItemsFrom(other.m_Components);
    return *this;
}

// Clip types 1 to 9 each fit TRACK_ANY and exactly one other track type. An unknown track type
// holds nothing.
bool CTrack::CanHold(int32_t clipType) const
{
    switch (type) {
    case TRACK_ANY: return true;
    case TRACK_VIDEO: return clipType == 1 || clipType == 4 || clipType == 5 || clipType == 9;
    case TRACK_AUDIO: return clipType == 2;
    case TRACK_EFFECT: return clipType == 3;
    case TRACK_DMX: return clipType == 6;
    case TRACK_MOVIE: return clipType == 7;
    case TRACK_SEGMENT: return clipType == 8;
    default: return false;
    }
}

// The first clip in list order that covers the frame wins. In a gap only found is written, so the
// other fields keep their former values; trackIndex is left to the caller in both cases.
bool CTrack::GetClipInfoAt(double time, CTrackClipInfo* info)
{
    if (info == nullptr)
        return false;
    const int64_t frame = FrameOf(time);
    CLightLockHolder holdTrack(m_Lock);
    CLightLockHolder holdClips(m_Components.m_OuterLock);
    for (int32_t i = 0, n = m_Components.GetCount(); i < n; ++i) {
        const CComponent* clip = m_Components.GetAt(i);
        if (clip == nullptr)
            continue;
        // The stop frame is excluded: a clip from frame 10 to 20 covers 10 to 19, and a clip that
        // starts at 20 owns frame 20.
        if (FrameOf(clip->start) <= frame && frame < FrameOf(clip->stop)) {
            info->found = 1;
            info->clipType = clip->type;
            info->mediaFrame = clip->GetMediaFrame(time);
            info->sourceTimecodeFrame = clip->GetSourceTimecodeFrame(time);
            return true;
        }
    }
    info->found = 0;
    return false;
}

// Returns true with the bounds of the clip at frame, or false with the bounds of the gap around
// it. The gap starts as the whole track range and shrinks to the nearest clip on each side: in a
// range of 0 to 1000 with clips 100-200 and 500-600, frame 300 gives 200 to 500. The clips may be
// in any order.
bool CTrack::GetClipOrGapAt(int64_t frame, int64_t* startOut, int64_t* stopOut, int64_t* prevId, int64_t* nextId)
{
    const double from = rangeStart, length = rangeLength;
    int64_t gapStart = FrameOf(from);
    int64_t gapEnd = FrameOf(from + length);
    CLightLockHolder holdTrack(m_Lock);
    CLightLockHolder holdClips(m_Components.m_OuterLock);
    for (int32_t i = 0, n = m_Components.GetCount(); i < n; ++i) {
        const CComponent* clip = m_Components.GetAt(i);
        if (clip == nullptr)
            continue;
        const int64_t s = FrameOf(clip->start);
        const int64_t e = FrameOf(clip->stop);
        if (s <= frame && frame < e) {
            if (startOut != nullptr) *startOut = s;
            if (stopOut != nullptr) *stopOut = e;
            return true;
        }
        if (e <= frame && e > gapStart) {
            gapStart = e;
            // Written only when a clip narrows the gap, so a gap reaching the edge of the range
            // leaves that id as the caller set it. The ids mean something only when the result is
            // false.
            if (prevId != nullptr) *prevId = clip->id;
        }
        if (s >= frame && s < gapEnd) {
            gapEnd = s;
            if (nextId != nullptr) *nextId = clip->id;
        }
    }
    if (startOut != nullptr) *startOut = gapStart;
    if (stopOut != nullptr) *stopOut = gapEnd;
    return false;
}

// Overwrites every clip that has the same id, in place, so the list order stays. The source itself
// is skipped if it belongs to this track. Finding no match still returns 0.
int CTrack::UpdateComponent(const CComponent* clip)
{
    if (clip == nullptr)
        return -1;
    CLightLockHolder hold(m_Components.m_OuterLock);
    const int64_t wanted = clip->id;
    for (int32_t i = 0, n = m_Components.GetCount(); i < n; ++i) {
        CComponent* mine = m_Components.GetAt(i);
        if (mine != nullptr && mine != clip && mine->id == wanted)
            *mine = *clip;
    }
    return 0;
}

int CTrack::UpdateComponents(CComponentList* clips)
{
    if (clips == nullptr)
        return -1;
    CLightLockHolder holdSource(clips->m_OuterLock);
    if (clips->GetCount() == 0)
        return 0;
    for (int32_t i = 0, n = clips->GetCount(); i < n; ++i)
        if (const CComponent* clip = clips->GetAt(i))
            UpdateComponent(clip);
    return 0;
}

// Replaces the contents of out with new copies, of all clips when range is null. The range is in
// milliseconds.
int CTrack::CopyComponents(CComponentList* out, const CComponentRange* range)
{
    if (out == nullptr)
        return -1;
    CLightLockHolder holdDestination(out->m_OuterLock);
    out->RemoveAll();
    CLightLockHolder holdSource(m_Components.m_OuterLock);
    for (int32_t i = 0, n = m_Components.GetCount(); i < n; ++i) {
        const CComponent* clip = m_Components.GetAt(i);
        if (clip == nullptr)
            continue;
        if (range != nullptr) {
            const double s = clip->start, e = clip->stop;
            const double from = static_cast<double>(range->from), to = static_cast<double>(range->to);
            // Start inside, stop inside, or clip spanning the whole range. Both ends count, so a
            // range of 1000 to 2000 also takes a clip from 500 to 1000 that only touches it.
            const bool overlaps = (s >= from && s <= to) || (e >= from && e <= to) || (s <= from && to <= e);
            if (!overlaps)
                continue;
        }
        CComponent* copy = new CComponent;
        *copy = *clip;
        out->Add(copy);
    }
    return 0;
}

int CTrack::Write(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // Must be set before the record goes out, since Read uses it to load the clips.
    clipCount = m_Components.GetCount();
    if (WriteSizedRecord(stream, static_cast<const CTrackData*>(this), sizeof(CTrackData)) != 0)
        return -1;
    return m_Components.Write(stream);
}

int CTrack::Read(FILE* stream)
{
    CTrackData record;
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    // Old records hold the range as int64; after conversion the flag is set so that the values are
    // not converted again on a later load.
    if (record.timesAreDoubles == 0) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
        ConvertInt64TimeToDouble(bytes + offsetof(CTrackData, rangeStart));
        ConvertInt64TimeToDouble(bytes + offsetof(CTrackData, rangeLength));
        record.timesAreDoubles = 1;
    }
    CComponentList clips;
    if (clips.Read(stream, record.clipCount) != 0)
        return -1;
    // Keeps the count equal to the clips actually loaded before the record and list are put in
    // place together.
    record.clipCount = clips.GetCount();
    memcpy(static_cast<void*>(static_cast<CTrackData*>(this)), &record, sizeof record);
    m_Components.SwapItems(clips);
    return 0;
}
