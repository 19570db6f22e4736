/*
 * Builds small timelines from clip specs given in frames, prints them as one line of text and
 * compares a timeline before and after an edit, frame by frame. Clips store milliseconds, so
 * frames pass through CTimecode on the way in and again on the way out, and comparisons are made
 * on whole frames. Describing and checking both read the tracks through a sorted copy of the clip
 * pointers, so the order of a track's list does not matter. The undo and redo helpers pop an entry
 * from one stack, push the present state on the other and only then put the popped timeline in
 * place.
 */
#include "CutTestSupport.h"

#include "model/IdGenerator.h"
#include "model/RecordText.h"
#include "model/Timecode.h"
#include "model/Track.h"
#include "model/UndoData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>

namespace cuttest {

namespace {

// This and FrameOf both use a default CTimecode, so a frame turned into milliseconds and back is
// measured at one and the same rate.
double MsOf(int64_t frames)
{
    CTimecode tc;
    tc.SetFrames(static_cast<double>(frames));
    return tc.GetMilliseconds();
}

int64_t FrameOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    return tc.GetFrames();
}

double Speed(const CComponent& c) { return c.speed == 0.0f ? 1.0 : c.speed; }
double EndMs(const CComponent& c) { return c.stop; }

// Sorts a separate list of pointers and leaves the track as it is. The loop ends at the first null
// from GetAt. Clips with equal starts come out in no fixed order.
std::vector<const CComponent*> Sorted(const CTrack& track)
{
    std::vector<const CComponent*> clips;
    for (int32_t i = 0; const CComponent* c = track.m_Components.GetAt(i); ++i)
        clips.push_back(c);
    std::sort(clips.begin(), clips.end(), [](auto* a, auto* b) { return a->start < b->start; });
    return clips;
}

// The end frame is exclusive: a clip [0,40) covers frame 39 but not 40. Where clips overlap, the
// one that starts first is returned; a gap gives null.
const CComponent* At(const CTrack& track, int64_t frame)
{
    for (const CComponent* c : Sorted(track))
        if (FrameOf(c->start) <= frame && frame < FrameOf(EndMs(*c)))
            return c;
    return nullptr;
}

// Returns the exclusive end of the latest clip: 100 for a clip [40,100), so a loop below it visits
// frames 0 to 99. Without clips it is 0.
int64_t LastFrame(const CTimeline& timeline)
{
    int64_t last = 0;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t)
        for (const CComponent* c : Sorted(*track))
            last = std::max(last, FrameOf(EndMs(*c)));
    return last;
}

} // namespace

// Each spec must name a track made from kinds, because the track is used without a check. A letter
// other than 'A' makes a video track.
void Build(CTimeline* timeline, const std::string& kinds, const std::vector<ClipSpec>& clips)
{
    timeline->id = CIdGenerator::NewId(ID_KIND_TIMELINE);
    for (char kind : kinds) {
        auto* track = new CTrack;
        track->id = CIdGenerator::NewId(ID_KIND_TRACK);
        track->type = kind == 'A' ? TRACK_AUDIO : TRACK_VIDEO;
        timeline->m_Tracks.Add(track);
    }
    // Maps a link tag to the id of the first clip that carries it. With three clips tagged 1, the
    // second and the third both point at the first, not at each other; the first gets no link
    // here.
    std::map<int, int64_t> firstOfLink;
    for (const ClipSpec& s : clips) {
        auto* c = new CComponent;
        CTrack* track = timeline->m_Tracks.GetAt(s.track);
        c->type = track->type == TRACK_AUDIO ? COMPONENT_AUDIO : COMPONENT_VIDEO;
        SetRecordText(c->mediaPath, sizeof c->mediaPath, s.media);
        c->speed = static_cast<float>(s.speed);
        c->start = MsOf(s.from);
        c->stop = MsOf(s.to);
        // The duration counts media time, not timeline time: a span of 4000 ms at speed 2 gives
        // 8000.
        c->duration = (c->stop - c->start) * s.speed;
        c->trimIn = MsOf(s.trimFrames);
        c->sourceDuration = 100000.0;
        c->reverse = s.reverse ? 1 : 0;
        // The three enable bytes are set alike, since CheckInvariants reports a clip whose bytes
        // differ.
        c->videoDisabled = c->audioDisabled = s.on ? 0 : 1;
        c->m_Disabled = c->videoDisabled;
        if (s.link != 0) {
            auto found = firstOfLink.find(s.link);
            if (found == firstOfLink.end())
                firstOfLink[s.link] = c->id;
            else
                c->linkedId = found->second;
        }
        track->m_Components.Add(c);
    }
}

