#include "model/BackupFileWriter.h"
#include "model/RecordFiles.h"
#include "model/Repository.h"
#include "model/Timeline.h"

#include "ModelTestSupport.h"

#include <filesystem>

using namespace modeltest;
namespace fs = std::filesystem;

namespace {

int g_MessageBoxes = 0;
std::string g_LastMessage;

int CountingMessageBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    ++g_MessageBoxes;
    g_LastMessage = text;
    return IDOK;
}

template <class Record>
std::vector<unsigned char> Bytes(const Record& record)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    return std::vector<unsigned char>(p, p + sizeof record);
}

// Field by field through the stored records of every level.
void ExpectSameTimeline(const CTimeline& a, const CTimeline& b)
{
    EXPECT_EQ(Bytes<CTimelineData>(a), Bytes<CTimelineData>(b));
    ASSERT_EQ(a.m_Tracks.GetCount(), b.m_Tracks.GetCount());
    for (int32_t t = 0; t < a.m_Tracks.GetCount(); ++t) {
        const CTrack* ta = a.m_Tracks.GetAt(t);
        const CTrack* tb = b.m_Tracks.GetAt(t);
        EXPECT_EQ(Bytes<CTrackData>(*ta), Bytes<CTrackData>(*tb));
        ASSERT_EQ(ta->m_Components.GetCount(), tb->m_Components.GetCount());
        for (int32_t c = 0; c < ta->m_Components.GetCount(); ++c) {
            const CComponent* ca = ta->m_Components.GetAt(c);
            const CComponent* cb = tb->m_Components.GetAt(c);
            EXPECT_EQ(Bytes<CComponentData>(*ca), Bytes<CComponentData>(*cb));
            ASSERT_EQ(ca->m_LevelPoints.GetCount(), cb->m_LevelPoints.GetCount());
            for (int32_t p = 0; p < ca->m_LevelPoints.GetCount(); ++p)
                EXPECT_EQ(Bytes<CLevelPointData>(*ca->m_LevelPoints.GetAt(p)),
                          Bytes<CLevelPointData>(*cb->m_LevelPoints.GetAt(p)));
            ASSERT_EQ(ca->m_Effects.GetCount(), cb->m_Effects.GetCount());
            for (int32_t e = 0; e < ca->m_Effects.GetCount(); ++e) {
                const CEffect* ea = ca->m_Effects.GetAt(e);
                const CEffect* eb = cb->m_Effects.GetAt(e);
                EXPECT_EQ(Bytes<CEffectData>(*ea), Bytes<CEffectData>(*eb));
                EXPECT_EQ(Bytes(ea->m_Block), Bytes(eb->m_Block));
                ASSERT_EQ(ea->m_KeyGroups.GetCount(), eb->m_KeyGroups.GetCount());
                for (int32_t k = 0; k < ea->m_KeyGroups.GetCount(); ++k) {
                    EXPECT_EQ(Bytes<CKeyGroupData>(*ea->m_KeyGroups.GetAt(k)), Bytes<CKeyGroupData>(*eb->m_KeyGroups.GetAt(k)));
                    EXPECT_EQ(ea->m_KeyGroups.GetAt(k)->m_Points.GetCount(), eb->m_KeyGroups.GetAt(k)->m_Points.GetCount());
                }
            }
            ASSERT_EQ(ca->m_Markers.GetCount(), cb->m_Markers.GetCount());
            for (int32_t m = 0; m < ca->m_Markers.GetCount(); ++m)
                EXPECT_EQ(Bytes<CMarkerPointData>(*ca->m_Markers.GetAt(m)), Bytes<CMarkerPointData>(*cb->m_Markers.GetAt(m)));
        }
    }
    ASSERT_EQ(a.m_Markers.GetCount(), b.m_Markers.GetCount());
    for (int32_t m = 0; m < a.m_Markers.GetCount(); ++m)
        EXPECT_EQ(Bytes<CMarkerPointData>(*a.m_Markers.GetAt(m)), Bytes<CMarkerPointData>(*b.m_Markers.GetAt(m)));
}

} // namespace

