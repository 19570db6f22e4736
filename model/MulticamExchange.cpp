// The round trip with the external multicam editor: the hand-over of a
// selection as an exchange project, and the edited result taken back.
#include "model/FileUtils.h"
#include "model/Project.h"
#include "model/ProjectFileList.h"
#include "model/ProjectSaveStage.h"
#include "model/RecordFiles.h"
#include "model/RecordIO.h"
#include "model/RecordText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr const char* kCaptureDescription = "QorCaptureZub Lines";

// Only these three types take part in the choice between angles; sound is handled apart from them.
bool IsPictureClip(int32_t type)
{
    return type == COMPONENT_VIDEO || type == COMPONENT_IMAGE || type == COMPONENT_LIVE;
}

// A span of clip times, widened clip by clip.
struct Span {
    bool set = false;
    double start = 0;
    double stop = 0;
    void Widen(double from, double to)
    {
        // The first range is taken as it is, since comparing it with the initial zeros would pull
        // the start down to 0. Widening 500..800 by 200..600 then gives 200..800.
        if (!set) {
            start = from;
            stop = to;
            set = true;
            return;
        }
        start = std::min(start, from);
        stop = std::max(stop, to);
    }
};

const CComponent* FindSelected(const CComponentList* selection, int64_t id)
{
    return selection->FindById(id);
}

// Marks every clip of the capture timeline that shares the id or the linked
// id of the overlapping clip: switched off, except unsynced sound, which
// stays on with its picture partner gone.
void DisableLinkedClips(CTimeline* capture, int64_t id, int64_t linkedId)
{
    for (int32_t t = 0; t < capture->m_Tracks.GetCount(); ++t) {
        CComponentList& clips = capture->m_Tracks.GetAt(t)->m_Components;
        for (int32_t j = 0; j < clips.GetCount(); ++j) {
            CComponent* clip = clips.GetAt(j);
            int64_t clipId = clip->id;
            int64_t clipLinked = clip->linkedId;
            // An id of 0 means no id here. Without these tests, clips that have no link would all
            // match each other through their zeros and be switched off together.
            bool shares = (clipId != 0 && (clipId == id || clipId == linkedId))
                || (clipLinked != 0 && (clipLinked == id || clipLinked == linkedId));
            if (!shares)
                continue;
            uint8_t off = (clip->type == COMPONENT_AUDIO && clip->unsynced != 0) ? 0 : 1;
            clip->audioDisabled = off;
            clip->videoDisabled = off;
            clip->m_Disabled = off;
        }
    }
}

// Where two angles overlap, the angle on the later track is switched off.
void DisableOverlappingAngles(CTimeline* capture)
{
    int32_t trackCount = capture->m_Tracks.GetCount();
    for (int32_t a = 0; a < trackCount; ++a) {
        CComponentList& lower = capture->m_Tracks.GetAt(a)->m_Components;
        for (int32_t i = 0; i < lower.GetCount(); ++i) {
            const CComponent* l = lower.GetAt(i);
            if (!IsPictureClip(l->type) || l->videoDisabled != 0)
                continue;
            // Only later tracks are compared, so each pair of tracks comes up once and the earlier
            // track keeps its picture.
            for (int32_t b = a + 1; b < trackCount; ++b) {
                CComponentList& upper = capture->m_Tracks.GetAt(b)->m_Components;
                for (int32_t j = 0; j < upper.GetCount(); ++j) {
                    const CComponent* u = upper.GetAt(j);
                    // The lower clip is tested again inside the loop because DisableLinkedClips
                    // works on every track and may have switched it off too, if it shares an id
                    // with the upper clip.
                    if (!IsPictureClip(u->type) || u->videoDisabled != 0 || l->videoDisabled != 0)
                        continue;
                    double ls = l->start, le = l->stop, us = u->start, ue = u->stop;
                    if ((ls <= us && us < le) || (ls < ue && ue <= le))
                        DisableLinkedClips(capture, u->id, u->linkedId);
                }
            }
        }
    }
}

