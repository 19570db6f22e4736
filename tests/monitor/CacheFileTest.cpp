// Hostile input to the caches: media paths that try to steer the cache file
// out of its folder or onto another file's entry, and ".wfm" files whose
// header lies about what follows.

#include "monitor/CacheName.h"
#include "monitor/WaveFormFile.h"
#include "tests/monitor/ServerTestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <utime.h>

namespace {

// The parent folders come first because ofstream does not create them. The stream is a temporary,
// closed at the end of its statement, so the content is written out before the path is returned.
// Returning the path lets a list of names create its files as it is built.
std::string MakeFile(const std::string& path, const std::string& content = "media")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

} // namespace

TEST(CacheNames, StayInTheirFolderAndNeverCollide)
{
    const std::string root = servertest::FreshFolder("names");
    const std::string deep(200, 'x');
    // The files have to exist, since a missing one gets an empty name. The third entry needs no
    // MakeFile: braces are evaluated in order, so folder a and b/clip.avi are already there.
    const std::vector<std::string> paths = {
        MakeFile(root + "a/clip.avi"),
        MakeFile(root + "b/clip.avi"),                       // the same name in another folder
        root + "a/../b/clip.avi",                            // the same file by another path
        MakeFile(root + "a/..clip..avi"),
        MakeFile(root + "a/" + deep + ".mov"),
        MakeFile(root + "a/d\xC3\xA9j\xC3\xA0 vu;rm -rf.mp4"),
        MakeFile(root + "a/no-extension"),
        MakeFile(root + "a/.."  "hidden"),
        MakeFile(root + "a/C:drive.avi"),
        // Same name, same character sum of the whole path ('x'+'1' == 'y'+'0'): told apart all the same.
        MakeFile(root + "x1/clip.avi"),
        MakeFile(root + "y0/clip.avi"),
    };
    // Equal names collapse in the set, so a single collision makes it smaller than the list of
    // paths.
    std::set<std::string> names;
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string name = MakeCacheFileName(path.c_str(), "_0000000025.jpg");
        ASSERT_FALSE(name.empty());
        // A separator, a drive colon or ".." left in the name could lead out of the cache folder
        // once the name is joined to it.
        EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos);
        EXPECT_EQ(name.find(".."), std::string::npos);
        EXPECT_NE(name[0], '.');
        // The bound comes to 112, its last 15 being the length of "_0000000025.jpg". The name of
        // 200 x's can only meet it by being shortened.
        EXPECT_LE(name.size(), 64u + 1 + 32 + 15);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), paths.size()) << "every path text has a name of its own";

    // The name follows the file: written again, it is another entry.
    const std::string before = MakeCacheFileName(paths[0].c_str(), ".wfm");
    // The time is moved 50 seconds ahead by hand, so the test need not wait for the clock to give
    // the file a different modification time.
    struct utimbuf later {time(nullptr) + 50, time(nullptr) + 50};
    ASSERT_EQ(utime(paths[0].c_str(), &later), 0);
    EXPECT_NE(MakeCacheFileName(paths[0].c_str(), ".wfm"), before);
    MakeFile(paths[0], "other media");
    ASSERT_EQ(utime(paths[0].c_str(), &later), 0);
    EXPECT_NE(MakeCacheFileName(paths[0].c_str(), ".wfm"), before);

    // Files that cannot be looked at get no name, so nothing is cached for them.
    EXPECT_EQ(MakeCacheFileName((root + "missing.avi").c_str(), ".wfm"), "");
    EXPECT_EQ(MakeCacheFileName(root.c_str(), ".wfm"), "");
    EXPECT_EQ(MakeCacheFileName("", ".wfm"), "");
    EXPECT_EQ(JoinCachePath("D:\\P\\Tmp", "a.jpg"), "D:\\P\\Tmp\\a.jpg");
    // An empty name joins to an empty path and not to the bare folder, so a refusal by
    // MakeCacheFileName is still visible after joining.
    EXPECT_EQ(JoinCachePath("D:\\P\\Tmp\\", ""), "");
}

