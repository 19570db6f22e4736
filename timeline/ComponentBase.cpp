/*
 * Draws one clip as an item of a track, from the item's own copy of that clip. PaintItem moves the
 * DC origin to the item, then either lets PaintNarrow fill a sliver or runs Paint and
 * DrawSelectionFrame. Pictures are requested from the servers during painting and kept in two
 * slots for later paints. m_DrawnState and m_FrameCounter carry the frame's state from one drawing
 * to the next, so RedrawSelection can redraw the frame alone. SetComponent and SetScale supply the
 * clip and zoom that a paint relies on.
 */
#include "timeline/ComponentBase.h"

#include "app/ColorScheme.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"
#include "timeline/EditState.h"
#include "timeline/ItemFonts.h"
#include "timeline/TimelinePanels.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CComponentBase, CChildFakeWin)

CComponentBase::CComponentBase(CWnd* host) : CChildFakeWin(host), m_BodyColor(COLOR_BK_COMP_UNDEF) { m_Spare = -1; }

CComponentBase::~CComponentBase()
{
    ReleasePictures();
}

int CComponentBase::GetComponent(CComponent* out)
{
    if (!out)
        return -1;
    *out = m_Clip;
    return 0;
}

// Replaces the copy without repainting. A mere change of trim keeps the pictures, which
// RenewIfStale can replace later. Marker edits not yet written by CommitMarkers are lost here,
// since both the copy and its changed flag are overwritten.
int CComponentBase::SetComponent(const CComponent* clip)
{
    if (!clip)
        return -1;
    // Pictures asked for another file are not this clip's: asked again at the next paint.
    if (std::strncmp(m_Clip.mediaPath, clip->mediaPath, sizeof m_Clip.mediaPath) != 0 ||
        m_Clip.type != clip->type || m_Clip.offline != clip->offline)
        ReleasePictures();
    m_Clip = *clip;
    m_MarkersChanged = 0;
    // A negative width makes the next Paint measure the title again.
    m_TitleExtent = CSize(-1, -1);
    return 0;
}

void CComponentBase::SetScale(int64_t origin, float pixelsPerFrame)
{
    m_Origin = origin;
    m_PixelsPerFrame = pixelsPerFrame;
}

int CComponentBase::SetSelState(int state)
{
    const int previous = m_SelState;
    // An item that is not selectable stays at 0 whatever is asked. Nothing is redrawn here; the
    // caller does that.
    m_SelState = m_Selectable ? state : 0;
    return previous;
}

void CComponentBase::ClearMarkerSelection()
{
    {
        // The inner block frees the marker lock before the redraw is requested. m_MarkersChanged
        // is left alone, so clearing a selection does not by itself cause a write to the project.
        CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
        for (int32_t i = 0; i < m_Clip.m_Markers.GetCount(); ++i)
            if (CMarkerPoint* marker = m_Clip.m_Markers.GetAt(i))
                marker->selected = 0;
    }
    Invalidate();
}

void CComponentBase::PostCommand(UINT id, BOOL send)
{
    if (!m_pHost || !m_pHost->GetSafeHwnd())
        return;
    // Sending returns only after the host has handled the command, posting returns at once.
    // Masking the id keeps the high word zero, so the host sees the command as if it came from a
    // menu.
    if (send)
        m_pHost->SendMessage(WM_COMMAND, id & 0xFFFF, 0);
    else
        m_pHost->PostMessage(WM_COMMAND, id & 0xFFFF, 0);
}

int CComponentBase::CommitMarkers()
{
    // Without a recorded change nothing is written, and 0 is returned. After an attempted write
    // the flag is cleared whatever the result, so the caller has to look at the returned value.
    if (!m_MarkersChanged || !g_pProject)
        return 0;
    const int result = g_pProject->UpdateComponent(&m_Clip);
    m_MarkersChanged = 0;
    return result;
}

static void FormatTimecode(double ms, int64_t offsetMs, char* out)
{
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(ms);
    tc.m_DisplayOffset = offsetMs * 1000;
    tc.FormatText(out);
}

