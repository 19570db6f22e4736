// The level curve of a clip item, drawn over the clip and hit by the
// pointer: the audio items show their volume envelope this way, the DMX
// items their channel's values and the effect-curve items the keys of one
// effect parameter. Painting and hit tests read the points and write none.

#include "timeline/ComponentBase.h"

#include "app/ColorScheme.h"
#include "editing/LevelCommands.h"
#include "model/Timecode.h"
#include "timeline/EditState.h"
#include "timeline/ItemFonts.h"
#include "timeline/TimelinePanels.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Points and the curve are hit within this many pixels.
constexpr int kLevelHitPixels = 7;
constexpr int kPointRadius = 4;

bool IsAnchor(uint8_t kind) { return kind == LEVEL_POINT_START_ANCHOR || kind == LEVEL_POINT_END_ANCHOR; }

}  // namespace

// --- Geometry ---

double CComponentBase::LevelScale() { return LevelValueMax(m_Clip); }

// Pixels per frame of a point's time; drawing and the line's hit test share it, so the two agree.
// Outside compact mode the speed divides the zoom: at speed 2 the points stand half as far apart.
double CComponentBase::LevelXScale()
{
    if (m_Mode == 1) {
        // Compact items show the whole clip in their width.
        const int64_t frames = FrameOfMs(m_Clip.duration);
        // An item 200 pixels wide over 400 frames gives 0.5; a clip without frames counts as one
        // frame, which avoids a division by zero.
        return static_cast<double>(Width()) / static_cast<double>(frames > 0 ? frames : 1);
    }
    const double speed = m_Clip.speed > 0 ? static_cast<double>(m_Clip.speed) : 1.0;
    return m_PixelsPerFrame / speed;
}

// Appends one x per point in list order, so an index into the result is also an index into
// m_LevelPoints. The vectors are not cleared first. Values are read in the same pass under the
// lock and so belong to their xs; null leaves them out.
void CComponentBase::LevelPointXs(std::vector<int>* xs, std::vector<float>* values)
{
    const double scale = LevelXScale();
    // A running sum: the trimmed part moves the curve left, and what an anchor adds also applies
    // to the points listed after it. With 10 frames trimmed at scale 2 it starts at 1 - 20 = -19,
    // the start anchor makes it -17, and a later point at frame 30 lands on 60 - 17 = 43.
    double offset = 1 - static_cast<int>(static_cast<double>(FrameOfMs(m_Clip.trimIn)) * scale);
    const int64_t length = LevelCurveLength(m_Clip);
    CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
    for (int32_t i = 0; const CLevelPoint* p = m_Clip.m_LevelPoints.GetAt(i); ++i) {
        // The anchors are shown at the clip's ends wherever the list keeps
        // them; a paint writes nothing.
        int64_t t = p->time;
        if (p->kind == LEVEL_POINT_START_ANCHOR) {
            offset += 2;
            t = 0;
        } else if (p->kind == LEVEL_POINT_END_ANCHOR) {
            offset += m_LevelEndShift;
            t = length;
        }
        xs->push_back(static_cast<int>(static_cast<double>(FrameOfMs(static_cast<double>(t))) * scale + offset));
        if (values)
            values->push_back(p->value);
    }
}

// The curve's height: the body of a compact item, else the whole item.
static int CurveHeight(const CComponentBase& item)
{
    return item.m_Mode == 1 ? item.Height() - 13 : item.Height();
}

// Level 0 lies at the bottom and the maximum at y 0. With a curve height of 102 and a maximum of
// 200, level 50 gives 100 - 50 * 0.5 = 75.
int CComponentBase::LevelYOf(float value)
{
    const double a = CurveHeight(*this) - 2;
    return static_cast<int>(a - value * (a / LevelScale()));
}

double CComponentBase::LevelFromY(int y)
{
    // The inverse of LevelYOf, on the same height.
    const double a = CurveHeight(*this) - 2;
    if (a <= 0)
        return 0;
    // On a height of 102 with a maximum of 200, y 75 gives 25 * 200 / 100 = 50. Nothing is
    // clamped: a y above the item gives more than the maximum, one below the curve a negative
    // level.
    return (a - y) * LevelScale() / a;
}