TEST(TimelineFile, RoundTripIsEqualAndByteIdentical)
{
    const std::string folder = ScratchFolder("roundtrip");
    CTimeline timeline;
    FillTimeline(timeline, "Cut");
    const std::string path = folder + "Cut.Qdt";
    ASSERT_EQ(timeline.WriteFile(path.c_str()), 0);
    EXPECT_EQ(+(timeline.trackCount), 2);
    EXPECT_EQ(+(timeline.markerCount), 1);

    CTimeline read;
    ASSERT_EQ(read.ReadFile(path.c_str()), 0);
    ExpectSameTimeline(timeline, read);

    const std::string again = folder + "Again.Qdt";
    ASSERT_EQ(read.WriteFile(again.c_str()), 0);
    EXPECT_EQ(ReadBytes(again), ReadBytes(path));
}

TEST(TimelineFile, RepositoryRoundTripCarriesItsBlock)
{
    const std::string folder = ScratchFolder("repository");
    CRepository repository;
    SetRecordText(repository.name, sizeof repository.name, "Bin");
    repository.m_Block[0] = 1;
    repository.m_Block[kRepositoryBlockSize - 1] = 0xEE;
    repository.m_Components.Add(MakeRichClip(COMPONENT_VIDEO, 0, 1000));
    const std::string path = folder + "Bin.Qdr";
    ASSERT_EQ(repository.WriteFile(path.c_str()), 0);
    CRepository read;
    ASSERT_EQ(read.ReadFile(path.c_str()), 0);
    EXPECT_EQ(Bytes<CRepositoryData>(read), Bytes<CRepositoryData>(repository));
    EXPECT_EQ(+(read.m_Block[kRepositoryBlockSize - 1]), 0xEE);
    EXPECT_EQ(read.m_Components.GetCount(), 1);

    // Without the block the clips follow the record directly.
    CRepositoryData record;
    record.blockPresent = 0;
    record.clipCount = 1;
    CComponent clip;
    std::vector<unsigned char> bytes;
    AppendSized(bytes, &record, 964);
    AppendSized(bytes, static_cast<CComponentData*>(&clip), 1001);
    ByteStream in(bytes);
    CRepository noBlock;
    noBlock.m_Block[5] = 9;
    ASSERT_EQ(noBlock.Read(in.get()), 0);
    EXPECT_EQ(+(noBlock.m_Block[5]), 0);
    ASSERT_EQ(noBlock.m_Components.GetCount(), 1);
    EXPECT_EQ(+(noBlock.m_Components.GetAt(0)->id), +(clip.id));
}

TEST(TimelineFile, OlderAndDamagedRecords)
{
    // A track of old integer times.
    CTrackData track;
    track.timesAreDoubles = 0;
    const int64_t from = 1000, length = 5000;
    memcpy(&track.rangeStart, &from, 8);
    memcpy(&track.rangeLength, &length, 8);
    track.reserved10D[0] = 0x33;
    std::vector<unsigned char> trackBytes;
    AppendSized(trackBytes, &track, 431);
    ByteStream trackIn(trackBytes);
    CTrack readTrack;
    ASSERT_EQ(readTrack.Read(trackIn.get()), 0);
    EXPECT_EQ(static_cast<double>(readTrack.rangeStart), 1000.0);
    EXPECT_EQ(static_cast<double>(readTrack.rangeLength), 5000.0);
    EXPECT_EQ(+(readTrack.timesAreDoubles), 1);
    EXPECT_EQ(+(readTrack.reserved10D[0]), 0x33);

    // A short timeline record keeps the defaults behind it.
    CTimelineData shortTimeline;
    shortTimeline.zoomLevel = 9;
    shortTimeline.length = 1234;
    std::vector<unsigned char> shortBytes;
    AppendSized(shortBytes, &shortTimeline, 0x2A0);
    ByteStream shortIn(shortBytes);
    CTimeline readShort;
    ASSERT_EQ(readShort.Read(shortIn.get()), 0);
    EXPECT_EQ(static_cast<double>(readShort.length), 1234.0);
    EXPECT_EQ(+(readShort.zoomLevel), 2);
    EXPECT_EQ(+(readShort.zoomFine), 50);
    EXPECT_EQ(+(readShort.timesAreDoubles), 1);

    // Counts beyond what the file holds, and a file cut inside a clip.
    CTimelineData hugeTracks;
    hugeTracks.trackCount = 0x7FFFFFFF;
    std::vector<unsigned char> hugeBytes;
    AppendSized(hugeBytes, &hugeTracks, 1028);
    ByteStream hugeIn(hugeBytes);
    CTimeline readHuge;
    EXPECT_EQ(readHuge.Read(hugeIn.get()), -1);

    CTimeline full;
    FillTimeline(full, "Cut");
    ByteStream written;
    ASSERT_EQ(full.Write(written.get()), 0);
    std::vector<unsigned char> cut = written.Bytes();
    cut.resize(cut.size() - 100);
    ByteStream cutIn(cut);
    CTimeline readCut;
    EXPECT_EQ(readCut.Read(cutIn.get()), -1);
    EXPECT_EQ(readCut.m_Tracks.GetCount(), 0);   // nothing half-read is kept
}

