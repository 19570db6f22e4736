// The level curve's share of a clip item's mouse input: points selected,
// dragged from where they were at the press, added and removed by double
// clicks, and written to the project when the user changed them. The item
// tells the editor view, which keeps the undo entry and tells the kernel.

#include "timeline/ComponentBase.h"

#include "app/CursorSet.h"
#include "editing/LevelCommands.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool KeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

bool IsAnchor(uint8_t kind) { return kind == LEVEL_POINT_START_ANCHOR || kind == LEVEL_POINT_END_ANCHOR; }

}  // namespace

// --- The mouse ---

bool CComponentBase::LevelRButtonDown(UINT flags, int x, int y)
{
    if (!m_LevelCurve || m_SelState <= 0 || m_Mode != 0)
        return false;
    if (HitTestLevelPoint(flags, x, y, nullptr) >= 0 || !HitTestLevelLine(flags, x, y, nullptr, nullptr))
        return false;
    ::SetCursor(g_hLevelLineCursor);
    return true;
}

bool CComponentBase::LevelLButtonDown(UINT flags, int x, int y)
{
    if (!m_LevelCurve)
        return false;
    const bool ctrl = (flags & MK_CONTROL) || KeyDown(VK_CONTROL);
    const bool shift = (flags & MK_SHIFT) || KeyDown(VK_SHIFT);
    float value = 0;
    int64_t time = 0;
    const int hit = m_SelState > 0 && m_Mode == 0 ? HitTestLevelPoint(flags, x, y, &value) : -1;
    const bool onLine = hit < 0 && m_SelState > 0 && m_Mode == 0 && HitTestLevelLine(flags, x, y, &value, &time);
    if (hit < 0 && !onLine) {
        if (!ctrl)
            ClearLevelSelection();
        return false;
    }
    CDragContext& drag = g_DragContext;
    if (onLine) {
        drag.lineHover = 1;
        // Shift on an effect curve takes the segment under the pointer.
        if (m_Clip.type == COMPONENT_EFFECTEDIT && shift) {
            ::SetCursor(g_hKeyPointCursor);
            SelectLevelSegment(time, x, y);
        } else {
            ::SetCursor(g_hLevelLineCursor);
        }
        Invalidate();
        return true;
    }
    drag.pointHover = 1;
    // A Shift range runs between two points of this clip only.
    if (CountSelectedLevelPoints() == 0 || drag.anchorPointClipId != m_Clip.id) {
        drag.anchorPoint = hit;
        drag.anchorPointClipId = m_Clip.id;
    }
    {
        CLevelPointList& points = m_Clip.m_LevelPoints;
        CLightLockHolder hold(points.m_OuterLock);
        CLevelPoint* pressed = points.GetAt(hit);
        if (!pressed)
            return false;
        if (!ctrl && !shift && !pressed->selected)
            for (int32_t i = 0; CLevelPoint* p = points.GetAt(i); ++i)
                p->selected = 0;
        if (shift) {
            const int from = std::min(drag.anchorPoint, hit), to = std::max(drag.anchorPoint, hit);
            for (int32_t i = std::max(from, 0); i <= to; ++i)
                if (CLevelPoint* p = points.GetAt(i))
                    p->selected = 1;
        }
        pressed->selected = 1;
    }
    StartLevelDrag(x, y);
    ::SetCursor(g_hLevelPointCursor);
    Invalidate();
    return true;
}

void CComponentBase::StartLevelDrag(int x, int y)
{
    CDragContext& drag = g_DragContext;
    g_MarkerSnapshot = m_Clip;
    drag.levelClipId = m_Clip.id;
    drag.anchorFrame = drag.currentFrame = static_cast<double>(FrameFromX(x));
    drag.pressValue = drag.currentValue = LevelFromY(y);
    drag.pressX = x;
    drag.pressY = y;
    PostCommand(ID_LEVEL_STARTMOVE, TRUE);
}

void CComponentBase::SelectLevelSegment(int64_t time, int x, int y)
{
    int32_t after = 0, before = 0;
    {
        CLevelPointList& points = m_Clip.m_LevelPoints;
        CLightLockHolder hold(points.m_OuterLock);
        for (int32_t i = 0; CLevelPoint* p = points.GetAt(i); ++i)
            p->selected = 0;
        points.GetPointAfter(time, &after, nullptr);
        points.GetPointBefore(time, &before, nullptr);
        if (after == before)
            return;
        for (const int32_t i : {before, after})
            if (CLevelPoint* p = points.GetAt(i))
                p->selected = 1;
    }
    g_DragContext.anchorPoint = before;
    g_DragContext.anchorPointClipId = m_Clip.id;
    StartLevelDrag(x, y);
}