// The caller owns the returned timeline.
CTimeline* NewTimeline(const std::string& kinds, const std::vector<ClipSpec>& clips)
{
    auto* timeline = new CTimeline;
    Build(timeline, kinds, clips);
    return timeline;
}

std::string Describe(const CTimeline& timeline)
{
    std::ostringstream out;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t) {
        if (t != 0)
            out << " | ";
        out << (track->type == TRACK_AUDIO ? "A:" : "V:");
        for (const CComponent* c : Sorted(*track)) {
            const int64_t from = FrameOf(c->start), to = FrameOf(EndMs(*c));
            out << ' ' << c->mediaPath << '[' << from << ',' << to << ')' << (c->videoDisabled == 0 ? '+' : '-');
            // Asks for the media frame at the clip's start. A clip b on frames 40 to 100 whose
            // media begins at frame 0 prints as "b[40,100)+@0"; if it began at media frame 40, the
            // "@" part would be left out.
            const int64_t media = c->GetMediaFrame(c->start);
            if (media != from)
                out << '@' << media;
        }
    }
    return out.str();
}

std::string CheckInvariants(const CTimeline& before, const CTimeline& after)
{
    std::ostringstream fault;
    // The longer of the two lengths is used, so that a clip lost or grown at the end still shows
    // up.
    const int64_t frameCount = std::max(LastFrame(before), LastFrame(after));
    // Returns at once, because the loop below looks up the old track by the new track's index and
    // uses it unchecked.
    if (before.m_Tracks.GetCount() != after.m_Tracks.GetCount())
        return "track count changed";
    for (int32_t t = 0; const CTrack* track = after.m_Tracks.GetAt(t); ++t) {
        const CTrack* old = before.m_Tracks.GetAt(t);
        const std::vector<const CComponent*> clips = Sorted(*track);
        for (size_t i = 0; i < clips.size(); ++i) {
            const CComponent& c = *clips[i];
            const int64_t from = FrameOf(c.start), to = FrameOf(EndMs(c));
            if (to - from < 1)
                fault << "track " << t << ": clip shorter than a frame at " << from << "; ";
            // Converts to a frame and back to see whether the time lies on a frame. The end is
            // allowed a larger error than the start, 1e-3 ms against 1e-6.
            if (std::fabs(MsOf(from) - c.start) > 1e-6 || std::fabs(MsOf(to) - EndMs(c)) > 1e-3)
                fault << "track " << t << ": clip off the frame grid at " << from << "; ";
            // Comparing neighbours is enough: in start order, a clip that overlaps a later one
            // also overlaps the next. Clips that touch, one ending at 40 and the next starting at
            // 40, pass.
            if (i + 1 < clips.size() && FrameOf(clips[i + 1]->start) < to)
                fault << "track " << t << ": overlap at " << FrameOf(clips[i + 1]->start) << "; ";
            if (c.m_Disabled != c.videoDisabled || c.audioDisabled != c.videoDisabled)
                fault << "track " << t << ": enable bytes disagree at " << from << "; ";
        }
        // Every frame shows the same media frame as before, on air or not.
        for (int64_t f = 0; f < frameCount; ++f) {
            const CComponent* was = At(*old, f);
            const CComponent* is = At(*track, f);
            // Must come before the media comparison, which uses both clips as soon as the old one
            // exists. Stopping here also gives one fault for the track instead of one for each
            // frame after it.
            if ((was == nullptr) != (is == nullptr)) {
                fault << "track " << t << ": coverage changed at " << f << "; ";
                break;
            }
            const double ms = MsOf(f);
            // A clip split in two passes, as each frame still finds the same path and media frame;
            // a piece whose trim was not moved along with its start fails.
            if (was != nullptr
                && (std::strcmp(was->mediaPath, is->mediaPath) != 0 || was->GetMediaFrame(ms) != is->GetMediaFrame(ms))) {
                fault << "track " << t << ": media moved at " << f << "; ";
                break;
            }
        }
    }
    for (int64_t f = 0; f < frameCount; ++f) {
        // Counts the enabled clips on video tracks at frame f and, when asked, collects the media
        // of enabled audio clips that carry a link. Audio without a link is not collected, so it
        // may play under any picture.
        auto onAir = [f](const CTimeline& tl, std::vector<std::string>* sound) {
            int pictures = 0;
            for (int32_t t = 0; const CTrack* track = tl.m_Tracks.GetAt(t); ++t) {
                const CComponent* c = At(*track, f);
                if (c == nullptr || c->videoDisabled != 0)
                    continue;
                if (track->type == TRACK_VIDEO)
                    ++pictures;
                else if (sound != nullptr && c->linkedId != 0)
                    sound->push_back(c->mediaPath);
            }
            return pictures;
        };
        std::vector<std::string> sound;
        const int was = onAir(before, nullptr);
        const int is = onAir(after, &sound);
        // Only frames that had exactly one picture before are held to it; frames with none or
        // several are not judged.
        if (was == 1 && is != 1) {
            fault << is << " angles on air at " << f << "; ";
            break;
        }
        // Linked sound is heard only with its own picture.
        for (const std::string& media : sound) {
            // The match goes by media path, not by linked id, so an enabled clip of the same media
            // on any video track will do.
            bool pictured = false;
            for (int32_t t = 0; const CTrack* track = after.m_Tracks.GetAt(t); ++t)
                if (const CComponent* c = At(*track, f);
                    track->type == TRACK_VIDEO && c != nullptr && c->videoDisabled == 0 && media == c->mediaPath)
                    pictured = true;
            if (!pictured) {
                fault << "sound of " << media << " without its picture at " << f << "; ";
                // The break leaves only the loop over the sounds; moving f to the end stops the
                // loop over the frames too.
                f = frameCount;
                break;
            }
        }
    }
    return fault.str();
}

