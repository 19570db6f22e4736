// The marker, track-height and clipboard commands in the running program,
// reached through their keys and menu commands: "." sets and takes away a
// clip marker, the split at markers cuts the clip at each, a header click
// without a move stores nothing, and Ctrl+C, Ctrl+V paste with one entry.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "editing/ClipMarkers.h"
#include "kernel/AppPlayKernel.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "model/Track.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/TestHooks.h"
#include "platform/win32/Path.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace {

std::vector<TimelineSpec> OnePicture()
{
    // The clip ends at 8 s of a 20 s timeline, which leaves room for the paste test to put a
    // second 8 s clip at 10 s.
    return {{"Clips", "Clips", 20000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Pic"}}}, {TRACK_AUDIO, {}}}}};
}

// Fills the caller's timeline from the project and returns a pointer into it, or null if no track
// has the id. The pointer lasts only as long as that timeline and its contents, so after another
// read the clip has to be looked up again.
CComponent* ProjectClipOf(CTimeline& now, int64_t timelineId, int64_t id)
{
    now.id = timelineId;
    g_pProject->GetTimeline(&now);
    for (int32_t t = 0; CTrack* track = now.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; CComponent* c = track->m_Components.GetAt(i); ++i)
            if (c->id == id)
                return c;
    return nullptr;
}

std::string LastUndoLabel()
{
    // The zeroed buffer gives an empty label if nothing is written to it.
    char label[256] = {};
    g_pProject->GetUndoInfo(label, nullptr, sizeof label);
    return label;
}

TEST(ClipMarkersView, DotKeySetsThenRemovesTheMarkerWithAnUndoEntryEach)
{
    TimelineSession s(OnePicture());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    const int64_t id = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    // The command works on the current clip and the typed key goes to the focused window, so both
    // are set before the key.
    view->FocusComponent(id);
    view->SetFocus();
    s.program->ui.TypeText(".");
    s.program->ui.Pump();
    CTimeline now;
    CComponent* clip = ProjectClipOf(now, view->m_Timeline.id, id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->m_Markers.GetCount(), 1);
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    EXPECT_EQ(LastUndoLabel(), "Change Mark Point");
    // The play position has not moved, so the same key now finds the marker it set and takes it
    // away, under an entry of its own.
    s.program->ui.TypeText(".");
    s.program->ui.Pump();
    clip = ProjectClipOf(now, view->m_Timeline.id, id);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->m_Markers.GetCount(), 0);
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
}

TEST(ClipMarkersView, SplitOnMarkPointsCutsAtEveryMarker)
{
    TimelineSession s(OnePicture());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    const int64_t id = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    {
        CTimeline now;
        CComponent* clip = ProjectClipOf(now, view->m_Timeline.id, id);
        ASSERT_NE(clip, nullptr);
        // The times are deliberately out of order. InsertSorted places each by its time, while the
        // numbers follow the order of insertion.
        for (int64_t t : {6000, 2000, 4000}) {
            auto* m = new CMarkerPoint;
            m->time = t;
            m->number = clip->m_Markers.GetMaxNumber() + 1;
            clip->m_Markers.InsertSorted(m);
        }
        // Writing the project this way adds no undo entry, which is why the count at the end is
        // the split's alone.
        g_pProject->SetTimeline(&now);
        view->ReloadTimeline(TRUE);
    }
    view->FocusComponent(id);
    view->SendMessage(WM_COMMAND, 33484, 0);
    s.program->ui.Pump();
    CTimeline now;
    now.id = s.View()->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    const CComponentList& pieces = now.m_Tracks.GetAt(0)->m_Components;
    // Three markers inside the clip make four pieces: 0 to 2000, 2000 to 4000, 4000 to 6000 and
    // 6000 to 8000.
    ASSERT_EQ(pieces.GetCount(), 4);
    std::vector<double> starts;
    for (int32_t i = 0; const CComponent* c = pieces.GetAt(i); ++i)
        starts.push_back(+c->start);
    // The starts are sorted because the test does not depend on the order of the pieces in the
    // track.
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<double>{0, 2000, 4000, 6000}));
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    EXPECT_EQ(LastUndoLabel(), "Split on Mark Points");
}

TEST(ClipMarkersView, HeaderClickWithoutAMoveStoresNothing)
{
    TimelineSession s(OnePicture());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    // The drag context is filled in by hand as a press on the header of track 0 at y 300 would
    // leave it, since the commands are sent without a mouse.
    g_DragContext.Clear();
    g_DragContext.originTrack = 0;
    g_DragContext.resizeStartY = 300;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_START_RESIZE_TRACK, 0);
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_RESIZE_TRACK, 0);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    // A real drag down by 40 pixels stores the new height once.
    view->SendMessage(WM_COMMAND, ID_TIMELINE_START_RESIZE_TRACK, 0);
    // Read after the start command, so that it is the height this drag begins from.
    const int before = g_DragContext.resizeStartHeight;
    // The move command takes the pointer from here, so it is set first: 340 - 300 = 40 pixels to
    // add to the starting height.
    g_DragContext.resizeCurrentY = 340;
    view->SendMessage(WM_COMMAND, ID_TIMELINE_MOVE_RESIZE_TRACK, 0);
    view->SendMessage(WM_COMMAND, ID_TIMELINE_END_RESIZE_TRACK, 0);
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    EXPECT_EQ(LastUndoLabel(), "Resize Track");
    CTimeline now;
    now.id = s.View()->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    EXPECT_EQ(+now.m_Tracks.GetAt(0)->height, before + 40);
}