bool CComponentBase::LevelMouseMove(UINT flags, int x, int y)
{
    if (!m_LevelCurve)
        return false;
    CDragContext& drag = g_DragContext;
    const int state = g_EditState;
    if (state == EDIT_STATE_LEVEL_DRAG) {
        // Only the item that owns the drag follows the pointer.
        if (m_Clip.id != drag.levelClipId)
            return true;
        drag.currentFrame = static_cast<double>(FrameFromX(x));
        drag.currentValue = LevelFromY(y);
        PostCommand(ID_LEVEL_UPDATEMOVE, TRUE);
        g_MarkerSnapshot = m_Clip;
        const int hit = HitTestLevelPoint(flags, x, y, nullptr);
        if (hit >= 0)
            ShowLevelPointInfo(hit);
        Invalidate();
        return true;
    }
    if (state != EDIT_STATE_IDLE || m_SelState <= 0 || m_Mode != 0)
        return false;
    float value = 0;
    const int hit = HitTestLevelPoint(flags, x, y, &value);
    if (hit >= 0) {
        drag.pointHover = 1;
        drag.lineHover = 0;
        ::SetCursor(g_hLevelPointCursor);
        ShowLevelPointInfo(hit);
        return true;
    }
    drag.pointHover = 0;
    if (HitTestLevelLine(flags, x, y, &value, nullptr)) {
        drag.lineHover = 1;
        const bool segment = m_Clip.type == COMPONENT_EFFECTEDIT && ((flags & MK_SHIFT) || KeyDown(VK_SHIFT));
        ::SetCursor(segment ? g_hKeyPointCursor : g_hLevelLineCursor);
        ShowLevelValue(value);
        return true;
    }
    drag.lineHover = 0;
    return false;
}

void CComponentBase::LevelLButtonUp(UINT flags, int x, int y)
{
    if (!m_LevelCurve)
        return;
    if (g_EditState == EDIT_STATE_LEVEL_DRAG && m_Clip.id == g_DragContext.levelClipId) {
        g_MarkerSnapshot = m_Clip;
        PostCommand(ID_LEVEL_ENDMOVE, TRUE);
    }
    if (m_SelState > 0 && m_Mode == 0) {
        if (HitTestLevelPoint(flags, x, y, nullptr) >= 0)
            ::SetCursor(g_hLevelPointCursor);
        else if (HitTestLevelLine(flags, x, y, nullptr, nullptr))
            ::SetCursor(g_hLevelLineCursor);
    }
}

bool CComponentBase::LevelLButtonDblClk(UINT flags, int x, int y)
{
    if (!m_LevelCurve || m_SelState <= 0 || m_Mode != 0)
        return false;
    float value = 0;
    int64_t time = 0;
    const int hit = HitTestLevelPoint(flags, x, y, &value);
    if (hit < 0 && !HitTestLevelLine(flags, x, y, &value, &time))
        return false;
    CLevelPointList& points = m_Clip.m_LevelPoints;
    if (hit >= 0) {
        ::SetCursor(g_hLevelPointCursor);
        PostCommand(ID_LEVEL_STARTREMOVEPOINT, TRUE);
        bool removed = false;
        {
            CLightLockHolder hold(points.m_OuterLock);
            const CLevelPoint* p = points.GetAt(hit);
            removed = p && !IsAnchor(p->kind) && points.RemoveAt(hit);
        }
        // The anchors stay: nothing changed, nothing to undo.
        if (removed) {
            m_LevelsChanged = 1;
            CommitLevelPoints();
            g_MarkerSnapshot = m_Clip;
            PostCommand(ID_LEVEL_REMOVEPOINT, TRUE);
        }
        Invalidate();
        return true;
    }
    ::SetCursor(g_hLevelLineCursor);
    PostCommand(ID_LEVEL_STARTADDPOINT, TRUE);
    // A point belongs inside the part of the curve the clip shows, a frame
    // clear of the anchors.
    const double oneFrame = MsOfFrame(1);
    const double length = static_cast<double>(LevelCurveLength(m_Clip));
    const double trimIn = m_Clip.trimIn, duration = m_Clip.duration;   // packed: copied, not bound
    const double first = std::max(trimIn, oneFrame);
    const double last = std::min(trimIn + duration, length - oneFrame);
    auto* point = new CLevelPoint;
    point->time = static_cast<int64_t>(std::clamp(static_cast<double>(time), first, std::max(first, last)));
    point->value = std::clamp(value, 0.0f, static_cast<float>(LevelScale()));
    // The commit below takes the clip anew: the point is not ours to read after it.
    const int pointY = LevelYOf(point->value);
    const bool dragAtOnce = m_Clip.type == COMPONENT_EFFECTEDIT;
    point->selected = dragAtOnce ? 1 : 0;
    {
        CLightLockHolder hold(points.m_OuterLock);
        if (dragAtOnce)
            for (int32_t i = 0; CLevelPoint* p = points.GetAt(i); ++i)
                p->selected = 0;
        points.InsertSorted(point);
    }
    m_LevelsChanged = 1;
    CommitLevelPoints();
    g_MarkerSnapshot = m_Clip;
    PostCommand(ID_LEVEL_ADDPOINT, TRUE);
    Invalidate();
    // The new key of an effect curve follows the pointer at once.
    if (dragAtOnce)
        LevelLButtonDown(flags, x, pointY);
    return true;
}

