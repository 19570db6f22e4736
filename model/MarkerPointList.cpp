/*
 * Keeps markers in time order for stepping, lookup and dragging, and turns them into text and
 * back. Methods that walk or change the items hold m_InnerLock while they do so, and edits raise
 * m_ChangeCounter so that a change can be noticed. The stepping methods rely on the items being
 * sorted by time, which InsertSorted maintains, while ImportText keeps the order of its file.
 * Import reads through a small line reader that can take lines back, because the end of one block
 * may only show in the lines after it.
 */
#include "model/MarkerPointList.h"

#include "model/RecordText.h"
#include "model/Timecode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxLine = 1500;

// Turns milliseconds into a frame number, so that times falling within one frame compare as equal.
int64_t FrameOf(int64_t ms)
{
    CTimecode tc;
    tc.SetMilliseconds(static_cast<double>(ms));
    return tc.GetFrames();
}

// Reads the leading number and holds it within 32 bits: "3000000000" gives 2147483647. Text
// without a number gives 0, as strtoll does.
int32_t ParseInt32(const char* text)
{
    errno = 0;
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return static_cast<int32_t>(value);
}

void StripLineEnd(std::string& line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
}

// Lines of up to 1500 bytes; a longer line comes in pieces. Lines looked at
// ahead are handed out again, last pushed first.
class LineReader {
public:
    explicit LineReader(FILE* stream) : m_Stream(stream) {}
    bool Next(std::string& line)
    {
        if (!m_Pushed.empty()) {
            line = m_Pushed.back();
            m_Pushed.pop_back();
            return true;
        }
        // The extra byte is for the terminating zero, as fgets stores at most one byte less than
        // the size it is given. The line end stays in the text, so callers strip it.
        char buffer[kMaxLine + 1];
        if (fgets(buffer, sizeof buffer, m_Stream) == nullptr)
            return false;
        line = buffer;
        return true;
    }
    void PushBack(const std::string& line) { m_Pushed.push_back(line); }
private:
    FILE* m_Stream;
    std::vector<std::string> m_Pushed;
};

// A block starts on a line that is the start mark alone: a name that holds
// the mark among other text is a name.
bool IsStartLine(std::string line)
{
    // The line is taken by value, so trimming it here leaves the caller's text whole for use as a
    // name.
    StripLineEnd(line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    return line == "#MARKER_START";
}

// "hh:mm:ss:ff": the line an export writes between the time and the name.
bool IsTimecodeLine(std::string line)
{
    StripLineEnd(line);
    // Two digits four times and three colons make 11 characters. Only the shape is tested, so
    // "99:99:99:99" passes too.
    if (line.size() != 11)
        return false;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool colon = i == 2 || i == 5 || i == 8;
        if (colon ? line[i] != ':' : (line[i] < '0' || line[i] > '9'))
            return false;
    }
    return true;
}

} // namespace

// Finds the first marker strictly later than time. Past the last marker the answer is the last
// one's time, even though that is not later, and an empty list gives time back. With markers at
// 1000 and 2000, 1000 gives 2000 and 2500 also gives 2000.
int CMarkerPointList::GetNextTime(int64_t time, int64_t* next) const
{
    CLightLockHolder hold(m_InnerLock);
    int64_t answer = time;
    if (!m_Items.empty()) {
        answer = m_Items.back()->time;
        for (const CMarkerPoint* m : m_Items) {
            const int64_t t = m->time;
            if (t > time) {
                answer = t;
                break;
            }
        }
    }
    if (next != nullptr)
        *next = answer;
    return 0;
}

// The loop runs to the end and keeps the last earlier marker, which is the nearest one in a sorted
// list. Without an earlier marker time itself comes back: with markers at 1000 and 2000, 1500
// gives 1000 and 500 gives 500.
int CMarkerPointList::GetPrevTime(int64_t time, int64_t* prev) const
{
    CLightLockHolder hold(m_InnerLock);
    int64_t answer = time;
    for (const CMarkerPoint* m : m_Items) {
        const int64_t t = m->time;
        if (t < time)
            answer = t;
    }
    if (prev != nullptr)
        *prev = answer;
    return 0;
}