TEST(ClipMarkersView, CopyAndPasteKeysAddTheClipAtThePlayPositionWithOneEntry)
{
    TimelineSession s(OnePicture());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    const int64_t id = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    g_pPlayKernel->LocateFrame(250);   // 10 s at 25 frames a second, past the clip
    s.program->ui.Pump();
    // The expected start is the time the kernel displays, not a fixed 10000, because that is where
    // the paste puts the clip.
    const double at = g_pPlayKernel->GetDisplayedTime();
    view->FocusComponent(id);
    view->SetFocus();
    s.program->ui.KeyPress(view->m_hWnd, 'C', true);
    s.program->ui.KeyPress(view->m_hWnd, 'V', true);
    s.program->ui.Pump();
    // Copying leaves the project alone, so the one entry belongs to the paste.
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    EXPECT_EQ(LastUndoLabel(), "Paste");
    CTimeline now;
    now.id = s.View()->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    // The next line reads through this pointer, so the test must stop here if the paste added
    // nothing.
    ASSERT_EQ(now.m_Tracks.GetAt(0)->m_Components.GetAt(1) != nullptr, true);
    EXPECT_DOUBLE_EQ(+now.m_Tracks.GetAt(0)->m_Components.GetAt(1)->start, at);
}

} // namespace

namespace {

// The detector in the program's plug-in folder: a stub written by the test.
struct StubDetector {
    // The detector counts as installed while this object lives: the constructor writes the script,
    // the destructor deletes it. The scope of the object therefore decides which case a command
    // meets.
    std::string path;
    explicit StubDetector(const std::string& body)
    {
        char plugins[MAX_PATH] = {};
        GetExtPlugBinFolder(plugins);
        const std::string folder = MapToHostPath(plugins) + "/SceeneMrk";
        std::filesystem::create_directories(folder);
        path = folder + "/QORRECODE.BIN";
        // The stream is a temporary that closes at the end of the statement, so the script is
        // fully on disk before its mode is changed and it is run.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }
    ~StubDetector() { std::filesystem::remove(path); }
};

// Looks through all boxes recorded since the last reset, not just the newest, so each check needs
// a text that no earlier step has shown.
bool Shown(const std::string& part)
{
    for (const UiShownMessageBox& box : UiTestHooks::MessageBoxesShown())
        if (box.text.find(part) != std::string::npos)
            return true;
    return false;
}

TEST(ClipMarkersView, SceneMarkersReplaceTheMarkersOnlyAfterAGoodRun)
{
    TimelineSession s(OnePicture());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestHooks::Reset();
    const int64_t id = view->m_Timeline.m_Tracks.GetAt(0)->m_Components.GetAt(0)->id;
    view->FocusComponent(id);
    {
        // The script writes no markers and returns a non-zero status, which must give a message
        // and leave the undo count at 0.
        StubDetector failing("exit 4");
        view->SendMessage(WM_COMMAND, 33491, 0);
        s.program->ui.Pump();
        EXPECT_TRUE(Shown("scene-change detector failed"));
        EXPECT_EQ(g_pProject->GetUndoCount(), 0);
    }
    {
        // The script writes to its second argument, the result file. Each record has four lines
        // ending in CR LF: the start tag, a number, the time in ms and a title. The second record
        // therefore gives the marker at 5000.
        StubDetector good("printf '#MARKER_START\\r\\n1\\r\\n2000\\r\\nScene 1\\r\\n"
                          "#MARKER_START\\r\\n2\\r\\n5000\\r\\nScene 2\\r\\n' > \"$2\"");
        view->SendMessage(WM_COMMAND, 33491, 0);
        s.program->ui.Pump();
        CTimeline now;
        CComponent* clip = ProjectClipOf(now, view->m_Timeline.id, id);
        ASSERT_NE(clip, nullptr);
        ASSERT_EQ(clip->m_Markers.GetCount(), 2);
        EXPECT_EQ(+clip->m_Markers.GetAt(1)->time, 5000);
        EXPECT_EQ(g_pProject->GetUndoCount(), 1);
        EXPECT_EQ(LastUndoLabel(), "Add Markers on Scene Changes");
    }
    // Without a detector the command says so and changes nothing.
    view->SendMessage(WM_COMMAND, 33491, 0);
    s.program->ui.Pump();
    // The good stub was deleted at the end of its block, so this run finds no detector, and the
    // count stays at the 1 of the good run.
    EXPECT_TRUE(Shown("not installed"));
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
}

} // namespace
