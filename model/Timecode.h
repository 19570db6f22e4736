#pragma once
#include "platform/afx/Afx.h"

#include <cstdint>

// Frame rate that new timecode values take: 25.0 until a device mode or a
// project sets it.
extern double g_DefaultFrameRate;

// Milliseconds, frame numbers and "hh:mm:ss:ff" text at one frame rate.
class CTimecode {
public:
    CTimecode();

    void SetFrameRate(double rate) { m_FrameRate = rate; }
    double GetFrameRate() const { return m_FrameRate; }

    int SetMilliseconds(double ms);
    double GetMilliseconds() const;
    int SetFrames(double frames);
    int64_t GetFrames() const;
    int SetHMSF(int32_t hours, int32_t minutes, int32_t seconds, float frames);

    int Parse(const char* text);
    int ParseText(const char* text) { return Parse(text); }
    int ParseRelative(const char* text);
    int ParseFrameCode(const char* text);

    // Wall-clock timecode (frames counted at the nominal rate).
    int FormatClock(CString* out) const;
    int FormatClockText(char* out) const;       // out holds at least 12 bytes
    // Frame-count timecode (frames counted at the exact rate).
    int Format(CString* out) const;
    int FormatText(char* out) const;            // out holds at least 12 bytes

    // Whether text reads as "hh:mm:ss:ff" or a shorter form: at least
    // minGroups and at most four groups of digits separated by ':', ';' or
    // '.', every group after the first of one or two digits, spaces around.
    // The parser reads any text, so "abc" would silently mean 0.
    static bool IsTimecodeText(const char* text, int minGroups = 1);
    // x rounded with 0.499: 2.5 -> 2, 2.501 -> 3, -2.5 -> -2.
    static int64_t Round499(double x);
    // int(rate + 0.4), never below 1.
    static int32_t NominalRate(double rate);

    int32_t m_Day = 1;
    int32_t m_Year = 1980;
    int32_t m_Month = 1;
    double m_FrameRate;
    int64_t m_Time = 0;            // microseconds
    int64_t m_DisplayOffset = 0;   // microseconds, added before formatting

private:
    double UsableRate() const;
    void FormatFrames(int64_t frames, char* out) const;
};
