/*
 * Checks that timelines and repositories survive being written and read, and that damaged, hostile
 * or missing files do no harm to what is on disk. A timeline is written to a file or a memory
 * stream, then altered, cut short or renamed, and read again; the outcome is judged by the result
 * code, the lists, the bytes left in the folder and the messages shown. Load tests swap in a
 * message box that records its text, and the swap has to surround the load call. Stored records
 * sit behind a four-byte size, and the offsets computed here rest on that.
 */
#include "model/BackupFileWriter.h"
#include "model/RecordFiles.h"
#include "model/Repository.h"
#include "model/Timeline.h"

#include "ModelTestSupport.h"

#include <cmath>
#include <filesystem>
#include <functional>

using namespace modeltest;
namespace fs = std::filesystem;

namespace {

int g_MessageBoxes = 0;
// Shared by the tests and not emptied by the hook, so a test clears it before loading and can then
// count messages from index 0.
std::vector<std::string> g_Messages;

int CountingMessageBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    ++g_MessageBoxes;
    g_Messages.push_back(text);
    return IDOK;
}

template <class Record>
std::vector<unsigned char> Bytes(const Record& record)
{
    // With the record type given explicitly, a timeline or clip binds as its stored base part, so
    // the lists of the derived object stay out of the comparison. The bytes cover reserved fields
    // too, which a comparison by named fields could miss.
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    return std::vector<unsigned char>(p, p + sizeof record);
}