// Puts the marker before the first one that is not earlier, so a newcomer goes ahead of markers
// with an equal time. The list keeps the pointer and RemoveByNumber deletes it, so it must come
// from new. The result is the index, or -1 when the marker went to the end, which is no failure:
// with 1000 and 2000 in the list, 1500 returns 1 and 3000 returns -1.
int32_t CMarkerPointList::InsertSorted(CMarkerPoint* marker)
{
    CLightLockHolder hold(m_InnerLock);
    const int64_t t = marker->time;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i]->time >= t) {
            m_Items.insert(m_Items.begin() + static_cast<ptrdiff_t>(i), marker);
            ++m_ChangeCounter;
            return static_cast<int32_t>(i);
        }
    }
    m_Items.push_back(marker);
    ++m_ChangeCounter;
    return -1;
}

CMarkerPoint* CMarkerPointList::FindAtTime(int64_t time) const
{
    const int64_t frame = FrameOf(time);
    CLightLockHolder hold(m_InnerLock);
    for (CMarkerPoint* m : m_Items)
        if (FrameOf(m->time) == frame)
            return m;
    return nullptr;
}

// Takes out the first marker with this number; later ones that share it stay. The marker is
// unlinked under the lock and deleted after the lock is released.
bool CMarkerPointList::RemoveByNumber(int32_t number)
{
    CMarkerPoint* doomed = nullptr;
    {
        CLightLockHolder hold(m_InnerLock);
        for (size_t i = 0; i < m_Items.size(); ++i) {
            if (m_Items[i]->number == number) {
                doomed = m_Items[i];
                m_Items.erase(m_Items.begin() + static_cast<ptrdiff_t>(i));
                ++m_ChangeCounter;
                break;
            }
        }
    }
    delete doomed;
    return doomed != nullptr;
}

double ClampSelectionDelta(const std::vector<double>& times, const std::vector<uint8_t>& selected, double delta,
                           double lowest, double highest, double gap)
{
    // Limits this wide leave delta unchanged when nothing is selected.
    double least = -1e300, most = 1e300;
    const size_t count = std::min(times.size(), selected.size());
    for (size_t i = 0; i < count; ++i) {
        if (!selected[i])
            continue;
        double lo = lowest, hi = highest;
        // The search runs outwards from i and skips selected neighbours, since they move along. It
        // expects times in ascending order.
        for (size_t j = i; j-- > 0;)
            if (!selected[j]) {
                lo = times[j] + gap;
                break;
            }
        for (size_t j = i + 1; j < count; ++j)
            if (!selected[j]) {
                hi = times[j] - gap;
                break;
            }
        least = std::max(least, lo - times[i]);
        most = std::min(most, hi - times[i]);
    }
    // The tightest limits of all selected markers apply to the whole block. With times 10, 20, 30,
    // the middle one selected, gap 1 and bounds wide enough, the range is -9 to 9, so a delta of
    // 15 becomes 9. If the limits cross, the lower one wins, as it is applied last.
    return std::max(std::min(delta, most), least);
}

bool SameMarkerTimes(const CMarkerPointList& a, const CMarkerPointList& b)
{
    // Both lists stay locked for the whole comparison, so the counts and the items belong
    // together.
    CLightLockHolder holdA(a.m_OuterLock);
    CLightLockHolder holdB(b.m_OuterLock);
    if (a.GetCount() != b.GetCount())
        return false;
    for (int32_t i = 0; i < a.GetCount(); ++i) {
        const CMarkerPoint* x = a.GetAt(i);
        const CMarkerPoint* y = b.GetAt(i);
        if ((x == nullptr) != (y == nullptr) || (x != nullptr && x->time != y->time))
            return false;
    }
    return true;
}

int32_t CMarkerPointList::GetMaxNumber() const
{
    CLightLockHolder hold(m_InnerLock);
    // Starting at 0 means an empty list, or one with only negative numbers, answers 0.
    int32_t highest = 0;
    for (const CMarkerPoint* m : m_Items)
        if (m->number > highest)
            highest = m->number;
    return highest;
}

