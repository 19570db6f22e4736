// The title source: offline when its file is missing, nothing handed to the
// mixers, the still's running state, and clip effects through its own dispatch.

#include "kernel/CompPlayerBind.h"
#include "model/Component.h"
#include "model/Effect.h"
#include "monitor/ThumbnailServer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "res/Resources.h"
#include "sources/TitleSubgraph.h"
#include "tests/sources/SourceMedia.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

// Drives TitleSubgraph by direct calls, with no playback kernel between. Each test opens the
// source on a path in the work folder; a file that isn't there still opens, but as an offline
// still. From there the calls go CueStill, Run, Seek, RequestStop or Close, and the checks read
// the source's state, position and m_TitlePicture. The picture depends on state outside the
// source: CueStill fills it only while g_pThumbnailServer points to a started server.
TEST(TitleSource, AMissingTitleFileOpensOfflineWithItsPlaceholder) {
    TitleSubgraph closed;
    EXPECT_EQ(closed.Run(1.0f), -1);
    EXPECT_EQ(closed.GetPositions(nullptr, nullptr), -1);

    TitleSubgraph missing;
    // Open returns 0 even though the file is missing, so a caller learns of it from m_Offline and
    // not from the result.
    ASSERT_EQ(missing.Open((testmedia::WorkFolder() + "/no_such_title.ttl").c_str(), 0, 0), 0);
    EXPECT_EQ(missing.m_Offline, 1);
    EXPECT_EQ(missing.m_StillPicture, 1);
    EXPECT_EQ(missing.m_VideoStreamCount, 1);

    std::string path = testmedia::WorkFolder() + "/title.ttl";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Open looks for it.
    std::ofstream(path) << "title";
    TitleSubgraph title;
    ASSERT_EQ(title.Open(path.c_str(), 0, 0), 0);
    EXPECT_EQ(title.m_Offline, 0);
    EXPECT_EQ(title.m_VideoStreamCount, 1);
    // The file was written as title.ttl but is found as TITLE.TTL: the stored path has its name in
    // capitals, so a case-sensitive comparison with the path given to Open would fail.
    EXPECT_NE(std::string(title.m_TitlePath).find("TITLE.TTL"), std::string::npos);
}

