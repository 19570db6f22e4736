/*
 * Works out the values that level points may take and applies editing commands to them. A command
 * walks a clip's points under the point list's lock, NewValue computes each new value within the
 * clip's range, and the return value reports real changes only. The functions that take a clip
 * list lock that list first and each clip's points second, and other code that needs both locks
 * must keep this order.
 */
#include "editing/LevelCommands.h"

#include <algorithm>
#include <cmath>

float LevelValueMax(const CComponent& clip)
{
    if (clip.type == COMPONENT_DMX)
        return kDmxValueMax;
    return clip.levelScale > 0 ? clip.levelScale : 100.0f;
}

float LevelInversionValue(const CComponent& clip)
{
    return clip.type == COMPONENT_DMX ? kDmxValueMax : kDefaultAudioLevel;
}

float LevelDefaultValue(const CComponent& clip) { return clip.type == COMPONENT_DMX ? 0.0f : kDefaultAudioLevel; }

// The casts drop fractions of a millisecond. When the source duration is unknown, a trimIn of 2000
// and a duration of 5000 give a curve length of 7000.
int64_t LevelCurveLength(const CComponent& clip)
{
    switch (clip.type) {
    case COMPONENT_DMX: return static_cast<int64_t>(clip.stop - clip.start);
    case COMPONENT_EFFECTEDIT: return clip.GetAvailableTimelineLength();
    default:
        // The envelope runs over the whole media; a clip that does not know
        // its media's length spans what it uses of it.
        return static_cast<int64_t>(clip.sourceDuration > 0 ? clip.sourceDuration : clip.trimIn + clip.duration);
    }
}

namespace {

bool IsAnchor(const CLevelPoint& p) { return p.kind == LEVEL_POINT_START_ANCHOR || p.kind == LEVEL_POINT_END_ANCHOR; }

// The new value of a selected point, or the old one for a command that
// does not set values.
float NewValue(const CComponent& clip, LevelCommand command, float old, float value)
{
    const float top = LevelValueMax(clip);
    switch (command) {
    case LEVEL_SET_MIN: return 0.0f;
    case LEVEL_SET_DEFAULT: return std::min(kDefaultAudioLevel, top);
    case LEVEL_INVERT: {
        // The mirror level is capped at the clip's top, so a scale of 50 turns 20 into 30. With
        // the usual 80, a level of 30 becomes 50, while 100 would give -20 and is held at 0;
        // inverting again then gives 80, not 100.
        const float m = std::min(LevelInversionValue(clip), top);
        return std::clamp(m - old, 0.0f, m);
    }
    case LEVEL_UP: return std::clamp(old + 1.0f, 0.0f, top);
    case LEVEL_DOWN: return std::clamp(old - 1.0f, 0.0f, top);
    case LEVEL_SET_VALUE: return std::clamp(value, 0.0f, top);
    default: return old;
    }
}

}  // namespace

bool ApplyLevelCommand(CComponent* clip, LevelCommand command, float value)
{
    if (!clip)
        return false;
    CLevelPointList& points = clip->m_LevelPoints;
    CLightLockHolder hold(points.m_OuterLock);
    bool changed = false;
    // Runs from the last point down, so that RemoveAt does not shift points that are still to be
    // visited.
    for (int32_t i = points.GetCount() - 1; i >= 0; --i) {
        CLevelPoint* p = points.GetAt(i);
        if (!p)
            continue;
        // Handled before the selection test because clearing reaches unselected points too.
        // Anchors stay in the list and only have their value reset, since they mark the ends of
        // the curve.
        if (command == LEVEL_CLEAR_ALL) {
            if (!IsAnchor(*p)) {
                points.RemoveAt(i);
                changed = true;
            } else if (p->value != LevelDefaultValue(*clip)) {
                p->value = LevelDefaultValue(*clip);
                changed = true;
            }
            continue;
        }
        if (!p->selected)
            continue;
        if (command == LEVEL_DELETE_SELECTED) {
            if (!IsAnchor(*p)) {
                points.RemoveAt(i);
                changed = true;
            }
            continue;
        }
        const float next = NewValue(*clip, command, p->value, value);
        // A point already at its limit, such as one at the top when nudged up, keeps its value and
        // does not count as a change.
        if (next != p->value) {
            p->value = next;
            changed = true;
        }
    }
    return changed;
}

int ApplyLevelCommand(CComponentList* clips, LevelCommand command, float value)
{
    if (!clips)
        return 0;
    int changed = 0;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i)
        if (ApplyLevelCommand(clip, command, value))
            ++changed;
    return changed;
}

bool AnyLevelPointSelected(const CComponentList* clips)
{
    if (!clips)
        return false;
    CLightLockHolder hold(clips->m_OuterLock);
    for (int32_t i = 0; const CComponent* clip = clips->GetAt(i); ++i) {
        CLightLockHolder points(clip->m_LevelPoints.m_OuterLock);
        for (int32_t k = 0; const CLevelPoint* p = clip->m_LevelPoints.GetAt(k); ++k)
            if (p->selected)
                return true;
    }
    return false;
}

void CopyEnvelopeRefitted(const CComponent& from, CComponent* to)
{
    if (!to || &from == to)
        return;
    const int64_t fromLength = LevelCurveLength(from);
    const int64_t toLength = LevelCurveLength(*to);
    CLightLockHolder hold(to->m_LevelPoints.m_OuterLock);
    to->m_LevelPoints = from.m_LevelPoints;
    // A curve going from 10000 ms to 5000 ms moves a point at 4000 to 2000. A source length of
    // zero gives no ratio to scale by, so scaling is skipped; the anchors are still set afterwards
    // in either case.
    if (fromLength > 0 && fromLength != toLength)
        to->m_LevelPoints.ScaleTimes(fromLength, toLength);
    to->m_LevelPoints.SetAnchorTimes(0, toLength);
}

// An answer of 1 gives channel 0 and 512 gives 511; 0 and 600 are pulled to the nearest end, 0 and
// 511.
int32_t DmxChannelFromAnswer(int answer) { return std::clamp(answer - 1, 0, kDmxChannelMax); }
