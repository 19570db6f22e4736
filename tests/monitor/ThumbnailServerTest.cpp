// The thumbnail server on media made by ffmpeg: frames grabbed and scaled,
// the JPEG cache kept across a restart and renewed when the media changes,
// purging, the placeholders of each clip kind and the still-frame export.

#include "monitor/ThumbnailServer.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/ui/Mfc.h"
#include "res/Resources.h"
#include "tests/monitor/ServerTestSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

using servertest::FreshFolder;
using servertest::WaitFor;

namespace {

// 50 frames of 320 x 240 whose grey level tells the frame number.
std::string CountedClip()
{
    // The -g 10 option caps the distance between key frames at 10, so a frame such as 37 can only
    // be reached by decoding forward from an earlier one. Several tests name this same clip and
    // only read it; a test that alters its media works on a copy.
    return sourcemedia::Counted("thumbs-counted.mp4", "25", 50, "-c:v libx264 -pix_fmt yuv420p -g 10", false,
                                "320x240");
}

// Reads one pixel in the middle and lets FrameOf turn its grey level into a frame number. Gives -1
// when the pixel can't be read. The picture must not be null. Tests also use the result just to
// compare two pictures, such as a failed thumbnail with its placeholder.
int FrameAtCentre(Gdiplus::Image* picture)
{
    // A picture read back from the JPEG cache is a plain image: its pixels are read through a bitmap copy.
    std::unique_ptr<Gdiplus::Bitmap> copy;
    auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(picture);
    if (!bitmap) {
        copy = std::make_unique<Gdiplus::Bitmap>(int(picture->GetWidth()), int(picture->GetHeight()),
                                                 Gdiplus::PixelFormat32bppARGB);
        // The Graphics object is a temporary that ends with this statement, so the drawing is
        // finished before GetPixel reads the copy.
        Gdiplus::Graphics(copy.get()).DrawImage(picture, 0, 0, int(picture->GetWidth()), int(picture->GetHeight()));
        bitmap = copy.get();
    }
    Gdiplus::Color colour;
    if (bitmap->GetPixel(int(picture->GetWidth() / 2), int(picture->GetHeight() / 2), &colour) != Gdiplus::Ok)
        return -1;
    // FrameOf takes the bytes in the order blue, green, red, alpha, the layout of a 32-bit pixel
    // in memory.
    const uint8_t bgra[4] = {colour.GetB(), colour.GetG(), colour.GetR(), colour.GetA()};
    return sourcemedia::FrameOf(bgra);
}

// Gives each test its own running server and its own cache folder. The server is declared after
// the folder name and so is destroyed before it.
class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is named after the running test and emptied first, so JPEGs from another test
        // or an earlier run can't answer a request or upset the file counts.
        folder_ = FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A failed assertion here leaves SetUp at once, and the test body is then not run on a
        // server that never started.
        ASSERT_EQ(server_.Start(720, 576), 0);
        server_.SetFolder(folder_.c_str());
    }

    // Asks for a thumbnail and blocks until the worker has dealt with it. Null means either no
    // entry or a timeout. The reference taken by GetThumbnail passes to the caller, who releases
    // it or leaves it out on purpose. Ready doesn't mean that the media was readable: an entry
    // showing the failed picture reaches the same state.
    CThumbnail* Ready(const std::string& path, int64_t frame, int kind = THUMB_KIND_VIDEO)
    {
        CThumbnail* entry = server_.GetThumbnail(path.c_str(), frame, kind, 0);
        if (!entry || !WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_READY; }))
            return nullptr;
        return entry;
    }

    std::string folder_;
    ThumbnailServer server_;
};

} // namespace