TEST(TitleSource, HandsNothingToTheMixersAndAStillReportsRunning) {
    TitleSubgraph s;
    ASSERT_EQ(s.Open((testmedia::WorkFolder() + "/no_such_title.ttl").c_str(), 0, 0), 0);
    // The address 1 is only a marker and is never read through. If out started as null, a call
    // that cleared it would look the same as one that left it alone.
    MediaBuffer* out = reinterpret_cast<MediaBuffer*>(0x1);
    EXPECT_EQ(s.GetVideoFrame(&out, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out, reinterpret_cast<MediaBuffer*>(0x1));
    MediaBuffer* sound = nullptr;
    EXPECT_EQ(s.GetAudioBuffer(&sound), -1);
    EXPECT_EQ(sound, nullptr);
    CComponent clip;
    CompPlayerBind binding;
    EXPECT_EQ(s.CueStill(&clip, &binding, 1200.0), 0);
    EXPECT_EQ(s.GetState(), SOURCE_PAUSED);
    s.Run(1.0f);
    EXPECT_EQ(s.GetState(), SOURCE_RUNNING);
    // Run changes what GetState reports but not m_RequestedState, which still holds the pause left
    // by CueStill.
    EXPECT_EQ(s.m_RequestedState, SOURCE_PAUSED);
    s.Seek(4000000, 0, 0, 0);
    int64_t current = 0;
    s.GetPositions(&current, nullptr);
    EXPECT_EQ(current, 4000000);
    s.RequestStop();
    EXPECT_EQ(s.GetState(), SOURCE_STOPPED);

    // Clip effects run through the same handlers as the file source's.
    std::vector<uint8_t> a(4 * 4 * 4, 10), b(a.size());
    MediaBuffer picture;
    picture.data = a.data();
    picture.data2 = b.data();
    picture.format = 0x773C9AC0u;
    picture.width = picture.height = 4;
    picture.stride = 16;
    CEffect invert;
    invert.type = 16;
    // Both key values equal the maximum of 100, so the inversion is complete at any time: 255 - 10
    // = 245. The result is read through picture.data, not through a.
    invert.AddKeyGroup("amount", 0, 100, 100, 100);
    EXPECT_EQ(s.ApplyClipEffect(0, &invert, &picture), 0);
    EXPECT_EQ(picture.data[0], 245);
    EXPECT_EQ(s.ApplyClipEffect(0, nullptr, &picture), -1);
}

TEST(TitleSource, CueStillPreparesTheTitlePictureFromTheOfflinePlaceholder) {
    CComponent clip;
    CompPlayerBind binding;
    std::string missing = testmedia::WorkFolder() + "/no_such_title.ttl";
    {
        // Without the thumbnail service the title picture stays empty.
        ASSERT_EQ(g_pThumbnailServer, nullptr);
        TitleSubgraph s;
        ASSERT_EQ(s.Open(missing.c_str(), 0, 0), 0);
        // CueStill succeeds without a picture too, so its result doesn't tell whether
        // m_TitlePicture.data may be read.
        EXPECT_EQ(s.CueStill(&clip, &binding, 0.0), 0);
        EXPECT_EQ(s.m_TitlePicture.data, nullptr);
    }
    RegisterProgramResources();
    ThumbnailServer server;
    ASSERT_EQ(server.Start(720, 576), 0);
    g_pThumbnailServer = &server;
    auto* placeholder = static_cast<Gdiplus::Bitmap*>(server.GetThumbnailPlaceholder(THUMBNAIL_PLACEHOLDER_OFFLINE));
    ASSERT_NE(placeholder, nullptr);
    struct Case { int projectWidth, projectHeight, width, height; };
    // The cases are the placeholder's own size, a project size of zero, which falls back to 720 x
    // 576, and a half-size project, which needs a scaled picture.
    for (const Case& c : {Case{720, 576, 720, 576}, Case{0, 0, 720, 576}, Case{360, 288, 360, 288}}) {
        TitleSubgraph s;
        s.m_ProjectWidth = c.projectWidth;
        s.m_ProjectHeight = c.projectHeight;
        ASSERT_EQ(s.Open(missing.c_str(), 0, 0), 0);
        ASSERT_EQ(s.CueStill(&clip, &binding, 400.0), 0);
        const MediaBuffer& p = s.m_TitlePicture;
        ASSERT_NE(p.data, nullptr) << c.width;
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        EXPECT_EQ(p.stride, c.width * 4);
        // Rows carry no padding: at 720 x 576 the stride is 2880 bytes and the whole picture
        // 1658880.
        EXPECT_EQ(p.byteSize, c.width * c.height * 4);
        EXPECT_EQ(p.format, 0x773C9AC0u);
        ASSERT_NE(p.data2, nullptr);
        ASSERT_NE(p.data3, nullptr);
        EXPECT_EQ(std::memcmp(p.data, p.data3, size_t(p.byteSize)), 0) << "the copy";
        // Only the unscaled cases can be compared pixel by pixel; in the 360 x 288 picture a pixel
        // has no single counterpart in the placeholder.
        if (c.width == 720) {
            // The placeholder as it is, its top line last: playback pictures are bottom-up.
            for (int y : {0, 100, 288, 575})
                for (int x : {0, 200, 360, 719}) {
                    Gdiplus::Color colour;
                    placeholder->GetPixel(x, y, &colour);
                    // Line y of the placeholder lies in row 575 - y, so y = 0 starts at byte 575 *
                    // 720 * 4 = 1656000. Bytes run blue, green, red.
                    const uint8_t* px = p.data + (size_t(575 - y) * 720 + x) * 4;
                    EXPECT_NEAR(px[0], colour.GetB(), 1) << x << "," << y;
                    EXPECT_NEAR(px[1], colour.GetG(), 1) << x << "," << y;
                    EXPECT_NEAR(px[2], colour.GetR(), 1) << x << "," << y;
                }
        }
        s.Close();
        EXPECT_EQ(s.m_TitlePicture.data, nullptr) << "closing frees it";
    }
    // The global points to a local of this test, so it is cleared before that local ends. The
    // block at the top of the test also relies on finding it null.
    g_pThumbnailServer = nullptr;
    server.Stop();
}