int CMarkerPointList::ExportText(FILE* stream) const
{
    if (stream == nullptr)
        return -1;
    CLightLockHolder hold(m_InnerLock);
    int result = 0;
    for (const CMarkerPoint* m : m_Items) {
        CTimecode tc;
        tc.SetMilliseconds(static_cast<double>(m->time));
        char timecode[16];
        tc.FormatClockText(timecode);
        // Times are written as their low 32 bits, signed, as the format has it.
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(m->time)));
        // A name is one line: a line break in it would end it early.
        std::string name = RECORD_TEXT(m->name);
        for (char& c : name)
            if (c == '\r' || c == '\n')
                c = ' ';
        char block[1000];
        const int n = snprintf(block, sizeof block, "#MARKER_START\r\n%04d\r\n%010d\r\n%s\r\n%s\r\n",
                               static_cast<int>(m->number), static_cast<int>(low), timecode, name.c_str());
        // A failed write is remembered but the loop goes on, so the remaining markers are still
        // tried.
        if (n < 0 || fwrite(block, 1, static_cast<size_t>(n), stream) != static_cast<size_t>(n))
            result = -1;
    }
    return result;
}

int CMarkerPointList::ImportText(FILE* stream)
{
    if (stream == nullptr)
        return -1;
    // Import replaces the old markers, and they are gone even if the stream turns out to hold no
    // block. Only a null stream leaves the list alone.
    RemoveAll();
    CLightLockHolder hold(m_InnerLock);
    LineReader reader(stream);
    std::string line;
    while (reader.Next(line)) {
        if (!IsStartLine(line))
            continue;
        std::string numberLine, timeLine, nameLine;
        if (!reader.Next(numberLine) || !reader.Next(timeLine) || !reader.Next(nameLine))
            break;
        // An exported file has the timecode between the time and the name;
        // the scene-change files go straight to the name. A block cut after
        // its timecode has no name line and makes no marker.
        if (IsTimecodeLine(nameLine)) {
            std::string after;
            if (!reader.Next(after))
                break;
            // A start mark there begins the next block only when a number
            // follows it; before another start mark or the file's end it is
            // the name of a marker called so.
            if (IsStartLine(after)) {
                std::string following;
                const bool more = reader.Next(following);
                // The line read last goes back first. If the start mark is pushed back too, it
                // comes out ahead of the number line and the outer loop sees the next block whole.
                if (more)
                    reader.PushBack(following);
                if (more && !IsStartLine(following)) {
                    reader.PushBack(after);
                    continue;
                }
            }
            nameLine = after;
        }
        StripLineEnd(nameLine);
        CMarkerPoint* marker = new (std::nothrow) CMarkerPoint;
        if (marker == nullptr)
            break;
        marker->number = ParseInt32(numberLine.c_str());
        marker->time = static_cast<int64_t>(ParseInt32(timeLine.c_str()));
        SetRecordText(marker->name, sizeof marker->name, nameLine.c_str());
        m_Items.push_back(marker);
    }
    ++m_ChangeCounter;
    return 0;
}

int CMarkerPointList::WriteChapterList(FILE* stream) const
{
    if (stream == nullptr)
        return -1;
    std::string line;
    {
        CLightLockHolder hold(m_InnerLock);
        for (size_t i = 0; i < m_Items.size(); ++i) {
            int64_t t = m_Items[i]->time;
            if (t < 0)
                t = 0;
            // Each step takes the larger unit out of what is left: 3725042 ms is 1 hour, 2
            // minutes, 5 seconds and 42 ms, written as 01:02:05.042.
            const int64_t hours = t / 3600000;
            t -= hours * 3600000;
            const int64_t minutes = t / 60000;
            t -= minutes * 60000;
            const int64_t seconds = t / 1000;
            t -= seconds * 1000;
            char entry[64];
            snprintf(entry, sizeof entry, "%s%02lld:%02lld:%02lld.%03lld", i == 0 ? "" : ",",
                     static_cast<long long>(hours), static_cast<long long>(minutes),
                     static_cast<long long>(seconds), static_cast<long long>(t));
            line += entry;
        }
    }
    // An empty list still writes this line end. The stream is written after the lock is released,
    // from the finished text.
    line += "\r\n";
    return fwrite(line.data(), 1, line.size(), stream) == line.size() ? 0 : -1;
}

CMarkerPointList& CMarkerPointList::operator=(const CMarkerPointList& source)
{
    CopyItemsFrom(source);
    return *this;
}
