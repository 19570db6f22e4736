#include "model/MarkerPointList.h"

#include "ModelTestSupport.h"

#include <string>

using modeltest::ByteStream;
using modeltest::MakeMarker;

namespace {

std::string Text(const std::vector<unsigned char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

void FillMarkers(CMarkerPointList& list)
{
    list.Add(MakeMarker(1000, 1, "a"));
    list.Add(MakeMarker(2000, 4, "b"));
    list.Add(MakeMarker(3000, 2, "c"));
}

} // namespace

TEST(MarkerPointList, JumpsBetweenMarkers)
{
    CMarkerPointList list;
    int64_t t = -1;
    list.GetNextTime(500, &t);
    EXPECT_EQ(t, 500);   // empty: the given time
    FillMarkers(list);
    const struct { int64_t at; int64_t next; int64_t prev; } cases[] = {
        {500, 1000, 500},
        {1000, 2000, 1000},   // a marker at the time is neither before nor after it
        {2500, 3000, 2000},
        {9000, 3000, 3000},   // after the last: the last
    };
    for (const auto& c : cases) {
        list.GetNextTime(c.at, &t);
        EXPECT_EQ(t, +(c.next)) << c.at;
        list.GetPrevTime(c.at, &t);
        EXPECT_EQ(t, +(c.prev)) << c.at;
    }
    EXPECT_EQ(list.GetMaxNumber(), 4);
    EXPECT_EQ(list.FindAtTime(1010), list.GetAt(0));   // same frame at 25 fps
    EXPECT_EQ(list.FindAtTime(1040), nullptr);
    EXPECT_TRUE(list.RemoveByNumber(4));
    EXPECT_FALSE(list.RemoveByNumber(4));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(MarkerPointList, InsertSortedGoesBeforeAnEqualTime)
{
    CMarkerPointList list;
    FillMarkers(list);
    CMarkerPoint* same = MakeMarker(2000, 9, "same");
    EXPECT_EQ(list.InsertSorted(same), 1);
    EXPECT_EQ(list.GetAt(1), same);
    EXPECT_EQ(list.InsertSorted(MakeMarker(5000, 10, "last")), -1);
}

TEST(MarkerPointList, ExportsFiveLinesPerMarker)
{
    CMarkerPointList list;
    list.Add(MakeMarker(1000, 7, "Cut"));
    list.Add(MakeMarker(0x100000000LL + 5, 8, "Far"));   // 32 bits in the text
    ByteStream out;
    ASSERT_EQ(list.ExportText(out.get()), 0);
    EXPECT_EQ(Text(out.Bytes()),
              "#MARKER_START\r\n0007\r\n0000001000\r\n00:00:01:00\r\nCut\r\n"
              "#MARKER_START\r\n0008\r\n0000000005\r\n17:02:47:08\r\nFar\r\n");
    EXPECT_EQ(list.ExportText(nullptr), -1);
}

TEST(MarkerPointList, ImportsExportedAndDetectorFiles)
{
    const struct { const char* text; std::vector<std::string> names; std::vector<int64_t> times; } cases[] = {
        // what the export writes: the timecode line is not taken as the name
        {"#MARKER_START\r\n0007\r\n0000001000\r\n00:00:01:00\r\nCut\r\n"
         "#MARKER_START\r\n0008\r\n0000002000\r\n00:00:02:00\r\nTwo\r\n",
         {"Cut", "Two"}, {1000, 2000}},
        // the scene-change detector's four-line blocks
        {"junk\n#MARKER_START\n1\n40\nScene 1\n#MARKER_START\n2\n-1\nScene 2\n", {"Scene 1", "Scene 2"}, {40, -1}},
        // a last block that stops after its time line is left out
        {"#MARKER_START\n1\n40\nScene 1\n#MARKER_START\n2\n80\n", {"Scene 1"}, {40}},
        // an exported block cut after its timecode line has no name: no marker
        {"#MARKER_START\r\n0007\r\n0000001000\r\n00:00:01:00\r\n", {}, {}},
        {"#MARKER_START\r\n0007\r\n0000001000\r\n00:00:01:00\r\n"
         "#MARKER_START\r\n0008\r\n0000002000\r\n00:00:02:00\r\nTwo\r\n",
         {"Two"}, {2000}},
        // a long name is cut to the field
        {"#MARKER_START\n1\n40\nabcdefghijklmnopqrstuvwxyz0123456789\n", {"abcdefghijklmnopqrstuvwxyz01234"}, {40}},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        ByteStream in(std::vector<unsigned char>(text.begin(), text.end()));
        CMarkerPointList list;
        list.Add(MakeMarker(1, 1, "old"));
        ASSERT_EQ(list.ImportText(in.get()), 0);
        ASSERT_EQ(list.GetCount(), static_cast<int32_t>(c.names.size())) << c.text;
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            EXPECT_EQ(RECORD_TEXT(list.GetAt(i)->name), c.names[static_cast<size_t>(i)]) << c.text;
            EXPECT_EQ(+(list.GetAt(i)->time), +(c.times[static_cast<size_t>(i)])) << c.text;
        }
    }
}

TEST(MarkerPointList, ChapterListHoldsEveryMarker)
{
    CMarkerPointList list;
    list.Add(MakeMarker(3723456, 1, "x"));
    list.Add(MakeMarker(0, 2, "y"));
    ByteStream out;
    ASSERT_EQ(list.WriteChapterList(out.get()), 0);
    EXPECT_EQ(Text(out.Bytes()), "01:02:03.456,00:00:00.000\r\n");

    CMarkerPointList many;
    for (int i = 0; i < 200; ++i)
        many.Add(MakeMarker(i * 1000, i, "m"));
    ByteStream longOut;
    ASSERT_EQ(many.WriteChapterList(longOut.get()), 0);
    const std::string line = Text(longOut.Bytes());
    EXPECT_EQ(line.size(), 200u * 12 + 199 + 2);
    EXPECT_EQ(line.substr(line.size() - 14), "00:03:19.000\r\n");
}

// A selection dragged against an unselected neighbour or an end stops as a
// block: every selected marker keeps its distance to the others.
TEST(MarkerPointList, SelectionMovesByOneCommonClampedDelta)
{
    struct Case {
        std::vector<double> times;
        std::vector<uint8_t> selected;
        double delta;
        double moved;
    };
    const Case cases[] = {
        {{1000, 1100, 1400}, {1, 1, 0}, 800, 260},      // the later one stops a gap before the neighbour
        {{1000, 1100, 1400}, {0, 1, 1}, -800, -60},     // and the earlier one after it
        {{100, 200, 4000}, {1, 1, 0}, -500, -100},      // the lowest time bounds it
        {{100, 3900, 4000}, {0, 1, 1}, 500, 0},         // the highest too (4000 is already there)
        {{1000, 2000, 3000}, {1, 0, 1}, 200, 200},      // room everywhere: the whole delta
        {{1000, 2000}, {0, 0}, 300, 300},               // nothing selected: nothing bounds it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampSelectionDelta(c.times, c.selected, c.delta, 0, 4000, 40), c.moved)
            << c.times[0] << " " << c.delta;
}

namespace {

// Exports the list and imports it into a fresh one: every marker comes back
// with its number, time and name, in order.
void ExpectRoundTrip(const CMarkerPointList& list, const std::string& what)
{
    ByteStream out;
    ASSERT_EQ(list.ExportText(out.get()), 0);
    const std::vector<unsigned char> bytes = out.Bytes();
    ByteStream in(bytes);
    CMarkerPointList back;
    ASSERT_EQ(back.ImportText(in.get()), 0);
    ASSERT_EQ(back.GetCount(), list.GetCount()) << what << "\n" << Text(bytes);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        EXPECT_EQ(RECORD_TEXT(back.GetAt(i)->name), RECORD_TEXT(list.GetAt(i)->name)) << what << " marker " << i;
        EXPECT_EQ(+back.GetAt(i)->number, +list.GetAt(i)->number) << what << " marker " << i;
        EXPECT_EQ(+back.GetAt(i)->time, +list.GetAt(i)->time) << what << " marker " << i;
    }
}

} // namespace

TEST(MarkerPointList, EveryNameSurvivesExportAndImport)
{
    const char* const names[] = {
        "#MARKER_START", "#MARKER_START ", "Intro #MARKER_START", "#MARKER_START#MARKER_START",
        "00:00:01:00", "0007", "0000001000", "", " ", "#", "Cut", "-1",
    };
    // Each name before, between and after ordinary markers, and all of them in a row.
    CMarkerPointList all;
    for (const char* name : names) {
        for (int where = 0; where < 3; ++where) {
            CMarkerPointList list;
            int32_t number = 1;
            if (where > 0)
                list.Add(MakeMarker(1000, number++, "before"));
            list.Add(MakeMarker(2000, number++, name));
            if (where < 2)
                list.Add(MakeMarker(3000, number++, "after"));
            ExpectRoundTrip(list, std::string("\"") + name + "\" at " + std::to_string(where));
        }
        all.Add(MakeMarker(40 * all.GetCount(), all.GetCount() + 1, name));
    }
    ExpectRoundTrip(all, "every name in a row");

    // Random lists of names made of the mark's own characters, digits and colons.
    const std::string alphabet = "#MARKER_START:0123456789 ab";
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int round = 0; round < 200; ++round) {
        CMarkerPointList list;
        const int count = 1 + next() % 6;
        for (int i = 0; i < count; ++i) {
            std::string name;
            if (next() % 3 == 0) {
                name = "#MARKER_START";
            } else {
                const int length = next() % 20;
                for (int k = 0; k < length; ++k)
                    name += alphabet[next() % alphabet.size()];
            }
            list.Add(MakeMarker(int64_t(next()) * 40, int32_t(next() % 10000), name.c_str()));
        }
        ExpectRoundTrip(list, "random list " + std::to_string(round));
    }
}
