// Still pictures and image sequences through the still source.

#include "tests/platform/dshow/GraphHarness.h"
#include "tests/platform/dshow/TestMedia.h"

#include <gtest/gtest.h>

using namespace harness;

namespace {

// Members are destroyed in reverse order, so the source reference goes first, then the graph, then
// the counter the video tail was built on.
struct StillGraph {
    Counter video;   // outlives the graph
    Graph g;
    ComPtr<IBaseFilter> source;
    HRESULT Build(const GUID& clsid, const std::string& path) {
        source = g.Add(clsid, L"qor IMG Source");
        HRESULT hr = g.Load(source.Get(), path);
        // A failed load returns its own code here, before an output pin is asked for. The noise
        // test compares exactly this code.
        if (FAILED(hr)) return hr;
        return g.VideoTail(Out(source.Get()).Get(), video);
    }
};

} // namespace

TEST(StillSource, EachPictureFormatGivesOneBottomUpPicture) {
    const char* files[] = {"still.bmp", "still.tga", "still.jpg", "still.png", "still.tif"};
    for (const char* name : files) {
        SCOPED_TRACE(name);
        StillGraph s;
        ASSERT_EQ(s.Build(CLSID_QJpgSource, testmedia::Still(name)), S_OK);
        AM_MEDIA_TYPE mt{};
        // This works only because Build has connected the output; the type is the one agreed on
        // with the video tail.
        ASSERT_EQ(Out(s.source.Get())->ConnectionMediaType(&mt), S_OK);
        const auto* bih = dshow::BitmapHeader(mt);
        ASSERT_TRUE(bih);
        EXPECT_EQ(bih->biWidth, 64);
        EXPECT_EQ(bih->biHeight, 48);  // positive: bottom-up
        EXPECT_EQ(bih->biBitCount, 32);
        // 400000 units of 100 ns are 40 ms, or 25 pictures per second, even for a single still.
        EXPECT_EQ(dshow::AverageFrameTime(mt), 400000);
        dshow::ClearMediaType(mt);
        // Starting at -1 shows that the zero checked below was really written by the call.
        LONGLONG duration = -1;
        EXPECT_EQ(s.g.seeking->GetDuration(&duration), S_OK);
        EXPECT_EQ(duration, 0);
        ASSERT_TRUE(s.g.RunToEnd());
        EXPECT_EQ(s.video.samples.load(), 1);
        EXPECT_EQ(s.video.bytes.load(), 64 * 48 * 4);
        EXPECT_EQ(s.video.ends.load(), 1);
    }
}

TEST(StillSource, ASequencePlaysEveryNumberedPictureAndSeeks) {
    StillGraph s;
    ASSERT_EQ(s.Build(CLSID_QTgaSource, testmedia::Sequence()), S_OK);
    LONGLONG duration = 0;
    s.g.seeking->GetDuration(&duration);
    EXPECT_EQ(duration, 5 * 400000);
    s.g.control->Pause();
    OAFilterState state;
    // Waiting for the pause to complete lets the first picture arrive before the seek, which makes
    // it entry 0 of the recorded samples.
    ASSERT_EQ(s.g.control->GetState(2000, &state), S_OK);
    LONGLONG target = 3 * 400000;
    ASSERT_EQ(s.g.seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr, 0), S_OK);
    ASSERT_EQ(s.g.control->GetState(2000, &state), S_OK);
    ASSERT_TRUE(s.g.RunToEnd());
    std::lock_guard<std::mutex> guard(s.video.lock);
    // The first picture before the seek, then pictures 3 and 4.
    ASSERT_EQ(s.video.mediaStarts.size(), 3u);
    // Media times count from the start of the sequence, 1200000 for picture 3, while sample times
    // restart at 0 from the seek target.
    EXPECT_EQ(s.video.mediaStarts[1], 3 * 400000);
    EXPECT_EQ(s.video.starts[1], 0);
    EXPECT_EQ(s.video.mediaStarts[2], 4 * 400000);
}

TEST(StillSource, AFileThatIsNoPictureCannotBeLoaded) {
    StillGraph s;
    EXPECT_EQ(s.Build(CLSID_QBmpSource, testmedia::Bytes("noise.bmp", 300, 11)), VFW_E_INVALID_FILE_FORMAT);
    EXPECT_FALSE(Out(s.source.Get()));
}
