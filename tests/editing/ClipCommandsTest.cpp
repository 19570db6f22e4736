// The clip attribute, fade and speed commands on small timelines of the
// project: the clips before, the clips named, the command, and the clips and
// the undo state after; refusals leave the timeline and redo alone, and a
// change made between reading the selection and the command survives it.

#include "CutTestSupport.h"
#include "EditTestSupport.h"
#include "editing/ClipAttributes.h"
#include "editing/ClipFades.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ClipSpeed.h"
#include "editing/EditFrames.h"
#include "model/KeyGroup.h"
#include "model/Project.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using edittest::Current;

// A record field copied out: packed fields are never bound to references.
template <class T>
T Val(T value)
{
    return value;
}

// One project holding one timeline, named by timelineId. The helpers fetch the timeline again
// through Current on each call, so what a test reads is what the command stored in the project and
// not the timeline the constructor built.
struct Fixture {
    CProject project;
    int64_t timelineId = 0;

    // Builds the timeline from the track kinds, one letter per track, and the clip list, then
    // fills in the media fields that the commands look at. The id is noted before the timeline
    // goes to the project, and from then on the fixture works by that id.
    Fixture(const std::string& kinds, const std::vector<cuttest::ClipSpec>& clips)
    {
        CTimeline* timeline = cuttest::NewTimeline(kinds, clips);
        // 200000 ms is 5000 frames of 40 ms. The longest clips here end at frame 500, even when
        // slowed to half speed, so the timeline's end does not limit a result.
        timeline->length = 200000;
        for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
            for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i) {
                // Clips of media with picture and sound, and a flat envelope at unity.
                c->videoStreams = 1;
                c->audioChannels = 2;
                // The start anchor goes in first and the end anchor second, which gives an
                // untouched clip the envelope text "0:80 100000:80". The refused and the
                // zero-length fades below are compared with exactly that text.
                for (uint8_t kind : {LEVEL_POINT_START_ANCHOR, LEVEL_POINT_END_ANCHOR}) {
                    auto* p = new CLevelPoint;
                    p->kind = kind;
                    p->value = 80;
                    p->time = kind == LEVEL_POINT_START_ANCHOR ? 0 : 100000;
                    c->m_LevelPoints.Add(p);
                }
            }
        timelineId = timeline->id;
        project.AddTimeline(timeline);
    }

    // The clip by track and place in start order, in the project as it is now.
    std::unique_ptr<CComponent> Clip(int track, int index)
    {
        // The clip is copied out because the local timeline and its components end with this call.
        // A place past the last clip, or a negative one, which turns into a huge size_t, gives a
        // default component and not null, so a wrong index shows up as a failed comparison. The
        // track itself must exist.
        CTimeline now;
        Current(project, &now);
        std::vector<const CComponent*> clips;
        for (int32_t i = 0; const CComponent* c = now.m_Tracks.GetAt(track)->m_Components.GetAt(i); ++i)
            clips.push_back(c);
        // Places count by start time and not by list position, so a test does not depend on where
        // a command puts a new piece in the track's list. Clips with equal starts have no fixed
        // order under std::sort, so specs should avoid them on one track.
        std::sort(clips.begin(), clips.end(), [](auto* a, auto* b) { return a->start < b->start; });
        auto out = std::make_unique<CComponent>();
        if (static_cast<size_t>(index) < clips.size())
            *out = *clips[static_cast<size_t>(index)];
        return out;
    }

    // Turns pairs of track and place into clip ids as they are now, in the order given. A place
    // can mean another clip after an edit has split or moved something, while an id taken earlier
    // still names the same clip, so tests that run several commands on the same clips fetch the
    // ids once.
    std::vector<int64_t> Ids(const std::vector<std::pair<int, int>>& which)
    {
        std::vector<int64_t> ids;
        for (auto [t, i] : which)
            ids.push_back(Val(Clip(t, i)->id));
        return ids;
    }

    // "V: a[0,20)+ ..." with the clips' stop, as the commands leave it.
    std::string Shape()
    {
        CTimeline now;
        Current(project, &now);
        std::ostringstream out;
        for (int32_t t = 0; const CTrack* track = now.m_Tracks.GetAt(t); ++t) {
            // A track that is not a sound track is written as V. The sign after each clip comes
            // from videoDisabled for sound clips too, so "A: a[0,20)-" is a sound clip that is off
            // air.
            out << (t ? " | " : "") << (track->type == TRACK_AUDIO ? "A:" : "V:");
            for (int i = 0; i < track->m_Components.GetCount(); ++i) {
                const auto c = Clip(t, i);
                out << ' ' << c->mediaPath << '[' << EditFrameOf(c->start) << ',' << EditFrameOf(c->stop) << ')'
                    << (c->videoDisabled == 0 ? '+' : '-');
            }
        }
        return out.str();
    }

    std::string UndoLabel()
    {
        // The buffer starts zeroed, and the text is used when GetUndoInfo reports an entry. With
        // no entry the result is an empty string, so a missing entry fails the label comparison.
        char label[101] = {};
        return project.GetUndoInfo(label) ? label : "";
    }
};

