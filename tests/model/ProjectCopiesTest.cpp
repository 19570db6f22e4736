/*
 * Tests how callers work on a project through copies: they fetch a timeline or clips by id, edit
 * them and write them back. The fixture keeps pointers to the project's own objects, so a test can
 * tell whether the copy or the original changed. The change counter starts at zero, which makes a
 * rise in it the sign of a write. The last test runs the read and write calls on two threads at
 * once and looks for mixed states.
 */
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace projecttest;

namespace {

// No id is set here; it comes with construction, and the tests use it to find the clip again.
CComponent* MakeClip(int32_t type, double start, double stop)
{
    auto* clip = new CComponent;
    clip->type = type;
    clip->start = start;
    clip->stop = stop;
    return clip;
}

CTrack* MakeTrack(int32_t type)
{
    auto* track = new CTrack;
    track->type = type;
    return track;
}

// One timeline of three video tracks: four clips on the first, one on the
// second, none on the third.
class WorkingCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Timeline = new CTimeline;
        for (int i = 0; i < 3; ++i)
            m_Timeline->m_Tracks.Add(MakeTrack(TRACK_VIDEO));
        // The clips lie end to end, 0 to 1000, 1000 to 2000 and so on up to 4000, so two of them
        // meet at time 1000.
        for (int i = 0; i < 4; ++i)
            Track(0)->m_Components.Add(MakeClip(COMPONENT_VIDEO, 1000.0 * i, 1000.0 * i + 1000));
        // Lies within the time of the first clip on track 0, so a query at 600 hits two tracks.
        Track(1)->m_Components.Add(MakeClip(COMPONENT_VIDEO, 500, 700));
        m_Project.AddTimeline(m_Timeline);
        // Setting up is not what is tested, so the counter is cleared after AddTimeline and a
        // later rise comes from the call under test.
        m_Project.m_Modified = 0;
    }
    // Reads through m_Timeline, so after CloseProject it may be used again only once SetUp has
    // run.
    CTrack* Track(int32_t index) { return m_Timeline->m_Tracks.GetAt(index); }
    CComponent* Clip(int32_t track, int32_t index) { return Track(track)->m_Components.GetAt(index); }

    CProject m_Project;
    CTimeline* m_Timeline = nullptr;   // owned by the project
};

} // namespace

TEST_F(WorkingCopies, UnknownIdLeavesBothSidesUnchanged)
{
    CTimeline copy;
    SetRecordText(copy.name, sizeof copy.name, "mine");
    // An id the project does not know is no error: both calls return 0, and the kept name, counter
    // and track count show that nothing was copied either way.
    ASSERT_EQ(m_Project.GetTimeline(&copy), 0);
    EXPECT_EQ(copy.m_Tracks.GetCount(), 0);
    EXPECT_EQ(RECORD_TEXT(copy.name), "mine");
    ASSERT_EQ(m_Project.SetTimeline(&copy), 0);
    EXPECT_EQ(m_Project.m_Modified, 0);
    EXPECT_EQ(m_Timeline->m_Tracks.GetCount(), 3);
}

TEST_F(WorkingCopies, CopyOutAndWriteBackByIdRaisesTheCounter)
{
    CTimeline copy;
    // The id is the whole request: GetTimeline finds the timeline by it and fills in the rest.
    copy.id = m_Timeline->id;
    ASSERT_EQ(m_Project.GetTimeline(&copy), 0);
    ASSERT_EQ(copy.m_Tracks.GetCount(), 3);
    // Comparing the serialized forms covers fields that single checks would miss.
    EXPECT_EQ(Serialized(copy), Serialized(*m_Timeline));

    copy.m_Tracks.GetAt(0)->m_Components.GetAt(0)->start = 42;
    ASSERT_EQ(m_Project.SetTimeline(&copy), 0);
    // Reads through the pointer from before the write, so SetTimeline has to update the existing
    // timeline and not put another in its place.
    EXPECT_EQ(+(Clip(0, 0)->start), 42);
    EXPECT_GT(m_Project.m_Modified, 0);   // an undo writes back this way and must be saved
    EXPECT_NE(m_Project.m_Timelines.GetAt(0), &copy);
}