// The project's timeline cut down to the selection, its effect and empty
// tracks dropped, its movie range the span of the selection.
void ReduceToSelection(CTimeline* capture, const CComponentList* selection)
{
    SetRecordText(capture->name, sizeof capture->name, kCaptureTimelineName);
    SetRecordText(capture->description, sizeof capture->description, kCaptureDescription);
    // The markers and their count are cleared together, so that the copied timeline does not
    // announce markers it no longer holds.
    capture->m_Markers.RemoveAll();
    capture->markerCount = 0;
    Span span;
    int32_t t = 0;
    while (t < capture->m_Tracks.GetCount()) {
        CTrack* track = capture->m_Tracks.GetAt(t);
        CComponentList& clips = track->m_Components;
        int32_t j = 0;
        // The index moves on only when a clip stays, because after a removal the next clip sits at
        // the same position. The track loop around it works the same way.
        while (j < clips.GetCount()) {
            const CComponent* selected = FindSelected(selection, clips.GetAt(j)->id);
            if (selected == nullptr) {
                clips.RemoveAt(j);
                continue;
            }
            // The times come from the selection's own clip, not from the copy in the timeline.
            // Selected clips on effect tracks count as well, since their track is dropped only
            // afterwards.
            span.Widen(selected->start, selected->stop);
            ++j;
        }
        if (track->type == TRACK_EFFECT || clips.GetCount() == 0) {
            capture->m_Tracks.RemoveAt(t);
            continue;
        }
        ++t;
    }
    // If no clip matched the selection, the movie range stays as copied. A span of 200..800 gives
    // a start of 200 and a length of 600.
    if (span.set) {
        capture->movieStart = span.start;
        capture->movieLength = span.stop - span.start;
    }
    // This runs last, so only clips that are really handed over can switch one another off.
    DisableOverlappingAngles(capture);
}

// Makes a separate object on the heap, so the clip added to the project's timeline does not depend
// on the capture timeline, which is destroyed when the caller returns.
CComponent* CopyOf(const CComponent* clip)
{
    CComponent* copy = new CComponent;
    *copy = *clip;
    return copy;
}

// Appends to every track of target with the capture track's id copies of its
// clips that keep passes.
template <class Keep>
void AppendByTrackId(CTimeline* target, const CTimeline* capture, Keep keep)
{
    // Tracks are paired by id and not by position, because the hand-over drops tracks and so
    // shifts positions. A capture track whose id is not in the target adds nothing.
    for (int32_t c = 0; c < capture->m_Tracks.GetCount(); ++c) {
        const CTrack* from = capture->m_Tracks.GetAt(c);
        int64_t id = from->id;
        for (int32_t t = 0; t < target->m_Tracks.GetCount(); ++t) {
            CTrack* to = target->m_Tracks.GetAt(t);
            if (to->id != id)
                continue;
            for (int32_t j = 0; j < from->m_Components.GetCount(); ++j) {
                const CComponent* clip = from->m_Components.GetAt(j);
                if (keep(clip))
                    to->m_Components.Add(CopyOf(clip));
            }
        }
    }
}

// Swaps the selected clips for the edited ones, track by track, and leaves existing clips on
// effect tracks alone. The old clips have to go first: removal goes by id, so doing it after the
// append would also take out returned clips that still carry a selected id.
void ApplyOneTrackPerAngle(CTimeline* target, const CTimeline* capture, const CComponentList* selection)
{
    for (int32_t t = 0; t < target->m_Tracks.GetCount(); ++t) {
        CTrack* track = target->m_Tracks.GetAt(t);
        if (track->type == TRACK_EFFECT)
            continue;
        CComponentList& clips = track->m_Components;
        int32_t j = 0;
        while (j < clips.GetCount())
            if (FindSelected(selection, clips.GetAt(j)->id) != nullptr)
                clips.RemoveAt(j);
            else
                ++j;
    }
    AppendByTrackId(target, capture, [](const CComponent*) { return true; });
}

