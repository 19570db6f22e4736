/*
 * Creates one real file on disk and checks which clips are flagged offline when the file behind
 * their stored path is gone. The host paths of that file and of one that is never created are
 * turned into stored form and given to clips of several types. The flags and returned counts are
 * then compared, first for a whole timeline and then for a loose list.
 */
#include "editing/OfflineMedia.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

CComponent* Clip(int32_t type, const std::string& path)
{
    auto* c = new CComponent;
    c->type = type;
    SetRecordText(c->mediaPath, sizeof c->mediaPath, path.c_str());
    return c;
}

// Stored paths in the Windows form the project keeps: the drive maps to the host.
TEST(OfflineMedia, MissingFilesAreMarkedThroughTheSystemPaths)
{
    const char* work = std::getenv("TESSARO_TEST_WORK");
    const std::string folder = work != nullptr ? work : "/tmp";
    const std::string present = folder + "/present.avi";
    FILE* f = std::fopen(present.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string stored = HostToStoredPath(present);
    const std::string storedMissing = HostToStoredPath(folder + "/missing.wav");
    ASSERT_NE(stored.find('\\'), std::string::npos);

    CTimeline timeline;
    auto* track = new CTrack;
    track->type = TRACK_AUDIO;
    track->m_Components.Add(Clip(COMPONENT_VIDEO, stored));
    track->m_Components.Add(Clip(COMPONENT_AUDIO, storedMissing));
    track->m_Components.Add(Clip(COMPONENT_AUDIO, storedMissing));
    CComponent* lights = Clip(COMPONENT_DMX, storedMissing);
    // Set beforehand, so the 0 expected for this clip shows that the check clears a stale flag on
    // a DMX clip.
    lights->offline = 1;
    track->m_Components.Add(lights);
    timeline.m_Tracks.Add(track);

    // Two clips share the one missing path and both count, so the result is 2.
    EXPECT_EQ(CheckOfflineMedia(&timeline), 2);
    EXPECT_EQ(track->m_Components.GetAt(0)->offline, 0);
    EXPECT_EQ(track->m_Components.GetAt(1)->offline, 1);
    EXPECT_EQ(track->m_Components.GetAt(2)->offline, 1);
    EXPECT_EQ(track->m_Components.GetAt(3)->offline, 0);

    CComponentList list;
    list.Add(Clip(COMPONENT_IMAGE, storedMissing));
    list.Add(Clip(COMPONENT_TITLE, storedMissing));
    list.Add(Clip(COMPONENT_VIDEO, stored));
    // The image alone counts: the title has the same missing path but is not marked.
    EXPECT_EQ(MarkOfflineComponents(&list), 1);
    EXPECT_EQ(list.GetAt(1)->offline, 0);
    EXPECT_EQ(MarkOfflineComponents(nullptr), -1);
    EXPECT_EQ(CheckOfflineMedia(nullptr), -1);
}

} // namespace
