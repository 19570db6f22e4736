/*
 * Pins down how a project keeps undo and redo: two bounded stacks of timeline snapshots, each with
 * a label. A push records a timeline as it stands, GetUndoInfo reads the newest label without
 * removing the entry, and a pop hands the newest snapshot to the caller. The later tests build
 * timelines of many clips, edit them between pushes, and compare each popped snapshot with a
 * separate copy kept at the time of its push. One of them also measures the heap, to show that
 * snapshots share what did not change.
 */
#include "ProjectTestSupport.h"
#include "model/UndoSnapshot.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

using namespace projecttest;

namespace {

CTimeline* TimelineNamed(const char* name)
{
    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, name);
    return timeline;
}

// Reads the newest label through a buffer of the given size. The 0x7F filling makes a missing
// terminator visible as extra characters, except where the label fills the whole buffer and the
// string's own terminator ends it. "<empty>" tells an empty stack from an empty label.
std::string TopUndoLabel(const CProject& project, size_t size = 200)
{
    std::string label(size, '\x7F');
    if (!project.GetUndoInfo(label.data(), nullptr, size))
        return "<empty>";
    return label.c_str();
}

} // namespace

TEST(ProjectUndo, StacksKeepTheNewest801)
{
    CProject project;
    CTimeline timeline;
    for (int i = 1; i <= 801; ++i)
        project.PushUndo(&timeline, std::to_string(i).c_str(), 1);
    EXPECT_EQ(project.GetUndoCount(), 801);
    project.PushUndo(&timeline, "802", 1);
    EXPECT_EQ(project.GetUndoCount(), 801);
    EXPECT_EQ(TopUndoLabel(project), "802");

    CUndoData popped;
    std::string oldest;
    // Pops run from newest to oldest, so the last label assigned is that of the oldest surviving
    // snapshot.
    while (project.PopUndo(&popped))
        oldest = popped.GetLabel();
    EXPECT_EQ(oldest, "2");   // the first snapshot is gone

    // Two pushes beyond the limit of 801, so the redo stack is bounded like the undo stack.
    for (int i = 0; i < 803; ++i)
        project.PushRedo(&timeline, "redo");
    EXPECT_EQ(project.GetRedoCount(), 801);
}

TEST(ProjectUndo, PushWithClearRedoDropsTheRedoHistory)
{
    CProject project;
    CTimeline timeline;
    project.PushRedo(&timeline, "a");
    project.PushRedo(&timeline, "b");
    // The last argument decides about the redo stack: 0 leaves both entries there, 1 empties it.
    project.PushUndo(&timeline, "keeps", 0);
    EXPECT_EQ(project.GetRedoCount(), 2);
    project.PushUndo(&timeline, "clears", 1);
    EXPECT_EQ(project.GetRedoCount(), 0);
    EXPECT_EQ(project.GetUndoCount(), 2);

    // A push without a timeline returns 0 and adds no entry.
    EXPECT_EQ(project.PushUndo(nullptr, "nothing", 1), 0);
    EXPECT_EQ(project.GetUndoCount(), 2);
}

TEST(ProjectUndo, LabelsAreCutTo100AndReadWhole)
{
    CProject project;
    CTimeline timeline;
    const std::string longLabel(150, 'L');
    struct Case { const char* label; size_t buffer; std::string expected; };
    // A stored label has at most 100 characters. A buffer of 100 is filled completely and gets no
    // terminator, one of 101 has room for it at index 100, and a buffer of 1 holds nothing but the
    // terminator.
    const Case cases[] = {
        {"Multicam 3", 100, "Multicam 3"},
        {nullptr, 100, ""},
        {longLabel.c_str(), 200, std::string(100, 'L')},   // stored without a terminator
        {longLabel.c_str(), 100, std::string(100, 'L')},   // the whole label, as stored
        {longLabel.c_str(), 101, std::string(100, 'L')},
        {longLabel.c_str(), 1, ""},
    };
    for (const Case& c : cases) {
        // Each case pops what it pushed, so the next one starts with an empty stack.
        project.PushUndo(&timeline, c.label, 1);
        EXPECT_EQ(TopUndoLabel(project, c.buffer), c.expected) << (c.label ? c.label : "null") << " in " << c.buffer;
        CUndoData popped;
        ASSERT_TRUE(project.PopUndo(&popped));
        // The cut happens when the label is stored, not when it is read: 150 characters come back
        // as 100 whatever buffer was used above, and a null label comes back with length 0.
        EXPECT_EQ(popped.GetLabel().size(), std::min<size_t>(c.label ? strlen(c.label) : 0, 100));
    }
}

