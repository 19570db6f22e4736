/*
 * Checks the clip record and its children: their defaults, deep copies, and how they are written
 * to and read from a stream. A stored record is a 4-byte size followed by that many bytes, and the
 * counts inside the clip record tell the reader how many level points, effects and markers to
 * expect. Tests make streams either with Write or by hand, then read them into a new object and
 * compare fields or raw bytes. Damaged input is split into sizes that are refused outright and
 * content that is read as far as it goes.
 */
#include "model/Component.h"
#include "model/EffectDissolve.h"
#include "model/IdGenerator.h"
#include "model/RecordIO.h"

#include "ModelTestSupport.h"

#include <cstring>

using namespace modeltest;

namespace {

// Copies by memcpy because many record offsets are unaligned. The vector does not grow, so offset
// plus the value's size must lie within it, and callers name T where the width matters.
template <class T>
void Put(std::vector<unsigned char>& bytes, size_t offset, T value)
{
    memcpy(bytes.data() + offset, &value, sizeof value);
}

// A CComponent passed here is seen as its CComponentData base, so only the stored record is copied
// and not the lists or other members of the clip.
std::vector<unsigned char> RecordBytes(const CComponentData& record)
{
    const auto* p = reinterpret_cast<const unsigned char*>(&record);
    return std::vector<unsigned char>(p, p + sizeof record);
}

// A clip record stream with the given stored size and counts and nothing after.
std::vector<unsigned char> ClipStream(const CComponentData& record, uint32_t storedSize)
{
    std::vector<unsigned char> bytes;
    AppendSized(bytes, &record, storedSize);
    return bytes;
}

} // namespace

TEST(Component, NewClipHasTheDefaultRecord)
{
    CComponent clip;
    // The expected record is built from raw offsets and not from the struct, so a field that moves
    // fails the test. Bytes not set below must be zero.
    std::vector<unsigned char> golden(1001, 0);
    Put<uint32_t>(golden, 0x000, 1001);
    Put<int64_t>(golden, 0x004, clip.id);
    Put<float>(golden, 0x0D2, 1.0f);
    Put<float>(golden, 0x36E, 100.0f);
    Put<float>(golden, 0x377, 20.0f);
    Put<float>(golden, 0x37B, 20.0f);
    Put<float>(golden, 0x3B9, 50.0f);
    golden[0x3BD] = 1;

    ByteStream out;
    ASSERT_EQ(clip.Write(out.get()), 0);
    std::vector<unsigned char> expected;
    // 1001 appears twice in the stream: once as the size word before the record and once as the
    // record's own first field. The whole output is 1005 bytes.
    AppendRaw(expected, uint32_t{1001});
    expected.insert(expected.end(), golden.begin(), golden.end());
    EXPECT_EQ(out.Bytes(), expected);

    EXPECT_EQ(+(clip.m_ItemFlags[0]), 1);
    EXPECT_EQ(+(clip.m_ItemFlags[2]), 1);
    EXPECT_EQ(+(clip.m_TrackIndex), 0);
    CComponent other;
    EXPECT_NE(+(other.id), +(clip.id));
}

TEST(Component, DeepCopyOwnsItsChildren)
{
    CComponent* source = MakeRichClip(COMPONENT_VIDEO, 0, 4000);
    source->m_WorkValues[5] = 9;
    CComponent copy;
    copy = *source;
    EXPECT_EQ(+(copy.id), +(source->id));
    EXPECT_EQ(RecordBytes(copy), RecordBytes(*source));
    EXPECT_EQ(+(copy.m_WorkValues[5]), 9);
    ASSERT_EQ(copy.m_LevelPoints.GetCount(), 3);
    ASSERT_EQ(copy.m_Effects.GetCount(), 1);
    ASSERT_EQ(copy.m_Markers.GetCount(), 2);
    EXPECT_NE(copy.m_LevelPoints.GetAt(0), source->m_LevelPoints.GetAt(0));
    EXPECT_NE(copy.m_Effects.GetAt(0), source->m_Effects.GetAt(0));
    const CEffect* effect = copy.m_Effects.GetAt(0);
    ASSERT_EQ(effect->m_KeyGroups.GetCount(), 2);
    EXPECT_EQ(effect->m_KeyGroups.GetAt(0)->m_Points.GetCount(), 2);
    EXPECT_EQ(+(effect->m_Block.bytes[499]), 7);
    // Deleting the source first means that a child still shared with it would now be a dangling
    // pointer.
    delete source;
    EXPECT_EQ(+(copy.m_Effects.GetAt(0)->m_KeyGroups.GetAt(0)->m_Points.GetAt(1)->time), 2000);
}

