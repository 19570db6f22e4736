#include "sources/FieldLines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture of one pixel per line whose bytes all hold the line number times two.
std::vector<uint8_t> Lines(int lines) {
    std::vector<uint8_t> p(size_t(lines) * 4);
    for (int i = 0; i < lines; ++i)
        for (int b = 0; b < 4; ++b) p[size_t(i) * 4 + b] = uint8_t(2 * i);
    return p;
}

} // namespace

TEST(FieldLines, InterpolateKeepsOneFieldAndAveragesTheOther) {
    const int lines = 576;
    std::vector<uint8_t> source = Lines(lines);
    // The byte pattern wraps at 256: compare with the source's own lines.
    auto at = [&](const std::vector<uint8_t>& p, int line) { return int(p[size_t(line) * 4]); };
    std::vector<uint8_t> even(source.size(), 0xEE);
    InterpolateField(source.data(), even.data(), 4, 1, lines, 1);
    EXPECT_EQ(at(even, 10), at(source, 10));
    EXPECT_EQ(at(even, 11), (at(source, 10) + at(source, 12)) >> 1);
    EXPECT_EQ(at(even, 575), at(source, 574));   // the last line copies the one above
    std::vector<uint8_t> odd(source.size(), 0xEE);
    InterpolateField(source.data(), odd.data(), 4, 1, lines, 0);
    EXPECT_EQ(at(odd, 0), at(source, 1));
    EXPECT_EQ(at(odd, 11), at(source, 11));
    EXPECT_EQ(at(odd, 12), (at(source, 11) + at(source, 13)) >> 1);
    std::vector<uint8_t> untouched(source.size(), 0xEE);
    InterpolateField(source.data(), untouched.data(), 0, 1, lines, 1);
    InterpolateField(nullptr, untouched.data(), 4, 1, lines, 1);
    EXPECT_EQ(untouched, std::vector<uint8_t>(source.size(), 0xEE));
}

TEST(FieldLines, DuplicateCopiesOneFieldOverTheOther) {
    std::vector<uint8_t> p = Lines(6);
    DuplicateField(p.data(), 4, 1, 6, 0);
    EXPECT_EQ(p[4], p[0]);
    EXPECT_EQ(p[12], p[8]);
    std::vector<uint8_t> q = Lines(6);
    DuplicateField(q.data(), 4, 1, 6, 1);
    EXPECT_EQ(q[0], q[4]);
    EXPECT_EQ(q[0], 2);
    std::vector<uint8_t> one = Lines(1);
    DuplicateField(one.data(), 4, 1, 1, 0);   // fewer than two lines: nothing
    EXPECT_EQ(one, Lines(1));
}
