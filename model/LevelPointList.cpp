/*
 * Evaluates and edits a level curve, a list of owned points ordered by time with optional start
 * and end anchors. Lookups interpolate between neighbouring points or pick one near a time; edits
 * move the anchors, rescale times, cut out a range or replace the fades. The methods that walk the
 * points hold m_InnerLock, while those ending in Locked expect their caller to hold it.
 * Insertions, removals and ExtractRange raise the change counter; edits to times and values alone
 * do not.
 */
#include "model/LevelPointList.h"

#include "model/SaturatingCast.h"
#include "model/Timecode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// ScaleTimes, StretchTo and ExtractRange all convert through here, so their scaled times get the
// same offset.
int64_t MapTime(double value)
{
    return SaturatingInt64(value + 0.455555);
}

// Copies the source point first, so pin, fade tag and selection carry over; time, value and kind
// are then replaced. The list that receives the new point owns it.
CLevelPoint* MakePoint(const CLevelPoint& from, int64_t time, float value, uint8_t kind)
{
    CLevelPoint* point = new CLevelPoint(from);
    point->time = time;
    point->value = value;
    point->kind = kind;
    return point;
}

} // namespace

// The tolerance for FindNear: a frame of 40 ms would give 20.
double CLevelPointList::HalfFrameMs()
{
    CTimecode tc;
    tc.SetFrames(1);
    return tc.GetMilliseconds() * 0.5;
}

// A point exactly at the time gives its own value. Outside the curve the nearest end point's value
// holds, and an empty list gives 0.
float CLevelPointList::GetLevelAt(int64_t time) const
{
    CLightLockHolder hold(m_InnerLock);
    const size_t count = m_Items.size();
    // Counts the points earlier than time, which makes it the index of the first later one.
    size_t before = 0;
    for (const CLevelPoint* p : m_Items) {
        const int64_t t = p->time;
        if (t == time)
            return p->value;
        if (t > time)
            break;
        ++before;
    }
    if (count == 0)
        return 0.0f;
    if (before == 0)
        return m_Items.front()->value;
    if (before == count)
        return m_Items.back()->value;
    const CLevelPoint* prev = m_Items[before - 1];
    const CLevelPoint* next = m_Items[before];
    const float pv = prev->value;
    const float nv = next->value;
    if (pv == nv)
        return pv;
    const int64_t pt = prev->time;
    const int64_t nt = next->time;
    const double dt = static_cast<double>(nt - pt);
    if (dt <= 0)
        return nv;
    // sin(atan(slope)) per millisecond: steep curves rise at most 1 per ms.
    const float angle = static_cast<float>(atan(fabs(static_cast<double>(nv) - pv) / dt));
    // From 0 to 300 over 400 ms the slope is 0.75 and the step 0.6, so 100 ms after the first
    // point the level is 60. For gentle slopes the step is nearly the slope itself.
    const float step = static_cast<float>(sin(static_cast<double>(angle)));
    if (nv > pv)
        return static_cast<float>(pv + step * static_cast<double>(time - pt));
    // A falling curve is measured back from the later point: from 1 to 0 over 1000 ms, 250 ms in
    // gives about 0.75.
    return static_cast<float>(nv + step * static_cast<double>(nt - time));
}

// Works like GetLevelAt but moves the anchors to start and end as it meets them. It returns as
// soon as the level is known, so anchors further on keep their old times; SetAnchorTimes reaches
// them all.
float CLevelPointList::GetLevelAtAnchored(int64_t time, int64_t start, int64_t end)
{
    CLightLockHolder hold(m_InnerLock);
    const size_t count = m_Items.size();
    if (count == 0)
        return 0.0f;
    size_t before = 0;
    // Stands in for a previous point at the asked time with level 0, so a time before a first
    // point of positive value yields 0.
    int64_t prevTime = time;
    float prevValue = 0.0f;
    for (CLevelPoint* p : m_Items) {
        int64_t t = p->time;
        if (p->kind == LEVEL_POINT_START_ANCHOR) {
            p->time = start;
            t = start;
        } else if (p->kind == LEVEL_POINT_END_ANCHOR) {
            // An end of 0 leaves the stored time alone, yet the walk still treats the anchor as
            // being at 0.
            if (end != 0)
                p->time = end;
            t = end;
        }
        if (t == time)
            return p->value;
        if (t > time) {
            const float nv = p->value;
            const double dt = static_cast<double>(t - prevTime);
            if (dt <= 0 || nv == prevValue)
                return nv;
            // Only whole units of difference count. Between 0 and 0.5 the step is therefore 0, and
            // the level stays at the lower value until the next point is reached.
            const double diff = std::trunc(fabs(static_cast<double>(nv) - prevValue));
            const float angle = static_cast<float>(atan(diff / dt));
            const float step = static_cast<float>(sin(static_cast<double>(angle)));
            if (nv > prevValue)
                return static_cast<float>(prevValue + step * static_cast<double>(time - prevTime));
            return static_cast<float>(nv + step * static_cast<double>(t - time));
        }
        prevTime = t;
        prevValue = p->value;
        ++before;
    }
    return m_Items.back()->value;
}