TEST_F(WorkingCopies, UpdateComponentsMovesClipsBetweenTracks)
{
    // The last field holds the clip count of each track afterwards. The start is 4, 1, 0, so
    // moving clips 1 and 2 to track 1 gives 2, 3, 0.
    struct Case { const char* name; std::vector<int32_t> clips; int32_t target; std::vector<int32_t> counts; };
    const Case cases[] = {
        {"same track: in place", {1}, 0, {4, 1, 0}},
        {"index out of range: in place", {1}, 7, {4, 1, 0}},
        {"negative index: in place", {1}, -1, {4, 1, 0}},
        {"one clip to the third track", {2}, 2, {3, 1, 1}},
        {"two adjacent clips both move", {1, 2}, 1, {2, 3, 0}},
    };
    for (const Case& c : cases) {
        // Cases must not build on each other's moves, so each one starts with a new timeline.
        // Closing comes first because SetUp overwrites the pointer to the old one.
        m_Project.CloseProject();
        SetUp();
        CComponentList edited;
        std::vector<int64_t> ids;
        for (int32_t index : c.clips) {
            auto* copy = new CComponent;
            *copy = *Clip(0, index);
            // The wanted track travels in the clip itself. The volume is changed as well, so the
            // checks can tell that the edit arrived and not just the move.
            copy->m_TrackIndex = c.target;
            copy->volume = 0.5f;
            // The ids are noted before the list is handed over, so the clips can be looked up in
            // the project without relying on the list.
            ids.push_back(+(copy->id));
            edited.Add(copy);
        }
        ASSERT_EQ(m_Project.UpdateComponents(&edited, 1), 0) << c.name;
        for (int32_t t = 0; t < 3; ++t)
            EXPECT_EQ(Track(t)->m_Components.GetCount(), c.counts[static_cast<size_t>(t)]) << c.name << " track " << t;
        EXPECT_GE(m_Project.m_Modified, static_cast<int32_t>(c.clips.size())) << c.name;
        CComponent found;
        for (int64_t id : ids) {
            found.id = id;
            m_Project.GetComponent(&found);
            EXPECT_EQ(+(found.volume), 0.5f) << c.name;
            // A target outside 0 to 2 asks for no move, so the clip must still be on track 0,
            // where it came from.
            int32_t holder = m_Project.FindComponentTrack(&found);
            bool moves = c.target >= 0 && c.target < 3;
            EXPECT_EQ(holder, moves ? c.target : 0) << c.name;
        }
    }
}

TEST_F(WorkingCopies, ReplaceComponentsNeverMoves)
{
    CComponentList edited;
    auto* copy = new CComponent;
    *copy = *Clip(0, 0);
    // Track 2 exists and is not the clip's own, so UpdateComponents would move the clip there.
    // ReplaceComponents has to take over the new stop and ignore the index.
    copy->m_TrackIndex = 2;
    copy->stop = 999;
    edited.Add(copy);
    ASSERT_EQ(m_Project.ReplaceComponents(&edited), 0);
    EXPECT_EQ(Track(0)->m_Components.GetCount(), 4);
    EXPECT_EQ(+(Clip(0, 0)->stop), 999);
    EXPECT_EQ(m_Project.UpdateComponents(nullptr, 1), -1);
}

TEST_F(WorkingCopies, ClipsAtATimeIncludeBothEnds)
{
    CComponentList found;
    ASSERT_EQ(m_Project.GetComponentsAtTime(m_Timeline->id, &found, 1000), 0);
    EXPECT_EQ(found.GetCount(), 2);   // the first clip stops and the second starts at 1000
    // Finds the first clip of track 0 and the clip on track 1. The count is 2 again and not 4, so
    // the list has to be emptied before it is filled.
    ASSERT_EQ(m_Project.GetComponentsAtTime(m_Timeline->id, &found, 600), 0);
    EXPECT_EQ(found.GetCount(), 2);
    EXPECT_NE(found.GetAt(0), Clip(0, 0));   // copies, not the project's own clips
    // An unknown timeline id returns 0 and leaves an empty list, not the hits of the call before.
    ASSERT_EQ(m_Project.GetComponentsAtTime(12345, &found, 600), 0);
    EXPECT_EQ(found.GetCount(), 0);

    CComponentList all;
    ASSERT_EQ(m_Project.GetAllComponents(&all), 0);
    EXPECT_EQ(all.GetCount(), 5);
}

TEST_F(WorkingCopies, TrackLevelsOnlyBetweenEqualShapes)
{
    Track(1)->fader1 = 30;
    Track(1)->faderLink = 1;
    CTimeline copy;
    copy.id = m_Timeline->id;
    // One track against the project's three: the shapes differ, so no level may be copied.
    copy.m_Tracks.Add(MakeTrack(TRACK_VIDEO));
    const float untouched = copy.m_Tracks.GetAt(0)->fader1;
    ASSERT_EQ(m_Project.GetTrackLevels(&copy), 0);
    EXPECT_EQ(+(copy.m_Tracks.GetAt(0)->fader1), untouched);

    m_Project.GetTimeline(&copy);
    // Changed after the full copy was taken, so 55 can reach the copy only through GetTrackLevels.
    Track(1)->fader1 = 55;
    ASSERT_EQ(m_Project.GetTrackLevels(&copy), 0);
    EXPECT_EQ(+(copy.m_Tracks.GetAt(1)->fader1), 55);
    EXPECT_EQ(+(copy.m_Tracks.GetAt(1)->faderLink), 1);
}