// The level points of a clip's envelope as "time:value" in time order,
// the anchors included.
std::string Envelope(const CLevelPointList& points)
{
    // The points are written in list order without sorting, so a point put in the wrong place
    // shows in the text. Time and value are copied to locals first because they are packed fields.
    std::ostringstream out;
    for (int32_t i = 0; const CLevelPoint* p = points.GetAt(i); ++i) {
        const int64_t t = p->time;
        const float v = p->value;
        out << (i ? " " : "") << t << ':' << v;
    }
    return out.str();
}

// ---- Attributes ----

// V1 angle "a" on air with its sound; V2 angle "b" off air in the middle.
const std::vector<cuttest::ClipSpec> kTwoAngles{
    {0, "a", 0, 100, true, 1}, {2, "a", 0, 100, true, 1}, {1, "b", 20, 60, false, 2}, {3, "b", 20, 60, false, 2}};

// The picture's id alone is passed, and its sound follows through the link. Enabling b over frames
// 20 to 60 cuts a at both frames: the pieces 0 to 20 and 60 to 100 stay on air, and the piece 20
// to 60 goes off together with the sound under it.
TEST(ClipAttributes, EnablingAnAngleTakesTheOtherOffAirOverItsSpan)
{
    Fixture f("VVAA", kTwoAngles);
    CComponentList flagged;
    ASSERT_EQ(SetProjectClipsDisabled(&f.project, nullptr, f.timelineId, f.Ids({{1, 0}}), COMPONENT_VIDEO, 0, &flagged),
              1);
    EXPECT_EQ(f.Shape(), "V: a[0,20)+ a[20,60)- a[60,100)+ | V: b[20,60)+ | A: a[0,20)+ a[20,60)- a[60,100)+ | "
                         "A: b[20,60)+")
        << "one angle on air at every frame, each with its own sound";
    EXPECT_EQ(flagged.GetCount(), 4) << "b, its sound, and the middle of a with its sound";
    EXPECT_EQ(f.project.GetUndoCount(), 1);
    EXPECT_EQ(f.UndoLabel(), "Disable Clip change");

    // Switching it off again takes its sound along; the current clip's kind decides.
    ASSERT_EQ(SetProjectClipsDisabled(&f.project, nullptr, f.timelineId, f.Ids({{1, 0}, {0, 0}}), COMPONENT_VIDEO, 1,
                                      nullptr),
              1);
    // Switching an angle off does not bring the other one back. The middle of a was taken off air
    // by the first call and stays off, so frames 20 to 60 now have no picture on air.
    EXPECT_EQ(f.Shape(), "V: a[0,20)- a[20,60)- a[60,100)+ | V: b[20,60)- | A: a[0,20)- a[20,60)- a[60,100)+ | "
                         "A: b[20,60)-");
    // With a current sound clip only sound clips change; again the same makes no entry.
    const int undos = f.project.GetUndoCount();
    // The list names the last picture piece of a and its first sound piece, but the kind passed is
    // sound. The first sound piece comes on while the picture above it, frames 0 to 20, stays off:
    // sound does not take its picture along.
    ASSERT_EQ(SetProjectClipsDisabled(&f.project, nullptr, f.timelineId, f.Ids({{0, 2}, {2, 0}}), COMPONENT_AUDIO, 0,
                                      nullptr),
              1);
    EXPECT_EQ(f.Shape(), "V: a[0,20)- a[20,60)- a[60,100)+ | V: b[20,60)- | A: a[0,20)+ a[20,60)- a[60,100)+ | "
                         "A: b[20,60)-");
    EXPECT_EQ(SetProjectClipsDisabled(&f.project, nullptr, f.timelineId, f.Ids({{2, 0}}), COMPONENT_AUDIO, 0, nullptr),
              0);
    // One entry comes from the call that changed the sound, and none from the repeat, which
    // returned 0.
    EXPECT_EQ(f.project.GetUndoCount(), undos + 1);
}