TEST_F(Thumbnails, FramesAreGrabbedAtTheirNumberAndScaledToTheThumbnailHeight)
{
    const std::string clip = CountedClip();
    ASSERT_TRUE(testmedia::Exists(clip));
    // The first and the last of the 50 frames, and two between them. An off-by-one in the seek
    // would show at 49, and a seek that stops at a key frame would show at 37.
    for (int frame : {0, 10, 37, 49}) {
        SCOPED_TRACE(frame);
        CThumbnail* entry = Ready(clip, frame);
        ASSERT_NE(entry, nullptr);
        Gdiplus::Image* picture = entry->GetPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetHeight(), UINT(THUMBNAIL_HEIGHT));
        // The width follows the clip's 4:3 shape, and the conversion to UINT cuts off a fraction
        // instead of rounding it.
        EXPECT_EQ(picture->GetWidth(), UINT(320.0 / 240.0 * THUMBNAIL_HEIGHT));
        EXPECT_EQ(FrameAtCentre(picture), frame);
        // Checked with no further wait, so the JPEG has to be on disk by the time the entry counts
        // as ready.
        EXPECT_TRUE(testmedia::Exists(server_.GetCachePath(clip.c_str(), frame)));
        // Takes the address of the pointer and sets it to null, so the caller can't go on using an
        // entry it gave back.
        server_.ReleaseThumbnail(&entry);
        EXPECT_EQ(entry, nullptr);
    }
    // One file for each of the four frames: the cache goes by frame as well as by path.
    EXPECT_EQ(servertest::CountFiles(folder_, ".jpg"), 4);
}

TEST_F(Thumbnails, TheJpegCacheOutlivesTheServerAndIsRenewedWhenTheMediaChanges)
{
    const std::string source = CountedClip();
    const std::string clip = testmedia::WorkFolder() + "/thumbs-restart.mp4";
    // A private copy, because its file time is changed below and the counted clip is shared with
    // other tests.
    std::filesystem::copy_file(source, clip, std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(Ready(clip, 5), nullptr);
    const std::string jpeg = server_.GetCachePath(clip.c_str(), 5);
    ASSERT_TRUE(testmedia::Exists(jpeg));
    // The first server is stopped before its JPEG is overwritten, which leaves the second one
    // alone with the folder.
    server_.Stop();

    // A marked picture in place of the cached one shows whether a new server reads the cache.
    Gdiplus::Bitmap marked(40, 30, Gdiplus::PixelFormat32bppARGB);
    // The 40 x 30 size is the mark that is checked later. The red fill only makes the picture
    // unlike any grey frame.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            marked.SetPixel(x, y, Gdiplus::Color(255, 250, 0, 0));
    UINT count = 0, size = 0;
    // The size is in bytes and covers the strings that the codec entries point to as well, so it
    // is more than count times the structure. That is why the buffer is a byte vector and is
    // merely viewed as an array of ImageCodecInfo.
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<uint8_t> codecs(size);
    auto* info = reinterpret_cast<Gdiplus::ImageCodecInfo*>(codecs.data());
    Gdiplus::GetImageEncoders(count, size, info);
    // GDI+ saves by encoder class id, so the JPEG encoder is looked up by its MIME type. Without a
    // match nothing is written and the grabbed JPEG stays in place.
    for (UINT i = 0; i < count; ++i)
        if (std::wstring(info[i].MimeType) == L"image/jpeg")
            ASSERT_EQ(marked.Save(testmedia::Wide(jpeg).c_str(), &info[i].Clsid), Gdiplus::Ok);

    ThumbnailServer second;
    ASSERT_EQ(second.Start(720, 576), 0);
    second.SetFolder(folder_.c_str());
    // Same folder, path, frame and file time as before, so this request leads to the cache file
    // that now holds the marked picture.
    CThumbnail* cached = second.GetThumbnail(clip.c_str(), 5, THUMB_KIND_VIDEO, 0);
    ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(cached) == THUMBNAIL_READY; }));
    EXPECT_EQ(cached->GetPicture()->GetWidth(), 40u) << "the cached JPEG is used as it is";

    // A media file written again (new time) is not answered from the old entry.
    struct utimbuf later {time(nullptr) + 100, time(nullptr) + 100};
    // Moving the time 100 s ahead makes it differ from the old one even when the whole test runs
    // within one second.
    ASSERT_EQ(utime(clip.c_str(), &later), 0);
    // The file's time goes into the cache name, so an old JPEG is never looked up for newer media.
    EXPECT_NE(second.GetCachePath(clip.c_str(), 5), jpeg);
    // The entry stays the same object and gets a new picture. It must have left the ready state
    // when this call returns, or the wait below would end at once on the old picture.
    second.InvalidateFile(clip.c_str(), FALSE);
    ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(cached) == THUMBNAIL_READY; }));
    EXPECT_EQ(cached->GetPicture()->GetHeight(), UINT(THUMBNAIL_HEIGHT));
    // Grey level 5 proves a fresh grab; the marked picture was red.
    EXPECT_EQ(FrameAtCentre(cached->GetPicture()), 5);
}