TEST(Component, DissolveMakesItsKeyGroupOnSetDuration)
{
    CEffectDissolve dissolve;
    EXPECT_EQ(+(dissolve.type), 1);
    EXPECT_EQ(RECORD_TEXT(dissolve.name), "Dissolve");
    EXPECT_EQ(static_cast<int64_t>(dissolve.duration), 10000);
    EXPECT_EQ(+(dissolve.paramBytes[1]), 232);
    EXPECT_EQ(dissolve.m_KeyGroups.GetCount(), 0);
    // The constructor leaves the key groups empty; setting the duration adds a group that rises
    // from 0 at time 0 to 100 at the new end, here 2000.
    dissolve.SetDuration(2000);
    ASSERT_EQ(dissolve.m_KeyGroups.GetCount(), 1);
    const CKeyGroup* group = dissolve.m_KeyGroups.GetAt(0);
    EXPECT_EQ(RECORD_TEXT(group->name), "DISSOLVE");
    ASSERT_EQ(group->m_Points.GetCount(), 2);
    EXPECT_EQ(+(group->m_Points.GetAt(0)->time), 0);
    EXPECT_EQ(+(group->m_Points.GetAt(0)->value), 0.0f);
    EXPECT_EQ(+(group->m_Points.GetAt(1)->time), 2000);
    EXPECT_EQ(+(group->m_Points.GetAt(1)->value), 100.0f);
    // A null first argument is refused, and the group count stays at 1.
    EXPECT_EQ(dissolve.AddKeyGroup(nullptr, 0, 1, 0, 1), -1);
    EXPECT_EQ(dissolve.m_KeyGroups.GetCount(), 1);
}

TEST(Component, RichClipRoundTripsByteForByte)
{
    CComponent* source = MakeRichClip(COMPONENT_VIDEO, 1000, 5000);
    ByteStream first;
    ASSERT_EQ(source->Write(first.get()), 0);
    // After a write the counts in the record match the lists, which the reader needs to find where
    // each kind of child ends.
    EXPECT_EQ(+(source->levelPointCount), 3);
    EXPECT_EQ(+(source->effectCount), 1);
    EXPECT_EQ(+(source->markerCount), 2);

    // Writing left the position at the end of the same file, so reading has to start over from the
    // beginning.
    rewind(first.get());
    CComponent read;
    ASSERT_EQ(read.Read(first.get()), 0);
    EXPECT_EQ(RecordBytes(read), RecordBytes(*source));
    // This name is exactly 40 characters long and leaves no room for a terminator, so it must be
    // read by field size and not as a plain C string.
    const CKeyGroup* full = read.m_Effects.GetAt(0)->m_KeyGroups.GetAt(1);
    EXPECT_EQ(RECORD_TEXT(full->name), "A key group name that fills all 40 bytes");

    ByteStream second;
    ASSERT_EQ(read.Write(second.get()), 0);
    EXPECT_EQ(second.Bytes(), first.Bytes());
    delete source;
}