TEST(ClipAttributes, EveryPictureKindIsSwitchedWithItsSound)
{
    for (int32_t type : {COMPONENT_IMAGE, COMPONENT_TITLE, COMPONENT_LIVE}) {
        SCOPED_TRACE(type);
        Fixture f("VA", {{0, "p", 0, 50, true, 1}, {1, "p", 0, 50, true, 1}});
        CTimeline now;
        Current(f.project, &now);
        // Current fills a local timeline, so the new type reaches the project through SetTimeline.
        // That call adds no undo entry, as the resync test's counts show.
        now.m_Tracks.GetAt(0)->m_Components.GetAt(0)->type = type;
        f.project.SetTimeline(&now);
        ASSERT_EQ(SetProjectClipsDisabled(&f.project, nullptr, f.timelineId, f.Ids({{0, 0}}), type, 1, nullptr), 1);
        EXPECT_EQ(f.Shape(), "V: p[0,50)- | A: p[0,50)-");
    }
}

// Every attribute command writes its fields only, into the clips as the
// project holds them when the command runs: a move made after the selection
// was taken (a cut while the dialog was open) stays.
TEST(ClipAttributes, FieldsAreWrittenIntoTheClipsAsTheyAreNow)
{
    Fixture f("VA", {{0, "a", 0, 50, true, 1, 2.0}, {1, "a", 0, 50, true, 1, 2.0}, {0, "c", 60, 80, true}});
    // The ids are taken before the move below, as a dialog would hold them while the timeline
    // changes behind it.
    const std::vector<int64_t> ids = f.Ids({{0, 0}, {1, 0}});
    CTimeline now;
    Current(f.project, &now);
    // Moves the picture from 0 to 40 ms, one frame. A command that wrote back clips saved with the
    // selection would put the start at 0 again, and the check for 40 further down would fail.
    now.m_Tracks.GetAt(0)->m_Components.GetAt(0)->start += 40;   // meanwhile
    f.project.SetTimeline(&now);

    // The callback sets reverse and nothing else, so the start and speed checked afterwards have
    // to come from the project's own clips. Clip c is not in the list and must keep reverse at 0.
    ASSERT_EQ(ChangeProjectClips(&f.project, nullptr, f.timelineId, kReverseUndoLabel, ids, [](CComponent& c) {
                  c.reverse = 1;
                  return true;
              }),
              1);
    const auto a = f.Clip(0, 0), sound = f.Clip(1, 0), other = f.Clip(0, 1);
    EXPECT_EQ(Val(a->reverse), 1);
    EXPECT_EQ(Val(sound->reverse), 1);
    EXPECT_EQ(Val(other->reverse), 0);
    EXPECT_DOUBLE_EQ(Val(a->start), 40) << "the move made meanwhile stays";
    EXPECT_FLOAT_EQ(Val(a->speed), 2.0f);
    EXPECT_EQ(f.UndoLabel(), "Reverse change");
    ASSERT_TRUE(edittest::Undo(f.project));
    EXPECT_DOUBLE_EQ(Val(f.Clip(0, 0)->start), 40) << "the entry holds the timeline from just before";
    EXPECT_EQ(Val(f.Clip(0, 0)->reverse), 0);
}

