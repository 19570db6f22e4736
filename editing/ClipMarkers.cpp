/*
 * Converts between timeline and media time and uses that to set, remove, split at and import
 * markers. Markers are stored in media time: a command at the play position maps it into the clip
 * before it looks for a marker, and a split maps each marker back onto the timeline. Duplicates
 * are judged by frame rather than by millisecond, both when cutting and when importing.
 */
#include "editing/ClipMarkers.h"

#include "editing/ClipMoveEdit.h"
#include "editing/ClipSplit.h"
#include "editing/EditFrames.h"
#include "model/IdGenerator.h"
#include "model/RecordText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>

namespace {

// Keeps the division in MarkerTimelineTime from dividing by zero.
double SpeedOf(const CComponent& clip) { return clip.speed == 0.0f ? 1.0 : static_cast<double>(clip.speed); }

CMarkerPoint* NewMarker(int64_t time, int32_t number)
{
    auto* marker = new CMarkerPoint;
    marker->time = time;
    marker->number = number;
    return marker;
}

bool RemoveAllMarkers(CMarkerPointList& markers)
{
    const bool any = markers.GetCount() > 0;
    markers.RemoveAll();
    return any;
}

bool RemoveNumbers(CMarkerPointList& markers, const std::vector<int32_t>& numbers)
{
    bool any = false;
    for (int32_t number : numbers)
        any |= markers.RemoveByNumber(number);
    return any;
}

// Control characters of a name read from a file become nothing.
std::string CleanName(const std::string& name)
{
    std::string clean;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7F)
            clean += static_cast<char>(c);
    return clean;
}

} // namespace

double MarkerMediaTime(const CComponent& clip, double timelineMs)
{
    return clip.trimIn + (timelineMs - clip.start) * SpeedOf(clip);
}

double MarkerTimelineTime(const CComponent& clip, double mediaMs)
{
    return clip.start + (mediaMs - clip.trimIn) / SpeedOf(clip);
}

int64_t PlayMarkerTime(const CComponent& clip, double playMs)
{
    const double media = MarkerMediaTime(clip, std::trunc(playMs));
    // On the frame grid, so that "." twice at one position finds its marker.
    CTimecode tc;
    // Rounds to the nearest ms with a half going down: 10.5 becomes 10 and 10.6 becomes 11.
    tc.SetMilliseconds(std::trunc(media + 0.499));
    const auto ms = static_cast<int64_t>(tc.GetMilliseconds());
    return ms < 0 ? 0 : ms;
}

bool ApplyMarkerCommand(CComponent* clip, MarkerCommand command, double playMs,
                        const std::vector<int32_t>& selectedNumbers)
{
    if (clip == nullptr)
        return false;
    CMarkerPointList& markers = clip->m_Markers;
    if (command == MARKER_REMOVE_ALL)
        return RemoveAllMarkers(markers);
    if (command == MARKER_REMOVE_SELECTED)
        return RemoveNumbers(markers, selectedNumbers);
    const int64_t t = PlayMarkerTime(*clip, playMs);
    const CMarkerPoint* there = markers.FindAtTime(t);
    if (there != nullptr) {
        // Adding on an existing marker changes nothing; toggling and removing both go on to take
        // it away.
        if (command == MARKER_ADD)
            return false;
        return markers.RemoveByNumber(there->number);
    }
    if (command == MARKER_REMOVE_AT)
        return false;
    // One above the highest number, so it cannot collide with a number in the list.
    markers.InsertSorted(NewMarker(t, markers.GetMaxNumber() + 1));
    return true;
}

std::vector<int64_t> MarkerSplitTimes(const CComponent& clip)
{
    std::set<int64_t> frames;
    std::vector<int64_t> times;
    const int64_t first = EditFrameOf(clip.start), last = EditFrameOf(ClipEndMs(clip));
    for (int32_t i = 0; const CMarkerPoint* m = clip.m_Markers.GetAt(i); ++i) {
        // With start 1000, trim in 500 and speed 2, a marker at 2500 falls at 1000 + 2000 / 2 =
        // 2000.
        const auto t = static_cast<int64_t>(std::trunc(MarkerTimelineTime(clip, static_cast<double>(m->time))));
        const int64_t frame = EditFrameOf(static_cast<double>(t));
        // A cut on the first or last frame would leave an empty piece, and markers in trimmed-off
        // media fall outside the span.
        if (frame <= first || frame >= last || !frames.insert(frame).second)
            continue;
        times.push_back(t);
    }
    std::sort(times.begin(), times.end(), std::greater<int64_t>());
    return times;
}

int SplitClipOnMarkers(CTimeline* timeline, int64_t id)
{
    if (timeline == nullptr)
        return 0;
    const CComponent* found = FindTimelineClip(timeline, id);
    if (found == nullptr)
        return 0;
    CComponent clip;
    // A copy, because the cuts below change the timeline that found points into.
    clip = *found;
    int cuts = 0;
    // From the last marker back: the piece that keeps the id always holds
    // the markers still to come, and no cut lands on a piece made before.
    for (int64_t t : MarkerSplitTimes(clip)) {
        CComponentList group;
        CollectLinkGroup(timeline, clip.id, clip.linkedId, clip.type, &group);
        const int64_t shared = CIdGenerator::NewId(ID_KIND_COMPONENT);
        bool split = false;
        // The |= calls the split for every member even after one succeeded; a position counts once
        // however many members were cut.
        for (int32_t i = 0; const CComponent* member = group.GetAt(i); ++i)
            split |= SplitTimelineComponent(timeline, member->id, t, shared) == 1;
        cuts += split ? 1 : 0;
    }
    return cuts;
}

int ImportMarkerText(FILE* stream, double sourceLengthMs, CMarkerPointList* out)
{
    if (stream == nullptr || out == nullptr)
        return -1;
    CMarkerPointList read;
    read.ImportText(stream);
    std::vector<CMarkerPoint> kept;
    std::set<int64_t> frames;
    for (int32_t i = 0; const CMarkerPoint* m = read.GetAt(i); ++i) {
        if (m->time < 0 || (sourceLengthMs > 0 && static_cast<double>(m->time) > sourceLengthMs))
            continue;
        // The first marker of a frame in file order wins.
        if (!frames.insert(EditFrameOf(static_cast<double>(m->time))).second)
            continue;
        kept.push_back(*m);
        // The limit is reached in file order, before sorting, so the markers kept need not be the
        // earliest ones.
        if (static_cast<int32_t>(kept.size()) >= kMaxImportedMarkers)
            break;
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CMarkerPoint& a, const CMarkerPoint& b) { return a.time < b.time; });
    std::set<int32_t> numbers;
    bool renumber = false;
    // One bad number renumbers the whole list in time order: 1, 2, 2 become 1, 2, 3, while 3, 7
    // stay. The plus makes a temporary, so insert binds no reference to the record's field.
    for (const CMarkerPoint& m : kept)
        renumber |= m.number <= 0 || !numbers.insert(+m.number).second;
    // Emptied only now, so the early return leaves the caller's list as it was.
    out->RemoveAll();
    int32_t next = 1;
    for (CMarkerPoint& m : kept) {
        auto* copy = new CMarkerPoint(m);
        if (renumber)
            copy->number = next++;
        SetRecordText(copy->name, sizeof copy->name, CleanName(RECORD_TEXT(m.name)).c_str());
        copy->selected = 0;
        out->Add(copy);
    }
    return out->GetCount();
}