// A bad size word makes Read fail and leave the clip as it was. Once the size is accepted, missing
// or impossible content does not fail the read.
TEST(Component, ReaderRefusesBadRecordsAndReadsDamagedOnes)
{
    CComponentData good;
    good.trimIn = 1234;
    CComponentData threePoints;
    threePoints.levelPointCount = 3;
    CComponentData hugeCount;
    hugeCount.markerCount = 0x7FFFFFFF;
    CComponentData negativeCount;
    negativeCount.effectCount = -5;

    CLevelPoint point;
    std::vector<unsigned char> endsEarly = ClipStream(threePoints, 1001);
    // The record promises three level points but only two follow. The list still ends up with
    // three, so the count and the list agree.
    AppendSized(endsEarly, static_cast<CLevelPointData*>(&point), 38);
    AppendSized(endsEarly, static_cast<CLevelPointData*>(&point), 38);

    std::vector<unsigned char> truncated = ClipStream(good, 1001);
    // 600 bytes include the 4-byte size word, so 596 bytes of the record remain. trimIn lies
    // before the cut and pan behind it.
    truncated.resize(600);

    std::vector<unsigned char> tooLong = ClipStream(good, 1001);
    // 1002 is one more than the record can hold, the smallest size that is too large.
    Put<uint32_t>(tooLong, 0, 1002);
    std::vector<unsigned char> zero = ClipStream(good, 1001);
    Put<uint32_t>(zero, 0, 0);
    std::vector<unsigned char> topBit = ClipStream(good, 1001);
    // Taken as a signed number this size would be negative and could slip past a check for an
    // upper limit alone.
    Put<uint32_t>(topBit, 0, 0x80000000u);

    const struct { const char* what; std::vector<unsigned char> bytes; } refused[] = {
        {"count above the record", tooLong},
        {"count of zero", zero},
        {"count with the top bit set", topBit},
        {"empty file", {}},
    };
    for (const auto& c : refused) {
        ByteStream in(c.bytes);
        CComponent clip;
        // The point and the id taken below belong to the clip before the read, so they show
        // whether a refused read changed anything.
        clip.m_LevelPoints.Add(MakePoint(5, 5));
        const int64_t id = clip.id;
        EXPECT_EQ(clip.Read(in.get()), -1) << c.what;
        EXPECT_EQ(+(clip.id), id) << c.what;
        EXPECT_EQ(clip.m_LevelPoints.GetCount(), 1) << c.what;
        EXPECT_EQ(static_cast<double>(clip.trimIn), 0.0) << c.what;
    }
    EXPECT_EQ(CComponent().Read(nullptr), -1);

    // What a damaged file still holds is read; the rest keeps its defaults.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        int64_t id;
        int32_t levelPoints, effects, markers;
        double trimIn;
    } lenient[] = {
        {"record cut short", truncated, good.id, 0, 0, 0, 1234.0},
        {"level points ending early", endsEarly, threePoints.id, 3, 0, 0, 0.0},
        {"marker count beyond the file", ClipStream(hugeCount, 1001), hugeCount.id, 0, 0, kMaxMissingMembers, 0.0},
        {"negative effect count", ClipStream(negativeCount, 1001), negativeCount.id, 0, 0, 0, 0.0},
    };
    for (const auto& c : lenient) {
        ByteStream in(c.bytes);
        CComponent clip;
        // A successful read replaces the old children: this point must be gone even when the
        // stream holds none.
        clip.m_LevelPoints.Add(MakePoint(5, 5));
        EXPECT_EQ(clip.Read(in.get()), 0) << c.what;
        EXPECT_EQ(+(clip.id), c.id) << c.what;
        EXPECT_EQ(clip.m_LevelPoints.GetCount(), c.levelPoints) << c.what;
        // The count field is corrected to the number of points now in the list, whatever the file
        // claimed.
        EXPECT_EQ(+(clip.levelPointCount), c.levelPoints) << c.what;
        EXPECT_EQ(clip.m_Effects.GetCount(), c.effects) << c.what;
        EXPECT_EQ(clip.m_Markers.GetCount(), c.markers) << c.what;
        EXPECT_EQ(static_cast<double>(clip.trimIn), c.trimIn) << c.what;
        EXPECT_EQ(static_cast<float>(clip.pan), 50.0f) << c.what;   // a default behind the cut
    }
}