TEST_F(Thumbnails, EntriesAreSharedAndPurgedOnlyWhenNobodyHoldsThem)
{
    const std::string clip = CountedClip();
    CThumbnail* first = Ready(clip, 3);
    ASSERT_NE(first, nullptr);
    // A second request for the same path and frame returns the same object and counts as one more
    // reference, so first and again each need their own release.
    CThumbnail* again = server_.GetThumbnail(clip.c_str(), 3, THUMB_KIND_VIDEO, 0);
    EXPECT_EQ(again, first);
    CThumbnail* kept = Ready(clip, 4);
    ASSERT_NE(kept, nullptr);

    server_.ReleaseThumbnail(&first);
    // One of the two references is gone, yet five passes must leave the entry alone because the
    // other is still held.
    for (int round = 0; round < 5; ++round)
        server_.PurgeUnused();
    {
        // The list is read under its lock. The braces let go of it before the next release and the
        // next purge passes.
        CLightLockHolder hold(server_.m_LiveList.m_Lock);
        EXPECT_TRUE(server_.m_LiveList.Contains(again)) << "one reference is still out";
    }
    server_.ReleaseThumbnail(&again);
    for (int round = 0; round < 11; ++round)
        server_.PurgeUnused();
    CLightLockHolder hold(server_.m_LiveList.m_Lock);
    EXPECT_FALSE(server_.m_LiveList.Contains(again));
    // This entry has been through all 16 passes, 5 and then 11, with its one reference never given
    // back.
    EXPECT_TRUE(server_.m_LiveList.Contains(kept));
}

