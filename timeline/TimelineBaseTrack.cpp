/*
 * Keeps a copy of one track in m_Track and the clip items made from it in m_Items, places the
 * items by scroll and zoom and paints the strip. SetTrack with rebuild makes the items anew, while
 * the update methods pass changed clip data to existing items and lay those out again. A rebuild
 * itself calls no layout: clearing the items zeroes m_PrevPixelsPerFrame, so the next SetZoom lays
 * them out even at an unchanged zoom. m_ItemLock guards the item list.
 */
#include "timeline/TimelineBaseTrack.h"

#include "app/ColorScheme.h"
#include "app/TCImageList.h"
#include "model/Timecode.h"
#include "timeline/ComponentItems.h"
#include "timeline/EditState.h"
#include "timeline/ItemFonts.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CTimelineBaseTrack, CChildFakeWin)

int g_TrackHeaderWidth = 0;

CTimelineBaseTrack::CTimelineBaseTrack(CWnd* host)
    : CChildFakeWin(host), m_HeaderWidth(g_TrackHeaderWidth != 0 ? g_TrackHeaderWidth : 68),
      m_HeaderColor(COLOR_BK_TEXT), m_TrackColor(COLOR_BK_COMP_UNDEF)
{
    m_Active = 0;
    // Making a track also puts the program-wide edit state back to idle, for whoever reads it.
    g_EditState = 0;
}

CTimelineBaseTrack::~CTimelineBaseTrack() { ClearItems(); }

int CTimelineBaseTrack::GetHeight() { return m_Track.height; }

int CTimelineBaseTrack::SetHeight(int height)
{
    // Stores the height alone; the items keep their old size until the next layout.
    m_Track.height = std::max(height, 0);
    return 0;
}

int CTimelineBaseTrack::GetClipAreaLeft() { return m_HeaderWidth + m_ExtraOffset; }

float CTimelineBaseTrack::GetPixelsPerFrame() { return m_PixelsPerFrame; }

bool CTimelineBaseTrack::AcceptsComponentType(int clipType) { return m_Track.CanHold(clipType); }

int CTimelineBaseTrack::GetTrack(CTrack* out)
{
    if (!out)
        return -1;
    *out = m_Track;
    return 0;
}

int CTimelineBaseTrack::SetTrack(const CTrack* track, BOOL rebuild)
{
    if (!track)
        return -1;
    // Without rebuild the items go on with the clip copies they already have.
    m_Track = *track;
    if (rebuild)
        RebuildItems();
    return 0;
}

int CTimelineBaseTrack::UpdateComponents(CComponentList* clips)
{
    if (!clips)
        return -1;
    m_Track.UpdateComponents(clips);
    CLightLockHolder hold(m_ItemLock);
    // Goes by the items, not by the list: a clip without an item here gets none, and an item whose
    // id is not listed stays as it is.
    for (CComponentBase* item : m_Items) {
        if (const CComponent* listed = clips->FindById(item->GetId())) {
            item->SetComponent(listed);
            LayoutItem(item);
        }
    }
    return 0;
}

int CTimelineBaseTrack::UpdateComponent(const CComponent* clip)
{
    if (!clip)
        return -1;
    m_Track.UpdateComponent(clip);
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (item->GetId() == clip->id) {
            item->SetComponent(clip);
            LayoutItem(item);
        }
    return 0;
}

void CTimelineBaseTrack::SetScrollX(int x)
{
    if (x == m_ScrollX)
        return;
    m_ScrollX = x;
    LayoutItems();
}

void CTimelineBaseTrack::SetZoom(int level, int percent)
{
    const ZoomScale scale = ComputeZoomScale(level, percent);
    m_ZoomStretch = static_cast<float>(scale.percent) / 100.0f + 1.0f;
    m_FramesPerUnit = scale.framesPerUnit;
    m_PixelsPerUnit = scale.pixelsPerUnit;
    m_PixelsPerFrame = scale.pixelsPerFrame;
    m_ZoomPercent = scale.percent;
    m_ZoomLevel = scale.level;
    if (m_PixelsPerFrame == m_PrevPixelsPerFrame)
        return;
    m_PrevPixelsPerFrame = m_PixelsPerFrame;
    LayoutItems();
}