void CComponentBase::ShowInfoWith(const char* caption, bool timelineOffset)
{
    if (!g_pTimelineTool)
        return;
    // The offset goes only to the two timeline positions. The trim times and the duration are
    // positions or lengths in the media and are shown without it.
    const int64_t offset = timelineOffset ? static_cast<int64_t>(g_pTimelineTool->m_TimecodeOffsetMs) : 0;
    // Each text must fit in 16 bytes with its terminator. Five of at most 15 characters and four
    // double spaces make 83, which fits in values.
    char t[5][16] = {};
    FormatTimecode(m_Clip.trimIn, 0, t[0]);
    FormatTimecode(m_Clip.trimIn + m_Clip.duration, 0, t[1]);
    FormatTimecode(m_Clip.duration, 0, t[2]);
    FormatTimecode(m_Clip.start, offset, t[3]);
    FormatTimecode(m_Clip.stop, offset, t[4]);
    char values[128];
    std::snprintf(values, sizeof values, "%s  %s  %s  %s  %s", t[0], t[1], t[2], t[3], t[4]);
    g_pTimelineTool->SetInfoText(caption, values);
}

void CComponentBase::ShowInfo()
{
    ShowInfoWith("Clip Start             Clip Stop            Duration             Timeline In         Timeline Out",
                 true);
}

// Both results count from the item's left edge, so width is really the right limit of the visible
// part, not its length. With m_Rect from 100 to 300, m_ClipLeft 120 and a client right of 250,
// start is 20 and width is 200 - 50 = 150. The width may end up below start, so callers guard
// against that.
bool CComponentBase::VisiblePart(int* start, int* width, bool* clipped) const
{
    const int w = Width();
    const int hostLeft = m_Rect.left;
    *clipped = false;
    *start = 0;
    if (hostLeft < m_ClipLeft) {
        *start = m_ClipLeft - hostLeft;
        *clipped = true;
    }
    // The item lies wholly under the header; width is not set in this case.
    if (*start >= w)
        return false;
    *width = w;
    if (m_pHost && m_pHost->GetSafeHwnd()) {
        RECT client{};
        m_pHost->GetClientRect(&client);
        // The track's viewport origin is not known here: the host client
        // right in host coordinates bounds the item's right edge.
        if (m_Rect.right > client.right)
            *width = std::max(0, w - (m_Rect.right - client.right));
    }
    return true;
}

void CComponentBase::PaintItem(CDC* dc)
{
    if (!m_Visible || !dc)
        return;
    // Matches no selection state, so SelectionFrameToDraw lets the frame be drawn again over the
    // fresh body even when the item is unselected.
    m_DrawnState = -1;
    // From here on item coordinates are used, with (0, 0) at the item's top left. The old origin
    // has to be put back because the caller's DC may serve other items.
    const CPoint old = dc->SetViewportOrg(m_Rect.left, m_Rect.top);
    if (!PaintNarrow(dc)) {
        Paint(dc);
        DrawSelectionFrame(dc);
    }
    dc->SetViewportOrg(old);
}

bool CComponentBase::PaintNarrow(CDC* dc)
{
    // An unselected item of two pixels or less is covered whole by the
    // solid frame of an unselected item: one fill gives the same pixels.
    const int w = Width();
    // A selected item, one in another mode or one showing its curve takes the full paint, as does
    // an item that cannot be selected and so gets no frame.
    if (w > 2 || !m_Selectable || m_SelState != 0 || m_Mode != 0 || m_CurveShown)
        return false;
    int visibleStart = 0, visibleWidth = 0;
    bool clipped = false;
    if (VisiblePart(&visibleStart, &visibleWidth, &clipped) && visibleWidth > visibleStart) {
        CLightLockHolder hold(m_ItemLock);
        dc->FillSolidRect(visibleStart, 0, std::min(w, visibleWidth) - visibleStart, Height(), GRAY_LINE);
    }
    // Leaves the same two values as DrawSelectionFrame does for an unselected item, so
    // RedrawSelection sees the frame as already drawn.
    m_FrameCounter = 1;
    m_DrawnState = 0;
    return true;
}