// --- Drawing ---

int CComponentBase::DrawLevelCurve(CDC* dc)
{
    if (!m_LevelCurve || !dc || m_Clip.m_LevelPoints.GetCount() == 0)
        return 0;
    std::vector<int> xs;
    std::vector<float> values;
    LevelPointXs(&xs, &values);
    std::vector<uint8_t> selected, kinds;
    {
        CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
        for (int32_t i = 0; const CLevelPoint* p = m_Clip.m_LevelPoints.GetAt(i); ++i) {
            selected.push_back(p->selected);
            kinds.push_back(p->kind);
        }
    }
    // The list may change between the pass in LevelPointXs and the one above, as the lock is
    // released in between; the shortest length keeps the index inside all the vectors.
    const size_t count = std::min({xs.size(), selected.size(), kinds.size()});
    const bool compact = m_Mode == 1;
    std::vector<POINT> line(count);
    for (size_t i = 0; i < count; ++i)
        line[i] = POINT{xs[i] - m_LevelDrawShift, LevelYOf(values[i])};
    CPen* curvePen = GetItemPen(PS_SOLID, 1, compact ? COLOR_GRAYHI_TEXT : SFONDO_WINDOW_LOW);
    CPen* oldPen = dc->SelectObject(curvePen);
    if (count > 1)
        dc->Polyline(line.data(), static_cast<int>(count));
    if (!compact) {
        CBrush* oldBrush = dc->SelectObject(GetItemBrush(COLOR_FG_TEXT));
        const int w = Width();
        for (size_t i = 0; i < count; ++i) {
            // Ends at the first handle past the right edge, which relies on the points running
            // from left to right.
            if (line[i].x - 2 > w)
                break;
            dc->SelectObject(GetItemBrush(IsAnchor(kinds[i]) ? RGB(90, 255, 90) : COLOR_FG_TEXT));
            dc->SelectObject(selected[i] ? GetItemPen(PS_SOLID, 1, RGB(255, 90, 90)) : curvePen);
            dc->Ellipse(line[i].x - kPointRadius, line[i].y - kPointRadius, line[i].x + kPointRadius,
                        line[i].y + kPointRadius);
        }
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldPen);
    return 0;
}

// --- Hit tests and the info line ---