TEST(ProjectUndo, EmptyStacksAnswerFalseAndLeaveTheCallersSnapshot)
{
    CProject project;
    CUndoData snapshot;
    // The label serves as a marker: a failed pop that wrote into the snapshot would change it.
    snapshot.SetLabel("mine");
    EXPECT_FALSE(project.PopUndo(&snapshot));
    EXPECT_FALSE(project.PopRedo(&snapshot));
    EXPECT_FALSE(project.GetUndoInfo(nullptr));
    EXPECT_EQ(snapshot.GetLabel(), "mine");
    EXPECT_TRUE(project.PopUndo(nullptr) == false);
}

TEST(ProjectUndo, InfoLeavesTheEntryForThePop)
{
    CProject project;
    CTimeline timeline;
    project.PushUndo(&timeline, "first", 1);
    project.PushUndo(&timeline, "second", 1);
    EXPECT_EQ(TopUndoLabel(project), "second");
    EXPECT_EQ(project.GetUndoCount(), 2);
    CUndoData popped;
    ASSERT_TRUE(project.PopUndo(&popped));
    EXPECT_EQ(popped.GetLabel(), "second");
}

// The timeline window's undo and redo, as it drives the project.
TEST(ProjectUndo, UndoneEditIsSavedOnClose)
{
    CProject project;
    CTimeline* own = TimelineNamed("Cut");
    own->length = 1000;
    project.AddTimeline(own);

    CTimeline copy;
    // GetTimeline looks the timeline up by the id already set in its argument.
    copy.id = own->id;
    project.GetTimeline(&copy);
    // The push must come before the edit: the snapshot holds length 1000 while the project goes on
    // to 2000.
    project.PushUndo(&copy, "Length", 1);
    copy.length = 2000;
    project.SetTimeline(&copy);
    project.m_Modified = 0;   // as after a save

    CUndoData undo;
    ASSERT_TRUE(project.PopUndo(&undo));
    CTimeline current;
    current.id = undo.m_Timeline.id;
    project.GetTimeline(&current);
    // The current state goes to redo before SetTimeline overwrites it. In the other order the redo
    // entry would hold 1000 and the edit could not be repeated.
    project.PushRedo(&current, undo.GetLabel().c_str());
    project.SetTimeline(&undo.m_Timeline);
    // The unary plus yields a temporary, so the macro's reference parameter does not bind to the
    // record's field itself.
    EXPECT_EQ(+(project.m_Timelines.GetAt(0)->length), 1000);
    // The count was set to 0 above, so a positive value can only come from the undo, and a close
    // still sees something to save.
    EXPECT_GT(project.m_Modified, 0);

    CUndoData redo;
    ASSERT_TRUE(project.PopRedo(&redo));
    EXPECT_EQ(+(redo.m_Timeline.length), 2000);
    EXPECT_EQ(redo.GetLabel(), "Length");
}

TEST(ProjectUndo, CloseEmptiesBothStacks)
{
    CProject project;
    CTimeline timeline;
    project.PushUndo(&timeline, "u", 1);
    project.PushRedo(&timeline, "r");
    project.CloseProject();
    EXPECT_EQ(project.GetUndoCount(), 0);
    EXPECT_EQ(project.GetRedoCount(), 0);
}

namespace {

// A long timeline: tracks of clips that each differ, with the children a clip
// carries.
void FillLongTimeline(CTimeline& timeline, int32_t clips, int32_t tracks, bool rich = true)
{
    SetRecordText(timeline.name, sizeof timeline.name, "Long");
    // Clips are dealt out in turn: track t gets clips t, t + tracks, t + 2 * tracks and so on.
    // With 3 tracks, clip 7 becomes the third clip of track 1.
    for (int32_t t = 0; t < tracks; ++t) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        for (int32_t c = t; c < clips; c += tracks) {
            CComponent* clip = rich ? modeltest::MakeRichClip(COMPONENT_VIDEO, 1000.0 * c, 1000.0 * c + 900)
                                    : new CComponent;
            if (!rich)
                clip->m_LevelPoints.Add(modeltest::MakePoint(0, 80, LEVEL_POINT_START_ANCHOR));
            SetRecordText(clip->title, sizeof clip->title, ("Clip " + std::to_string(c)).c_str());
            track->m_Components.Add(clip);
        }
        timeline.m_Tracks.Add(track);
    }
    timeline.m_Markers.Add(modeltest::MakeMarker(500, 1, "ruler"));
}