TEST(ClipAttributes, GroupsSyncAndSplitChannels)
{
    Fixture f("VA", {{0, "a", 0, 50, true, 1}, {1, "a", 0, 50, true, 1}, {0, "c", 60, 80, true}});
    const std::vector<int64_t> both = f.Ids({{0, 0}, {1, 0}});

    ASSERT_EQ(SetProjectClipsGroup(&f.project, nullptr, f.timelineId, both, true), 1);
    // The group number is read back instead of assumed, so the test fixes just the step to the
    // next number and not where the numbering begins.
    const int32_t first = f.Clip(0, 0)->groupNumber;
    ASSERT_EQ(SetProjectClipsGroup(&f.project, nullptr, f.timelineId, f.Ids({{0, 1}}), true), 1);
    EXPECT_EQ(Val(f.Clip(0, 1)->groupNumber), first + 1) << "a second Link takes the next number";
    EXPECT_EQ(Val(f.Clip(1, 0)->groupNumber), first);
    ASSERT_EQ(SetProjectClipsGroup(&f.project, nullptr, f.timelineId, both, false), 1);
    EXPECT_EQ(Val(f.Clip(0, 0)->groupNumber), 0);
    const int undos = f.project.GetUndoCount();
    EXPECT_EQ(SetProjectClipsGroup(&f.project, nullptr, f.timelineId, both, false), 0);
    EXPECT_EQ(f.project.GetUndoCount(), undos) << "an Unlink that changes nothing makes no entry";

    ASSERT_EQ(UnsyncProjectClips(&f.project, nullptr, f.timelineId, both), 1);
    EXPECT_EQ(Val(f.Clip(0, 0)->unsynced), 1);
    EXPECT_EQ(Val(f.Clip(1, 0)->unsynced), 1);
    EXPECT_EQ(f.UndoLabel(), "Unsink");

    // After the split each half keeps its own kind of stream: the picture has no sound channels,
    // the sound has no video streams, and its link to the picture is 0. The second call finds both
    // clips in that state and returns 0.
    ASSERT_EQ(SplitProjectAudioChannels(&f.project, nullptr, f.timelineId, both, nullptr), 1);
    const auto picture = f.Clip(0, 0), sound = f.Clip(1, 0);
    EXPECT_EQ(Val(picture->audioChannels), 0);
    EXPECT_EQ(Val(picture->audioChannelMode), 1);
    EXPECT_EQ(Val(sound->videoStreams), 0);
    EXPECT_EQ(Val(sound->audioChannelMode), 1);
    EXPECT_EQ(Val(sound->linkedId), 0);
    EXPECT_EQ(SplitProjectAudioChannels(&f.project, nullptr, f.timelineId, both, nullptr), 0)
        << "split twice changes nothing the second time";
}

