/*
 * Stores, loads and queries one timeline: a packed fixed-size record, followed in the stream by
 * its tracks and then its markers. Write refreshes the two counts in the record first, because
 * Read hands them to the list readers. Read builds everything in local objects and moves it into
 * the timeline as its last step, so a failed load leaves the old contents in place. The edit-point
 * and recapture methods reach the clips of all tracks through ForEachClip.
 */
#include "model/Timeline.h"

#include "model/SaturatingCast.h"
#include "model/BackupFileWriter.h"
#include "model/FileUtils.h"
#include "model/IdGenerator.h"
#include "model/RecordIO.h"
#include "model/RecordText.h"

#include <cmath>
#include <cstring>

namespace {

// No timeline runs for years: a time beyond this is not a time but noise.
constexpr double kMaxTimelineMs = 1.0e10;

// Offsets instead of member pointers: the packed layout puts markIn at 0x2C5, so these doubles may
// be unaligned and are reached as bytes. Read's conversion and RecordMakesSense share the table; a
// time missing here would be neither converted nor checked.
const size_t kTimelineTimeOffsets[] = {
    offsetof(CTimelineData, startOffset),
    offsetof(CTimelineData, length),
    offsetof(CTimelineData, movieStart),
    offsetof(CTimelineData, movieLength),
    offsetof(CTimelineData, markIn),
    offsetof(CTimelineData, markOut),
    offsetof(CTimelineData, cursor),
};

// A record read from a damaged file can pass the size checks and still be
// noise; loaded, it shows as an empty timeline hours long and is saved over
// the file. Its flag and its times tell it apart from an old or short record.
bool RecordMakesSense(const CTimelineData& record)
{
    // Read has already turned a 0 flag into 1 when it gets here, so this rejects flags that were
    // neither value in the file.
    if (record.timesAreDoubles != 0 && record.timesAreDoubles != 1)
        return false;
    if (record.trackCount < 0 || record.markerCount < 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t offset : kTimelineTimeOffsets) {
        double ms = 0;
        memcpy(&ms, bytes + offset, sizeof ms);
        // The finite test is needed beside the limit: a NaN compares false with everything and
        // would pass the second test. The limit of 1.0e10 ms is about 115 days.
        if (!std::isfinite(ms) || std::fabs(ms) > kMaxTimelineMs)
            return false;
    }
    // Only the length must not be negative; the other times may be, within the limit.
    double length = 0;
    memcpy(&length, &record.length, sizeof length);
    return length >= 0;
}

// Visits clips track by track in list order, skipping null entries. The counts are taken before
// each loop, so visit may change a clip but must not add or remove clips or tracks.
template <class Visit>
void ForEachClip(const CTrackList& tracks, Visit visit)
{
    for (int32_t t = 0, nt = tracks.GetCount(); t < nt; ++t) {
        CTrack* track = tracks.GetAt(t);
        if (track == nullptr)
            continue;
        for (int32_t c = 0, nc = track->m_Components.GetCount(); c < nc; ++c)
            if (CComponent* clip = track->m_Components.GetAt(c))
                visit(*clip);
    }
}

} // namespace

CTimelineData::CTimelineData()
{
    // Clearing must come before the defaults below. It covers the stored record only, which is
    // plain data, and leaves the other parts of a CTimeline alone.
    memset(static_cast<void*>(this), 0, sizeof(CTimelineData));
    size = sizeof(CTimelineData);
    id = CIdGenerator::NewId(ID_KIND_TIMELINE);
    zoomLevel = 2;
    zoomFine = 50;
    int2BC = 30;
    int2C0 = 30;
    timesAreDoubles = 1;
}

// Makes a full copy that keeps the source's id; call AssignNewIds afterwards when the copy must be
// distinct. Each list is copied with both outer locks held, destination first, and the track locks
// are released before the marker locks are taken. m_Lock is not copied.
CTimeline& CTimeline::operator=(const CTimeline& other)
{
    if (this == &other)
        return *this;
    memcpy(static_cast<void*>(static_cast<CTimelineData*>(this)), static_cast<const CTimelineData*>(&other), sizeof(CTimelineData));
    {
        CLightLockHolder holdDestination(m_Tracks.m_OuterLock);
        CLightLockHolder holdSource(other.m_Tracks.m_OuterLock);
        m_Tracks.CopyItemsFrom(other.m_Tracks);
    }
    CLightLockHolder holdDestination(m_Markers.m_OuterLock);
    CLightLockHolder holdSource(other.m_Markers.m_OuterLock);
    m_Markers.CopyItemsFrom(other.m_Markers);
    return *this;
}

int32_t CTimeline::CountVideoTracks() const
{
    int32_t count = 0;
    for (int32_t t = 0, n = m_Tracks.GetCount(); t < n; ++t)
        if (const CTrack* track = m_Tracks.GetAt(t))
            if (track->type == TRACK_VIDEO)
                ++count;
    return count;
}

// Finds the nearest clip start or stop strictly after time, or the timeline length when there is
// none. With length 10000 and one clip from 2000 to 5000, time 2000 gives 5000 and time 5000 gives
// 10000. Edges past the length are ignored, and a time past it still returns the length.
int64_t CTimeline::GetNextEditPoint(int64_t time) const
{
    int64_t best = SaturatingInt64(static_cast<double>(length));
    ForEachClip(m_Tracks, [&](const CComponent& clip) {
        for (double x : {static_cast<double>(clip.start), static_cast<double>(clip.stop)})
            if (static_cast<double>(time) < x && x < static_cast<double>(best))
                best = SaturatingInt64(x);
    });
    return best;
}

