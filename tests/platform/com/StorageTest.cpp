/*
 * Checks storages kept in files and streams kept in memory. A transacted storage must leave the
 * old file as it was until Commit, and what it then writes must open and read back the same. The
 * remaining tests cover a target folder that is missing and seeking from either end of a stream.
 */
#include "platform/com/Com.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {
std::string Work() {
    const char* w = std::getenv("TESSARO_TEST_WORK");
    return w ? w : "/tmp";
}
// Widens byte by byte, which is right only for ASCII paths.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(Storage, WritesStreamsOnlyOnCommitAndReadsThemBack) {
    std::string path = Work() + "/graph.grf";
    // The temporary stream closes at the end of this statement, so the old content is on disk
    // before the storage is created.
    std::ofstream(path) << "previous dump";
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(Wide(path).c_str(), STGM_CREATE | STGM_TRANSACTED | STGM_READWRITE, 0, &storage), S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(storage->CreateStream(L"ActiveMovieGraph", STGM_WRITE | STGM_CREATE, 0, 0, &stream), S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write("filter graph\n", 13, &written), S_OK);
    // The write has succeeded, but nothing may reach the file before Commit.
    EXPECT_EQ(Read(path), "previous dump");
    ASSERT_EQ(storage->Commit(STGC_DEFAULT), S_OK);
    stream->Release();
    storage->Release();
    EXPECT_NE(Read(path).find("stream ActiveMovieGraph 13\nfilter graph\n"), std::string::npos);

    ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ, nullptr, 0, &storage), S_OK);
    ASSERT_EQ(storage->OpenStream(L"ActiveMovieGraph", nullptr, STGM_READ, 0, &stream), S_OK);
    char text[32] = {};
    ULONG got = 0;
    // Asks for 32 bytes where the stream holds 13: a short read gives S_FALSE, with the true count
    // in got.
    EXPECT_EQ(stream->Read(text, sizeof text, &got), S_FALSE);
    EXPECT_EQ(std::string(text, got), "filter graph\n");
    stream->Release();
    storage->Release();
}

TEST(Storage, AFolderThatDoesNotExistWritesNothing) {
    // Starts non-null to show that a failed creation clears it.
    IStorage* storage = reinterpret_cast<IStorage*>(1);
    std::string path = Work() + "/no-such-folder/graph.grf";
    EXPECT_EQ(StgCreateDocfile(Wide(path).c_str(), STGM_CREATE | STGM_READWRITE, 0, &storage), STG_E_PATHNOTFOUND);
    EXPECT_EQ(storage, nullptr);
    std::ifstream in(path);
    EXPECT_FALSE(in.good());
}

TEST(Storage, MemoryStreamsSeekAndRefuseNegativePositions) {
    IStream* stream = nullptr;
    ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
    stream->Write("abcdef", 6, nullptr);
    ULONGLONG pos = 0;
    // Two back from the end of six bytes is position 4, so the next two bytes are "ef" and the
    // read is a full one, S_OK.
    EXPECT_EQ(stream->Seek(-2, STREAM_SEEK_END, &pos), S_OK);
    EXPECT_EQ(pos, 4u);
    char two[2];
    ULONG got = 0;
    EXPECT_EQ(stream->Read(two, 2, &got), S_OK);
    EXPECT_EQ(std::string(two, 2), "ef");
    EXPECT_EQ(stream->Seek(-1, STREAM_SEEK_SET, &pos), STG_E_INVALIDFUNCTION);
    stream->Release();
}