// Reverses the dealing of FillLongTimeline: with 3 tracks, index 7 gives track 7 % 3 = 1 and
// position 7 / 3 = 2. It counts by present positions, so once clips or tracks are removed or added
// an index may reach another clip than the one titled with it.
CComponent* ClipAt(CTimeline& timeline, int32_t index)
{
    const int32_t tracks = timeline.m_Tracks.GetCount();
    return timeline.m_Tracks.GetAt(index % tracks)->m_Components.GetAt(index / tracks);
}

// Everything a deep copy carries, run-time values of the clips included.
void ExpectSameAsPushed(CTimeline& pushed, CTimeline& popped, const std::string& what)
{
    // The serialized bytes cover what a file holds; the clip comparison below adds the values that
    // exist only at run time.
    EXPECT_EQ(Serialized(popped), Serialized(pushed)) << what;
    ASSERT_EQ(popped.m_Tracks.GetCount(), pushed.m_Tracks.GetCount()) << what;
    for (int32_t t = 0; t < pushed.m_Tracks.GetCount(); ++t) {
        CComponentList& want = pushed.m_Tracks.GetAt(t)->m_Components;
        CComponentList& got = popped.m_Tracks.GetAt(t)->m_Components;
        ASSERT_EQ(got.GetCount(), want.GetCount()) << what;
        for (int32_t c = 0; c < want.GetCount(); ++c) {
            // Different addresses show that the popped timeline does not hand out the pushed
            // timeline's own clips.
            EXPECT_NE(got.GetAt(c), want.GetAt(c)) << what << ": a copy of its own";
            EXPECT_TRUE(IsSameClip(*got.GetAt(c), *want.GetAt(c))) << what << ", clip " << c;
        }
    }
}

// Bytes in use in the whole process, so only the difference between two readings means anything.
size_t HeapInUse() { return mallinfo2().uordblks; }

} // namespace

TEST(ProjectUndo, SnapshotsGiveBackWhatWasPushedWhateverTheyShare)
{
    CProject project;
    CTimeline live;
    FillLongTimeline(live, 300, 3);
    std::vector<std::unique_ptr<CTimeline>> states;
    auto keep = [&] {
        // A separate full copy, taken outside the undo stack, is the reference a popped snapshot
        // is held against.
        states.push_back(std::make_unique<CTimeline>());
        *states.back() = live;
    };
    // Edits of every kind between the pushes: a title, a run-time value, a
    // level point, a clip removed (the chunks behind it shift), a track added.
    const std::function<void()> edits[] = {
        [&] { SetRecordText(ClipAt(live, 7)->title, 127, "renamed"); },
        [&] { ClipAt(live, 100)->m_WorkValues[5] = 3; },
        [&] { ClipAt(live, 200)->m_LevelPoints.GetAt(1)->value = 11; },
        [&] { live.m_Tracks.GetAt(0)->m_Components.RemoveAt(2); },
        [&] { ClipAt(live, 50)->m_Effects.GetAt(0)->m_Block.bytes[3] = 9; },
        [&] { live.m_Tracks.Add(new CTrack); },
        [&] { live.m_Markers.GetAt(0)->selected = 1; },
    };
    for (const auto& edit : edits) {
        // The state is kept and pushed before the edit, so states[i] matches snapshot i, and a
        // later edit that leaked into a shared part would show up as a difference.
        keep();
        project.PushUndo(&live, "edit", 1);
        edit();
    }
    // Redo snapshots share with the undo ones too.
    keep();
    project.PushRedo(&live, "redo");
    CUndoData redo;
    ASSERT_TRUE(project.PopRedo(&redo));
    ExpectSameAsPushed(*states.back(), redo.m_Timeline, "redo");
    // Drops the state that belonged to the redo snapshot, so the remaining seven line up with the
    // seven undo entries again.
    states.pop_back();

    // The decrement inside the condition walks the unsigned index from 6 down to 0 without
    // wrapping.
    for (size_t i = states.size(); i-- > 0;) {
        CUndoData popped;
        ASSERT_TRUE(project.PopUndo(&popped));
        ExpectSameAsPushed(*states[i], popped.m_Timeline, "undo " + std::to_string(i));
    }
    EXPECT_FALSE(project.PopUndo(nullptr));
}