// Gathers the visible picture clips of all capture tracks on a single video track, the first one
// that lost a selected clip. Unlike the other mode, it removes selected clips from effect tracks
// too. Sound does not move to that track but goes back to the tracks with matching ids.
void ApplyMergedAngles(CTimeline* target, const CTimeline* capture, const CComponentList* selection)
{
    Span span;
    int32_t firstVideo = -1;
    for (int32_t t = 0; t < target->m_Tracks.GetCount(); ++t) {
        CTrack* track = target->m_Tracks.GetAt(t);
        bool video = track->type == TRACK_VIDEO;
        CComponentList& clips = track->m_Components;
        int32_t j = 0;
        while (j < clips.GetCount()) {
            int64_t id = clips.GetAt(j)->id;
            bool removed = false;
            for (int32_t s = 0; s < selection->GetCount(); ++s) {
                const CComponent* selected = selection->GetAt(s);
                // Only video tracks feed the span, and the fraction of each time is cut off first,
                // so 1000.7 counts as 1000.
                if (video)
                    span.Widen(std::trunc(selected->start), std::trunc(selected->stop));
                if (selected->id == id) {
                    clips.RemoveAt(j);
                    removed = true;
                    if (video && firstVideo == -1)
                        firstVideo = t;
                    break;
                }
            }
            if (!removed)
                ++j;
        }
    }
    CTrack* merged = target->m_Tracks.GetAt(firstVideo);
    // Without a track to merge into, the picture part is left out and only the sound below is
    // appended.
    if (merged != nullptr) {
        CComponentList& clips = merged->m_Components;
        int32_t j = 0;
        while (span.set && j < clips.GetCount()) {
            const CComponent* b = clips.GetAt(j);
            double bs = b->start, be = b->stop;
            if ((bs <= span.start && span.start < be) || (bs < span.stop && span.stop <= be))
                clips.RemoveAt(j);
            else
                ++j;
        }
        for (int32_t c = 0; c < capture->m_Tracks.GetCount(); ++c) {
            const CComponentList& angle = capture->m_Tracks.GetAt(c)->m_Components;
            for (int32_t k = 0; k < angle.GetCount(); ++k) {
                const CComponent* clip = angle.GetAt(k);
                // Clips switched off, by the overlap pass or in the editor, are not brought back,
                // so the angles left out do not reach the merged track.
                if (IsPictureClip(clip->type) && clip->videoDisabled == 0)
                    clips.Add(CopyOf(clip));
            }
        }
    }
    AppendByTrackId(target, capture, [](const CComponent* clip) {
        return clip->type == COMPONENT_AUDIO && clip->audioDisabled == 0;
    });
}

} // namespace

// Writes two files: a timeline file holding the reduced copy, and a project file whose header and
// name list lead to that one timeline. The timeline argument serves only for its id; the contents
// come from the project's own timeline with that id, and -1 is returned if there is none.
int CProject::WriteExternalEditorFile(const CTimeline* timeline, const CComponentList* selection)
{
    if (timeline == nullptr || selection == nullptr)
        return -1;
    char projectFile[MAX_PATH];
    char timelineFolder[MAX_PATH];
    char captureFile[MAX_PATH];
    if (GetProjectFilePath(projectFile) != 0 || GetTimelineFolder(timelineFolder) != 0
        || BuildRecordFilePath(timelineFolder, kCaptureTimelineName, nullptr, ".Qdt", captureFile) != 0)
        return -1;

    // The cutting down is done on a private copy, so the project's timeline keeps its clips,
    // tracks and markers.
    auto capture = std::make_unique<CTimeline>();
    {
        // The lock covers both the search and the copy, so the timeline found cannot leave the
        // list in between.
        CLightLockHolder hold(m_Timelines.m_OuterLock);
        const CTimeline* own = m_Timelines.FindById(timeline->id);
        if (own == nullptr)
            return -1;
        *capture = *own;
    }
    {
        CLightLockHolder holdSelection(selection->m_OuterLock);
        ReduceToSelection(capture.get(), selection);
    }

    CProjectHeader header;
    // The changes below are made to a local header, so the open project keeps its own extension
    // and counts.
    memcpy(static_cast<void*>(&header), &m_Header, sizeof header);
    header.size = kProjectHeaderSize;
    SetRecordText(header.extension, sizeof header.extension, ".mul");
    header.timelineCount = 1;
    header.repositoryCount = 0;

    CreateFolders();
    // Both files are written before either replaces anything; the project's
    // own file stays recoverable as its ".Bk1".
    CProjectSaveStage stage;
    if (stage.Write(captureFile, true, [&](FILE* s) { return capture->Write(s); }) != 0)
        return -1;
    // The order matters, as the reading side expects the header first and the list of names right
    // behind it. Of the device modes only the first is written.
    int written = stage.Write(projectFile, true, [&](FILE* s) {
        if (WriteFileRange(0, kProjectHeaderSize, &header, s) != kProjectHeaderSize)
            return -1;
        CProjectFileList names;
        names.Add(new CProjectFileData(kCaptureTimelineName));
        if (names.Write(s) != 0)
            return -1;
        return m_DeviceModes[0].Write(s);
    });
    if (written != 0)
        return -1;
    return stage.Commit();
}