// Mirror of GetNextEditPoint with 0 as the floor: for the same clip, time 5000 gives 2000 and time
// 2000 gives 0.
int64_t CTimeline::GetPrevEditPoint(int64_t time) const
{
    int64_t best = 0;
    ForEachClip(m_Tracks, [&](const CComponent& clip) {
        for (double x : {static_cast<double>(clip.start), static_cast<double>(clip.stop)})
            if (static_cast<double>(best) < x && x < static_cast<double>(time))
                best = SaturatingInt64(x);
    });
    return best;
}

void CTimeline::ResetTrackRanges()
{
    for (int32_t t = 0, n = m_Tracks.GetCount(); t < n; ++t) {
        if (CTrack* track = m_Tracks.GetAt(t)) {
            track->rangeStart = 0;
            track->rangeLength = length;
        }
    }
}

// Passes the same out vector to each track in turn. The result is 0 whether or not anything
// matched.
int CTimeline::CollectByIds(int64_t clipId, int64_t otherId, int32_t clipType, std::vector<CComponent*>* out) const
{
    for (int32_t t = 0, n = m_Tracks.GetCount(); t < n; ++t)
        if (const CTrack* track = m_Tracks.GetAt(t))
            track->m_Components.CollectByIds(clipId, otherId, clipType, out);
    return 0;
}

int CTimeline::RetargetForRecapture(const CRecaptureEntry* entry)
{
    if (entry == nullptr)
        return -1;
    const std::string newPath = RECORD_TEXT(entry->path);
    ForEachClip(m_Tracks, [&](CComponent& clip) {
        // A clip matches by its own id or by its linked id, so linked partners are retargeted
        // together. A clip whose state is already set is skipped; since a match sets it to 2, a
        // second entry for the same clip changes nothing.
        const int64_t clipId = clip.id, linked = clip.linkedId;
        if ((clipId != entry->clipId && linked != entry->clipId) || clip.recaptureState != 0)
            return;
        char path[MAX_PATH];
        char oldExtension[MAX_PATH];
        SetRecordText(path, sizeof path, newPath.c_str());
        // The clip keeps its old extension: only the rest of the path comes from the entry.
        ExtractExtension(RECORD_TEXT(clip.mediaPath).c_str(), oldExtension);
        StripExtension(path);
        char joined[MAX_PATH];
        if (JoinPath(joined, sizeof joined, path, oldExtension) != 0)
            return;   // a path that does not fit leaves the clip as it was
        SetRecordText(clip.mediaPath, sizeof clip.mediaPath, joined);
        clip.offline = 1;
        clip.recaptureState = 2;
    });
    return 0;
}

int CTimeline::AssignNewIds()
{
    id = CIdGenerator::NewId(ID_KIND_TIMELINE);
    return m_Tracks.AssignNewIds();
}

int CTimeline::Write(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // Stored in the timeline itself, which is why Write is not const.
    markerCount = m_Markers.GetCount();
    trackCount = m_Tracks.GetCount();
    if (WriteSizedRecord(stream, static_cast<const CTimelineData*>(this), sizeof(CTimelineData)) != 0)
        return -1;
    // A failure in the tracks does not stop the markers from being written; either one makes the
    // result -1.
    int result = 0;
    if (m_Tracks.Write(stream) != 0)
        result = -1;
    if (m_Markers.Write(stream) != 0)
        result = -1;
    return result;
}

int CTimeline::Read(FILE* stream)
{
    CTimelineData record;
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    // Must run before the sanity check: an int64 of 25000 read as a double is about 1.2e-319,
    // which would pass as a time of nearly zero. Setting the flag makes the next Write store
    // doubles.
    if (record.timesAreDoubles == 0) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&record);
        for (size_t offset : kTimelineTimeOffsets)
            ConvertInt64TimeToDouble(bytes + offset);
        record.timesAreDoubles = 1;
    }
    if (!RecordMakesSense(record))
        return -1;
    CTrackList tracks;
    CMarkerPointList markers;
    if (tracks.Read(stream, record.trackCount) != 0)
        return -1;
    // The count follows what was really loaded, not what the file claimed.
    record.trackCount = tracks.GetCount();
    if (markers.Read(stream, record.markerCount) != 0)
        return -1;
    record.markerCount = markers.GetCount();
    // Nothing can fail from here on, so the record and both lists change together. The swaps leave
    // the previous items in the local lists.
    memcpy(static_cast<void*>(static_cast<CTimelineData*>(this)), &record, sizeof record);
    m_Tracks.SwapItems(tracks);
    m_Markers.SwapItems(markers);
    return 0;
}

int CTimeline::ReadFile(const char* path)
{
    if (path == nullptr)
        return -1;
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return -1;
    const int result = Read(stream);
    CloseDataFile(stream);
    return result;
}

int CTimeline::WriteFile(const char* path)
{
    return WriteFileWithBackups(path, [this](FILE* stream) { return Write(stream); });
}