TEST_F(WorkingCopies, TrackStateAndQueries)
{
    Track(1)->locked = 1;
    Track(1)->mute = 1;
    CComponent probe;
    // The probe carries just the id, so the track has to be found through the project's clip with
    // that id.
    probe.id = Clip(1, 0)->id;
    struct Case { int32_t which; int32_t expected; };
    // Locked and mute are both set, so selectors 0 and 1 both give 1; the others, with the
    // out-of-range 9 among them, give 0.
    const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}, {9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Project.GetComponentTrackState(&probe, c.which), c.expected) << "which " << c.which;

    // The title is on no track of the project, so its answers, 1 for selector 1 and 0 for selector
    // 0, have to come without one.
    CComponent title;
    title.type = COMPONENT_TITLE;
    EXPECT_EQ(m_Project.GetComponentTrackState(&title, 1), 1);
    EXPECT_EQ(m_Project.GetComponentTrackState(&title, 0), 0);
    EXPECT_EQ(m_Project.GetComponentTrackState(nullptr, 0), 0);

    Clip(0, 2)->groupNumber = 7;
    Clip(1, 0)->offline = 1;
    EXPECT_EQ(m_Project.GetMaxGroupId(), 7);
    EXPECT_EQ(m_Project.CountVirtualClips(), 1);
    EXPECT_EQ(m_Project.CountVideoTracks(0), 3);
    EXPECT_EQ(m_Project.CountVideoTracks(1), 0);
    EXPECT_EQ(m_Project.FindTrackIndex(Track(2)), 2);
    CTrack stranger;
    EXPECT_EQ(m_Project.FindTrackIndex(&stranger), -1);
}

TEST_F(WorkingCopies, RepositoryClipsInUseMatchPathsWithoutCase)
{
    SetRecordText(Clip(0, 1)->mediaPath, 260, "C:\\Media\\Cam1.AVI");
    CRepository bin;
    auto* used = new CComponent;
    SetRecordText(used->mediaPath, 260, "c:\\media\\cam1.avi");
    auto* unused = new CComponent;
    SetRecordText(unused->mediaPath, 260, "c:\\media\\cam2.avi");
    // Set beforehand to show that the call also clears a mark that no longer holds.
    unused->inUse = 1;
    bin.m_Components.Add(used);
    bin.m_Components.Add(unused);
    ASSERT_EQ(m_Project.MarkRepositoryClipsInUse(&bin), 0);
    EXPECT_EQ(+(used->inUse), 1);
    EXPECT_EQ(+(unused->inUse), 0);
}

// The kernel's prepare thread copies the timeline while the main thread
// writes edits back: every copy must be one whole state, never a mixture.
TEST_F(WorkingCopies, ReaderThreadSeesWholeTimelines)
{
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> copies{0};
    // Taken before the thread starts, so the reader reaches the timeline only through the
    // project's own calls.
    const int64_t id = m_Timeline->id;
    std::thread reader([&] {
        CTimeline copy;
        copy.id = id;
        while (!done.load()) {
            m_Project.GetTimeline(&copy);
            m_Project.GetTrackLevels(&copy);
            // A round gives the same volume to all five clips, so a whole state has a single
            // value. If round 7 and round 8 were mixed, some clip would differ from the first one,
            // and torn would count it.
            float first = copy.m_Tracks.GetAt(0)->m_Components.GetAt(0)->volume;
            for (int32_t t = 0; t < copy.m_Tracks.GetCount(); ++t) {
                const CComponentList& clips = copy.m_Tracks.GetAt(t)->m_Components;
                for (int32_t j = 0; j < clips.GetCount(); ++j)
                    if (clips.GetAt(j)->volume != first)
                        ++torn;
            }
            ++copies;
        }
    });
    CTimeline edit;
    edit.id = id;
    m_Project.GetTimeline(&edit);
    for (int round = 1; round <= 300; ++round) {
        for (int32_t t = 0; t < edit.m_Tracks.GetCount(); ++t) {
            CComponentList& clips = edit.m_Tracks.GetAt(t)->m_Components;
            for (int32_t j = 0; j < clips.GetCount(); ++j)
                clips.GetAt(j)->volume = static_cast<float>(round);
        }
        // Even rounds write the whole timeline back and odd rounds a list of clips, so both ways
        // of writing run against the reader.
        if (round % 2 == 0) {
            m_Project.SetTimeline(&edit);
        } else {
            CComponentList changed;
            for (int32_t t = 0; t < edit.m_Tracks.GetCount(); ++t) {
                CComponentList& clips = edit.m_Tracks.GetAt(t)->m_Components;
                for (int32_t j = 0; j < clips.GetCount(); ++j) {
                    auto* copy = new CComponent;
                    *copy = *clips.GetAt(j);
                    // Set to the track the clip is already on, so the update happens in place and
                    // the reader keeps finding a first clip on track 0.
                    copy->m_TrackIndex = t;
                    changed.Add(copy);
                }
            }
            m_Project.UpdateComponents(&changed, 1);
        }
    }
    // The 300 rounds may be over before the reader has done much; waiting for ten copies makes
    // sure that some were compared.
    while (copies.load() < 10)
        std::this_thread::yield();
    // Has to come before the join, since the reader loops until it sees the flag.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
