/*
 * Checks how a timecode turns milliseconds, frame counts and text into one another, with tables of
 * inputs and exact results. The rate is set first, then the time, and only then is a value read
 * back, because the conversions depend on the rate. At 25 frames a second a frame is 40 ms; 29.97
 * shows where exact and whole rates part.
 */
#include "model/Timecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string FormatText(const CTimecode& tc)
{
    char text[16];
    tc.FormatText(text);
    return text;
}

std::string FormatClockText(const CTimecode& tc)
{
    char text[16];
    tc.FormatClockText(text);
    return text;
}

CTimecode At(double fps)
{
    CTimecode tc;
    tc.SetFrameRate(fps);
    return tc;
}

} // namespace

TEST(Timecode, NewValuesTakeTheDefaultRate)
{
    EXPECT_EQ(CTimecode().GetFrameRate(), 25.0);
    // The default is a global read at construction, so it is put back for the tests that run
    // later.
    const double saved = g_DefaultFrameRate;
    g_DefaultFrameRate = 29.97;
    EXPECT_EQ(CTimecode().GetFrameRate(), 29.97);
    g_DefaultFrameRate = saved;
}

TEST(Timecode, RoundsWith0499)
{
    const struct { double x; int64_t rounded; } cases[] = {
        {2.5, 2}, {2.501, 3}, {-2.5, -2}, {-2.501, -3}, {0.0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTimecode::Round499(c.x), +(c.rounded)) << c.x;
}

TEST(Timecode, ConvertsMillisecondsAndFrames)
{
    CTimecode tc = At(25);
    tc.SetMilliseconds(1000);
    EXPECT_EQ(tc.GetFrames(), 25);
    tc.SetFrames(25);
    EXPECT_EQ(tc.GetMilliseconds(), 1000.0);
    tc.SetFrames(2.5);            // rounds to 2 frames
    EXPECT_EQ(tc.GetMilliseconds(), 80.0);

    // 1001 ms at 29.97 is 29.99997 frames, so cutting off the fraction would give 29 instead of
    // 30.
    CTimecode ntsc = At(29.97);
    ntsc.SetMilliseconds(1001);
    EXPECT_EQ(ntsc.GetFrames(), 30);
}

TEST(Timecode, FormatsAtCommonRates)
{
    // One hour at 29.97 is 107892 frames. The frame code splits them by 30 into 3596 seconds and
    // 12 frames, or 00:59:56:12, while the clock text follows the milliseconds and shows the full
    // hour.
    const struct { double ms; double fps; const char* frameCode; const char* clock; } cases[] = {
        {0, 25, "00:00:00:00", "00:00:00:00"},
        {3600000, 25, "01:00:00:00", "01:00:00:00"},
        {3600000, 29.97, "00:59:56:12", "01:00:00:00"},   // frames counted at the exact rate
        {25.0 * 3600000, 25, "01:00:00:00", "01:00:00:00"},   // hours wrap at 24
        {3723160, 25, "01:02:03:04", "01:02:03:04"},
        {-5000, 25, "00:00:00:00", "00:00:00:00"},
    };
    for (const auto& c : cases) {
        CTimecode tc = At(c.fps);
        tc.SetMilliseconds(c.ms);
        EXPECT_EQ(FormatText(tc), +(c.frameCode)) << c.ms << " ms at " << c.fps;
        EXPECT_EQ(FormatClockText(tc), +(c.clock)) << c.ms << " ms at " << c.fps;
    }
    CTimecode tc = At(25);
    EXPECT_EQ(tc.FormatText(nullptr), -1);
    EXPECT_EQ(tc.Format(nullptr), -1);
    CString text;
    tc.SetMilliseconds(1000);
    // The offset is in microseconds, here one hour, and is added to the stored second when
    // formatting.
    tc.m_DisplayOffset = 3600000000LL;
    EXPECT_EQ(tc.Format(&text), 0);
    EXPECT_STREQ(static_cast<const char*>(text), "01:00:01:00");
}

TEST(Timecode, SetHMSFChecksItsFields)
{
    // A bad hour or minute leaves the time at zero, but a bad frame field keeps the seconds: 26
    // frames still add 26 * 40 = 1040 ms, and -3 adds nothing.
    const struct { int h, m, s; float f; int result; double ms; } cases[] = {
        {1, 2, 3, 4, 0, 3723160},
        {24, 0, 0, 0, -1, 0},
        {1, 2, 3, 26, -1, 3723000 + 1040},   // too many frames: reported, still used
        {0, 60, 0, 0, -1, 0},
        {0, 0, 1, -3, -1, 1000},
    };
    for (const auto& c : cases) {
        CTimecode tc = At(25);
        EXPECT_EQ(tc.SetHMSF(c.h, c.m, c.s, c.f), +(c.result)) << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
        EXPECT_EQ(tc.GetMilliseconds(), +(c.ms)) << c.h << ":" << c.m << ":" << c.s << ":" << c.f;
    }
}

TEST(Timecode, ParsesTextForms)
{
    // Fields fill from the right, so 03:04 is 3 seconds and 4 frames, 3000 + 160 ms; without
    // separators the digits are taken in pairs.
    const struct { const char* text; double ms; } cases[] = {
        {" 01:02:03:04 ", 3723160},
        {"01:02:03.04", 3723160},
        {"01020304", 3723160},
        {"03:04", 3160},
        {"1:2:3:4", 3723160},   // single digits between separators are whole fields
        {"", 0},
        {"999999999999999999999999999999999", 3960},   // fields out of range: 0; the 99 frames stay
    };
    for (const auto& c : cases) {
        CTimecode tc = At(25);
        tc.Parse(c.text);
        EXPECT_EQ(tc.GetMilliseconds(), +(c.ms)) << '"' << c.text << '"';
    }
}

TEST(Timecode, ParseFrameCodeInvertsFormat)
{
    for (double fps : {25.0, 29.97}) {
        CTimecode tc = At(fps);
        // At 29.97 this formats as 00:59:56:12 and at 25 as 01:11:55:17. The parser must multiply
        // by the same whole rate that the formatter divides by, or the count drifts.
        tc.SetFrames(107892);
        CString text;
        tc.Format(&text);
        CTimecode back = At(fps);
        back.ParseFrameCode(text);
        EXPECT_EQ(back.GetFrames(), 107892) << fps << " " << static_cast<const char*>(text);
    }
}

TEST(Timecode, ParseRelativeNeverGoesNegative)
{
    CTimecode tc = At(25);
    // Ten seconds are taken off the parsed text: 12 s leaves 2 s, while 5 s would leave -5 s and
    // becomes 0.
    tc.m_DisplayOffset = 10 * 1000000LL;
    tc.ParseRelative("00:00:12:00");
    EXPECT_EQ(tc.GetMilliseconds(), 2000.0);
    tc.ParseRelative("00:00:05:00");
    EXPECT_EQ(tc.GetMilliseconds(), 0.0);
}

TEST(Timecode, RatesBelowOneDivideByNothing)
{
    for (double rate : {0.0, -25.0, 0.3}) {
        CTimecode tc = At(rate);
        tc.SetFrames(10);
        tc.SetMilliseconds(1000);
        char text[16];
        EXPECT_EQ(tc.FormatText(text), 0);
        EXPECT_EQ(tc.FormatClockText(text), 0);
        EXPECT_GE(tc.GetFrames(), 0) << rate;
    }
}
