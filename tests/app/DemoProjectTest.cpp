// The demo project tool writes a project the model reads back: one timeline,
// four angles on video tracks over their media, their sound on audio tracks,
// and window places for the four child frames.

#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "res/TimelineToolIds.h"
#include "res/resource.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"
#include "platform/win32/Path.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

// Runs the demo tool as a separate process and checks what it leaves on disk through the program's
// own model. Each test gives the tool its own work folder and a length of 60 seconds, then loads
// the written project. The second test also opens that project in a full session, measures and
// zooms its timeline, exits with a save and loads the file again, so its last check reads the zoom
// from disk and not from the session's memory.
TEST(DemoProject, ToolWritesFourAnglesWithTheirSound)
{
    const std::string root = WorkFolder("demo");
    const std::string command = "'" + std::string(DEMO_TOOL) + "' '" + root + "' '" + root + "/media' 60";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::array<char, 512> line{};
    // No output leaves an empty string, which then fails the path comparison; the pipe is read
    // before pclose, which waits for the tool and gives its exit status.
    std::string printed = fgets(line.data(), line.size(), out) ? line.data() : "";
    ASSERT_EQ(pclose(out), 0);
    if (!printed.empty() && printed.back() == '\n')
        printed.pop_back();
    EXPECT_EQ(printed, root + "/Demo/Demo.mul");

    CProject project;
    ASSERT_EQ(project.LoadProject(HostToStoredPath(printed).c_str(), 1), 0);
    ASSERT_EQ(project.m_Timelines.GetCount(), 1);
    CTimeline* timeline = project.m_Timelines.GetAt(0);
    EXPECT_EQ(project.CountVideoTracks(0), 4);
    int audio = 0;
    for (int32_t i = 0; i < timeline->m_Tracks.GetCount(); ++i) {
        CTrack* track = timeline->m_Tracks.GetAt(i);
        ASSERT_EQ(track->m_Components.GetCount(), 1);
        CComponent* clip = track->m_Components.GetAt(0);
        // Copied to a local first, as the clip's fields are packed and the check takes its
        // arguments by reference.
        const double stop = clip->stop;
        EXPECT_DOUBLE_EQ(stop, 60000.0);
        const std::string media = MapToHostPath(clip->mediaPath);
        // Tracks 0 to 3 and 4 to 7 run through the same four files: track 1 and track 5 both
        // expect angle2.mp4.
        EXPECT_EQ(media, root + "/media/angle" + std::to_string(i % 4 + 1) + ".mp4") << "track " << i;
        if (track->type == TRACK_AUDIO) {
            ++audio;
            EXPECT_EQ(clip->type, COMPONENT_AUDIO);
        }
    }
    EXPECT_EQ(audio, 4);
    CWinPlacementEntry timelinePlace{};
    memcpy(&timelinePlace, &project.m_Header.placements[0], sizeof timelinePlace);
    EXPECT_GT(timelinePlace.right - timelinePlace.left, 0) << "the timeline window has its place";
    // One byte more than is copied, so a name that fills all 200 still ends in a zero.
    char mode[201] = {};
    memcpy(mode, project.m_DeviceModes[0].modeName, 200);
    EXPECT_STREQ(mode, "HD 1920x1080 25p");
}

// At 1920x1080 the demo timeline opens readable: the whole of it fills the
// editor view. The zoom the user sets is kept with the project.
TEST(DemoProject, TimelineFillsTheEditorViewAndItsZoomIsKept)
{
    const std::string root = WorkFolder("demo-zoom");
    const std::string command = "'" + std::string(DEMO_TOOL) + "' '" + root + "' '" + root + "/media' 60 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string file = root + "/Demo/Demo.mul";
    // Declared outside the block because it is compared after the session has ended.
    int zoomed = 0;
    {
        ProgramSession s(file);
        ASSERT_TRUE(s.started);
        auto* frame = static_cast<CMainFrame*>(s.Frame());
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(0, 0, 1920, 1080);
        // Placed only once the main frame has its final size, and pumped before anything is
        // measured.
        g_pTimelineFrame->RestorePlacement(0);
        s.ui.Pump();
        TimelineDialog* dialog = g_pTimelineFrame->GetTimelinesView()->GetActiveDialog();
        ASSERT_NE(dialog, nullptr);
        CTimelineView* view = dialog->GetView();
        RECT client{};
        view->GetClientRect(&client);
        float ppf = 0;
        int left = 0;
        view->GetTrackGeometry(&ppf, &left);
        const double length = 1500 * ppf;   // 60 s at 25 fps
        // The width right of where the tracks begin; with 1000 pixels of room the timeline must
        // take 850 to 1000.
        const double room = client.right - left;
        EXPECT_LE(length, room) << "the end shows without scrolling";
        EXPECT_GE(length, 0.85 * room) << "and the timeline fills the view";
        const int fitted = g_pProject->m_Timelines.GetAt(0)->zoomLevel;
        s.ui.SavePng(*g_pTimelineFrame, "demo-timeline.png");

        dialog->GetZoom()->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ZOOM_IN, BN_CLICKED), 0);
        s.ui.Pump();
        zoomed = g_pProject->m_Timelines.GetAt(0)->zoomLevel;
        EXPECT_EQ(zoomed, fitted + 1);
        g_AppConfig.m_MainConfig.iMulticamMode = 0;
        frame->SendMessage(WM_COMMAND, ID_SAVE_AND_EXIT);
        EXPECT_EQ(s.RunToExit(), 128);
    }
    CProject project;
    ASSERT_EQ(project.LoadProject(HostToStoredPath(file).c_str(), 1), 0);
    // The plus makes a temporary value, so the check binds no reference to the field itself.
    EXPECT_EQ(+project.m_Timelines.GetAt(0)->zoomLevel, zoomed) << "the zoom was saved with the project";
}