TEST_F(Thumbnails, EachClipKindWithoutAPictureGetsItsPlaceholder)
{
    const std::string clip = CountedClip();
    // Five of the rows name a real clip, so the placeholder is decided by the kind and the offline
    // flag, not by whether the file can be opened. An offline video clip gets the failed picture
    // although its media is there.
    const struct {
        int kind;
        int offline;
        const char* path;
        int placeholder;
    } cases[] = {
        {THUMB_KIND_NONE, 0, clip.c_str(), THUMBNAIL_PLACEHOLDER_NONE},
        {THUMB_KIND_AUDIO, 0, clip.c_str(), THUMBNAIL_PLACEHOLDER_AUDIO},
        {THUMB_KIND_DMX, 0, clip.c_str(), THUMBNAIL_PLACEHOLDER_DMX},
        {THUMB_KIND_LIVE, 0, clip.c_str(), THUMBNAIL_PLACEHOLDER_NO_LIVE},
        {THUMB_KIND_VIDEO, 1, clip.c_str(), THUMBNAIL_PLACEHOLDER_FAILED},
        {THUMB_KIND_TITLE, 1, "title.ttl", THUMBNAIL_PLACEHOLDER_FAILED},
        {THUMB_KIND_EFFECT, 0, "C:\\Effects\\NoSuchWipe.efx", THUMBNAIL_PLACEHOLDER_EFFECT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // There is no wait in this loop: a placeholder entry is ready as soon as it is returned,
        // without a turn in the worker.
        CThumbnail* entry = server_.GetThumbnail(c.path, 7, c.kind, c.offline);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(server_.IsPlaceholder(entry));
        EXPECT_EQ(entry->GetPicture(), server_.GetThumbnailPlaceholder(c.placeholder));
        EXPECT_EQ(ThumbnailServer::GetThumbnailState(entry), THUMBNAIL_READY);
    }
    CLightLockHolder hold(server_.m_LiveList.m_Lock);
    // Placeholder entries stay out of the live list, so after seven requests without a release it
    // is still empty.
    EXPECT_TRUE(server_.m_LiveList.m_Entries.empty());
}

TEST(ThumbnailPlaceholders, AreThePicturesOfTheProgramsResources)
{
    // Registered before Start, because the placeholders are examined straight after it with no
    // wait in between.
    RegisterProgramResources();
    ThumbnailServer server;
    ASSERT_EQ(server.Start(720, 576), 0);
    for (int i = 0; i < THUMBNAIL_PLACEHOLDER_COUNT; ++i) {
        SCOPED_TRACE(i);
        // The cast is unchecked, so every placeholder must really be a Bitmap for GetPixel to work
        // on it.
        auto* picture = static_cast<Gdiplus::Bitmap*>(server.GetThumbnailPlaceholder(i));
        ASSERT_NE(picture, nullptr);
        // Two of the placeholders have the full frame size given to Start, 720 x 576. The others
        // have thumbnail size.
        const bool source = i == THUMBNAIL_PLACEHOLDER_OFFLINE || i == THUMBNAIL_PLACEHOLDER_NO_LIVE;
        EXPECT_EQ(picture->GetWidth(), source ? 720u : 230u);
        EXPECT_EQ(picture->GetHeight(), source ? 576u : UINT(THUMBNAIL_HEIGHT));
        // A drawn picture, not the plain stand-in of one colour: its edge and
        // its middle row differ somewhere.
        Gdiplus::Color edge, at;
        picture->GetPixel(0, 0, &edge);
        bool drawn = false;
        // Every fourth pixel is enough: a row of 230 takes at most 58 reads, and the loop ends at
        // the first one that differs from the corner.
        for (UINT x = 0; x < picture->GetWidth() && !drawn; x += 4) {
            picture->GetPixel(int(x), int(picture->GetHeight() / 2), &at);
            drawn = at.GetValue() != edge.GetValue();
        }
        EXPECT_TRUE(drawn);
    }
}

TEST_F(Thumbnails, MissingEmptyOrDamagedMediaIsBuiltOnceAsTheFailedPicture)
{
    const std::string empty = testmedia::WorkFolder() + "/thumbs-empty.mp4";
    std::ofstream(empty).close();
    const std::string damaged = testmedia::Bytes("thumbs-damaged.mp4", 20000, 7);
    const std::string missing = testmedia::WorkFolder() + "/thumbs-no-such-file.mp4";
    Gdiplus::Image* failed = server_.GetThumbnailPlaceholder(THUMBNAIL_PLACEHOLDER_FAILED);
    for (const std::string& path : {empty, damaged, missing}) {
        SCOPED_TRACE(path);
        CThumbnail* entry = server_.GetThumbnail(path.c_str(), 12, THUMB_KIND_VIDEO, 0);
        {
            // With the entry locked, its state and picture are read as a pair. The worker may
            // already have finished, in which case the state is no longer queued and there is
            // nothing to check.
            CLightLockHolder hold(entry->m_Lock);
            if (ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_QUEUED)
                EXPECT_EQ(entry->GetPicture()->GetWidth(),
                          server_.GetThumbnailPlaceholder(THUMBNAIL_PLACEHOLDER_VIDEO)->GetWidth());
        }
        ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_READY; }));
        ASSERT_NE(entry->GetPicture(), nullptr);
        EXPECT_EQ(entry->GetPicture()->GetWidth(), failed->GetWidth());
        // The frame number has no meaning here. Equal values just say that both pictures have the
        // same grey in the middle.
        EXPECT_EQ(FrameAtCentre(entry->GetPicture()), FrameAtCentre(failed));
        // Asked again, the ready entry is answered as it is: nothing is queued to retry.
        const int ready = server_.m_ReadyCounter.load();
        EXPECT_EQ(server_.GetThumbnail(path.c_str(), 12, THUMB_KIND_VIDEO, 0), entry);
        EXPECT_EQ(ThumbnailServer::GetThumbnailState(entry), THUMBNAIL_READY);
        // Gives a retry queued by mistake time to show in the counter, which must still hold the
        // value read before the second request.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(server_.m_ReadyCounter.load(), ready);
    }
    // A failure lives in the entry only. A JPEG of the failed picture would otherwise be found
    // later in place of the real one.
    EXPECT_EQ(servertest::CountFiles(folder_, ".jpg"), 0);
}

