/*
 * Exercises CString from formatting and searching to raw buffer access and loading by id. Most
 * checks sit at the edges: arguments that point into the string being changed, and positions or
 * counts that are negative or past the end. The editing and buffer tests are chains in which each
 * expected value depends on the calls before it. Only the last test touches state outside its own
 * variables, the string table hook.
 */
#include "platform/afx/Afx.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CString, FormatGrowsAndMayReadItself) {
    CString s;
    s.Format("%s-%05d-%.2f", "clip", 42, 1.5);
    EXPECT_STREQ(s, "clip-00042-1.50");
    // Both arguments point into the buffer of s itself, so the result must be complete before the
    // old text is overwritten or released.
    s.Format("%s and %s", (LPCSTR)s, (LPCSTR)s);
    EXPECT_STREQ(s, "clip-00042-1.50 and clip-00042-1.50");
    std::string longText(5000, 'x');
    s.Format("[%s]", longText.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    s.AppendFormat("%d", -7);
    // The 5002 characters end in "]", so appending -7 leaves "]-7" as the last three.
    EXPECT_EQ(s.Right(3), CString("]-7"));
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, FindAndPositionsOutOfRange) {
    // Backslashes stand at 2 and 8 and "clip" starts at 9. In the set search the colon at 1 wins
    // over the later dot, although the dot is named first.
    const CString s("D:\\Media\\clip.avi");
    struct Case { int got; int want; const char* what; };
    const Case cases[] = {
        {s.Find('\\'), 2, "first backslash"},
        {s.Find('\\', 3), 8, "from a start"},
        {s.Find("clip"), 9, "substring"},
        {s.Find("CLIP"), -1, "case matters"},
        {s.Find('x', 100), -1, "start past the end"},
        {s.Find("", 0), 0, "empty text at the start"},
        {s.Find('D', -5), 0, "negative start counts as 0"},
        {s.ReverseFind('\\'), 8, "last backslash"},
        {s.ReverseFind('#'), -1, "absent"},
        {s.FindOneOf(".:"), 1, "one of a set"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CString, MidLeftRightClamp) {
    const CString s("abcdef");
    struct Case { CString got; const char* want; };
    // A negative start becomes 0 with the count kept, so Mid(-3, 2) gives "ab"; a negative count
    // gives an empty string.
    const Case cases[] = {
        {s.Mid(2), "cdef"},   {s.Mid(2, 2), "cd"},  {s.Mid(4, 100), "ef"}, {s.Mid(10), ""},
        {s.Mid(-3, 2), "ab"}, {s.Mid(1, -1), ""},   {s.Left(3), "abc"},    {s.Left(-1), ""},
        {s.Left(99), "abcdef"}, {s.Right(2), "ef"}, {s.Right(99), "abcdef"}, {s.Right(0), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_STREQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(CString, EditingOperations) {
    CString s("  a,b,,c  ");
    s.Trim();
    EXPECT_STREQ(s, "a,b,,c");
    // Replace and Remove return how many they changed, while Insert and Delete return the new
    // length: three commas become six semicolons, which Remove then counts.
    EXPECT_EQ(s.Replace(",", ";;"), 3);
    EXPECT_STREQ(s, "a;;b;;;;c");
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove(';'), 6);
    EXPECT_STREQ(s, "abc");
    EXPECT_EQ(s.Insert(1, "XY"), 5);
    // A position past the end appends, and Delete below likewise cuts its count to what is left.
    EXPECT_EQ(s.Insert(99, '!'), 6);
    EXPECT_STREQ(s, "aXYbc!");
    EXPECT_EQ(s.Delete(1, 2), 4);
    EXPECT_EQ(s.Delete(3, 50), 3);
    EXPECT_STREQ(s, "abc");
    s.MakeUpper();
    EXPECT_STREQ(s, "ABC");
    EXPECT_EQ(s.CompareNoCase("abc"), 0);
    EXPECT_LT(s.Compare("ABD"), 0);
    CString path("xx--yy--");
    path.TrimRight('-');
    path.TrimLeft("x");
    EXPECT_STREQ(path, "--yy");
    EXPECT_STREQ(CString("12ab3").SpanIncluding("0123456789"), "12");
    EXPECT_STREQ(CString("name;rest").SpanExcluding(";"), "name");
    EXPECT_EQ(CString("abc").GetAt(5), 0);
}

TEST(CString, TokenizeSkipsEmptyTokensAndEnds) {
    const CString s(";a;;bc;");
    int pos = 0;
    std::vector<std::string> tokens;
    // The end shows in pos, not in the token, and is tested before the push, so the last, failed
    // call adds nothing.
    for (CString t = s.Tokenize(";", pos); pos != -1; t = s.Tokenize(";", pos)) tokens.push_back((LPCSTR)t);
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bc"}));
    pos = 0;
    EXPECT_TRUE(CString("").Tokenize(";", pos).IsEmpty());
    EXPECT_EQ(pos, -1);
}

TEST(CString, BufferHandOut) {
    CString s("old");
    char* buffer = s.GetBuffer(260);
    std::snprintf(buffer, 260, "C:\\Program\\%s", "x.exe");
    // Without an argument the length is taken from the terminator snprintf wrote, here 16.
    s.ReleaseBuffer();
    EXPECT_STREQ(s, "C:\\Program\\x.exe");
    EXPECT_EQ(s.GetLength(), 16);
    buffer = s.GetBufferSetLength(3);
    buffer[0] = 'A';
    // An explicit length cuts the three characters "A:\" to two.
    s.ReleaseBuffer(2);
    EXPECT_STREQ(s, "A:");
}

TEST(CString, OperatorsAndConversions) {
    CString a("ab");
    CString b = a + "cd" + 'e';
    EXPECT_TRUE(b == "abcde");
    EXPECT_TRUE("abcde" == b);
    EXPECT_TRUE(a < b);
    EXPECT_EQ(b[1], 'b');
    EXPECT_EQ(b[size_t{4}], 'e');
    CString fromNull((LPCSTR)nullptr);
    EXPECT_TRUE(fromNull.IsEmpty());
    CString self("loop");
    // The source is the string's own buffer, which must survive until the assignment is done.
    self = (LPCSTR)self;
    EXPECT_STREQ(self, "loop");
}

const char* Table(UINT id) { return id == 101 ? "Open project" : nullptr; }

TEST(CString, LoadStringThroughTheHook) {
    CString s("before");
    EXPECT_FALSE(s.LoadString(101)) << "no table yet";
    SetStringTableHook(Table);
    EXPECT_TRUE(s.LoadString(101));
    EXPECT_STREQ(s, "Open project");
    // An id the table lacks leaves the previous text in place.
    EXPECT_FALSE(s.LoadString(999));
    EXPECT_STREQ(s, "Open project");
    // The hook outlives the test, so it is cleared; a repeated run in the same process would
    // otherwise fail the first check.
    SetStringTableHook(nullptr);
}

}  // namespace
