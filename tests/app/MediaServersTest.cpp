// The thumbnail and waveform servers as start-up and exit use them: their
// workers start, follow the project's folders and stop within their time.

#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Runs one thumbnail server and one waveform server through start, folder change, index calls and
// stop. Each call answers a status, with 0 for success, and both servers must report running
// before the folders are set and stopped at the end.
TEST(MediaServers, WorkersStartFollowTheirFolderAndStop)
{
    ThumbnailServer thumbnails;
    WaveFormServer waveforms;
    ASSERT_EQ(thumbnails.Start(720, 576), 0);
    ASSERT_EQ(waveforms.Start(), 0);
    EXPECT_EQ(thumbnails.Start(720, 576), 0) << "a second start keeps the one worker";
    EXPECT_TRUE(thumbnails.IsRunning() && waveforms.IsRunning());
    EXPECT_EQ(thumbnails.m_GrabWidth, 720);
    EXPECT_EQ(thumbnails.SetFolder("C:\\Show\\Tmp\\"), 0);
    EXPECT_EQ(waveforms.SetFolder("C:\\Show\\WaveForm\\"), 0);
    // A null folder is refused with -1, and the folder set two lines earlier stays in force.
    EXPECT_EQ(thumbnails.SetFolder(nullptr), -1);
    EXPECT_EQ(thumbnails.GetFolder(), "C:\\Show\\Tmp\\");
    EXPECT_EQ(waveforms.GetFolder(), "C:\\Show\\WaveForm\\");
    EXPECT_EQ(thumbnails.LoadIndex(), 0);
    EXPECT_EQ(waveforms.SaveIndex(), 0);
    // Gives the workers 30 ms with their folders set before Stop is asked of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(thumbnails.Stop(), 0);
    EXPECT_EQ(waveforms.Stop(), 0);
    EXPECT_FALSE(thumbnails.IsRunning() || waveforms.IsRunning());
    EXPECT_EQ(thumbnails.Stop(), 0) << "stopping twice is harmless";
}