TEST(Component, OlderAndShorterRecordsRead)
{
    // Times of older files are int64 milliseconds.
    CComponentData old;
    old.timesAreDoubles = 0;
    const int64_t trim = 1500, stop = 9000;
    // The integer's bits are copied into the double field unchanged, as an older file would hold
    // them. With timesAreDoubles at 0, Read converts 1500 to 1500.0 and sets the flag to 1.
    memcpy(&old.trimIn, &trim, 8);
    memcpy(&old.stop, &stop, 8);
    ByteStream oldIn(ClipStream(old, 1001));
    CComponent converted;
    ASSERT_EQ(converted.Read(oldIn.get()), 0);
    EXPECT_EQ(static_cast<double>(converted.trimIn), 1500.0);
    EXPECT_EQ(static_cast<double>(converted.stop), 9000.0);
    EXPECT_EQ(+(converted.timesAreDoubles), 1);
    EXPECT_EQ(+(converted.id), +(old.id));

    // A short record keeps the defaults of its missing tail.
    CComponentData shortRecord;
    shortRecord.pan = 3;
    // Only the first 0x300 (768) bytes are stored and pan lies behind them, so its 3 never reaches
    // the stream and the default 50 remains.
    ByteStream shortIn(ClipStream(shortRecord, 0x300));
    CComponent shortClip;
    ASSERT_EQ(shortClip.Read(shortIn.get()), 0);
    EXPECT_EQ(+(shortClip.pan), 50.0f);
    EXPECT_EQ(+(shortClip.levelScale), 100.0f);
    EXPECT_EQ(+(shortClip.id), +(shortRecord.id));
}

TEST(Component, ChildRecordsFollowTheirStoredSizes)
{
    // A marker stored with 40 bytes: the tail stays zero and the next record
    // starts 44 bytes after the marker's start.
    CMarkerPoint marker;
    marker.time = 77;
    marker.chapter = 1;   // beyond the 40 stored bytes
    CMarkerPoint next;
    next.time = 88;
    std::vector<unsigned char> bytes;
    // The 4-byte size plus 40 stored bytes puts the next marker at offset 44. A reader that
    // stepped by its own record size would miss it.
    AppendSized(bytes, static_cast<CMarkerPointData*>(&marker), 40);
    AppendSized(bytes, static_cast<CMarkerPointData*>(&next), 64);
    ByteStream in(bytes);
    CMarkerPointList list;
    ASSERT_EQ(list.Read(in.get(), 2), 0);
    EXPECT_EQ(+(list.GetAt(0)->time), 77);
    EXPECT_EQ(+(list.GetAt(0)->chapter), 0);
    EXPECT_EQ(+(list.GetAt(1)->time), 88);

    // An effect whose block flag is 0 has its key groups right after it.
    CEffect effect;
    // With the flag at 0 no block is stored, so a reader that expected one would take the key
    // group's bytes for it.
    effect.blockFlag = 0;
    effect.keyGroupCount = 1;
    CKeyGroup group;
    group.pointCount = 0;
    SetRecordText(group.name, sizeof group.name, "G");
    std::vector<unsigned char> effectBytes;
    AppendSized(effectBytes, static_cast<CEffectData*>(&effect), 106);
    AppendSized(effectBytes, static_cast<CKeyGroupData*>(&group), 110);
    ByteStream effectIn(effectBytes);
    CEffect read;
    // The old content must be cleared although the stream has no block, or it would survive into
    // the newly read effect.
    read.m_Block.text[0] = 'q';
    ASSERT_EQ(read.Read(effectIn.get()), 0);
    ASSERT_EQ(read.m_KeyGroups.GetCount(), 1);
    EXPECT_EQ(RECORD_TEXT(read.m_KeyGroups.GetAt(0)->name), "G");
    EXPECT_EQ(+(read.m_Block.text[0]), 0);
}

TEST(Component, WriterReportsAFailedWrite)
{
    // Each write to /dev/full fails as if the disk were full; systems without that device skip the
    // test.
    FILE* full = fopen("/dev/full", "wb");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full";
    // Without a buffer the error appears inside Write. With one, a small record could sit in
    // memory and fail only at fclose. setvbuf has to come before any other operation on the
    // stream.
    setvbuf(full, nullptr, _IONBF, 0);
    CComponent* clip = MakeRichClip(COMPONENT_VIDEO, 0, 1000);
    EXPECT_EQ(clip->Write(full), -1);
    fclose(full);
    delete clip;
}