TEST(TimelineFile, SavesRotateBackupsAndAFailedSaveKeepsThem)
{
    const std::string folder = ScratchFolder("backups");
    CTimelineList list;
    auto* timeline = new CTimeline;
    FillTimeline(*timeline, "Cut");
    list.Add(timeline);
    const std::string file = folder + "Cut.Qdt";
    const std::string bk1 = folder + "Cut.Bk1";
    const std::string bk2 = folder + "Cut.Bk2";

    std::vector<std::vector<unsigned char>> generations;
    for (int save = 0; save < 3; ++save) {
        timeline->length = 1000.0 * (save + 1);
        ASSERT_EQ(SaveTimelineFiles(&list, folder.c_str(), nullptr), 0);
        generations.push_back(ReadBytes(file));
    }
    EXPECT_EQ(ReadBytes(bk1), generations[1]);
    EXPECT_EQ(ReadBytes(bk2), generations[0]);
    EXPECT_FALSE(fs::exists(file + ".new"));

    // A writer that fails halfway leaves the file and both backups alone.
    const int result = WriteFileWithBackups(file.c_str(), [](FILE* stream) {
        fwrite("partial", 1, 7, stream);
        return -1;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadBytes(file), generations[2]);
    EXPECT_EQ(ReadBytes(bk1), generations[1]);
    EXPECT_EQ(ReadBytes(bk2), generations[0]);
    EXPECT_FALSE(fs::exists(file + ".new"));

    // A target that cannot be replaced (a folder of that name) fails too.
    fs::create_directories(folder + "Blocked.Qdt");
    CTimeline blocked;
    SetRecordText(blocked.name, sizeof blocked.name, "Blocked");
    EXPECT_EQ(blocked.WriteFile((folder + "Blocked.Qdt").c_str()), -1);
}

TEST(TimelineFile, HostileNamesNeverLeaveTheFolder)
{
    const std::string root = ScratchFolder("hostile");
    const std::string folder = root + "Timeline/";
    fs::create_directories(folder);
    const char* names[] = {"..\\..\\evil", "../evil", "sub/evil", "C:evil", "..", ".", ""};
    for (const char* name : names) {
        CTimelineList list;
        auto* timeline = new CTimeline;
        SetRecordText(timeline->name, sizeof timeline->name, name);
        list.Add(timeline);
        EXPECT_EQ(SaveTimelineFiles(&list, folder.c_str(), nullptr), -1) << name;
        char path[MAX_PATH];
        EXPECT_EQ(BuildRecordFilePath(folder.c_str(), name, nullptr, ".Qdt", path), -1) << name;
        EXPECT_EQ(DeleteTimelineFiles(folder.c_str(), name), -1) << name;
    }
    EXPECT_FALSE(fs::exists(root + "evil.Qdt"));
    EXPECT_TRUE(fs::is_empty(folder));

    // A name filling the whole field has no terminator and is still bounded.
    CTimelineList list;
    auto* timeline = new CTimeline;
    memset(timeline->name, 'n', sizeof timeline->name);
    list.Add(timeline);
    EXPECT_EQ(SaveTimelineFiles(&list, folder.c_str(), nullptr), -1);
}

TEST(TimelineFile, LoadsNamedFilesAndReportsMissingOnes)
{
    const std::string folder = ScratchFolder("load");
    CTimeline one;
    FillTimeline(one, "One");
    ASSERT_EQ(one.WriteFile((folder + "One.Qdt").c_str()), 0);
    fs::path damaged = folder + "Damaged.Qdt";
    WriteBytes(damaged.string(), {1, 2, 3});

    MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
    g_MessageBoxes = 0;
    CTimelineList list;
    list.Add(new CTimeline);
    ASSERT_EQ(LoadTimelineFiles(&list, {"One", "Missing", "Damaged"}, folder.c_str(), nullptr), 0);
    SetMessageBoxHook(previous);
    EXPECT_EQ(g_MessageBoxes, 1);
    EXPECT_NE(g_LastMessage.find("Missing.Qdt Not Found!"), std::string::npos);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(+(list.GetAt(0)->id), +(one.id));
    EXPECT_TRUE(TimelineNameExists(&list, "X:\\any\\one.qdt"));
    EXPECT_FALSE(TimelineNameExists(&list, "X:\\any\\two.qdt"));
    EXPECT_EQ(LoadTimelineFiles(nullptr, {}, folder.c_str(), nullptr), -1);
}

TEST(TimelineFile, NewAndUniqueNames)
{
    const std::string folder = ScratchFolder("names");
    WriteBytes(folder + "Timeline1.Qdt", {0});
    WriteBytes(folder + "Timeline2.Qdt", {0});
    char name[MAX_PATH];
    ASSERT_EQ(MakeNewTimelineName(folder.c_str(), name, 0), 0);
    EXPECT_STREQ(name, "Timeline3");
    ASSERT_EQ(MakeNewTimelineName(folder.c_str(), name, 20), 0);
    EXPECT_STREQ(name, "Replay1");
    EXPECT_EQ(MakeNewTimelineName(folder.c_str(), nullptr, 0), -1);

    WriteBytes(folder + "Take.Qdt", {0});
    WriteBytes(folder + "Take_1.Qdt", {0});
    char path[MAX_PATH] = "D:\\elsewhere\\Take.avi";
    EXPECT_EQ(MakeUniqueTimelineFileName(folder.c_str(), path), 1);
    EXPECT_EQ(std::string(path), folder + "Take_2.Qdt");
    char fresh[MAX_PATH] = "Fresh.Qdt";
    EXPECT_EQ(MakeUniqueTimelineFileName(folder.c_str(), fresh), 0);
    EXPECT_EQ(std::string(fresh), folder + "Fresh.Qdt");

    WriteBytes(folder + "Gone.Qdt", {0});
    WriteBytes(folder + "Gone.Bk1", {0});
    WriteBytes(folder + "Gone.Bk2", {0});
    EXPECT_EQ(DeleteTimelineFiles(folder.c_str(), "Gone"), 0);
    EXPECT_FALSE(fs::exists(folder + "Gone.Qdt"));
    EXPECT_FALSE(fs::exists(folder + "Gone.Bk2"));
}

TEST(TimelineFile, EveryTruncationAndCountDamageFailsCleanly)
{
    CTimeline timeline;
    FillTimeline(timeline, "Cut");
    ByteStream written;
    ASSERT_EQ(timeline.Write(written.get()), 0);
    const std::vector<unsigned char> good = written.Bytes();

    for (size_t length = 0; length < good.size(); length += 37) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        ByteStream in(cut);
        CTimeline read;
        EXPECT_EQ(read.Read(in.get()), -1) << "cut at " << length;
        EXPECT_EQ(read.m_Tracks.GetCount(), 0) << "cut at " << length;
    }

    // Every u32 that a reader takes as a size or a count, set to hostile values.
    const uint32_t hostile[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    for (size_t offset = 0; offset + 4 <= good.size(); offset += 1) {
        uint32_t stored = 0;
        memcpy(&stored, good.data() + offset, 4);
        const bool isSize = stored == 1028 || stored == 431 || stored == 1001 || stored == 38 || stored == 64
            || stored == 106 || stored == 110;
        const bool isCount = stored > 0 && stored <= 3;
        if (!isSize && !isCount)
            continue;
        for (uint32_t value : hostile) {
            std::vector<unsigned char> damaged = good;
            memcpy(damaged.data() + offset, &value, 4);
            ByteStream in(damaged);
            CTimeline read;
            const int result = read.Read(in.get());
            EXPECT_TRUE(result == 0 || result == -1) << offset;
        }
    }
}