namespace {

// The project's first timeline, fresh.
CTimeline* FirstTimeline(CProject& project, CTimeline* copy)
{
    {
        // The lock is held only while the id is read and is released before GetTimeline, which is
        // told by that id which timeline to copy. The project must have at least one timeline.
        CLightLockHolder hold(project.m_Timelines.m_OuterLock);
        copy->id = project.m_Timelines.GetAt(0)->id;
    }
    project.GetTimeline(copy);
    return copy;
}

} // namespace

bool UndoKeepingRedo(CProject& project)
{
    CUndoData entry;
    if (!project.PopUndo(&entry))
        return false;
    CTimeline now;
    // The present state has to be saved before SetTimeline replaces it. The label goes along, so
    // the step keeps its name on the other stack.
    project.PushRedo(FirstTimeline(project, &now), entry.GetLabel().c_str());
    project.SetTimeline(&entry.m_Timeline);
    return true;
}

// The mirror of UndoKeepingRedo: an empty redo stack returns false before anything is pushed or
// replaced.
bool RedoKeepingUndo(CProject& project)
{
    CUndoData entry;
    if (!project.PopRedo(&entry))
        return false;
    CTimeline now;
    project.PushUndo(FirstTimeline(project, &now), entry.GetLabel().c_str(), 0);
    project.SetTimeline(&entry.m_Timeline);
    return true;
}

std::string Titles(const CTimeline& timeline)
{
    std::string text;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t) {
        text += t == 0 ? "" : " |";
        // The start is cut to whole milliseconds, so 4000.7 prints as 4000.
        for (const CComponent* c : Sorted(*track))
            text += " " + std::string(c->title) + "@" + std::to_string(static_cast<int64_t>(c->start));
    }
    return text;
}

} // namespace cuttest