// Takes the first point strictly closer than half a frame: with a half of 20, a point at 1000 is
// found from 981 to 1019. The list keeps ownership, so the pointer must not be used once the point
// has been removed.
CLevelPoint* CLevelPointList::FindNear(int64_t time) const
{
    const double half = HalfFrameMs();
    CLightLockHolder hold(m_InnerLock);
    for (CLevelPoint* p : m_Items) {
        const int64_t t = p->time;
        if (fabs(static_cast<double>(t - time)) < half)
            return p;
    }
    return nullptr;
}

bool CLevelPointList::GetValueNear(int64_t time, float* value) const
{
    const CLevelPoint* p = FindNear(time);
    if (p == nullptr)
        return false;
    if (value != nullptr)
        *value = p->value;
    return true;
}

// Looks for the first point strictly later than time and falls back to the last point when there
// is none. An empty list gives index 0 and value 0, so callers needing the difference must check
// for it.
int CLevelPointList::GetPointAfter(int64_t time, int32_t* index, float* value) const
{
    CLightLockHolder hold(m_InnerLock);
    int32_t foundIndex = 0;
    float foundValue = 0.0f;
    if (!m_Items.empty()) {
        foundIndex = static_cast<int32_t>(m_Items.size()) - 1;
        foundValue = m_Items.back()->value;
        for (size_t i = 0; i < m_Items.size(); ++i) {
            if (m_Items[i]->time > time) {
                foundIndex = static_cast<int32_t>(i);
                foundValue = m_Items[i]->value;
                break;
            }
        }
    }
    if (index != nullptr)
        *index = foundIndex;
    if (value != nullptr)
        *value = foundValue;
    return 0;
}

// Keeps the last point strictly earlier than time. With none, index and value are both 0, even if
// the first point has another value.
int CLevelPointList::GetPointBefore(int64_t time, int32_t* index, float* value) const
{
    CLightLockHolder hold(m_InnerLock);
    int32_t foundIndex = 0;
    float foundValue = 0.0f;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        if (m_Items[i]->time < time) {
            foundIndex = static_cast<int32_t>(i);
            foundValue = m_Items[i]->value;
        } else {
            break;
        }
    }
    if (index != nullptr)
        *index = foundIndex;
    if (value != nullptr)
        *value = foundValue;
    return 0;
}

// The list takes over the point; the result is that of InsertSortedLocked.
int32_t CLevelPointList::InsertSorted(CLevelPoint* point)
{
    CLightLockHolder hold(m_InnerLock);
    return InsertSortedLocked(point);
}

int32_t CLevelPointList::InsertSortedLocked(CLevelPoint* point)
{
    const int64_t t = point->time;
    for (size_t i = 0; i < m_Items.size(); ++i) {
        // A new point goes before others of the same time and never behind the end anchor. With
        // points at 0 and 100 and an end anchor at 200, both 150 and 250 land at index 2.
        // Appending at the back returns -1 instead of an index.
        if (m_Items[i]->time >= t || m_Items[i]->kind == LEVEL_POINT_END_ANCHOR) {
            m_Items.insert(m_Items.begin() + static_cast<ptrdiff_t>(i), point);
            ++m_ChangeCounter;
            return static_cast<int32_t>(i);
        }
    }
    m_Items.push_back(point);
    ++m_ChangeCounter;
    return -1;
}