// Copies and pops write into the members a copy holds already: whatever the
// copy held before, it ends as a fresh copy would.
TEST(ProjectUndo, CopiesAndPopsIntoAnOlderCopyEndAsFreshOnes)
{
    CProject project;
    CTimeline live;
    FillLongTimeline(live, 300, 3);
    CTimeline working;
    // From here on the working copy is never fresh: each assignment below meets the members left
    // by the state before.
    working = live;
    std::vector<std::unique_ptr<CTimeline>> states;
    const std::function<void()> edits[] = {
        [&] { live.m_Tracks.GetAt(1)->m_Components.RemoveAt(0); },
        [&] { ClipAt(live, 30)->m_LevelPoints.RemoveAll(); },
        [&] { ClipAt(live, 31)->m_Effects.RemoveAll(); },
        [&] { live.m_Tracks.GetAt(2)->m_Components.Add(modeltest::MakeRichClip(COMPONENT_VIDEO, 1e6, 1e6 + 40)); },
        [&] {
            auto* track = new CTrack;
            track->m_Components.Add(modeltest::MakeRichClip(COMPONENT_AUDIO, 0, 500));
            live.m_Tracks.Add(track);
        },
        [&] { live.m_Tracks.RemoveAt(0); },
        [&] { live.m_Markers.RemoveAll(); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        states.push_back(std::make_unique<CTimeline>());
        *states.back() = live;
        project.PushUndo(&live, "edit", 1);
        edits[i]();
        working = live;
        ExpectSameAsPushed(live, working, "copy after edit " + std::to_string(i));
    }
    // One snapshot object takes all the pops, so each one overwrites the timeline of the pop
    // before it.
    CUndoData popped;
    for (size_t i = states.size(); i-- > 0;) {
        ASSERT_TRUE(project.PopUndo(&popped));
        ExpectSameAsPushed(*states[i], popped.m_Timeline, "undo " + std::to_string(i));
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define UNDO_HEAP_MEASURED 0
#else
// A value instead of a conditional block around the test, so the test body is compiled in
// sanitizer builds too.
#define UNDO_HEAP_MEASURED 1
#endif

TEST(ProjectUndo, EightHundredSnapshotsOfALongTimelineFitInLittleMoreThanOne)
{
    if (!UNDO_HEAP_MEASURED)
        GTEST_SKIP() << "the sanitizers keep their own heap";
    const size_t empty = HeapInUse();
    auto live = std::make_unique<CTimeline>();
    FillLongTimeline(*live, 5000, 8, false);
    const size_t one = HeapInUse() - empty;

    CProject project;
    // A second baseline, read once the live timeline and the project exist, so that only the
    // snapshots are counted.
    const size_t before = HeapInUse();
    for (int32_t change = 0; change < 801; ++change) {
        project.PushUndo(live.get(), "Title", 1);
        // 37 and 5000 have no common factor, so the 801 changes reach 801 different clips, and
        // each snapshot differs from the one before in a single title.
        SetRecordText(ClipAt(*live, (change * 37) % 5000)->title, 127, ("Change " + std::to_string(change)).c_str());
    }
    const size_t all = HeapInUse() - before;
    EXPECT_EQ(project.GetUndoCount(), 801);
    // Full copies would need about 801 times the size of one timeline; staying below 3 times is
    // possible only by sharing.
    EXPECT_LT(static_cast<double>(all), 3.0 * static_cast<double>(one))
        << "one timeline " << one << " bytes, 801 snapshots " << all << " bytes";

    CUndoData popped;
    ASSERT_TRUE(project.PopUndo(&popped));
    // The last push came before change 800 was made. So clip 799 * 37 % 5000 = 4563 already has
    // its new title, while clip 800 * 37 % 5000 = 4600 still has the first one.
    EXPECT_EQ(RECORD_TEXT(ClipAt(popped.m_Timeline, (799 * 37) % 5000)->title), "Change 799");
    EXPECT_EQ(RECORD_TEXT(ClipAt(popped.m_Timeline, (800 * 37) % 5000)->title),
              "Clip " + std::to_string((800 * 37) % 5000));
}