// Resync of a picture and its sound: the sound takes the picture's place
// again, unless it would land on any clip outside the pair, selected or not.
TEST(ClipAttributes, ResyncOfAPairAndItsCollision)
{
    // The sound belongs at frames 0 to 50, under its picture, and has been moved to 70 to 120. A
    // blocker at 30 to 40 lies inside the place it has to return to, so that resync is refused and
    // the sound stays at 70.
    struct Case {
        const char* name;
        int64_t soundFrom;      // where the unsynced sound was moved
        int64_t blockerFrom;    // a clip on the sound's track, -1 for none
        int outcome;
        const char* after;
    };
    const Case cases[] = {
        {"BackInPlace", 70, -1, RESYNC_DONE, "V: a[0,50)+ | A: a[0,50)+"},
        {"BlockedByAClipOutsideThePair", 70, 30, RESYNC_COLLISION, "V: a[0,50)+ | A: x[30,40)+ a[70,120)+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cuttest::ClipSpec> clips{{0, "a", 0, 50, true, 1}, {1, "a", c.soundFrom, c.soundFrom + 50, true, 1}};
        if (c.blockerFrom >= 0)
            clips.push_back({1, "x", c.blockerFrom, c.blockerFrom + 10, true});
        Fixture f("VA", clips);
        CTimeline now;
        Current(f.project, &now);
        for (int32_t t = 0; t < 2; ++t)
            now.m_Tracks.GetAt(t)->m_Components.GetAt(0)->unsynced = 1;
        f.project.SetTimeline(&now);
        // A redo entry is planted so that its fate can be seen: a finished resync drops it and
        // makes one undo entry, while a refusal leaves it and makes none. The group list holds
        // both clips in either outcome.
        f.project.PushRedo(&now, "kept");
        CComponentList group;
        EXPECT_EQ(ResyncProjectClips(&f.project, nullptr, f.timelineId, *f.Clip(0, 0), &group), c.outcome);
        EXPECT_EQ(f.Shape(), c.after);
        EXPECT_EQ(f.project.GetUndoCount(), c.outcome == RESYNC_DONE ? 1 : 0);
        EXPECT_EQ(f.project.GetRedoCount(), c.outcome == RESYNC_DONE ? 0 : 1) << "a refusal keeps redo";
        EXPECT_EQ(group.GetCount(), 2);
    }
    // A flagged clip without a partner has nothing to return to and gives RESYNC_ALONE. A default
    // component does not carry the flag at all and gives RESYNC_NOT_UNSYNCED. Both calls pass null
    // for the group list.
    Fixture alone("V", {{0, "a", 0, 50, true}});
    CTimeline now;
    Current(alone.project, &now);
    now.m_Tracks.GetAt(0)->m_Components.GetAt(0)->unsynced = 1;
    alone.project.SetTimeline(&now);
    EXPECT_EQ(ResyncProjectClips(&alone.project, nullptr, alone.timelineId, *alone.Clip(0, 0), nullptr), RESYNC_ALONE);
    EXPECT_EQ(ResyncProjectClips(&alone.project, nullptr, alone.timelineId, CComponent(), nullptr),
              RESYNC_NOT_UNSYNCED);
}

// ---- Fades ----

struct FadeCase {
    // One row of the sound fade table. The fade lengths are milliseconds on the timeline, while
    // the envelope's times are milliseconds in the media, counted from the media's start and not
    // from the trim. The trim is in frames of 40 ms.
    const char* name;
    double speed;
    int64_t trimFrames;
    int32_t sides;
    int64_t fadeIn;
    int64_t fadeOut;
    int outcome;
    const char* envelope;     // after the fade (the clip: 10 s used, 100 s media)
};

// At double speed a fade of 1000 ms covers 2000 ms of media, so the level is full from 2000 to
// 8000. At half speed after a trim of 250 frames the used media starts at 10000, and a fade-in of
// 2000 ms ends at 10000 + 2000 * 0.5 = 11000. Fades of 6000 and 5000 ms need 11000 of the 10000 ms
// there are and are refused. Two zero lengths still count as done.
const FadeCase kFadeCases[] = {
    {"BothSides", 1.0, 0, FADE_BOTH_SIDES, 1000, 2000, FADE_DONE, "0:0 1000:80 8000:80 10000:0 100000:0"},
    {"LengthsInMediaTimeAtDoubleSpeed", 2.0, 0, FADE_BOTH_SIDES, 1000, 1000, FADE_DONE,
     "0:0 2000:80 8000:80 10000:0 100000:0"},
    {"HalfSpeedAfterATrim", 0.5, 250, FADE_BOTH_SIDES, 2000, 0, FADE_DONE, "0:0 10000:0 11000:80 100000:80"},
    {"TooLongIsRefused", 1.0, 0, FADE_BOTH_SIDES, 6000, 5000, FADE_TOO_LONG, "0:80 100000:80"},
    {"NoLengthsNoFade", 1.0, 0, FADE_BOTH_SIDES, 0, 0, FADE_DONE, "0:80 100000:80"},
};

// GoogleTest uses this to name the row in its messages; without it the struct would be printed as
// raw bytes.
void PrintTo(const FadeCase& row, std::ostream* out) { *out << row.name; }

class AudioFadeTable : public ::testing::TestWithParam<FadeCase> {};

TEST_P(AudioFadeTable, ShapesTheEnvelopeInMediaTime)
{
    const FadeCase& row = GetParam();
    // The timeline length is chosen so that the media used stays at 10 s: 125 frames at double
    // speed, 500 at half speed. The fade-out therefore ends 10000 ms after the trim in every row.
    const int64_t frames = static_cast<int64_t>(250 / row.speed);   // 10 s of media
    Fixture f("A", {{0, "s", 0, frames, true, 0, row.speed, row.trimFrames}});
    CComponentList written;
    EXPECT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, f.Ids({{0, 0}}), false, row.fadeIn, row.fadeOut,
                               row.sides, &written),
              row.outcome);
    EXPECT_EQ(Envelope(f.Clip(0, 0)->m_LevelPoints), row.envelope);
    // An undo entry and a written clip go with FADE_DONE, also in the row with zero lengths, where
    // the envelope stays flat. A refused fade leaves both counts at 0.
    const bool changed = row.outcome == FADE_DONE;
    EXPECT_EQ(f.project.GetUndoCount(), changed ? 1 : 0);
    EXPECT_EQ(written.GetCount(), changed ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioFadeTable, ::testing::ValuesIn(kFadeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClipFades, OneSidedFadesKeepTheOtherSide)
{
    Fixture f("A", {{0, "s", 0, 250, true}});
    const std::vector<int64_t> ids = f.Ids({{0, 0}});
    ASSERT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, ids, false, 1000, 1000, FADE_BOTH_SIDES, nullptr),
              FADE_DONE);
    // The fade-out length of 0 is ignored here because the side is fade-in only; the earlier
    // fade-out from 9000 to 10000 stays. The next call does the same the other way round and keeps
    // the fade-in up to 3000.
    ASSERT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, ids, false, 3000, 0, FADE_IN_ONLY, nullptr),
              FADE_DONE);
    EXPECT_EQ(Envelope(f.Clip(0, 0)->m_LevelPoints), "0:0 3000:80 9000:80 10000:0 100000:0");
    ASSERT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, ids, false, 0, 500, FADE_OUT_ONLY, nullptr),
              FADE_DONE);
    EXPECT_EQ(Envelope(f.Clip(0, 0)->m_LevelPoints), "0:0 3000:80 9500:80 10000:0 100000:0");
    // A clip without any envelope gets one at unity first; a tail of 4 ms counts as none.
    CTimeline now;
    Current(f.project, &now);
    CComponent* clip = now.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    clip->m_LevelPoints.RemoveAll();
    // The media now ends at 10004 ms, 4 ms after the part in use. The fade-out of 1000 ms runs to
    // that end, from 9004 to 10004, instead of leaving a separate point at 10000 and a silent
    // tail.
    clip->sourceDuration = clip->duration + 4;
    f.project.SetTimeline(&now);
    ASSERT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, ids, false, 0, 1000, FADE_BOTH_SIDES, nullptr),
              FADE_DONE);
    EXPECT_EQ(Envelope(f.Clip(0, 0)->m_LevelPoints), "0:80 9004:80 10004:0");
}