// Deletes the points the test picks and keeps the rest in order. The caller must hold m_InnerLock.
void CLevelPointList::RemoveIfLocked(const std::function<bool(const CLevelPoint&)>& doomed)
{
    std::vector<CLevelPoint*> kept;
    kept.reserve(m_Items.size());
    for (CLevelPoint* p : m_Items) {
        if (doomed(*p))
            delete p;
        else
            kept.push_back(p);
    }
    // Compared before the swap, while m_Items still has its old size, so a call that removes
    // nothing leaves the counter alone.
    if (kept.size() != m_Items.size())
        ++m_ChangeCounter;
    m_Items.swap(kept);
}

bool CLevelPointList::RemoveAllButAnchors()
{
    CLightLockHolder hold(m_InnerLock);
    RemoveIfLocked([](const CLevelPoint& p) {
        return p.kind != LEVEL_POINT_START_ANCHOR && p.kind != LEVEL_POINT_END_ANCHOR;
    });
    return false;
}

// Removes plain points pinned to a fade whose fadeTag is 0, within the range with both ends
// included, or everywhere when range is null. Points with another tag stay. An empty list gives
// -1.
int CLevelPointList::RemoveFades(const CTimeRange64* range)
{
    CLightLockHolder hold(m_InnerLock);
    if (m_Items.empty())
        return -1;
    const bool whole = range == nullptr;
    const int64_t from = whole ? 0 : range->from;
    const int64_t to = whole ? 0 : range->to;
    auto inside = [&](const CLevelPoint& p) {
        const int64_t t = p.time;
        return whole || (from <= t && t <= to);
    };
    float fadeInMax = 0.0f, fadeOutMax = 0.0f;
    // The counts tell a fade with maximum 0 from no fade at all, so an anchor without a matching
    // fade keeps its value.
    int fadeIns = 0, fadeOuts = 0;
    for (const CLevelPoint* p : m_Items) {
        if (!inside(*p) || p->fadeTag != 0)
            continue;
        if (p->pin == LEVEL_PIN_FADE_IN) {
            fadeInMax = std::max(fadeInMax, static_cast<float>(p->value));
            ++fadeIns;
        } else if (p->pin == LEVEL_PIN_FADE_OUT) {
            fadeOutMax = std::max(fadeOutMax, static_cast<float>(p->value));
            ++fadeOuts;
        }
    }
    // Done before the removal so the curve keeps its full level: fade-in points of 0 and 80 leave
    // the start anchor at 80. The anchors change even when they lie outside the range.
    for (CLevelPoint* p : m_Items) {
        if (p->kind == LEVEL_POINT_START_ANCHOR && fadeIns > 0)
            p->value = fadeInMax;
        if (p->kind == LEVEL_POINT_END_ANCHOR && fadeOuts > 0)
            p->value = fadeOutMax;
    }
    RemoveIfLocked([&](const CLevelPoint& p) {
        return p.kind == LEVEL_POINT_PLAIN && p.pin != LEVEL_PIN_NONE && p.fadeTag == 0 && inside(p);
    });
    return 0;
}

// The points are not sorted again, so start and end must still enclose the others.
int CLevelPointList::SetAnchorTimes(int64_t start, int64_t end)
{
    CLightLockHolder hold(m_InnerLock);
    if (m_Items.empty())
        return -1;
    for (CLevelPoint* p : m_Items) {
        if (p->kind == LEVEL_POINT_START_ANCHOR)
            p->time = start;
        else if (p->kind == LEVEL_POINT_END_ANCHOR)
            p->time = end;
    }
    return 0;
}

int CLevelPointList::ScaleTimes(int64_t oldLength, int64_t newLength)
{
    if (oldLength == 0)
        return 0;
    CLightLockHolder hold(m_InnerLock);
    for (CLevelPoint* p : m_Items) {
        if (p->kind == LEVEL_POINT_END_ANCHOR) {
            // Set exactly rather than scaled, so the curve ends on newLength without a conversion
            // offset.
            p->time = newLength;
            continue;
        }
        const int64_t t = p->time;
        // Multiplied as doubles, since the product of two 64-bit times could overflow. For 1000 to
        // 2000, a time of 500 enters MapTime as 1000.
        p->time = MapTime(static_cast<double>(t) * static_cast<double>(newLength) / static_cast<double>(oldLength));
    }
    return 0;
}

