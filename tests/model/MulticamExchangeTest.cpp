/*
 * Tests the round trip between a project and an external multicam editor. The project writes an
 * exchange file in place of its own project file, together with a capture timeline that holds the
 * selected clips; a test then edits the capture as the editor would and has the project apply a
 * result code. Code 128 puts the clips back on their own tracks, and 129 merges the enabled angles
 * onto one. The fixture saves the project beforehand, so there is an original file to compare
 * with.
 */
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace projecttest;
namespace fs = std::filesystem;

namespace {

CComponent* AddClip(CTrack* track, int32_t type, double start, double stop)
{
    auto* clip = new CComponent;
    clip->type = type;
    clip->start = start;
    clip->stop = stop;
    // The pointer stays usable after Add, and the fixture depends on that: it sets the sound links
    // through it.
    track->m_Components.Add(clip);
    return clip;
}

CTrack* AddTrack(CTimeline* timeline, int32_t type)
{
    auto* track = new CTrack;
    track->type = type;
    timeline->m_Tracks.Add(track);
    return track;
}

// Two camera angles overlapping by one frame on two video tracks, their
// sound on one audio track, a transition between them and a third angle
// that is not handed over.
class MulticamExchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test, which keeps the files of different tests
        // apart.
        m_Root = modeltest::ScratchFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SetRecordText(m_Project.m_Header.projectName, 260, "Demo");
        // Name and root have to be set before ProjectFile is asked for the path below.
        SetRecordText(m_Project.m_Header.rootPath, 260, m_Root.c_str());
        m_Timeline = new CTimeline;
        SetRecordText(m_Timeline->name, 260, "Timeline1");
        m_Timeline->m_Markers.Add(modeltest::MakeMarker(100, 1, "ruler"));
        // The order of these calls fixes the track numbers the tests use: 0 and 1 for the two
        // angles, 2 for sound, 3 for the transition and 4 for the third angle.
        CTrack* v1 = AddTrack(m_Timeline, TRACK_VIDEO);
        CTrack* v2 = AddTrack(m_Timeline, TRACK_VIDEO);
        CTrack* sound = AddTrack(m_Timeline, TRACK_AUDIO);
        CTrack* effects = AddTrack(m_Timeline, TRACK_EFFECT);
        CTrack* v3 = AddTrack(m_Timeline, TRACK_VIDEO);
        m_A = AddClip(v1, COMPONENT_VIDEO, 0, 10000);
        // Starts at 9960 while the first angle stops at 10000, so the two overlap by 40, and this
        // is the later one, which gets switched off.
        m_B = AddClip(v2, COMPONENT_VIDEO, 9960, 20000);
        m_SoundA = AddClip(sound, COMPONENT_AUDIO, 0, 10000);
        m_SoundB = AddClip(sound, COMPONENT_AUDIO, 9960, 20000);
        m_Effect = AddClip(effects, COMPONENT_EFFECT, 9000, 11000);
        m_C = AddClip(v3, COMPONENT_VIDEO, 30000, 40000);
        // The links must be set before the clips are copied into the selection, or the copies
        // would lack them.
        m_SoundA->linkedId = m_A->id;
        m_SoundB->linkedId = m_B->id;
        m_Project.AddTimeline(m_Timeline);
        m_Project.m_DeviceModes[0].width = 1280;
        m_Path = ProjectFile(m_Project);
        m_HostPath = MapToHostPath(m_Path.c_str());
        m_CaptureHost = m_Root + "Demo/Database/Timeline/QorCaptureZub.Qdt";
        // The selection holds copies, so changes to it leave the project's clips alone. The order
        // matters: index 3 is the second angle's sound. m_C is left out on purpose.
        for (const CComponent* clip : {m_A, m_B, m_SoundA, m_SoundB, m_Effect}) {
            auto* copy = new CComponent;
            *copy = *clip;
            m_Selection.Add(copy);
        }
        ASSERT_EQ(m_Project.SaveProject(m_Path.c_str()), 0);
    }

    // Goes through the project and not through m_Timeline, so it shows what the project holds
    // after a result has been applied.
    CTrack* Track(int32_t index) { return m_Project.m_Timelines.GetAt(0)->m_Tracks.GetAt(index); }
    int32_t ClipCount(int32_t track) { return Track(track)->m_Components.GetCount(); }

    // What the external editor does to the capture timeline before it ends.
    void EditCapture(const std::function<void(CTimeline&)>& edit)
    {
        CTimeline capture;
        // A failed ASSERT ends this helper but not the test that called it, which goes on to its
        // next statement.
        ASSERT_EQ(capture.ReadFile(m_CaptureHost.c_str()), 0);
        edit(capture);
        ASSERT_EQ(capture.WriteFile(m_CaptureHost.c_str()), 0);
    }

    std::string m_Root, m_Path, m_HostPath, m_CaptureHost;
    CProject m_Project;
    CTimeline* m_Timeline = nullptr;
    CComponent *m_A = nullptr, *m_B = nullptr, *m_SoundA = nullptr, *m_SoundB = nullptr;
    CComponent *m_Effect = nullptr, *m_C = nullptr;
    CComponentList m_Selection;
};