void CTimelineBaseTrack::ApplyMarkerDrag()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->ApplyMarkerDrag();
}

void CTimelineBaseTrack::CommitMarkers()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->CommitMarkers();
}

// Deletes the items, so a pointer got from GetItem earlier must not be used afterwards.
void CTimelineBaseTrack::ClearItems()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        delete item;
    m_Items.clear();
    m_PrevPixelsPerFrame = 0;
}

void CTimelineBaseTrack::RebuildItems()
{
    ClearItems();
    CLightLockHolder hold(m_ItemLock);
    // Taken after the item lock; code that needs both must keep this order or risk a deadlock.
    CLightLockHolder outer(m_Track.m_Components.m_OuterLock);
    m_EnableIconState = m_Track.mute ? 1 : 0;
    m_LockIconState = m_Track.locked ? 1 : 0;
    const int32_t count = m_Track.m_Components.GetCount();
    m_Items.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const CComponent* clip = m_Track.m_Components.GetAt(i);
        if (!clip)
            continue;
        // A null result leaves the clip without an item, so an index into m_Items need not be the
        // clip's index in the track.
        CComponentBase* item = CreateComponentItem(clip->type, m_pHost);
        if (!item)
            continue;
        item->SetComponent(clip);
        item->m_Options = m_ItemOptions;
        m_Items.push_back(item);
        item->Show();
        item->m_Selectable = clip->m_ItemFlags[0];
        item->m_Trimmable = clip->m_ItemFlags[1];
        item->m_Movable = clip->m_ItemFlags[2];
    }
}

int64_t CTimelineBaseTrack::PixelOf(double ms, bool round) const
{
    const double px = static_cast<double>(FrameOfMs(ms)) * static_cast<double>(m_PixelsPerFrame);
    // Adding 0.4999 rounds to the nearest pixel but sends an exact half down: frame 21 at 0.5
    // pixels per frame is 10.5 and gives 10. Without round the fraction is dropped.
    return static_cast<int64_t>(round ? px + 0.4999 : px);
}

int CTimelineBaseTrack::LayoutItem(CComponentBase* item)
{
    if (!item)
        return -1;
    const int64_t x0 = PixelOf(item->m_Clip.start, true);
    const int64_t x1 = PixelOf(item->m_Clip.stop, true);
    item->SetScale(x0, m_PixelsPerFrame);
    const int64_t left = x0 - m_ScrollX + m_HeaderWidth + m_ExtraOffset;
    // The difference of two rounded edges, not a rounded length: a clip that starts where another
    // stops begins on the same pixel, with no gap or overlap between them.
    const int64_t width = x1 - x0;
    // Wholly left of the track: start pixel 100, stop 300, scroll 500, header 68 and no extra
    // offset give left -332, and -332 + 200 = -132 hides the item.
    if (left + width < 0) {
        item->Hide();
        return 0;
    }
    // Far right of the view the pixel values outgrow an int: such items are
    // off screen, so they are kept just beyond the right edge.
    const int64_t limit = 1 << 28;
    const int x = static_cast<int>(std::min(left, limit)) + m_Rect.left;
    const int w = static_cast<int>(std::min(width, limit));
    // Takes off the margin at top and bottom and one line: height 50 with margin 2 leaves 45, and
    // a very low track gives 0 instead of a negative height.
    const int h = std::max(GetHeight() - 2 * m_Margin - 1, 0);
    item->SetRect(x, m_Rect.top + m_Margin + 1, w, h, m_HeaderWidth + m_ExtraOffset);
    item->Show();
    return 0;
}

void CTimelineBaseTrack::LayoutItems()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        LayoutItem(item);
}