// Resizes the curve without stretching its fades: fade-in points stay where they are, fade-out
// points keep their distance from the end, and other points are scaled.
int CLevelPointList::StretchTo(int64_t newLength)
{
    CLightLockHolder hold(m_InnerLock);
    int64_t s = 0, e = 0;
    for (const CLevelPoint* p : m_Items) {
        if (p->kind == LEVEL_POINT_START_ANCHOR)
            s = p->time;
        else if (p->kind == LEVEL_POINT_END_ANCHOR)
            e = p->time;
    }
    // Without an end anchor e stays 0, so a curve starting at 0 or later is left unchanged.
    const int64_t span = e - s;
    if (span <= 0)
        return 0;
    for (CLevelPoint* p : m_Items) {
        const int64_t t = p->time;
        // Tested before the kind. With a span of 1000 and a new length of 1500, a fade-out point
        // at 900 moves to 1500 - 100 = 1400.
        if (p->pin == LEVEL_PIN_FADE_OUT)
            p->time = newLength - (span - t);
        else if (p->pin == LEVEL_PIN_FADE_IN)
            continue;
        else if (p->kind == LEVEL_POINT_END_ANCHOR)
            p->time = newLength;
        else
            p->time = MapTime(static_cast<double>(t) * static_cast<double>(newLength) / static_cast<double>(span));
    }
    return 0;
}

// Maps the stretch of b ms from a onto d ms from c, in a new curve of length e. With a 200, b 100,
// c 50, d 200 and e 300, a point at 250 moves to 50 + 50 * 200 / 100 = 150, before MapTime's
// offset.
int CLevelPointList::ExtractRange(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e)
{
    if (b == 0)
        return 0;
    // Sampled from the old curve before it is rebuilt, and before the lock below, because
    // GetLevelAt takes that lock itself.
    const float l0 = GetLevelAt(a);
    const float l1 = GetLevelAt(a + b);
    CLightLockHolder hold(m_InnerLock);
    std::vector<CLevelPoint*> rebuilt;
    for (const CLevelPoint* p : m_Items) {
        if (p->kind == LEVEL_POINT_START_ANCHOR) {
            rebuilt.push_back(MakePoint(*p, 0, l0, LEVEL_POINT_START_ANCHOR));
            // Holds the first level flat from 0 to c; the branch for the end anchor does the same
            // from c + d to e.
            if (c > 0)
                rebuilt.push_back(MakePoint(*p, c, l0, LEVEL_POINT_PLAIN));
        } else if (p->kind == LEVEL_POINT_END_ANCHOR) {
            if (c + d < e)
                rebuilt.push_back(MakePoint(*p, c + d, l1, LEVEL_POINT_PLAIN));
            rebuilt.push_back(MakePoint(*p, e, l1, LEVEL_POINT_END_ANCHOR));
        } else {
            const int64_t t = p->time;
            const int64_t mapped = MapTime(static_cast<double>(c) + static_cast<double>(t - a) * static_cast<double>(d) / static_cast<double>(b));
            // Points on or beyond the borders are dropped, as the sampled levels take their place
            // there.
            if (c < mapped && mapped < c + d)
                rebuilt.push_back(MakePoint(*p, mapped, p->value, LEVEL_POINT_PLAIN));
        }
    }
    for (CLevelPoint* p : m_Items)
        delete p;
    m_Items.swap(rebuilt);
    ++m_ChangeCounter;
    return 0;
}