TEST(ClipFades, VideoFadeReplacesTheDissolveAndSkipsSound)
{
    Fixture f("VA", {{0, "v", 0, 250, true, 1}, {1, "v", 0, 250, true, 1}});
    const std::vector<int64_t> ids = f.Ids({{0, 0}, {1, 0}});
    ASSERT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, ids, true, 1000, 1000, FADE_BOTH_SIDES, nullptr),
              FADE_DONE);
    ASSERT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, ids, true, 0, 2000, FADE_OUT_ONLY, nullptr),
              FADE_DONE);
    const auto picture = f.Clip(0, 0);
    // The second fade reshapes the dissolve that the first one made. The DISSOLVE curve runs from
    // 0 to 100 where sound levels have 80 as unity, and its fade-out now starts at 8000 instead of
    // 9000. The sound clip in the list gets no effect, and a list with nothing but sound gives
    // FADE_NOTHING.
    ASSERT_EQ(picture->m_Effects.GetCount(), 1) << "one dissolve, not two";
    const CEffect* dissolve = picture->m_Effects.GetAt(0);
    EXPECT_EQ(Val(dissolve->type), 1);
    const CKeyGroup* curve = dissolve->m_KeyGroups.GetAt(0);
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(curve->name, "DISSOLVE");
    EXPECT_EQ(Envelope(curve->m_Points), "0:0 1000:100 8000:100 10000:0 100000:0") << "the fade-in stays";
    EXPECT_EQ(f.Clip(1, 0)->m_Effects.GetCount(), 0);
    EXPECT_EQ(FadeProjectClips(&f.project, nullptr, f.timelineId, f.Ids({{1, 0}}), true, 1000, 0, FADE_BOTH_SIDES,
                               nullptr),
              FADE_NOTHING);
}