static void Triangle(CDC* dc, POINT a, POINT b, POINT c)
{
    POINT points[3] = {a, b, c};
    dc->Polygon(points, 3);
}

int CComponentBase::Paint(CDC* dc)
{
    if (!dc)
        return -1;
    if (!m_Visible)
        return 0;
    const int w = Width();
    const int h = Height();
    int visibleStart = 0, visibleWidth = 0;
    bool clipped = false;
    if (!VisiblePart(&visibleStart, &visibleWidth, &clipped))
        return 0;

    // Held until Paint returns. DrawMarkers takes the marker list's lock while this one is held,
    // so code needing both must take the item lock first.
    CLightLockHolder hold(m_ItemLock);
    const int saved = dc->SaveDC();
    // The max keeps the rectangle from turning inside out when the right limit lies left of the
    // start; the clip region is then empty.
    dc->IntersectClipRect(visibleStart, 0, std::max(visibleStart, visibleWidth), h);

    const bool compact = m_Mode == 1;
    // Compact mode keeps the lowest 13 pixels for the title: an item 60 high has a picture area of
    // 47 with the strip below it.
    RECT body{0, 0, w, compact ? h - 13 : h};
    const bool disabledLook = m_Clip.m_Disabled != 0 || m_Clip.videoDisabled != 0;
    COLORREF color = m_BodyColor;
    if (m_Clip.offline)
        color = COLOR_BK_COMP_VIRTUAL;
    // The disabled colour is tested last and so wins over the offline colour, except in compact
    // mode, where disabling does not change the body.
    if (!compact && (m_TrackDisabled || disabledLook))
        color = COLOR_BK_DISABLED;
    dc->FillSolidRect(&body, color);

    const bool movie = m_Clip.type == COMPONENT_MOVIE;
    CFont* large = GetItemFont(compact ? ITEM_FONT_COMPACT : movie ? ITEM_FONT_MOVIE : ITEM_FONT_LABEL);
    CFont* small = GetItemFont(movie ? ITEM_FONT_MOVIE_SMALL : ITEM_FONT_LABEL_SMALL);
    CFont* oldFont = dc->SelectObject(small);
    dc->SetBkMode(TRANSPARENT);
    if (compact)
        dc->FillSolidRect(0, h - 13, w, 13, COLOR_BK_TEXT);

    if (compact)
        DrawCompactPicture(dc, body);
    else {
        const bool grey = m_TrackDisabled || disabledLook;
        DrawWaveFormPicture(dc, body, visibleStart, visibleWidth, grey);
        // Thumbnails turn grey for a disabled track or disabled video. A clip with only m_Disabled
        // set greys its body and waveform but not its pictures.
        DrawThumbnailPictures(dc, body, visibleStart, visibleWidth, clipped,
                              m_TrackDisabled || m_Clip.videoDisabled != 0);
    }

    // Edge.
    if (compact && m_Clip.offline) {
        CPen* oldPen = dc->SelectObject(GetItemPen(PS_SOLID, 3, RGB(255, 90, 90)));
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(2, 2, w - 2, h - 2);
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    } else {
        CPen* oldPen = dc->SelectObject(GetItemPen(PS_SOLID, 1, CLIP_3DBORDER_HI));
        dc->MoveTo(body.left + 1, body.top + 1);
        dc->LineTo(body.right, body.top + 1);
        dc->MoveTo(body.left + 1, body.top);
        dc->LineTo(body.left + 1, body.bottom);
        dc->SelectObject(oldPen);
    }

    // An unselected item draws its curve beneath the labels. In the other cases it is drawn after
    // them, further down, so the curve being edited lies on top. The two conditions are opposites,
    // so the curve is drawn once per paint.
    if (m_CurveShown && m_SelState == 0)
        DrawLevelCurve(dc);

    // Labels.
    if (m_Clip.title[0]) {
        dc->SelectObject(large);
        char title[160];
        // Channels are stored from 0 and shown from 1: channel 0 gives "[001]". The precision cuts
        // the title to 127 characters so that the prefix still fits in the buffer.
        if (!compact && m_Clip.type == COMPONENT_DMX)
            std::snprintf(title, sizeof title, "[%03d]  %.127s", m_Clip.dmxChannel + 1, m_Clip.title);
        else
            std::snprintf(title, sizeof title, "%.127s", m_Clip.title);
        // Measuring is skipped while the clip and font are unchanged. Both the reset in
        // SetComponent and a different font lead to a new measure.
        if (m_TitleExtent.cx < 0 || m_TitleFont != large)
            m_TitleExtent = dc->GetTextExtent(title, static_cast<int>(std::strlen(title)));
        m_TitleFont = large;
        const CSize extent = m_TitleExtent;
        const int y = compact ? body.bottom - 1 : (body.bottom - extent.cy) / 2;
        // Centred first, then pushed into the visible part, so the title follows while the item is
        // scrolled partly out of view. With w 200, a text of 60 and a right limit of 100, x goes
        // from 70 to 40. The last step wins: a title too long for the space starts at 2 and is cut
        // at the right.
        int x = (w - extent.cx) / 2;
        x = std::max(x, visibleStart);
        x = std::min(x, visibleWidth - extent.cx);
        x = std::max(x, 2);
        dc->SetTextColor(COLOR_FG_TEXT);
        dc->TextOut(x, y + 1, title, static_cast<int>(std::strlen(title)));
        const int effects = m_Clip.m_Effects.GetCount();
        if (!compact && effects > 0) {
            char efx[24];
            std::snprintf(efx, sizeof efx, "%d EFX", effects);
            dc->TextOut(x, y - 10, efx, static_cast<int>(std::strlen(efx)));
        }
        // The effect count, speed and flags belong to this title block, so a clip without a title
        // shows none of them. A speed of 0.5 is written as "50.00%".
        if (m_Clip.speed != 1.0f) {
            char speed[32];
            std::snprintf(speed, sizeof speed, "%2.2f%%", static_cast<double>(m_Clip.speed) * 100.0);
            RECT box{body.left, body.top + 1, body.right - 2, body.bottom};
            dc->DrawText(speed, -1, &box, DT_SINGLELINE | DT_RIGHT | DT_TOP);
        }
        if (m_Clip.strobeHold != 0 || m_Clip.reverse || m_Clip.groupNumber != 0 || m_Clip.unsynced) {
            char flags[96] = "";
            size_t n = 0;
            if (m_Clip.strobeHold != 0) {
                // A hold of 1 is shown as 0.5; larger values are shown less one, so 3 reads 2.
                if (m_Clip.strobeHold <= 1)
                    n += std::snprintf(flags + n, sizeof flags - n, "  St:0.5");
                else
                    n += std::snprintf(flags + n, sizeof flags - n, "  St:%2.0f", m_Clip.strobeHold - 1.0);
            }
            if (m_Clip.reverse)
                n += std::snprintf(flags + n, sizeof flags - n, "  <<<");
            if (m_Clip.groupNumber != 0)
                n += std::snprintf(flags + n, sizeof flags - n, " Gr:%02d", m_Clip.groupNumber);
            if (m_Clip.unsynced)
                std::snprintf(flags + n, sizeof flags - n, " ###");
            RECT box{body.left, body.top + 1, body.right - 2, body.bottom};
            dc->DrawText(flags, -1, &box, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
        }
    }

    // Media ends of video and audio clips.
    if (m_Clip.type == COMPONENT_VIDEO || m_Clip.type == COMPONENT_AUDIO) {
        const bool grey = !compact && (m_TrackDisabled || disabledLook);
        CPen* oldPen = dc->SelectObject(GetItemPen(PS_SOLID, 1, RGB(255, 255, 255)));
        CBrush* oldBrush = dc->SelectObject(GetItemBrush(grey ? COLOR_GRAY_TEXT : RGB(90, 255, 90)));
        const bool atStart = m_Clip.trimIn <= 0;
        // Compared in whole frames, so a difference of less than a frame need not hide the mark.
        // With a source of 10000 ms, a trim of 4000 and a duration of 6000 the clip reaches the
        // end. A source duration of 0 never counts as reached.
        const bool atEnd = FrameOfMs(m_Clip.trimIn + m_Clip.duration) >= FrameOfMs(m_Clip.sourceDuration) &&
                           m_Clip.sourceDuration > 0;
        // The upper left corner marks where playing begins and the lower right where it stops. A
        // reversed clip begins at the media's end, so the two tests change places.
        if (m_Clip.reverse ? atEnd : atStart)
            Triangle(dc, {body.left + 1, body.top + 1}, {body.left + 8, body.top + 1}, {body.left + 1, body.top + 8});
        if (m_Clip.reverse ? atStart : atEnd)
            Triangle(dc, {body.right - 2, body.bottom - 2}, {body.right - 9, body.bottom - 2},
                     {body.right - 2, body.bottom - 9});
        dc->SelectObject(oldBrush);
        dc->SelectObject(oldPen);
    }

    if (!(m_CurveShown && m_SelState == 0))
        DrawLevelCurve(dc);
    DrawMarkers(dc);
    dc->SelectObject(oldFont);
    // Removes the clip region and restores the colours and background mode. No path between SaveDC
    // and here returns early, and a new one would have to restore too.
    dc->RestoreDC(saved);
    return 0;
}

int CComponentBase::DrawMarkers(CDC* dc)
{
    if (!dc || m_Mode == 1 || m_Clip.m_Markers.GetCount() == 0)
        return 0;
    const int w = Width();
    const int h = Height();
    CFont* oldFont = dc->SelectObject(GetItemFont(ITEM_FONT_MARKER));
    dc->SetBkMode(TRANSPARENT);
    // These pens and brushes are local, so they must be out of the DC before the function ends and
    // their destructors delete them; hence the restoring at the bottom.
    CPen normal(PS_SOLID, 1, SFONDO_WINDOW_LOW);
    CPen selected(PS_SOLID, 1, RGB(255, 90, 90));
    CBrush clipBrush(RGB(250, 250, 0));
    CBrush chapterBrush(COLOR_CHPTMRK_COL);
    CPen* oldPen = dc->SelectObject(&normal);
    CBrush* oldBrush = dc->SelectObject(&clipBrush);
    const double speed = m_Clip.speed > 0 ? m_Clip.speed : 1.0;
    // The shift that puts the trim point at the item's left edge. At speed 1 and 2 pixels per
    // frame, a trim of 50 frames gives -99; a marker at frame 60 then lands at 120 - 99 - 1 = 20,
    // which is ten frames in.
    const int baseX = 1 - static_cast<int>(static_cast<double>(FrameOfMs(m_Clip.trimIn / speed)) * m_PixelsPerFrame);
    const int y = h - 2;
    {
        CLightLockHolder hold(m_Clip.m_Markers.m_OuterLock);
        for (int32_t i = 0; i < m_Clip.m_Markers.GetCount(); ++i) {
            const CMarkerPoint* marker = m_Clip.m_Markers.GetAt(i);
            if (!marker)
                continue;
            const int x = static_cast<int>(static_cast<double>(FrameOfMs(static_cast<double>(marker->time))) *
                                               m_PixelsPerFrame / speed +
                                           baseX - 1);
            // Ends the loop, not just this marker, so the list has to be in time order for every
            // visible marker to be reached. Markers left of the item are still drawn, and the clip
            // region cuts them off.
            if (x - 2 > w)
                break;
            dc->SelectObject(marker->chapter ? &chapterBrush : &clipBrush);
            dc->SelectObject(marker->selected ? &selected : &normal);
            dc->SetTextColor(marker->selected ? RGB(255, 90, 90) : marker->chapter ? COLOR_CHPTMRK_COL : RGB(250, 250, 0));
            Triangle(dc, {x - 5, y + 1}, {x + 1, y - 5}, {x + 7, y + 1});
            char number[16];
            std::snprintf(number, sizeof number, "%d", marker->number);
            RECT box{x - 9, y - 12, x + 11, y - 4};
            dc->DrawText(number, -1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldFont);
    return 0;
}

bool CComponentBase::SelectionFrameToDraw() const
{
    // False for an unselected frame that is already on screen. A selected frame is drawn each
    // time, because its dots have to move.
    return m_Visible && m_Selectable && !(m_SelState == 0 && m_DrawnState == 0);
}

void CComponentBase::DrawSelectionFrame(CDC* dc)
{
    if (!dc || !SelectionFrameToDraw())
        return;
    int visibleStart = 0, visibleWidth = 0;
    bool clipped = false;
    if (!VisiblePart(&visibleStart, &visibleWidth, &clipped))
        return;
    const int w = Width();
    const int h = Height();
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(visibleStart, 0, std::max(visibleStart, visibleWidth), h);
    CLightLockHolder hold(m_ItemLock);
    // In the opaque background mode the gaps of a dotted pen take this colour. Each pass therefore
    // covers the dots of the one before, and no repaint of the body is needed.
    dc->SetBkColor(RGB(255, 255, 255));
    CPen* pen;
    if (m_SelState == 1)
        pen = GetItemPen(PS_DOT, 1, GRAY_LINE);
    else if (m_SelState == 2)
        pen = GetItemPen(PS_DOT, 1, LAST_SELECTED_LINE);
    else {
        pen = GetItemPen(PS_SOLID, 1, GRAY_LINE);
        // Resetting makes the shift below 0, so the solid frame has no gaps at its corners.
        m_FrameCounter = 0;
    }
    CPen* oldPen = dc->SelectObject(pen);
    const int right = w - 1;
    // In compact mode the frame goes round the picture area only and leaves the title strip out.
    const int bottom = m_Mode == 1 ? h - 14 : h - 1;
    // On every other pass each side starts 3 pixels further along, which moves the dot pattern.
    // Calling this repeatedly through RedrawSelection makes the frame appear to run.
    const int d = (m_FrameCounter & 1) ? 3 : 0;
    dc->MoveTo(d, 0);
    dc->LineTo(right, 0);
    dc->MoveTo(right, d);
    dc->LineTo(right, bottom);
    dc->MoveTo(right - d, bottom);
    dc->LineTo(0, bottom);
    dc->MoveTo(0, bottom - d);
    dc->LineTo(0, 0);
    dc->SelectObject(oldPen);
    dc->RestoreDC(saved);
    ++m_FrameCounter;
    m_DrawnState = m_SelState;
}

void CComponentBase::RedrawSelection()
{
    // An unselected frame drawn as it is stays: no picture is touched.
    if (!SelectionFrameToDraw())
        return;
    // Draws straight to the host outside its paint, so the DC must be given back and its origin
    // restored first.
    CDC* dc = GetDC();
    if (!dc)
        return;
    const CPoint old = dc->SetViewportOrg(m_Rect.left, m_Rect.top);
    DrawSelectionFrame(dc);
    dc->SetViewportOrg(old);
    ReleaseDC(dc);
}

void CComponentBase::ReleasePictures()
{
    // Waveform entries keep their references; only thumbnails are released.
    if (g_pThumbnailServer && !m_WaveForm) {
        // The first slot holds a waveform when m_WaveForm is set and a thumbnail otherwise. The
        // flag must therefore not change while the slot is filled, or the pointer would be cast to
        // the wrong type.
        auto* first = static_cast<CThumbnail*>(m_pPicture1);
        g_pThumbnailServer->ReleaseThumbnail(&first);
    }
    if (g_pThumbnailServer) {
        auto* second = static_cast<CThumbnail*>(m_pPicture2);
        g_pThumbnailServer->ReleaseThumbnail(&second);
    }
    m_pPicture1 = nullptr;
    m_pPicture2 = nullptr;
}

static void WriteLoading(CDC* dc, const RECT& box, const char* text, COLORREF color)
{
    RECT r = box;
    dc->SetTextColor(color);
    dc->DrawText(text, -1, &r, DT_SINGLELINE | DT_VCENTER);
}

void CComponentBase::DrawCompactPicture(CDC* dc, const RECT& body)
{
    if (!g_pThumbnailServer || m_WaveForm)
        return;
    // The picture of the first visible frame is requested once and reused by later paints while
    // the slot stays filled.
    if (!m_pPicture1)
        m_pPicture1 = g_pThumbnailServer->GetThumbnail(m_Clip.mediaPath, FrameOfMs(m_Clip.trimIn),
                                                       m_Clip.type, 0);
    auto* picture = static_cast<CThumbnail*>(m_pPicture1);
    if (!picture)
        return;
    RECT box = body;
    if (g_pThumbnailServer->DrawThumbnail(picture, dc, &box, FALSE) < 0) {
        // A failed draw forgets the reference; the next paint asks again.
        m_pPicture1 = nullptr;
        return;
    }
    // The picture was drawn as far as it exists; until it is ready a text lies over it. Nothing
    // here asks for another paint.
    if (ThumbnailServer::GetThumbnailState(picture) <= THUMBNAIL_BUILDING) {
        RECT text{body.left, body.top, body.right, body.bottom - 2};
        WriteLoading(dc, text, "  loading...", COLOR_GRAYHI_TEXT);
    }
}

void CComponentBase::DrawWaveFormPicture(CDC* dc, const RECT& body, int visibleStart, int visibleWidth, bool grey)
{
    const int bw = body.right - body.left, bh = body.bottom - body.top;
    // A body of 10 pixels or less in width, or 3 or less in height, has no room for a waveform, so
    // none is requested for it.
    if (!g_AppConfig.m_MainConfig.iEnableWaveForm || !m_WaveForm || bw <= 10 || bh <= 3 || !g_pWaveFormServer)
        return;
    if (!m_pPicture1)
        m_pPicture1 = g_pWaveFormServer->GetWaveForm(m_Clip.mediaPath, static_cast<int64_t>(m_Clip.trimIn),
                                                     m_Clip.type, m_Clip.offline);
    auto* wave = static_cast<CWaveForm*>(m_pPicture1);
    if (!wave)
        return;
    RECT clipRect = body;
    // Limits the work to the columns that can be seen, which matters for long clips at a high
    // zoom.
    RECT columns{std::max<int>(body.left, visibleStart), body.top, std::min<int>(body.right, visibleWidth),
                 body.bottom};
    const double speed = m_Clip.speed != 0 ? m_Clip.speed : 1.0;
    WaveFormDrawParams params;
    params.grey = grey ? 1 : 0;
    params.reverse = m_Clip.reverse;
    params.dc = dc;
    params.clipRect = &clipRect;
    params.columns = &columns;
    // Turns timeline pixels into pixels per second of media: 2 pixels per frame at 25 frames per
    // second and double speed give 2 / 2 * 25 = 25.
    params.pixelsPerSecond = static_cast<float>(m_PixelsPerFrame / speed * TimelineFrameRate());
    params.speed = m_Clip.speed;
    params.mediaStartMs = static_cast<int64_t>(m_Clip.trimIn);
    params.secondTime = static_cast<int64_t>(m_Clip.duration);
    params.channel = m_Clip.sharedSourceChannel;
    if (g_pWaveFormServer->DrawWaveForm(wave, &params) < 0) {
        // Emptying the slot makes the next paint request the waveform again.
        m_pPicture1 = nullptr;
        return;
    }
    if (ThumbnailServer::GetThumbnailState(wave) <= THUMBNAIL_BUILDING) {
        const int boxWidth = bh * 249 / 162;
        int left = body.left + 2;
        if (m_CentredThumbnail)
            left = body.left + bw / 2 - boxWidth / 2 + 2;
        RECT box{left, body.top + 2, left + boxWidth, body.bottom - 1};
        WriteLoading(dc, box, " loading...", COLOR_WAVEFORM);
    }
}

// The thumbnail of the frame at ms, kept in *slot; asked for when the slot is
// empty. The server counts in media frames, the clip in ms.
static CThumbnail* Requested(void** slot, const CComponent& clip, double ms)
{
    // Neither this helper nor the two below test the server pointer; DrawThumbnailPictures does so
    // before calling them.
    if (!*slot)
        *slot = g_pThumbnailServer->GetThumbnail(clip.mediaPath, FrameOfMs(ms), clip.type, clip.offline);
    return static_cast<CThumbnail*>(*slot);
}

// A ready picture made for another time than the clip shows now (after a
// trim) is asked for again, but not while the user drags.
static void RenewIfStale(void** slot, const CComponent& clip, double ms)
{
    auto* picture = static_cast<CThumbnail*>(*slot);
    if (!picture || ThumbnailServer::GetThumbnailState(picture) != THUMBNAIL_READY || g_EditState.load() != 0)
        return;
    // Compared by frame, so a trim that stays within the same frame keeps its picture.
    if (static_cast<int64_t>(picture->m_Frame) == FrameOfMs(ms))
        return;
    // This works on the local pointer, so the slot has to be emptied separately before Requested
    // will fill it again.
    g_pThumbnailServer->ReleaseThumbnail(&picture);
    *slot = nullptr;
    Requested(slot, clip, ms);
}

// Takes the slot rather than the picture so that a failed draw can empty it. An empty slot draws
// nothing.
static void DrawPictureBox(CDC* dc, void** slot, RECT box, BOOL grey)
{
    auto* picture = static_cast<CThumbnail*>(*slot);
    if (!picture)
        return;
    const int r = g_pThumbnailServer->DrawThumbnail(picture, dc, &box, grey);
    if (r < 0)
        *slot = nullptr;
    else if (ThumbnailServer::GetThumbnailState(picture) <= THUMBNAIL_BUILDING)
        WriteLoading(dc, box, " loading...", COLOR_GRAYHI_TEXT);
}

void CComponentBase::DrawThumbnailPictures(CDC* dc, const RECT& body, int visibleStart, int visibleWidth,
                                           bool clipped, bool grey)
{
    const int bw = body.right - body.left, bh = body.bottom - body.top;
    if (!g_AppConfig.m_MainConfig.iEnablePicons || !m_Thumbnails || bw <= 10 || bh <= 4 || !g_pThumbnailServer ||
        visibleWidth - visibleStart <= 5 || bh <= 5)
        return;
    const double beginMs = m_Clip.trimIn;
    // One frame before the clip's end, the last one it shows. At 25 frames per second a trim of
    // 1000 and a duration of 2000 give 2960 ms.
    const double endMs = m_Clip.trimIn + m_Clip.duration - static_cast<int>(1000.0 / TimelineFrameRate());
    Requested(&m_pPicture1, m_Clip, beginMs);
    Requested(&m_pPicture2, m_Clip, endMs);
    RenewIfStale(&m_pPicture2, m_Clip, endMs);
    if (m_Clip.reverse)
        RenewIfStale(&m_pPicture1, m_Clip, beginMs);

    // The picture's width follows the body's height: 54 pixels high gives 54 * 249 / 162 = 83
    // wide.
    const int boxWidth = bh * 249 / 162;
    int left = body.left + 2;
    if (m_CentredThumbnail)
        left = body.left + bw / 2 - boxWidth / 2 + 2;
    const RECT leftBox{left, body.top + 2, left + boxWidth, body.bottom - 1};
    // Slot 1 holds the picture of the trim start and slot 2 that of the end, whatever the
    // direction. For a reversed clip only the drawing places are swapped, so the left box shows
    // the frame that plays first.
    void** first = m_Clip.reverse ? &m_pPicture2 : &m_pPicture1;
    void** other = m_Clip.reverse ? &m_pPicture1 : &m_pPicture2;
    DrawPictureBox(dc, first, leftBox, grey ? TRUE : FALSE);
    // The second picture is left out when the first is centred, or when little more than the first
    // box is visible. An item cut off at its left gets it regardless, since its first picture may
    // be hidden.
    if (!m_CentredThumbnail && (clipped || visibleWidth > boxWidth + 5)) {
        // Right-aligned, but never over the first picture. In a body 120 wide with boxes of 83,
        // the first ends at 85, so the second starts there rather than at 37, and the clip region
        // cuts it at the item's edge.
        const int x = std::max<int>(body.right - boxWidth, leftBox.right);
        DrawPictureBox(dc, other, RECT{x, body.top + 2, x + boxWidth, body.bottom - 1}, grey ? TRUE : FALSE);
    }
}