// Replaces any fade-in: startLevel holds until offset, then the curve rises to the clip level at
// offset + length. It returns -1, changing nothing, when the list is empty or the fade would reach
// the curve's end.
int CLevelPointList::SetFadeIn(int64_t length, int64_t offset, int32_t fadeTag, int32_t startLevel)
{
    CLightLockHolder hold(m_InnerLock);
    if (m_Items.empty())
        return -1;
    int64_t curveEnd = m_Items.front()->time;
    bool haveLevel = false;
    bool seenPlainPin = false;
    float clipLevel = 0.0f;
    for (const CLevelPoint* p : m_Items) {
        const int64_t t = p->time;
        if (t > curveEnd)
            curveEnd = t;
        // The clip level is the highest among the old fade-in points and the first unpinned point.
        // After a fade from 0 to 80 the start anchor holds 0, but the fade's end point still holds
        // 80, so a second call finds 80 again.
        bool candidate = p->pin == LEVEL_PIN_FADE_IN;
        if (p->pin == LEVEL_PIN_NONE && !seenPlainPin) {
            seenPlainPin = true;
            candidate = true;
        }
        if (candidate && (!haveLevel || p->value > clipLevel)) {
            clipLevel = p->value;
            haveLevel = true;
        }
    }
    const int64_t fadeEnd = offset + length;
    if (fadeEnd >= curveEnd)
        return -1;
    for (CLevelPoint* p : m_Items)
        if (p->kind == LEVEL_POINT_START_ANCHOR)
            p->value = static_cast<float>(startLevel);
    // Unpinned points under the new fade go too, as they would bend the ramp; anchors and fade-out
    // points stay.
    RemoveIfLocked([&](const CLevelPoint& p) {
        if (p.kind != LEVEL_POINT_PLAIN)
            return false;
        const int64_t t = p.time;
        return p.pin == LEVEL_PIN_FADE_IN || (p.pin == LEVEL_PIN_NONE && t <= fadeEnd);
    });
    CLevelPoint model;
    model.pin = LEVEL_PIN_FADE_IN;
    model.fadeTag = static_cast<uint8_t>(fadeTag);
    // Without an offset the start anchor already carries startLevel, so no extra point is needed.
    if (offset != 0)
        InsertSortedLocked(MakePoint(model, offset, static_cast<float>(startLevel), LEVEL_POINT_PLAIN));
    InsertSortedLocked(MakePoint(model, fadeEnd, clipLevel, LEVEL_POINT_PLAIN));
    return 0;
}

// The mirror of SetFadeIn, with offset and length counted back from the curve's end. For an end at
// 10000, length 1000 and offset 200, the level starts falling at 8800 and reaches endLevel at
// 9800.
int CLevelPointList::SetFadeOut(int64_t length, int64_t offset, int32_t fadeTag, int32_t endLevel)
{
    CLightLockHolder hold(m_InnerLock);
    if (m_Items.empty())
        return -1;
    int64_t curveEnd = m_Items.front()->time;
    bool haveLevel = false;
    bool seenPlainPin = false;
    float clipLevel = 0.0f;
    // Walked backwards so that the first unpinned point met is the last on the curve, normally the
    // end anchor.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it) {
        const CLevelPoint* p = *it;
        const int64_t t = p->time;
        if (t > curveEnd)
            curveEnd = t;
        bool candidate = p->pin == LEVEL_PIN_FADE_OUT;
        if (p->pin == LEVEL_PIN_NONE && !seenPlainPin) {
            seenPlainPin = true;
            candidate = true;
        }
        if (candidate && (!haveLevel || p->value > clipLevel)) {
            clipLevel = p->value;
            haveLevel = true;
        }
    }
    const int64_t span = offset + length;
    if (span >= curveEnd)
        return -1;
    const int64_t fadeStart = curveEnd - span;
    for (CLevelPoint* p : m_Items)
        if (p->kind == LEVEL_POINT_END_ANCHOR)
            p->value = static_cast<float>(endLevel);
    RemoveIfLocked([&](const CLevelPoint& p) {
        if (p.kind != LEVEL_POINT_PLAIN)
            return false;
        const int64_t t = p.time;
        return p.pin == LEVEL_PIN_FADE_OUT || (p.pin == LEVEL_PIN_NONE && t >= fadeStart);
    });
    CLevelPoint model;
    model.pin = LEVEL_PIN_FADE_OUT;
    model.fadeTag = static_cast<uint8_t>(fadeTag);
    if (offset != 0)
        InsertSortedLocked(MakePoint(model, curveEnd - offset, static_cast<float>(endLevel), LEVEL_POINT_PLAIN));
    InsertSortedLocked(MakePoint(model, fadeStart, clipLevel, LEVEL_POINT_PLAIN));
    return 0;
}

// Takes no lock here; CKeyGroup's assignment holds both outer locks around the same CopyItemsFrom
// call.
CLevelPointList& CLevelPointList::operator=(const CLevelPointList& source)
{
    CopyItemsFrom(source);
    return *this;
}