// A (0-10 s) on one track, B (8-20 s) on another: A fades out and B fades in
// over the overlap; C lies inside D, and neither fades; clips of one track
// or of one link group do not fade against each other.
TEST(ClipFades, AutoFadeOnlyWhereOneClipHandsOverToTheNext)
{
    Fixture f("AAAA", {{0, "A", 0, 250, true},
                       {1, "B", 200, 500, true},
                       {2, "D", 0, 500, true},
                       {3, "C", 100, 200, true},
                       {0, "E", 250, 400, true}});
    // A ends at frame 250 and B starts at 200, so they overlap for 50 frames, 2000 ms. A falls
    // from 8000 to 10000 of its media and B rises from 0 to 2000 of its own.
    ASSERT_EQ(AutoFadeProjectClips(&f.project, nullptr, f.timelineId, f.Ids({{0, 0}, {1, 0}}), nullptr), 1);
    EXPECT_EQ(Envelope(f.Clip(0, 0)->m_LevelPoints), "0:80 8000:80 10000:0 100000:0");
    EXPECT_EQ(Envelope(f.Clip(1, 0)->m_LevelPoints), "0:0 2000:80 100000:80");
    EXPECT_EQ(f.UndoLabel(), "Auto Fade change");

    ASSERT_EQ(AutoFadeProjectClips(&f.project, nullptr, f.timelineId, f.Ids({{2, 0}, {3, 0}}), nullptr), 1);
    EXPECT_EQ(Envelope(f.Clip(2, 0)->m_LevelPoints), "0:80 100000:80") << "D holds C: no fade to silence";
    EXPECT_EQ(Envelope(f.Clip(3, 0)->m_LevelPoints), "0:80 100000:80");
    // A still carries the fade-out from the first call, so the flat envelope expected here shows
    // that the listed clips are reset before overlaps are looked for. E starts where A ends, on
    // the same track, and adds no new fade.
    ASSERT_EQ(AutoFadeProjectClips(&f.project, nullptr, f.timelineId, f.Ids({{0, 0}, {0, 1}}), nullptr), 1);
    EXPECT_EQ(Envelope(f.Clip(0, 0)->m_LevelPoints), "0:80 100000:80") << "same track: reset only";
}

// ---- Speed ----

struct SpeedCase {
    // One row of the speed table. With keep at 0 the media used stays and the length on the
    // timeline changes; with keep at 1 the length stays and the media used changes, as far as the
    // media reaches.
    const char* name;
    float percent;
    int keep;
    int64_t trimFrames;
    int64_t toFrames;         // the clip: frames 0 .. toFrames at speed 1
    const char* shape;        // of V after
    double durationMs;        // media used after
    int clamped;
};

// A trim of 2375 frames is 95000 ms, which leaves 5000 of the 100000 ms of media. At double speed
// that lasts 2500 ms, 62.5 frames, shown as 62, and the row counts as clamped. Zero percent
// becomes 1: 25 kept frames would use 10 ms of media, and one frame, 40 ms, is used instead. 50000
// percent becomes 20000, so 10000 ms play in 50 ms, shown as one frame.
const SpeedCase kSpeedCases[] = {
    {"DoubleHalvesTheLength", 200, 0, 0, 250, "V: a[0,125)+ | V: n[300,400)+", 10000, 0},
    {"HalfDoublesTheLength", 50, 0, 0, 100, "V: a[0,200)+ | V: n[300,400)+", 4000, 0},
    {"DoubleKeepingTheDurationUsesTwiceTheMedia", 200, 1, 0, 250, "V: a[0,250)+ | V: n[300,400)+", 20000, 0},
    {"KeptDurationStopsAtTheMediaEnd", 200, 1, 2375, 250, "V: a[0,62)+ | V: n[300,400)+", 5000, 1},
    {"ZeroPercentIsOnePercent", 0, 1, 0, 25, "V: a[0,25)+ | V: n[300,400)+", 40, 0},
    {"FiftyThousandIsTwentyThousand", 50000, 0, 0, 250, "V: a[0,1)+ | V: n[300,400)+", 10000, 0},
};

