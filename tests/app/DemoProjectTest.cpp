// The demo project tool writes a project the model reads back: one timeline,
// four angles on video tracks over their media, their sound on audio tracks,
// and window places for the four child frames.

#include "model/Project.h"
#include "platform/win32/Path.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

TEST(DemoProject, ToolWritesFourAnglesWithTheirSound)
{
    const std::string root = WorkFolder("demo");
    const std::string command = std::string(DEMO_TOOL) + " '" + root + "' '" + root + "/media' 60";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::array<char, 512> line{};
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
        const double stop = clip->stop;
        EXPECT_DOUBLE_EQ(stop, 60000.0);
        const std::string media = MapToHostPath(clip->mediaPath);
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
    char mode[201] = {};
    memcpy(mode, project.m_DeviceModes[0].modeName, 200);
    EXPECT_STREQ(mode, "HD 1920x1080 25p");
}
