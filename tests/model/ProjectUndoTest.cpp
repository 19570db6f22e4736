#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace projecttest;

namespace {

CTimeline* TimelineNamed(const char* name)
{
    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, name);
    return timeline;
}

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
    while (project.PopUndo(&popped))
        oldest = popped.GetLabel();
    EXPECT_EQ(oldest, "2");   // the first snapshot is gone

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
    project.PushUndo(&timeline, "keeps", 0);
    EXPECT_EQ(project.GetRedoCount(), 2);
    project.PushUndo(&timeline, "clears", 1);
    EXPECT_EQ(project.GetRedoCount(), 0);
    EXPECT_EQ(project.GetUndoCount(), 2);

    EXPECT_EQ(project.PushUndo(nullptr, "nothing", 1), 0);
    EXPECT_EQ(project.GetUndoCount(), 2);
}

TEST(ProjectUndo, LabelsAreCutAndReadWithABound)
{
    CProject project;
    CTimeline timeline;
    const std::string longLabel(150, 'L');
    struct Case { const char* label; size_t buffer; std::string expected; };
    const Case cases[] = {
        {"Multicam 3", 100, "Multicam 3"},
        {nullptr, 100, ""},
        {longLabel.c_str(), 200, std::string(100, 'L')},   // stored without a terminator
        {longLabel.c_str(), 100, std::string(99, 'L')},    // the caller's buffer stays terminated
        {longLabel.c_str(), 1, ""},
    };
    for (const Case& c : cases) {
        project.PushUndo(&timeline, c.label, 1);
        EXPECT_EQ(TopUndoLabel(project, c.buffer), c.expected) << (c.label ? c.label : "null") << " in " << c.buffer;
        CUndoData popped;
        ASSERT_TRUE(project.PopUndo(&popped));
        EXPECT_EQ(popped.GetLabel().size(), std::min<size_t>(c.label ? strlen(c.label) : 0, 100));
    }
}

TEST(ProjectUndo, EmptyStacksAnswerFalseAndLeaveTheCallersSnapshot)
{
    CProject project;
    CUndoData snapshot;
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
    copy.id = own->id;
    project.GetTimeline(&copy);
    project.PushUndo(&copy, "Length", 1);
    copy.length = 2000;
    project.SetTimeline(&copy);
    project.m_Modified = 0;   // as after a save

    CUndoData undo;
    ASSERT_TRUE(project.PopUndo(&undo));
    CTimeline current;
    current.id = undo.m_Timeline.id;
    project.GetTimeline(&current);
    project.PushRedo(&current, undo.GetLabel().c_str());
    project.SetTimeline(&undo.m_Timeline);
    EXPECT_EQ(+(project.m_Timelines.GetAt(0)->length), 1000);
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