// Each cut makes new pieces of the same media: an unreadable file is opened
// for the first of them only, and again once it changes or is reloaded.
TEST_F(Thumbnails, UnreadableMediaIsOpenedOnceForAllItsPiecesUntilItChangesOrIsReloaded)
{
    const std::string truncated = testmedia::Truncated(CountedClip(), "thumbs-truncated.mp4", 0.5);
    const std::string random = testmedia::Bytes("thumbs-random.mp4", 20000, 11);
    Gdiplus::Image* failed = server_.GetThumbnailPlaceholder(THUMBNAIL_PLACEHOLDER_FAILED);
    for (const std::string& path : {truncated, random}) {
        SCOPED_TRACE(path);
        // Made before the first request so that it sees that request's opens, and after the file
        // exists, since a watch can't be set on a missing path.
        servertest::OpenCounter counter(path);
        ASSERT_TRUE(counter.Watching());
        std::vector<CThumbnail*> pieces;
        int first = 0;
        for (int64_t frame : {12, 0, 30, 44}) {
            CThumbnail* entry = Ready(path, frame);
            ASSERT_NE(entry, nullptr) << frame;
            EXPECT_EQ(FrameAtCentre(entry->GetPicture()), FrameAtCentre(failed));
            pieces.push_back(entry);
            // The count for one build is measured, not assumed, because a single attempt to read a
            // file may open it several times. The checks below are all relative to it.
            if (pieces.size() == 1)
                first = counter.Opens();
        }
        // Without this check a counter that saw nothing would pass the next comparison as 0
        // against 0.
        EXPECT_GT(first, 0);
        EXPECT_EQ(counter.Opens(), first) << "the later pieces never open it";

        // Reloaded: its pieces are built again and it is read once more.
        server_.InvalidateFile(path.c_str(), FALSE);
        // All four pieces have to be finished before counting, or a late open would be missed.
        for (CThumbnail* entry : pieces)
            ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_READY; }));
        const int reloaded = counter.Opens();
        EXPECT_GT(reloaded, first);
        // One more read for the four pieces together. If first were 3, the total may reach 6; a
        // read for each piece would bring it to 15.
        EXPECT_LE(reloaded, 2 * first);

        // Changed on disk (still unreadable): read once more for the next piece.
        std::ofstream(path, std::ios::binary | std::ios::app) << "more bytes";
        // The temporary stream closes at the end of its statement, so the bytes are on disk and
        // its open is counted before the next piece is asked for.
        const int changed = counter.Opens();   // the write's own open
        // Frame 7 isn't among the pieces above, so this is a new entry and not one already
        // answered.
        ASSERT_NE(Ready(path, 7), nullptr);
        EXPECT_GT(counter.Opens(), changed);
        EXPECT_LE(counter.Opens(), changed + first);
    }
}