// Reads the edited timeline back and puts its clips into the project's timeline with the same id.
// A code of 128 keeps one track per angle and any other value merges the angles. Files that cannot
// be read give -1 before anything in the project is touched, while a timeline that is no longer in
// the project gives 0 with nothing changed.
int CProject::ApplyExternalEditorResult(const CComponentList* selection, int32_t code)
{
    if (selection == nullptr)
        return -1;
    char projectFile[MAX_PATH];
    char timelineFolder[MAX_PATH];
    char captureFile[MAX_PATH];
    if (GetProjectFilePath(projectFile) != 0 || GetTimelineFolder(timelineFolder) != 0
        || BuildRecordFilePath(timelineFolder, kCaptureTimelineName, nullptr, ".Qdt", captureFile) != 0)
        return -1;
    if (!FileExists(projectFile))
        return -1;
    FILE* stream = OpenDataFile(projectFile, 1);
    if (stream == nullptr)
        return -1;
    CProjectHeader header;
    memset(static_cast<void*>(&header), 0, sizeof header);
    std::vector<std::string> names;
    // The header must be complete before its count means anything, and the count is checked
    // against the stream before the list is read with it.
    bool readable = ReadFileRange(0, kProjectHeaderSize, &header, stream) == kProjectHeaderSize
        && CountFitsInStream(stream, header.timelineCount, kProjectFileEntryBytes);
    if (readable) {
        CProjectFileList list;
        readable = list.Read(stream, static_cast<int32_t>(header.timelineCount)) == 0;
        names = list.GetNames();
    }
    CloseDataFile(stream);
    // The names only show that the project file lists something. The timeline loaded next is the
    // one called kCaptureTimelineName, whatever they say.
    if (!readable || names.empty())
        return -1;

    // Loading is finished before a lock is taken, so no lock is held during the file access.
    auto capture = std::make_unique<CTimeline>();
    if (LoadTimelineFile(timelineFolder, kCaptureTimelineName, nullptr, capture.get()) != RECORD_FILE_OK)
        return -1;

    // From the selection through the list of timelines to the timeline and its tracks, the locks
    // are held until the clips are replaced, so the target found by id stays in the list
    // meanwhile.
    CLightLockHolder holdSelection(selection->m_OuterLock);
    CLightLockHolder hold(m_Timelines.m_OuterLock);
    CTimeline* target = m_Timelines.FindById(capture->id);
    if (target == nullptr)
        return 0;
    {
        CLightLockHolder holdTimeline(target->m_Lock);
        CLightLockHolder holdTracks(target->m_Tracks.m_OuterLock);
        if (code == 128)
            ApplyOneTrackPerAngle(target, capture.get(), selection);
        else
            ApplyMergedAngles(target, capture.get(), selection);
    }
    // The timeline changed in place: a close must save it.
    ++m_Modified;
    return 0;
}