// Returns the clip inside the timeline and not a copy, so an edit made through it is part of what
// WriteFile stores. Null means that no track holds the id.
CComponent* FindIn(const CTimeline& timeline, int64_t id)
{
    for (int32_t t = 0; t < timeline.m_Tracks.GetCount(); ++t)
        if (CComponent* clip = timeline.m_Tracks.GetAt(t)->m_Components.FindById(id))
            return clip;
    return nullptr;
}

} // namespace

TEST_F(MulticamExchange, ExchangeFileHoldsOneTimelineAndTheOutputMode)
{
    const std::vector<unsigned char> before = ReadBytes(m_HostPath);
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);

    std::vector<unsigned char> bytes = ReadBytes(m_HostPath);
    // 2846 bytes in all. A further timeline, repository or mode would change the size, and
    // stopping here keeps the reads below inside the buffer.
    ASSERT_EQ(bytes.size(), 1873u + 268 + 705);
    CProjectHeader header;
    memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(+(header.timelineCount), 1u);
    EXPECT_EQ(+(header.repositoryCount), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.data() + 1873 + 8), "QorCaptureZub");
    // The project's own file stays recoverable beside it.
    EXPECT_EQ(ReadBytes(m_Root + "Demo/Demo.Bk1"), before);

    CProject opened;
    ASSERT_EQ(opened.LoadProject(m_Path.c_str(), 1), 0);
    EXPECT_EQ(opened.m_Timelines.GetCount(), 1);
    EXPECT_EQ(opened.m_Repositories.GetCount(), 0);
    EXPECT_EQ(+(opened.m_DeviceModes[0].width), 1280);
    // Only the first mode comes back from the file; the second has the width of a freshly made
    // one.
    EXPECT_EQ(+(opened.m_DeviceModes[1].width), +(CDeviceModeData().width));
}

TEST_F(MulticamExchange, CaptureTimelineHoldsTheSelectionWithTheLaterAngleOff)
{
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);
    CTimeline capture;
    ASSERT_EQ(capture.ReadFile(m_CaptureHost.c_str()), 0);
    // The capture keeps the id of the timeline it came from, although it gets a name of its own.
    EXPECT_EQ(+(capture.id), +(m_Timeline->id));
    EXPECT_EQ(RECORD_TEXT(capture.name), "QorCaptureZub");
    EXPECT_EQ(RECORD_TEXT(capture.description), "QorCaptureZub Lines");
    EXPECT_EQ(capture.m_Markers.GetCount(), 0);
    ASSERT_EQ(capture.m_Tracks.GetCount(), 3);   // no effect track, no untouched angle
    EXPECT_EQ(+(capture.movieStart), 0);
    // The latest stop in the selection: the second angle ends at 20000, while the third, which is
    // left out, would have given 40000.
    EXPECT_EQ(+(capture.movieLength), 20000);
    EXPECT_EQ(FindIn(capture, m_C->id), nullptr);
    EXPECT_EQ(ClipCount(1), 1);   // the project itself is untouched
}

TEST_F(MulticamExchange, OverlapSwitchesOffTheLaterAngleAndItsSyncedSound)
{
    struct Case { const char* name; int32_t unsynced; uint8_t earlier; uint8_t later; uint8_t laterSound; };
    const Case cases[] = {
        {"synced sound follows its picture", 0, 0, 1, 1},
        {"unsynced sound stays on", 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // The flag is set on the selection's copy and on the project's own clip, so the outcome
        // does not hang on which of them is read.
        m_Selection.GetAt(3)->unsynced = c.unsynced;
        m_SoundB->unsynced = c.unsynced;
        ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0) << c.name;
        CTimeline capture;
        ASSERT_EQ(capture.ReadFile(m_CaptureHost.c_str()), 0);
        const CComponent* a = FindIn(capture, m_A->id);
        const CComponent* b = FindIn(capture, m_B->id);
        const CComponent* soundB = FindIn(capture, m_SoundB->id);
        ASSERT_TRUE(a && b && soundB) << c.name;
        EXPECT_EQ(+(a->videoDisabled), c.earlier) << c.name;
        EXPECT_EQ(+(b->videoDisabled), c.later) << c.name;
        // The picture clip's own audio flag goes with its video flag in both cases; the linked
        // sound clip is the one that depends on unsynced.
        EXPECT_EQ(+(b->audioDisabled), c.later) << c.name;
        EXPECT_EQ(+(soundB->audioDisabled), c.laterSound) << c.name;
    }
}