TEST_F(Thumbnails, StillFramesAreExportedInEveryEncoderFormat)
{
    // 32 x 32 pixels, bottom-up: the first rows in memory are the picture's last.
    const int width = 32, height = 32, stride = width * 4;
    // 32 rows of 128 bytes, 4096 in all. The pixel at row 1, x 2 starts at byte 136.
    std::vector<uint8_t> pixels(size_t(stride * height));
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[size_t(row * stride + x * 4)];
            p[0] = row < height / 2 ? 255 : 0;   // the bottom half blue, the top green
            p[1] = row < height / 2 ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    // Formats 0 and 7 both give a BMP, so an unlisted number falls back to it, while 4 is refused
    // with -1 and leaves no file.
    const struct {
        int format;
        const char* extension;
        bool written;
    } cases[] = {{1, ".jpg", true}, {2, ".gif", true}, {3, ".tif", true}, {0, ".bmp", true}, {7, ".bmp", true},
                 {4, ".tga", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string base = folder_ + "still-" + std::to_string(c.format);
        // The name passed in ends in .png for every format. The export replaces that ending with
        // the format's own, as the check on base plus extension shows.
        EXPECT_EQ(server_.ExportStillImage((base + ".png").c_str(), pixels.data(), stride, width, height, c.format),
                  c.written ? 0 : -1);
        const std::string file = base + c.extension;
        ASSERT_EQ(testmedia::Exists(file), c.written);
        if (!c.written)
            continue;
        Gdiplus::Bitmap read(testmedia::Wide(file).c_str());
        ASSERT_EQ(read.GetWidth(), UINT(width));
        ASSERT_EQ(read.GetHeight(), UINT(height));
        Gdiplus::Color top, bottom;
        read.GetPixel(8, 4, &top);
        // Rows 4 and 28 lie well away from the colour border at row 16, where JPEG blurs. The
        // limit of 150 instead of 255 leaves room for lossy formats.
        read.GetPixel(8, height - 4, &bottom);
        EXPECT_GT(top.GetG(), 150) << "the picture is upright";
        EXPECT_GT(bottom.GetB(), 150);
    }
}

TEST(ThumbnailIndex, IsWrittenAndReadBackAndRefusesOversizedRecords)
{
    const std::string folder = FreshFolder("index");
    ThumbnailServer server;
    server.SetFolder(folder.c_str());
    for (const char* path : {"C:\\a.avi", "D:\\clips\\b.mov"}) {
        // The entry is handed over to the list, and the test doesn't delete it. Neither server is
        // started: the index needs only the folder.
        auto* entry = new CThumbnail();
        std::strcpy(entry->m_Path, path);
        entry->m_Frame = 25;
        server.m_IndexList.m_Entries.push_back(entry);
    }
    ASSERT_EQ(server.SaveIndex(), 0);
    ThumbnailServer reader;
    reader.SetFolder(folder.c_str());
    ASSERT_EQ(reader.LoadIndex(), 0);
    ASSERT_EQ(reader.m_IndexList.m_Entries.size(), 2u);
    // The second entry is compared to show that the order is kept and that the reader steps
    // correctly from one record to the next.
    EXPECT_STREQ(reader.m_IndexList.m_Entries[1]->m_Path, "D:\\clips\\b.mov");

    // A record claiming more than its size, and a count far beyond the file, read nothing out of bounds.
    std::fstream file(folder + "ThumbNail.tmb", std::ios::in | std::ios::out | std::ios::binary);
    const uint32_t huge = 0x7fffffff, longRecord = 5000;
    // Opening for both reading and writing keeps the bytes around the two patches; writing alone
    // would empty the file.
    file.seekp(4);
    file.write(reinterpret_cast<const char*>(&huge), 4);
    file.seekp(212);
    file.write(reinterpret_cast<const char*>(&longRecord), 4);
    // Closed first, so that the patched bytes are in the file when LoadIndex opens it.
    file.close();
    ASSERT_EQ(reader.LoadIndex(), 0);
    // The claimed count of 2147483647 is cut to 30000. The list is also replaced, not extended:
    // the two entries of the first load would make it 30002.
    EXPECT_EQ(reader.m_IndexList.m_Entries.size(), 30000u);
    // The record with the oversized length comes back with an empty path, and the load as a whole
    // still succeeds.
    EXPECT_EQ(reader.m_IndexList.m_Entries[0]->m_Path[0], 0);
}

// Memory stays bounded however many pieces a day of cutting makes: the
// pictures drawn longest ago beyond the number kept are given up, and one is
// built again (from the JPEG cache) when it is drawn again.
TEST_F(Thumbnails, PicturesDrawnLongestAgoAreGivenUpAndBuiltAgainWhenDrawn)
{
    const std::string clip = CountedClip();
    std::vector<CThumbnail*> entries;
    for (int frame = 0; frame < 6; ++frame) {
        CThumbnail* entry = server_.GetThumbnail(clip.c_str(), frame, THUMB_KIND_VIDEO, 0);
        ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(entry) == THUMBNAIL_READY; })) << frame;
        entries.push_back(entry);
    }
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(60, 40, 1, 32, nullptr);
    // The bitmap has to be selected to give the memory DC a surface of 60 x 40. The previous one
    // is kept so it can be put back before this bitmap is destroyed.
    CBitmap* old = dc.SelectObject(&bitmap);
    RECT rect{0, 0, 60, 40};
    // Drawn in the reverse of the order they were built, so that keeping the newest entries and
    // keeping the last drawn ones give different results.
    for (int frame = 5; frame >= 0; --frame)   // frame 0 drawn last
        ASSERT_EQ(server_.DrawThumbnail(entries[size_t(frame)], &dc, &rect, FALSE), 0);

    server_.LimitPictures(2);
    // Frames 1 and 0 were drawn last and keep their pictures. Frames 2 to 5 lose theirs, but their
    // entries stay valid because the references are still held.
    for (int frame = 0; frame < 6; ++frame)
        EXPECT_EQ(entries[size_t(frame)]->GetPicture() != nullptr, frame < 2) << frame;
    // Drawing an entry without a picture still succeeds, and it is also what queues the rebuild
    // awaited on the next step.
    EXPECT_EQ(server_.DrawThumbnail(entries[5], &dc, &rect, FALSE), 0) << "its placeholder meanwhile";
    ASSERT_TRUE(WaitFor([&] { return ThumbnailServer::GetThumbnailState(entries[5]) == THUMBNAIL_READY; }));
    EXPECT_EQ(FrameAtCentre(entries[5]->GetPicture()), 5);
    EXPECT_EQ(entries[3]->GetPicture(), nullptr) << "not drawn, not built";
    dc.SelectObject(old);
    // Looped by reference, since the release sets each pointer in the vector to null.
    for (CThumbnail*& entry : entries)
        server_.ReleaseThumbnail(&entry);
}