// --- The drag ---

void CComponentBase::BeginLevelDrag()
{
    m_LevelDragOrigin.clear();
    CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
    for (int32_t i = 0; const CLevelPoint* p = m_Clip.m_LevelPoints.GetAt(i); ++i)
        m_LevelDragOrigin.push_back({p->time, p->value, p->kind, p->selected});
}

void CComponentBase::ApplyLevelPointDrag()
{
    if (!m_LevelCurve || m_SelState <= 0 || m_Mode != 0 || m_LevelDragOrigin.empty())
        return;
    const std::vector<LevelDragPoint>& origin = m_LevelDragOrigin;
    const size_t count = origin.size();
    if (std::none_of(origin.begin(), origin.end(), [](const LevelDragPoint& p) { return p.selected != 0; }))
        return;
    const CDragContext& drag = g_DragContext;
    const double speed = m_Clip.speed > 0 ? static_cast<double>(m_Clip.speed) : 1.0;
    const double frames = drag.currentFrame - drag.anchorFrame;
    const double delta = (frames < 0 ? -1.0 : 1.0) * MsOfFrame(std::fabs(frames)) * speed;
    const double valueDelta = drag.currentValue - drag.pressValue;
    const double oneFrame = MsOfFrame(1);
    const double length = static_cast<double>(LevelCurveLength(m_Clip));
    const double top = LevelScale();

    // Anchors keep the clip's ends and unselected points stay: the selected
    // points move by one delta, the largest that keeps every one of them a
    // frame clear of the points that stay, and every value within range.
    auto fixedTime = [&](size_t i) {
        if (origin[i].kind == LEVEL_POINT_START_ANCHOR)
            return 0.0;
        if (origin[i].kind == LEVEL_POINT_END_ANCHOR)
            return length;
        return static_cast<double>(origin[i].time);
    };
    auto moves = [&](size_t i) { return origin[i].selected && !IsAnchor(origin[i].kind); };
    double low = -std::numeric_limits<double>::infinity(), high = std::numeric_limits<double>::infinity();
    double valueLow = low, valueHigh = high;
    for (size_t i = 0; i < count; ++i) {
        if (!origin[i].selected)
            continue;
        valueLow = std::max(valueLow, -static_cast<double>(origin[i].value));
        valueHigh = std::min(valueHigh, top - origin[i].value);
        if (!moves(i))
            continue;
        double before = 0, after = length;
        for (size_t j = i; j-- > 0;)
            if (!moves(j)) {
                before = fixedTime(j);
                break;
            }
        for (size_t j = i + 1; j < count; ++j)
            if (!moves(j)) {
                after = fixedTime(j);
                break;
            }
        const double t = static_cast<double>(origin[i].time);
        low = std::max(low, before + oneFrame - t);
        high = std::min(high, after - oneFrame - t);
    }
    // Points already closer than a frame may stay where they are.
    const double timeDelta = std::clamp(delta, std::min(low, 0.0), std::max(high, 0.0));
    const double levelDelta = std::clamp(valueDelta, std::min(valueLow, 0.0), std::max(valueHigh, 0.0));

    CLevelPointList& points = m_Clip.m_LevelPoints;
    CLightLockHolder hold(points.m_OuterLock);
    // The list is the one the drag began on; anything else is left alone.
    if (points.GetCount() != static_cast<int32_t>(count))
        return;
    for (size_t i = 0; i < count; ++i) {
        CLevelPoint* p = points.GetAt(static_cast<int32_t>(i));
        if (!p)
            continue;
        p->selected = origin[i].selected;
        p->time = static_cast<int64_t>(moves(i) ? fixedTime(i) + timeDelta : origin[i].time);
        p->value = origin[i].selected ? static_cast<float>(origin[i].value + levelDelta) : origin[i].value;
        if (origin[i].selected && IsAnchor(origin[i].kind))
            p->time = static_cast<int64_t>(fixedTime(i));
    }
    m_LevelsChanged = timeDelta != 0 || levelDelta != 0 ? 1 : 0;
    Invalidate();
}

int CComponentBase::CommitLevelPoints()
{
    if (!m_LevelsChanged || !g_pProject)
        return 0;
    m_LevelsChanged = 0;
    m_LevelDragOrigin.clear();
    // Only the points are the item's to write: the rest of the clip is
    // taken as the project has it now.
    CComponent fresh;
    fresh.id = m_Clip.id;
    if (g_pProject->GetComponent(&fresh) != 0)
        return 0;
    {
        CLightLockHolder hold(m_Clip.m_LevelPoints.m_OuterLock);
        fresh.m_LevelPoints = m_Clip.m_LevelPoints;
    }
    if (g_pProject->UpdateComponent(&fresh) != 0)
        return 0;
    CComponentBase::SetComponent(&fresh);
    return 1;
}