TEST(WaveFormFiles, AreCheckedBeforeAnythingIsAllocatedOrRead)
{
    const std::string folder = servertest::FreshFolder("wfm");
    // Fields not set here keep the defaults of CWaveFormHeader, so a case differs from a good
    // header only in what its label says.
    auto header = [](uint32_t channels, uint32_t bits, float steps) {
        CWaveFormHeader h;
        h.m_Channels = channels;
        h.m_BitsPerSample = bits;
        h.m_StepsPerSecond = steps;
        return h;
    };
    struct Case {
        const char* label;
        CWaveFormHeader header;
        size_t bodyBytes;
        size_t cut;   // bytes of the header written; all when 0
        WaveFormFileResult result;
        size_t steps;
    };
    CWaveFormHeader badMagic = header(2, 16, 200);
    std::memcpy(badMagic.m_Magic, "RIFF", 4);
    CWaveFormHeader badSize = header(2, 16, 200);
    badSize.m_HeaderSize = 4000;
    // A step takes a 16-bit minimum and maximum per channel. Two channels need 8 bytes, so 80
    // bytes make 10 steps and 82 leave 2 over; three channels need 12 bytes, and 80 leaves 8 over.
    const Case cases[] = {
        {"sound", header(2, 16, 200), 8 * 10, 0, WFM_LOADED, 10},
        {"no steps", header(1, 16, 200), 0, 0, WFM_LOADED, 0},
        {"header cut short", header(2, 16, 200), 0, 100, WFM_DAMAGED, 0},
        {"empty file", header(2, 16, 200), 0, 1, WFM_DAMAGED, 0},
        {"other magic", badMagic, 80, 0, WFM_DAMAGED, 0},
        {"header size", badSize, 80, 0, WFM_DAMAGED, 0},
        {"no channels", header(0, 16, 200), 80, 0, WFM_DAMAGED, 0},
        {"channels beyond any body", header(0xFFFFFFFFu, 16, 200), 80, 0, WFM_DAMAGED, 0},
        {"channels not dividing the body", header(3, 16, 200), 80, 0, WFM_DAMAGED, 0},
        {"half a step", header(2, 16, 200), 82, 0, WFM_DAMAGED, 0},
        {"8 bits", header(2, 8, 200), 80, 0, WFM_DAMAGED, 0},
        {"no rate", header(2, 16, 0), 80, 0, WFM_DAMAGED, 0},
        {"negative rate", header(2, 16, -200), 80, 0, WFM_DAMAGED, 0},
        {"rate not a number", header(2, 16, std::nanf("")), 80, 0, WFM_DAMAGED, 0},
        {"endless rate", header(2, 16, INFINITY), 80, 0, WFM_DAMAGED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = folder + "case.wfm";
        {
            // The inner block closes the stream before the file is read back. Truncating matters
            // because all cases share one path, and a shorter file must not keep the tail of the
            // previous one.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            // A cut of 1 stands for no header bytes at all, since 0 already means the whole
            // header; 100 writes just the first 100 bytes.
            const size_t headerBytes = c.cut == 1 ? 0 : c.cut ? c.cut : sizeof c.header;
            out.write(reinterpret_cast<const char*>(&c.header), std::streamsize(headerBytes));
            const std::vector<char> body(c.cut ? 0 : c.bodyBytes, 7);
            out.write(body.data(), std::streamsize(body.size()));
        }
        WaveFormEnvelope env;
        EXPECT_EQ(ReadWaveFormFile(path, &env), c.result);
        // When loading fails the body must stay empty, so a caller cannot pick up samples from a
        // rejected file.
        if (c.result == WFM_LOADED)
            EXPECT_EQ(env.Steps(), c.steps);
        else
            EXPECT_TRUE(env.body.empty());
    }
    WaveFormEnvelope env;
    // A file that is not there has its own result, so callers can tell it from one that exists but
    // cannot be used.
    EXPECT_EQ(ReadWaveFormFile(folder + "none.wfm", &env), WFM_MISSING);
    EXPECT_EQ(ReadWaveFormFile(folder, &env), WFM_DAMAGED) << "a folder is not an envelope";
}
