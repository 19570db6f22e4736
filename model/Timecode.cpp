/*
 * Converts one time, kept in m_Time as microseconds, to and from milliseconds, frames and
 * "HH:MM:SS:FF" text. Two rates are in play: the real one, such as 29.97, for frames in time, and
 * the nominal whole one, 30, for counting frames within a displayed second. Parsing splits text
 * into fields and passes them to a setter; formatting turns the time into a frame count that
 * FormatFrames splits up. m_DisplayOffset is added for display and taken off again by
 * ParseRelative.
 */
#include "model/Timecode.h"

#include "model/SaturatingCast.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Copied when a CTimecode is constructed, so a change reaches only objects made afterwards.
double g_DefaultFrameRate = 25.0;

namespace {

struct TimecodeFields {
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t frames = 0;
};

bool IsFieldSeparator(char c) { return c == ':' || c == '.'; }

// Fields from the right: two digits each for frames, seconds and minutes,
// whatever is left for the hours; ':' and '.' may stand between them.
TimecodeFields ParseFields(const char* text)
{
    TimecodeFields fields;
    if (text == nullptr)
        return fields;
    size_t begin = 0;
    size_t end = strlen(text);
    while (begin < end && isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // Only the first 30 characters count, so in a longer text the fields are taken from that cut
    // and not from its real end.
    if (end - begin > 30)
        end = begin + 30;

    int64_t* slots[4] = {&fields.frames, &fields.seconds, &fields.minutes, &fields.hours};
    int slot = 0;
    int digitsInSlot = 0;
    int64_t scale = 1;
    // "12345" gives 45 frames, 23 seconds and 1 minute; "1:02:03" gives 3 frames, 2 seconds and 1
    // minute.
    for (size_t i = end; i > begin && slot < 4; --i) {
        const char c = text[i - 1];
        if (isdigit(static_cast<unsigned char>(c))) {
            if (slot < 3 && digitsInSlot == 2) {
                ++slot;
                digitsInSlot = 0;
                scale = 1;
            }
            // The hours keep at most nine digits, so nothing overflows.
            if (digitsInSlot < 9) {
                *slots[slot] += (c - '0') * scale;
                scale *= 10;
            }
            // Counted even when the digit was dropped, so the limit for the hours holds to the end
            // of the text.
            ++digitsInSlot;
        } else if (IsFieldSeparator(c) || c != 0) {
            // Any other character ends a field, a minus sign too, so no field gets negative.
            // Separators in a row count as one, since the slot moves on only after a digit.
            if (digitsInSlot > 0) {
                ++slot;
                digitsInSlot = 0;
                scale = 1;
            }
        }
    }
    return fields;
}

} // namespace

CTimecode::CTimecode() : m_FrameRate(g_DefaultFrameRate) {}

int64_t CTimecode::Round499(double x)
{
    if (!std::isfinite(x))
        return 0;
    // An exact half goes towards zero: 2.5 gives 2 and 2.6 gives 3, and likewise below zero. The
    // slightly short 0.499 also absorbs the small errors of converting to frames and back.
    return x >= 0 ? SaturatingInt64(x + 0.499) : SaturatingInt64(x - 0.499);
}

int32_t CTimecode::NominalRate(double rate)
{
    if (!std::isfinite(rate) || rate < 1.0)
        return 1;
    if (rate > 100000.0)
        return 100000;
    // 29.97 becomes 30 and 23.976 becomes 24, while 25.5 stays 25. The limits above keep the
    // result usable as a divisor and within 32 bits.
    return static_cast<int32_t>(rate + 0.4);
}

double CTimecode::UsableRate() const
{
    // A rate below 1 (or not a number) would divide by zero further down.
    if (!std::isfinite(m_FrameRate) || m_FrameRate < 1.0)
        return 1.0;
    return m_FrameRate;
}

int CTimecode::SetMilliseconds(double ms)
{
    m_Time = std::isfinite(ms) ? SaturatingInt64(ms * 1000.0) : 0;
    return 0;
}

double CTimecode::GetMilliseconds() const
{
    return static_cast<double>(Round499(static_cast<double>(m_Time) / 1000.0));
}

int CTimecode::SetFrames(double frames)
{
    const int64_t whole = Round499(frames);
    // Frame 1 at 29.97 is stored as 33367 microseconds, which GetFrames turns back into 1.
    m_Time = Round499(static_cast<double>(whole) / UsableRate() * 1000000.0);
    return 0;
}

int64_t CTimecode::GetFrames() const
{
    return Round499(static_cast<double>(m_Time) / 1000000.0 * UsableRate());
}

int CTimecode::SetHMSF(int32_t hours, int32_t minutes, int32_t seconds, float frames)
{
    int result = 0;
    // A field out of range becomes 0 and the others still count, so the time is set even when the
    // result is -1.
    if (hours < 0 || hours > 23) { hours = 0; result = -1; }
    if (minutes < 0 || minutes > 59) { minutes = 0; result = -1; }
    if (seconds < 0 || seconds > 59) { seconds = 0; result = -1; }
    if (!std::isfinite(frames) || frames < 0) { frames = 0; result = -1; }
    else if (frames > UsableRate() + 0.1) result = -1;   // still used as given
    const int64_t wholeMs = ((static_cast<int64_t>(hours) * 60 + minutes) * 60 + seconds) * 1000;
    // Cut to whole milliseconds: one frame at 30 gives 33, which GetFrames still rounds to 1.
    const int64_t frameMs = SaturatingInt64(static_cast<double>(frames) * 1000.0 / UsableRate());
    m_Time = (wholeMs + frameMs) * 1000;
    return result;
}

int CTimecode::Parse(const char* text)
{
    const TimecodeFields f = ParseFields(text);
    auto clampInt = [](int64_t v) { return static_cast<int32_t>(v > 1000000000 ? 1000000000 : v); };
    return SetHMSF(clampInt(f.hours), clampInt(f.minutes), clampInt(f.seconds),
                   static_cast<float>(f.frames));
}

int CTimecode::ParseRelative(const char* text)
{
    const int result = Parse(text);
    m_Time -= m_DisplayOffset;
    // A text before the display offset gives the start, never a negative time.
    if (m_Time < 0)
        m_Time = 0;
    return result;
}

int CTimecode::ParseFrameCode(const char* text)
{
    TimecodeFields f = ParseFields(text);
    if (f.hours < 0 || f.hours > 23) f.hours = 0;
    if (f.minutes < 0 || f.minutes > 59) f.minutes = 0;
    if (f.seconds < 0 || f.seconds > 59) f.seconds = 0;
    if (f.frames < 0) f.frames = 0;
    // The text is counted at the nominal rate and the count then placed at the real one. At 29.97,
    // "00:00:01:00" is frame 30 and is stored as 1001001 microseconds, where Parse would store
    // 1000000.
    const int32_t nominal = NominalRate(m_FrameRate);
    const int64_t ms = ((f.hours * 60 + f.minutes) * 60 + f.seconds) * 1000
        + static_cast<int64_t>(static_cast<double>(f.frames) * 1000.0 / nominal);
    const int64_t count = Round499(static_cast<double>(ms) * 1000.0 / (1000000.0 / nominal));
    SetFrames(static_cast<double>(count));
    return 0;
}

void CTimecode::FormatFrames(int64_t frames, char* out) const
{
    const int64_t nominal = NominalRate(m_FrameRate);
    // At a rate of 25, 90061 frames are 1 hour with 61 left, shown as "01:00:02:11". A negative
    // count comes out as all zeros.
    int64_t hours = frames / (nominal * 3600);
    int64_t rest = frames - hours * nominal * 3600;
    if (rest < 0)
        rest = 0;
    if (hours > 23)
        hours %= 24;
    int64_t minutes = rest / (nominal * 60);
    rest -= minutes * nominal * 60;
    if (minutes >= 60)
        minutes = 0;
    int64_t seconds = rest / nominal;
    rest -= seconds * nominal;
    if (seconds >= 60)
        seconds = 0;
    int64_t frame = rest;
    if (frame < 0 || frame >= nominal)
        frame = 0;
    auto shown = [](int64_t v) { return static_cast<int>(v < 0 ? 0 : v); };
    char text[64];
    snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", shown(hours), shown(minutes), shown(seconds), shown(frame));
    // Callers hand 12 bytes; a frame count of more digits is cut, never overrun.
    const size_t n = strnlen(text, 11);
    memcpy(out, text, n);
    out[n] = 0;
}

int CTimecode::FormatClockText(char* out) const
{
    if (out == nullptr)
        return -1;
    const double nominal = NominalRate(m_FrameRate);
    const double t = static_cast<double>(m_Time + m_DisplayOffset);
    // Dividing by the nominal rate shows clock time: an hour at 29.97 reads "01:00:00:00".
    FormatFrames(Round499(t / (1000000.0 / nominal)), out);
    return 0;
}

int CTimecode::FormatText(char* out) const
{
    if (out == nullptr)
        return -1;
    const double t = static_cast<double>(m_Time + m_DisplayOffset);
    // Dividing by the real rate shows the frame's number: the same hour is 107892 frames and reads
    // "00:59:56:12".
    FormatFrames(Round499(t / (1000000.0 / UsableRate())), out);
    return 0;
}

int CTimecode::FormatClock(CString* out) const
{
    if (out == nullptr)
        return -1;
    char text[16];
    FormatClockText(text);
    *out = text;
    return 0;
}

int CTimecode::Format(CString* out) const
{
    if (out == nullptr)
        return -1;
    char text[16];
    FormatText(text);
    *out = text;
    return 0;
}

bool CTimecode::IsTimecodeText(const char* text, int minGroups)
{
    std::string s = text ? text : "";
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    int groups = 1;
    int digits = 0;
    for (const char c : s) {
        if (isdigit(static_cast<unsigned char>(c))) {
            ++digits;
            // The first group may have any number of digits, later ones two at most: "100:5"
            // passes and "1:234" does not.
            if (groups > 1 && digits > 2)
                return false;
        } else if ((c == ':' || c == ';' || c == '.') && digits > 0 && groups < 4) {
            ++groups;
            digits = 0;
        } else {
            return false;
        }
    }
    // The text must end in a digit, so "1:" fails; with minGroups 1 a plain number passes.
    return digits > 0 && groups >= minGroups;
}