int CComponentBase::HitTestLevelPoint(UINT flags, int x, int y, float* value)
{
    if (!m_LevelCurve || m_Mode == 1 || m_Clip.m_LevelPoints.GetCount() == 0)
        return -1;
    std::vector<int> xs;
    std::vector<float> values;
    LevelPointXs(&xs, &values);
    int best = -1;
    int bestDistance = kLevelHitPixels;
    for (size_t i = 0; i < xs.size(); ++i) {
        const double dx = x - xs[i], dy = y - LevelYOf(values[i]);
        const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        // Distances are cut to whole pixels and <= lets the later point win a tie: 5.2 and 5.9
        // both count as 5, and the one further on in the list is taken.
        if (distance < kLevelHitPixels && distance <= bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    if (best >= 0 && value)
        *value = std::trunc(values[static_cast<size_t>(best)]);
    return best;
}

// Works out the curve's height at x from the two neighbouring points and compares it with y, so
// the distance is measured straight up or down, not to the nearest spot of the line.
bool CComponentBase::HitTestLevelLine(UINT flags, int x, int y, float* value, int64_t* time)
{
    if (!m_LevelCurve || m_Mode == 1 || m_Clip.m_LevelPoints.GetCount() < 2)
        return false;
    std::vector<int> xs;
    std::vector<float> values;
    LevelPointXs(&xs, &values);
    if (xs.size() < 2)
        return false;
    // The first loop ends on the last point at or left of x, the second, running backwards, on the
    // first point right of it. Before the first point both are 0 and past the last both are the
    // last index, so the curve counts as flat there.
    size_t left = 0, right = xs.size() - 1;
    for (size_t i = 0; i < xs.size(); ++i)
        if (xs[i] - 1 <= x)
            left = i;
    for (size_t i = xs.size(); i-- > 0;)
        if (xs[i] - 1 > x)
            right = i;
    const double f = xs[left] - 1, g = xs[right] - 1;
    const double a = CurveHeight(*this) - 2;
    const double unit = a / LevelScale();
    double curveY = a - values[right] * unit;
    // Straight interpolation: between (10, 80) and (50, 40) an x of 30 gives 80 + (40 - 80) * 20 /
    // 40 = 60.
    if (f != g && right > left) {
        const double yf = a - values[left] * unit;
        curveY = yf + (curveY - yf) * (x - f) / (g - f);
    }
    if (std::fabs(curveY - y) >= kLevelHitPixels)
        return false;
    if (value)
        *value = static_cast<float>(unit > 0 ? (a - curveY) / unit : 0);
    if (time) {
        const double scale = LevelXScale();
        // Undoes LevelPointXs for points after the start anchor, hence the + 2; the + 1 below
        // matches the pixel taken off f and g. Without trim at scale 2 the offset is 3, so x 42 is
        // frame 20.
        const double offset = 1 - static_cast<int>(static_cast<double>(FrameOfMs(m_Clip.trimIn)) * scale) + 2;
        *time = static_cast<int64_t>(MsOfFrame(static_cast<int>((x - offset + 1) / (scale > 0 ? scale : 1))));
    }
    return true;
}

static void FormatPointTime(int64_t ms, bool clock, char* out)
{
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(static_cast<double>(ms));
    if (clock)
        tc.FormatClockText(out);
    else
        tc.FormatText(out);
}

void CComponentBase::ShowLevelPointInfo(int index)
{
    if (!g_pTimelineTool)
        return;
    // Only the copying happens under the lock; the formatting and the panel call use the copies
    // after its release.
    int64_t t = 0;
    float value = 0;
    {
        CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
        const CLevelPoint* p = m_Clip.m_LevelPoints.GetAt(index);
        if (!p)
            return;
        t = p->time;
        value = p->value;
    }
    const bool clock = m_Clip.type == COMPONENT_EFFECTEDIT;
    char at[16] = {}, in[16] = {};
    FormatPointTime(t, clock, at);
    // Carries the point's time over to the timeline: start 5000 ms, trim 1000 ms and a point at
    // 3000 ms give 7000 ms.
    FormatPointTime(static_cast<int64_t>(m_Clip.start - m_Clip.trimIn) + t, clock, in);
    char values[96];
    std::snprintf(values, sizeof values, "%03d               %s  %s", static_cast<int>(value), at, in);
    g_pTimelineTool->SetInfoText("Level Value        Level Start        Timeline In    ", values);
}

void CComponentBase::ShowLevelValue(float value)
{
    if (!g_pTimelineTool)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(value));
    g_pTimelineTool->SetInfoText("Level Value", text);
}

int CComponentBase::CountSelectedLevelPoints()
{
    int count = 0;
    CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
    for (int32_t i = 0; const CLevelPoint* p = m_Clip.m_LevelPoints.GetAt(i); ++i)
        if (p->selected)
            ++count;
    return count;
}

void CComponentBase::ClearLevelSelection()
{
    if (!m_LevelCurve)
        return;
    // "Select All Values" keeps the audio handles selected across presses.
    if (m_Clip.type == COMPONENT_AUDIO && g_DragContext.globalLevelEdit)
        return;
    // Noted so that a call that clears no point causes no repaint, and so that Invalidate runs
    // after the lock is released.
    bool cleared = false;
    {
        CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
        for (int32_t i = 0; CLevelPoint* p = m_Clip.m_LevelPoints.GetAt(i); ++i)
            if (p->selected) {
                p->selected = 0;
                cleared = true;
            }
    }
    if (cleared)
        Invalidate();
}