void CTimelineBaseTrack::GetItemRect(CComponentBase* item, RECT* out)
{
    if (!out)
        return;
    *out = RECT{};
    if (!item)
        return;
    // Drops the fraction where LayoutItem rounds, and leaves out the header and m_Rect: x counts
    // from the clip area's left edge and can be a pixel off the item's own rectangle.
    const int64_t x0 = PixelOf(item->m_Clip.start, false);
    const int64_t x1 = PixelOf(item->m_Clip.stop, false);
    if (x1 - m_ScrollX < 0)
        return;
    const int h = std::max(GetHeight() - 2 * m_Margin - 1, 0);
    *out = RECT{static_cast<int>(x0 - m_ScrollX), m_Margin, static_cast<int>(x1 - m_ScrollX), m_Margin + h};
}

int CTimelineBaseTrack::GetItemCount()
{
    CLightLockHolder hold(m_ItemLock);
    return static_cast<int>(m_Items.size());
}

CComponentBase* CTimelineBaseTrack::GetItem(int index)
{
    // The lock covers the lookup only, not the use of the returned item.
    CLightLockHolder hold(m_ItemLock);
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
        return nullptr;
    return m_Items[static_cast<size_t>(index)];
}

void CTimelineBaseTrack::Paint(CDC* dc, const RECT* range, const CTrackClipInfo* info)
{
    if (!m_Visible || !dc)
        return;
    const CPoint oldOrigin = dc->SetViewportOrg(m_Rect.left, m_Rect.top);
    const int width = Width();
    const int height = Height();
    const int header = m_HeaderShown ? m_HeaderWidth : 0;

    dc->FillSolidRect(header, 0, width - header, height, m_TrackColor);
    if (m_HeaderShown && m_HeaderWidth > 0)
        dc->FillSolidRect(0, 0, m_HeaderWidth, height, SFONDO_WINDOW);
    CPen grayLine(PS_SOLID, 1, GRAY_LINE);
    CPen hiLine(PS_SOLID, 1, BORDER_HILINE);
    CPen* oldPen = dc->SelectObject(&hiLine);
    dc->MoveTo(0, 0);
    dc->LineTo(0, height);
    dc->SelectObject(&grayLine);
    dc->MoveTo(1, 0);
    dc->LineTo(width, 0);
    dc->MoveTo(1, height - 1);
    dc->LineTo(width, height - 1);
    if (m_HeaderShown) {
        dc->MoveTo(m_HeaderWidth, 0);
        dc->LineTo(m_HeaderWidth, height);
    }
    if (m_Track.state0DD && m_ExtraOffset > 0) {
        const int x = header + m_HeaderWidth;
        dc->MoveTo(x, 0);
        dc->LineTo(x, height);
    }
    // Both pens are locals and must be out of the DC before they are destroyed at the end of the
    // method.
    dc->SelectObject(oldPen);

    if (m_HeaderShown && m_IconsShown) {
        // Saving here and restoring below keeps the header's clipping, text colour and background
        // mode from reaching the items painted after it.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(0, 0, width, height);
        if (g_pTrackIconList && g_pTrackIconList->GetSafeHandle())
            g_pTrackIconList->Draw(dc, m_EnableIconState, POINT{4, 3}, ILD_NORMAL);
        CFont* oldFont = dc->SelectObject(GetItemFont(ITEM_FONT_HEADER));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(COLOR_FG_TEXT);
        RECT labelBox{37, 6, 72, 18};
        dc->DrawText(m_Label.c_str(), -1, &labelBox, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (info && info->found) {
            dc->SelectObject(GetItemFont(ITEM_FONT_HEADER_TC));
            CTimecode tc;
            tc.SetFrameRate(TimelineFrameRate());
            // The time shown counts from the track's reference time: a frame at 10000 ms with a
            // reference of 4000 ms shows 6000 ms.
            tc.SetMilliseconds(MsOfFrame(static_cast<double>(info->sourceTimecodeFrame)) -
                               static_cast<double>(m_Track.referenceTime));
            char text[16] = {};
            tc.FormatText(text);
            RECT tcBox{5, 17, 65, 31};
            dc->DrawText(text, -1, &tcBox, DT_SINGLELINE | DT_VCENTER);
        }
        dc->SelectObject(oldFont);
        dc->RestoreDC(saved);
    }

    RECT client{};
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->GetClientRect(&client);
    {
        CLightLockHolder hold(m_ItemLock);
        for (CComponentBase* item : m_Items) {
            const RECT& r = item->m_Rect;
            // Item rectangles are in the host's client coordinates, as LayoutItem adds m_Rect, so
            // they are compared with the host's client area and not with the shifted origin.
            if (r.left > client.right || r.right < client.left)
                continue;
            if (range && (r.left > range->right || r.right < range->left))
                continue;
            // Handed over at each paint, so a changed mute flag reaches the items without a
            // rebuild.
            item->m_TrackDisabled = m_Track.mute;
            item->PaintItem(dc);
        }
    }
    dc->SetViewportOrg(oldOrigin);
}

void CTimelineBaseTrack::DrawGhosts(CDC* dc, const CComponentList* clips, int trackIndex)
{
    if (!m_Visible || !dc || !clips)
        return;
    const int width = Width();
    const int height = Height();
    CPen pen(PS_SOLID, 1, CLIP_3DBORDER_HI);
    const CPoint oldOrigin = dc->SetViewportOrg(m_Rect.left, m_Rect.top);
    CPen* oldPen = dc->SelectObject(&pen);
    const int32_t count = clips->GetCount();
    for (int32_t i = 0; i < count; ++i) {
        const CComponent* clip = clips->GetAt(i);
        if (!clip || clip->m_TrackIndex != trackIndex)
            continue;
        const int x0 = static_cast<int>(static_cast<double>(FrameOfMs(clip->start)) * m_PixelsPerFrame +
                                        m_HeaderWidth - m_ScrollX + 1.455);
        const int x1 = static_cast<int>(static_cast<double>(FrameOfMs(clip->stop)) * m_PixelsPerFrame +
                                        m_HeaderWidth - m_ScrollX + 1.455);
        if (x1 < m_HeaderWidth || x0 > width)
            continue;
        // An edge outside the clip area gets no upright line, so a ghost cut off by the view stays
        // open on that side.
        for (int x : {x0, x1}) {
            if (x > m_HeaderWidth && x < width) {
                dc->MoveTo(x, 1);
                dc->LineTo(x, height - 2);
            }
        }
        if (!m_Track.state0DD) {
            const int from = std::max(x0, m_HeaderWidth);
            const int to = std::min(x1, width);
            dc->MoveTo(from, 1);
            dc->LineTo(to, 1);
            dc->MoveTo(from, height - 2);
            dc->LineTo(to, height - 2);
        }
    }
    dc->SelectObject(oldPen);
    dc->SetViewportOrg(oldOrigin);
}

void CTimelineBaseTrack::InvalidateItems()
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->Invalidate();
}

void CTimelineBaseTrack::InvalidateAll()
{
    InvalidateItems();
    // SendMessage returns only after the host has handled the command; InvalidateItems has
    // released the item lock by then.
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->SendMessage(WM_COMMAND, 32841, 0);
}

void CTimelineBaseTrack::InvalidateHeaderIcons()
{
    if (!m_HeaderShown)
        return;
    // The same numbers as the timecode box in Paint; change both together.
    RECT part{5, 17, 65, 31};
    InvalidatePart(&part);
}

void CTimelineBaseTrack::RedrawSelections()
{
    // Takes the lock for each lookup rather than around the loop, so RedrawSelection runs outside
    // it; GetItem answers null if the list has shrunk meanwhile.
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (CComponentBase* item = GetItem(i))
            item->RedrawSelection();
}

void CTimelineBaseTrack::SetItemOptions(int options)
{
    // Remembered so that RebuildItems gives new items the same options.
    m_ItemOptions = options;
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        item->m_Options = options;
}