TEST_F(MulticamExchange, FailedWriteIsReportedAndKeepsTheProjectFile)
{
    const std::vector<unsigned char> before = ReadBytes(m_HostPath);
    // A timeline that was not added to the project is refused, and so is a null selection.
    CTimeline stranger;
    EXPECT_EQ(m_Project.WriteExternalEditorFile(&stranger, &m_Selection), -1);
    EXPECT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, nullptr), -1);

    // A folder now takes the name of the project file plus '~', so no file can be written under
    // it, whatever rights the user has. It has to be removed again before the checks.
    fs::create_directory(m_HostPath + "~");
    EXPECT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), -1);
    fs::remove(m_HostPath + "~");
    EXPECT_EQ(ReadBytes(m_HostPath), before);
    EXPECT_FALSE(fs::exists(m_CaptureHost));
}

TEST_F(MulticamExchange, Result128PutsTheAnglesBackTrackByTrack)
{
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);
    const int64_t a = m_A->id;
    // Shortens the first angle from 10000 to 9000; the project can show that value only if the
    // capture was read back.
    EditCapture([&](CTimeline& capture) { FindIn(capture, a)->stop = 9000; });

    ASSERT_EQ(m_Project.ApplyExternalEditorResult(&m_Selection, 128), 0);
    const int32_t expected[] = {1, 1, 2, 1, 1};   // the transition stays on its effect track
    for (int32_t t = 0; t < 5; ++t)
        EXPECT_EQ(ClipCount(t), expected[t]) << "track " << t;
    EXPECT_EQ(+(Track(0)->m_Components.GetAt(0)->stop), 9000);
    // The later angle comes back still switched off, because the edit did not turn it on.
    EXPECT_EQ(+(Track(1)->m_Components.GetAt(0)->videoDisabled), 1);
    EXPECT_GT(m_Project.m_Modified, 0);
}

TEST_F(MulticamExchange, Result128DropsATrackTheProjectNoLongerHas)
{
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);
    // Track 1 of the capture holds the second angle. With an id that matches no track of the
    // project, its clip has no place to return to, so project track 1 ends up empty.
    EditCapture([](CTimeline& capture) { capture.m_Tracks.GetAt(1)->id = 4242; });
    ASSERT_EQ(m_Project.ApplyExternalEditorResult(&m_Selection, 128), 0);
    EXPECT_EQ(ClipCount(0), 1);
    EXPECT_EQ(ClipCount(1), 0);
}

TEST_F(MulticamExchange, Result129MergesTheEnabledAnglesOntoOneTrack)
{
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);
    // The ids are taken as values up front: b is compared after the result has been applied, when
    // the fixture's pointer need not lead to a live clip.
    const int64_t a = m_A->id, b = m_B->id, soundB = m_SoundB->id;
    // The state after a cut at 9960: the first angle now stops where the second starts, and the
    // second has its picture and sound switched on again.
    EditCapture([&](CTimeline& capture) {
        FindIn(capture, a)->stop = 9960;   // the cut
        FindIn(capture, b)->videoDisabled = 0;
        FindIn(capture, soundB)->audioDisabled = 0;
    });
    ASSERT_EQ(m_Project.ApplyExternalEditorResult(&m_Selection, 129), 0);
    // Both pictures end up on track 0 and both sounds on track 2. Track 1 is left empty, and the
    // transition and the third angle stay where they were.
    const int32_t expected[] = {2, 0, 2, 0, 1};
    for (int32_t t = 0; t < 5; ++t)
        EXPECT_EQ(ClipCount(t), expected[t]) << "track " << t;
    EXPECT_EQ(+(Track(0)->m_Components.GetAt(1)->id), b);
}

TEST_F(MulticamExchange, ResultWithoutItsFilesFails)
{
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);
    // The files go one after the other: first the capture alone is missing, then the exchange file
    // too. Both calls must fail, and neither may create the project file anew or take clips off
    // their tracks.
    fs::remove(m_CaptureHost);
    EXPECT_EQ(m_Project.ApplyExternalEditorResult(&m_Selection, 128), -1);
    fs::remove(m_HostPath);
    EXPECT_EQ(m_Project.ApplyExternalEditorResult(&m_Selection, 128), -1);
    EXPECT_FALSE(fs::exists(m_HostPath));
    EXPECT_EQ(ClipCount(1), 1);
}

TEST_F(MulticamExchange, ResultForATimelineNoLongerInTheProjectChangesNothing)
{
    ASSERT_EQ(m_Project.WriteExternalEditorFile(m_Timeline, &m_Selection), 0);
    m_Project.RemoveTimeline(m_Timeline, 0);
    // The result is still reported as a success, 0: with its timeline gone there is nothing to
    // apply it to, and the timeline must not come back.
    EXPECT_EQ(m_Project.ApplyExternalEditorResult(&m_Selection, 129), 0);
    EXPECT_EQ(m_Project.m_Timelines.GetCount(), 0);
}