// Field by field through the stored records of every level.
void ExpectSameTimeline(const CTimeline& a, const CTimeline& b)
{
    EXPECT_EQ(Bytes<CTimelineData>(a), Bytes<CTimelineData>(b));
    // ASSERT leaves this function when the counts differ, before the loop uses an index that b
    // does not have.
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
    // After the write the record's own counts agree with the lists. The unary plus copies the
    // field, so EXPECT_EQ, which takes references, gets a plain value.
    EXPECT_EQ(+(timeline.trackCount), 2);
    EXPECT_EQ(+(timeline.markerCount), 1);

    CTimeline read;
    ASSERT_EQ(read.ReadFile(path.c_str()), 0);
    ExpectSameTimeline(timeline, read);

    // Writing what was read compares whole files: anything the reader dropped and the comparison
    // above does not look at would still change these bytes.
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
    // With the flag at 0 the reader must not expect a block. The clip comes right behind the
    // 964-byte record, and a wrong step would misread it, which the clip id check would show.
    record.blockPresent = 0;
    record.clipCount = 1;
    CComponent clip;
    std::vector<unsigned char> bytes;
    AppendSized(bytes, &record, 964);
    AppendSized(bytes, static_cast<CComponentData*>(&clip), 1001);
    ByteStream in(bytes);
    CRepository noBlock;
    // A value left from before, to show that reading without a block clears it.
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
    // Flag 0 means the times are 64-bit integers lying in the bytes of the double fields, hence
    // the memcpy; an assignment would convert the value. Reading turns 1000 into 1000.0 and sets
    // the flag to 1, so the record in memory says what it now holds.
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
    // The zoom level lies beyond the 0x2A0 (672) bytes stored below, so this 9 is not written and
    // the default of 2 stays; the length lies within them and arrives as 1234.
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

    // A count far beyond what the file holds makes a bounded list.
    CTimelineData hugeTracks;
    // No track follows the record, so a reader that took the count as it is would build about two
    // billion tracks. The list stops at kMaxMissingMembers, and the count is lowered with it so
    // that record and list agree.
    hugeTracks.trackCount = 0x7FFFFFFF;
    std::vector<unsigned char> hugeBytes;
    AppendSized(hugeBytes, &hugeTracks, 1028);
    ByteStream hugeIn(hugeBytes);
    CTimeline readHuge;
    EXPECT_EQ(readHuge.Read(hugeIn.get()), 0);
    EXPECT_EQ(readHuge.m_Tracks.GetCount(), kMaxMissingMembers);
    EXPECT_EQ(+(readHuge.trackCount), kMaxMissingMembers);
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
    // The lengths 1000, 2000 and 3000 make the three files differ. Each save moves the file to Bk1
    // and Bk1 to Bk2, so after the third the file holds 3000, Bk1 2000 and Bk2 1000.
    for (int save = 0; save < 3; ++save) {
        timeline->length = 1000.0 * (save + 1);
        ASSERT_EQ(SaveTimelineFiles(&list, folder.c_str(), nullptr), 0);
        generations.push_back(ReadBytes(file));
    }
    EXPECT_EQ(ReadBytes(bk1), generations[1]);
    EXPECT_EQ(ReadBytes(bk2), generations[0]);
    EXPECT_FALSE(fs::exists(file + "~"));

    // A writer that fails halfway leaves the file and both backups alone.
    const int result = WriteFileWithBackups(file.c_str(), [](FILE* stream) {
        fwrite("partial", 1, 7, stream);
        return -1;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadBytes(file), generations[2]);
    EXPECT_EQ(ReadBytes(bk1), generations[1]);
    EXPECT_EQ(ReadBytes(bk2), generations[0]);
    EXPECT_FALSE(fs::exists(file + "~"));

    // A target that cannot be replaced (a folder of that name) fails too.
    fs::create_directories(folder + "Blocked.Qdt");
    CTimeline blocked;
    SetRecordText(blocked.name, sizeof blocked.name, "Blocked");
    EXPECT_EQ(blocked.WriteFile((folder + "Blocked.Qdt").c_str()), -1);
}

TEST(TimelineFile, HostileNamesNeverLeaveTheFolder)
{
    const std::string root = ScratchFolder("hostile");
    // The folder lies one level below the scratch root, so a name such as ../evil would land in
    // the root, where the check after the loop finds it.
    const std::string folder = root + "Timeline/";
    fs::create_directories(folder);
    // Separators of both kinds, a drive prefix, the two dot names and an empty name. Saving,
    // building a path and deleting must each refuse them, since a name stopped by one could still
    // leave the folder through another.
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

TEST(TimelineFile, LoadsNamedFilesAndReportsMissingAndUnreadableOnes)
{
    const std::string folder = ScratchFolder("load");
    CTimeline one;
    FillTimeline(one, "One");
    ASSERT_EQ(one.WriteFile((folder + "One.Qdt").c_str()), 0);
    // Three bytes are less than the four-byte size, so the read fails. As the plain .unreadable
    // name is taken, the file has to move to .unreadable2, and the bytes of both survive.
    WriteBytes(folder + "Damaged.Qdt", {1, 2, 3});
    WriteBytes(folder + "Damaged.Qdt.unreadable", {9});   // kept from an earlier load

    MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
    g_MessageBoxes = 0;
    g_Messages.clear();
    CTimelineList list;
    // The list starts with a blank timeline to show that a load replaces the contents: one entry
    // is left at the end, and it is One.
    list.Add(new CTimeline);
    // Two of the three names fail, yet the result is 0: trouble with a single file is told by a
    // message, while the null list further down gives -1.
    ASSERT_EQ(LoadTimelineFiles(&list, {"One", "Missing", "Damaged"}, folder.c_str(), nullptr), 0);
    SetMessageBoxHook(previous);
    ASSERT_EQ(g_MessageBoxes, 2);
    EXPECT_NE(g_Messages[0].find("Missing.Qdt Not Found!"), std::string::npos);
    EXPECT_NE(g_Messages[1].find("Timeline \"Damaged\" could not be read"), std::string::npos) << g_Messages[1];
    EXPECT_NE(g_Messages[1].find("Damaged.Qdt.unreadable2"), std::string::npos) << g_Messages[1];
    EXPECT_FALSE(fs::exists(folder + "Damaged.Qdt")) << "no save can overwrite it";
    EXPECT_EQ(ReadBytes(folder + "Damaged.Qdt.unreadable2"), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(folder + "Damaged.Qdt.unreadable"), (std::vector<unsigned char>{9}));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(+(list.GetAt(0)->id), +(one.id));
    // The folder, the extension and upper or lower case are ignored, so one.qdt matches the
    // timeline One.
    EXPECT_TRUE(TimelineNameExists(&list, "X:\\any\\one.qdt"));
    EXPECT_FALSE(TimelineNameExists(&list, "X:\\any\\two.qdt"));
    EXPECT_EQ(LoadTimelineFiles(nullptr, {}, folder.c_str(), nullptr), -1);
}

TEST(TimelineFile, HostileStoredNamesAreReplacedAtLoad)
{
    const std::string folder = ScratchFolder("stored");
    // A separator, colon or newline becomes an underscore, so C:/x gives C__x, and dots within a
    // longer name stay. The name \"..\" leaves nothing to use, so the timeline takes the name of
    // its file, Cut.
    const struct { const char* stored; const char* safe; } cases[] = {
        {"..\\..\\escape", ".._.._escape"},
        {"C:/x", "C__x"},
        {"..", "Cut"},
        {"Line\nBreak", "Line_Break"},
    };
    for (const auto& c : cases) {
        CTimeline stored;
        FillTimeline(stored, c.stored);
        ByteStream written;
        ASSERT_EQ(stored.Write(written.get()), 0);
        WriteBytes(folder + "Cut.Qdt", written.Bytes());

        MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
        g_Messages.clear();
        CTimelineList list;
        ASSERT_EQ(LoadTimelineFiles(&list, {"Cut"}, folder.c_str(), nullptr), 0);
        SetMessageBoxHook(previous);
        ASSERT_EQ(list.GetCount(), 1) << c.stored;
        EXPECT_EQ(RECORD_TEXT(list.GetAt(0)->name), c.safe);
        ASSERT_EQ(g_Messages.size(), 1u) << c.stored;
        EXPECT_NE(g_Messages[0].find(std::string("renamed \"") + c.safe + "\""), std::string::npos) << g_Messages[0];
        // Saving keeps working, inside the folder.
        EXPECT_EQ(SaveTimelineFiles(&list, folder.c_str(), nullptr), 0) << c.stored;
        EXPECT_TRUE(fs::exists(folder + c.safe + ".Qdt")) << c.stored;
    }
    EXPECT_FALSE(fs::exists(folder + "../escape.Qdt"));

    // A derived name that another file already has gets a number.
    CTimeline stored;
    FillTimeline(stored, "a/b");
    ASSERT_EQ(stored.WriteFile((folder + "Taken.Qdt").c_str()), 0);
    // The cleaned name would be a_b, but saving under it would overwrite this other file, so the
    // loader goes on to a_b_1.
    WriteBytes(folder + "a_b.Qdt", {0});
    CTimelineList list;
    MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
    ASSERT_EQ(LoadTimelineFiles(&list, {"Taken"}, folder.c_str(), nullptr), 0);
    SetMessageBoxHook(previous);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(RECORD_TEXT(list.GetAt(0)->name), "a_b_1");
}

TEST(TimelineFile, NewAndUniqueNames)
{
    const std::string folder = ScratchFolder("names");
    WriteBytes(folder + "Timeline1.Qdt", {0});
    WriteBytes(folder + "Timeline2.Qdt", {0});
    char name[MAX_PATH];
    // The last argument picks the stem: with 0 it is Timeline, with 20 Replay. Numbers are tried
    // from 1, so the two existing Timeline files lead to 3 while Replay starts at 1.
    ASSERT_EQ(MakeNewTimelineName(folder.c_str(), name, 0), 0);
    EXPECT_STREQ(name, "Timeline3");
    ASSERT_EQ(MakeNewTimelineName(folder.c_str(), name, 20), 0);
    EXPECT_STREQ(name, "Replay1");
    EXPECT_EQ(MakeNewTimelineName(folder.c_str(), nullptr, 0), -1);

    WriteBytes(folder + "Take.Qdt", {0});
    WriteBytes(folder + "Take_1.Qdt", {0});
    // The path is both input and output: its folder is replaced by the given one and .avi by .Qdt,
    // then numbers are tried until a name is free. Take and Take_1 exist, so Take_2 results. The
    // return value 1 tells that a number was added, 0 that the name stood.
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

TEST(TimelineFile, TruncatedFilesReadWhatTheyHold)
{
    CTimeline timeline;
    FillTimeline(timeline, "Cut");
    ByteStream written;
    ASSERT_EQ(timeline.Write(written.get()), 0);
    const std::vector<unsigned char> good = written.Bytes();

    // Where each clip's record tree ends in the file.
    struct Placed { int32_t track, clip; size_t end; };
    std::vector<Placed> clips;
    // The layout is added up here, apart from the reader under test: four bytes of size plus the
    // record for the timeline and for each track. A clip's length varies with its nested lists, so
    // it is measured by writing the clip alone.
    size_t offset = 4 + sizeof(CTimelineData);
    for (int32_t t = 0; t < timeline.m_Tracks.GetCount(); ++t) {
        offset += 4 + sizeof(CTrackData);
        CTrack* track = timeline.m_Tracks.GetAt(t);
        for (int32_t c = 0; c < track->m_Components.GetCount(); ++c) {
            ByteStream one;
            ASSERT_EQ(track->m_Components.GetAt(c)->Write(one.get()), 0);
            offset += one.Bytes().size();
            clips.push_back({t, c, offset});
        }
    }
    // The rest of the file is the timeline's markers, 4 bytes of size and 64 of record each. If
    // the sum misses the file's length, the clip ends are wrong and the checks below would mean
    // nothing.
    ASSERT_EQ(offset + 68 * timeline.m_Markers.GetCount(), good.size());

    int loaded = 0;
    // Every cut is read, from the empty file to one byte short. Lengths 0 to 4 hold at most the
    // size and are refused; each longer one has to load, which is why the total at the end is the
    // file's size less 5.
    for (size_t length = 0; length < good.size(); ++length) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        ByteStream in(cut);
        CTimeline read;
        const int result = read.Read(in.get());
        if (length <= 4) {   // not one byte of the timeline record
            EXPECT_EQ(result, -1) << "cut at " << length;
            EXPECT_EQ(read.m_Tracks.GetCount(), 0) << "cut at " << length;
            continue;
        }
        ASSERT_EQ(result, 0) << "cut at " << length;
        ++loaded;
        // From this length on the id is complete, as it lies before the name.
        if (length >= 4 + offsetof(CTimelineData, name))
            EXPECT_EQ(+(read.id), +(timeline.id)) << "cut at " << length;
        EXPECT_EQ(+(read.trackCount), read.m_Tracks.GetCount()) << "cut at " << length;
        // A clip whose record tree ends before the cut must be unharmed; a loss further on may not
        // reach back to it.
        for (const Placed& p : clips) {
            if (p.end > length)
                continue;
            ASSERT_LT(p.track, read.m_Tracks.GetCount()) << "cut at " << length;
            const CComponent* want = timeline.m_Tracks.GetAt(p.track)->m_Components.GetAt(p.clip);
            const CComponent* got = read.m_Tracks.GetAt(p.track)->m_Components.GetAt(p.clip);
            ASSERT_NE(got, nullptr) << "cut at " << length;
            EXPECT_EQ(Bytes<CComponentData>(*got), Bytes<CComponentData>(*want)) << "cut at " << length;
        }
    }
    EXPECT_EQ(loaded, static_cast<int>(good.size()) - 5);

    // As a project loads them: read with defaults, or reported and kept.
    const std::string folder = ScratchFolder("truncated");
    const size_t lastClipEnd = clips.back().end;
    // One byte of the timeline record decides the outcome: up to 4 bytes the file is set aside,
    // from then on it loads. The row for the last clip steps back over two 68-byte marker entries
    // and 10 bytes more, which puts the cut inside the clip's own record.
    const struct { const char* what; size_t length; bool loads; } table[] = {
        {"empty", 0, false},
        {"inside the timeline's size", 2, false},
        {"after the timeline's size", 4, false},
        {"inside the timeline record", 300, true},
        {"after the timeline record", 4 + sizeof(CTimelineData), true},
        {"inside the first track record", 4 + sizeof(CTimelineData) + 100, true},
        {"after the first track record", 4 + sizeof(CTimelineData) + 4 + sizeof(CTrackData), true},
        {"inside the last clip's reserved bytes", lastClipEnd - 68 * 2 - 10, true},
        {"after the last clip", lastClipEnd, true},
        {"10 bytes short", good.size() - 10, true},
    };
    for (const auto& row : table) {
        const std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(row.length));
        WriteBytes(folder + "Cut.Qdt", cut);
        // A copy set aside in an earlier round would push this one to a numbered name, and the
        // check below expects the plain one.
        fs::remove(folder + "Cut.Qdt.unreadable");
        MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
        g_Messages.clear();
        CTimelineList list;
        ASSERT_EQ(LoadTimelineFiles(&list, {"Cut"}, folder.c_str(), nullptr), 0);
        SetMessageBoxHook(previous);
        if (row.loads) {
            ASSERT_EQ(list.GetCount(), 1) << row.what;
            // The track count is complete once the cut lies at or behind markIn; before that it
            // stays at its default and no track appears.
            EXPECT_EQ(list.GetAt(0)->m_Tracks.GetCount(), row.length >= 4 + offsetof(CTimelineData, markIn) ? 2 : 0)
                << row.what;   // the track count read is kept, missing tracks get their defaults
            EXPECT_TRUE(g_Messages.empty()) << row.what;
            EXPECT_EQ(ReadBytes(folder + "Cut.Qdt"), cut) << row.what;
        } else {
            EXPECT_EQ(list.GetCount(), 0) << row.what;
            ASSERT_EQ(g_Messages.size(), 1u) << row.what;
            EXPECT_NE(g_Messages[0].find("\"Cut\" could not be read"), std::string::npos) << row.what;
            EXPECT_EQ(ReadBytes(folder + "Cut.Qdt.unreadable"), cut) << row.what;
        }
    }

    // Repositories the same way.
    CRepository bin;
    SetRecordText(bin.name, sizeof bin.name, "Bin");
    bin.m_Block[10] = 0x44;
    bin.m_Components.Add(MakeRichClip(COMPONENT_VIDEO, 0, 3000));
    ByteStream binWritten;
    ASSERT_EQ(bin.Write(binWritten.get()), 0);
    const std::vector<unsigned char> binBytes = binWritten.Bytes();
    const size_t blockStart = 4 + sizeof(CRepositoryData);
    // 200 bytes end before the clip count, so no clip appears. Five bytes into the block the count
    // is known and its clip comes with defaults, but byte 10 stays 0 because only bytes 0 to 4
    // were there; with the whole block it reads 0x44.
    const struct { const char* what; size_t length; int32_t clips; uint8_t block10; } binTable[] = {
        {"inside the repository record", 200, 0, 0},
        {"inside the block", blockStart + 5, 1, 0},   // the stored clip count, its clip missing
        {"after the block", blockStart + kRepositoryBlockSize, 1, 0x44},
        {"10 bytes short", binBytes.size() - 10, 1, 0x44},
    };
    for (const auto& row : binTable) {
        WriteBytes(folder + "Bin.Qdr",
                   std::vector<unsigned char>(binBytes.begin(), binBytes.begin() + static_cast<std::ptrdiff_t>(row.length)));
        MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
        g_Messages.clear();
        CRepositoryList list;
        ASSERT_EQ(LoadRepositoryFiles(&list, {"Bin"}, folder.c_str(), nullptr), 0);
        SetMessageBoxHook(previous);
        ASSERT_EQ(list.GetCount(), 1) << row.what;
        EXPECT_TRUE(g_Messages.empty()) << row.what;
        EXPECT_EQ(list.GetAt(0)->m_Components.GetCount(), row.clips) << row.what;
        EXPECT_EQ(+(list.GetAt(0)->m_Block[10]), +row.block10) << row.what;
    }
    WriteBytes(folder + "Bin.Qdr", {});
    CRepositoryList none;
    MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
    g_Messages.clear();
    ASSERT_EQ(LoadRepositoryFiles(&none, {"Bin"}, folder.c_str(), nullptr), 0);
    SetMessageBoxHook(previous);
    EXPECT_EQ(none.GetCount(), 0);
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find("Repository \"Bin\" could not be read"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder + "Bin.Qdr.unreadable"));

    // Every u32 that a reader takes as a size or a count, set to hostile values.
    const uint32_t hostile[] = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    // Steps of one byte are needed because records of odd length, such as 431 and 1001 bytes,
    // leave the sizes behind them unaligned.
    for (size_t offset = 0; offset + 4 <= good.size(); offset += 1) {
        uint32_t stored = 0;
        memcpy(&stored, good.data() + offset, 4);
        // Sizes and counts are recognised by value alone, so a hit may be an ordinary field that
        // happens to hold such a number. That only adds cases, since all that is asked is a return
        // with 0 or -1, not a crash or an endless read.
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

// A record that passes the size checks but holds noise is refused, as an
// unreadable file is, and kept aside at load: loaded, it would show as an
// empty timeline hours long and be saved over the file.
TEST(TimelineFile, NonsenseRecordsAreRefusedAndKeptAside)
{
    const double nan = std::nan("");
    // Each case spoils one field of a good record, so a refusal can be put down to that field. The
    // flag must be 0 or 1, and times must be plausible in either form: 60000 as an integer passes,
    // while a length of -40, 1e300 or an infinite cursor does not.
    struct Case {
        const char* what;
        std::function<void(CTimelineData&)> spoil;
        bool reads;
    } cases[] = {
        {"a sound record", [](CTimelineData&) {}, true},
        {"old integer times", [](CTimelineData& r) { r.timesAreDoubles = 0; const int64_t ms = 60000; memcpy(&r.length, &ms, 8); }, true},
        {"a flag that is neither", [](CTimelineData& r) { r.timesAreDoubles = 0x5A3C11F0; }, false},
        {"a length that is no number", [&](CTimelineData& r) { memcpy(&r.length, &nan, 8); }, false},
        {"a negative length", [](CTimelineData& r) { r.length = -40; }, false},
        {"a movie start of 1e300", [](CTimelineData& r) { r.movieStart = 1e300; }, false},
        {"an endless cursor", [](CTimelineData& r) { r.cursor = INFINITY; }, false},
        {"integer times of noise", [](CTimelineData& r) { r.timesAreDoubles = 0; const int64_t ms = 0x7A11223344556677; memcpy(&r.markIn, &ms, 8); }, false},
        {"a negative marker count", [](CTimelineData& r) { r.markerCount = -3; }, false},
    };
    for (const Case& c : cases) {
        CTimelineData record;
        record.length = 60000;
        c.spoil(record);
        std::vector<unsigned char> bytes;
        AppendSized(bytes, &record, sizeof record);
        ByteStream in(bytes);
        CTimeline read;
        EXPECT_EQ(read.Read(in.get()), c.reads ? 0 : -1) << c.what;
    }

    // Random bytes behind a size the reader takes: set aside with a message.
    const std::string folder = ScratchFolder("nonsense");
    std::vector<unsigned char> noise;
    const uint32_t size = sizeof(CTimelineData);
    noise.insert(noise.end(), reinterpret_cast<const unsigned char*>(&size), reinterpret_cast<const unsigned char*>(&size) + 4);
    // A fixed seed gives the same noise in every run, so a failure can be repeated. The bytes come
    // from the middle bits, as the low bits of such a generator repeat after short cycles.
    uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.push_back(static_cast<unsigned char>(seed >> 16));
    }
    WriteBytes(folder + "Noise.Qdt", noise);
    MessageBoxHook previous = SetMessageBoxHook(CountingMessageBox);
    g_Messages.clear();
    CTimelineList list;
    ASSERT_EQ(LoadTimelineFiles(&list, {"Noise"}, folder.c_str(), nullptr), 0);
    SetMessageBoxHook(previous);
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_NE(g_Messages[0].find("Timeline \"Noise\" could not be read"), std::string::npos) << g_Messages[0];
    EXPECT_EQ(ReadBytes(folder + "Noise.Qdt.unreadable"), noise) << "kept as it was";
    EXPECT_FALSE(fs::exists(folder + "Noise.Qdt"));
}