// A clip not selected is drawn grey: the black ink of its picture as a grey
// level (the largest of red, green and blue), and of a picture set later, not
// of the one greyed first.
TEST(ThumbnailDraw, GreyShowsThePicturesInkAndFollowsANewPicture)
{
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    // No server runs in this test, so GDI+ is started here before the first bitmap is made.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    // Makes a picture of one colour on the heap. SetPicture takes it over, so the test never
    // deletes one.
    auto solid = [](BYTE r, BYTE g, BYTE b) {
        auto* picture = new Gdiplus::Bitmap(32, 18, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics(picture).Clear(Gdiplus::Color(255, r, g, b));
        return picture;
    };
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateBitmap(64, 36, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bitmap);
    RECT rect{0, 0, 64, 36};
    CThumbnail thumbnail;
    // The 32 x 18 picture is stretched over the 64 x 36 target and read at its centre, away from
    // edges that scaling could blend.
    auto greyAtCentre = [&](BOOL grey) {
        EXPECT_EQ(thumbnail.Draw(dc.GetSafeHdc(), &rect, grey), 0);
        const COLORREF c = dc.GetPixel(32, 18);
        return std::vector<int>{GetRValue(c), GetGValue(c), GetBValue(c)};
    };
    thumbnail.SetPicture(solid(0x40, 0x80, 0x20));
    EXPECT_EQ(greyAtCentre(FALSE), (std::vector<int>{0x40, 0x80, 0x20}));
    // The largest of 64, 128 and 32 is 128, so all three channels become 0x80. A weighted
    // brightness would give about 98.
    EXPECT_EQ(greyAtCentre(TRUE), (std::vector<int>{0x80, 0x80, 0x80}));
    EXPECT_EQ(greyAtCentre(TRUE), (std::vector<int>{0x80, 0x80, 0x80})) << "drawn grey again";
    // Now blue is the largest, which shows that the grey isn't simply the green channel and that
    // the grey made for the first picture is dropped.
    thumbnail.SetPicture(solid(0x30, 0x10, 0x60));
    EXPECT_EQ(greyAtCentre(TRUE), (std::vector<int>{0x60, 0x60, 0x60})) << "the new picture's ink";
    dc.SelectObject(old);
    // The picture has to go while GDI+ is still running: the thumbnail itself is destroyed only
    // after the shutdown below.
    thumbnail.SetPicture(nullptr);
    Gdiplus::GdiplusShutdown(token);
}