void PrintTo(const SpeedCase& row, std::ostream* out) { *out << row.name; }

class SpeedTable : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTable, ChangesLengthOrMediaUsed)
{
    const SpeedCase& row = GetParam();
    // Clip n sits on a second track and is not in the id list. Its unchanged place in every
    // expected shape shows that a speed change does not move clips on other tracks.
    Fixture f("VV", {{0, "a", 0, row.toFrames, true, 0, 1.0, row.trimFrames}, {1, "n", 300, 400, true}});
    ClipSpeedChange change;
    change.percent = row.percent;
    change.keepDuration = row.keep;
    ClipSpeedOutcome outcome;
    ASSERT_EQ(ChangeProjectSpeed(&f.project, nullptr, f.timelineId, f.Ids({{0, 0}}), change, nullptr, &outcome), 1);
    EXPECT_EQ(f.Shape(), row.shape);
    const auto a = f.Clip(0, 0);
    EXPECT_NEAR(Val(a->duration), row.durationMs, 0.5);
    // The expected speed repeats the limits of 1 and 20000 percent: a row with 0 expects 0.01, and
    // one with 50000 expects 200.
    EXPECT_FLOAT_EQ(Val(a->speed), std::clamp(row.percent, 1.0f, 20000.0f) / 100.0f);
    EXPECT_EQ(outcome.clamped, row.clamped);
    EXPECT_LE(Val(a->trimIn) + Val(a->duration), Val(a->sourceDuration) + 0.5) << "never past the media's end";
    EXPECT_EQ(f.UndoLabel(), "Speed change");
}

INSTANTIATE_TEST_SUITE_P(Cases, SpeedTable, ::testing::ValuesIn(kSpeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Slowing both: "a" would run into "n" and keeps its speed with its sound;
// "n" changes. The frame mode and trimmer are written only when asked.
TEST(ClipSpeed, ACollidingClipKeepsItsSpeedWithItsSound)
{
    // At half speed a needs 500 frames, but b starts at 300 on the same track. The sound has room
    // on its own track, yet it keeps its speed with the picture, and the two count as 2 collided.
    // Clip n grows from 100 to 200 frames.
    Fixture f("VAV", {{0, "a", 0, 250, true, 1}, {1, "a", 0, 250, true, 1}, {0, "b", 300, 400, true},
                      {2, "n", 0, 100, true}});
    CTimeline now;
    Current(f.project, &now);
    // The frame mode is set to 2 beforehand so that an unrequested write of the change's default
    // would be noticed. The trimmer is requested through setTrimmer and arrives in bindSetting3AE.
    now.m_Tracks.GetAt(2)->m_Components.GetAt(0)->fieldSelection = 2;
    f.project.SetTimeline(&now);
    ClipSpeedChange change;
    change.percent = 50;
    change.setTrimmer = true;
    change.trimmer = 30;
    ClipSpeedOutcome outcome;
    CComponentList written;
    ASSERT_EQ(ChangeProjectSpeed(&f.project, nullptr, f.timelineId, f.Ids({{0, 0}, {1, 0}, {2, 0}}), change, &written,
                                 &outcome),
              1);
    EXPECT_EQ(f.Shape(), "V: a[0,250)+ b[300,400)+ | A: a[0,250)+ | V: n[0,200)+");
    EXPECT_EQ(outcome.collided, 2);
    EXPECT_EQ(written.GetCount(), 1);
    EXPECT_FLOAT_EQ(Val(f.Clip(0, 0)->speed), 1.0f);
    EXPECT_EQ(Val(f.Clip(2, 0)->bindSetting3AE), 30);
    EXPECT_EQ(Val(f.Clip(2, 0)->fieldSelection), 2) << "the frame mode not asked for: the clip keeps its own";
}

} // namespace
