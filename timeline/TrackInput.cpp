// The mouse in a track window: its header (the enable icon and the resize
// grip), its empty clip area (play-cursor drag, rubber band, zoom tool, the
// gap under the pointer) and the drags under way. A message over a clip item
// is handed on to that item.

#include "timeline/TimelineBaseTrack.h"

#include "app/CursorSet.h"
#include "app/TCImageList.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "res/CommandIds.h"
#include "res/TrackMenuIds.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineTracks.h"
#include "timeline/TrackInputCommands.h"
#include "timeline/TimelineZoom.h"
#include "timeline/ZoomScale.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The part of a wheel notch not yet stepped.
int g_WheelRest = 0;

// The timeline of the project that holds the track, or null.
int64_t TimelineOfTrack(int64_t trackId)
{
    // The list lock covers both loops, and the id is copied out before it is released. Each loop
    // ends at the first null that `GetAt` returns.
    CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
    for (int32_t i = 0; const CTimeline* timeline = g_pProject->m_Timelines.GetAt(i); ++i)
        for (int32_t t = 0; const CTrack* track = timeline->m_Tracks.GetAt(t); ++t)
            if (track->id == trackId)
                return timeline->id;
    // `ApplyHeaderFlag` tests for this 0 and then pushes no undo entry.
    return 0;
}

// The zoom panel's "+" and "-" buttons.
constexpr UINT kZoomInButton = 1035;
constexpr UINT kZoomOutButton = 1037;
// The resize grip starts right of the header's icon and label column.
constexpr int kGripLeft = 37;
// A press waits for this many pixels before it drags.
constexpr int kDragThreshold = 2;
// The enable icon's images.
constexpr int kIconSize = 16;

// Queues a command and returns before the host has handled it. A null host, or one without a
// window, drops the command silently. The mask keeps the high word of `WM_COMMAND` at 0, as for a
// menu choice.
void Post(CWnd* host, UINT id)
{
    if (host && host->GetSafeHwnd())
        host->PostMessage(WM_COMMAND, id & 0xFFFF, 0);
}

// Unlike `Post`, this returns only after the host's handler has run, so the caller may rely on its
// effects in the next statement.
void Send(CWnd* host, UINT id)
{
    if (host && host->GetSafeHwnd())
        host->SendMessage(WM_COMMAND, id & 0xFFFF, 0);
}

// `out` must have room for the whole text; `ShowGapInfo` gives 16 bytes. The offset is scaled by
// 1000, so 40 ms is stored as 40000. A duration passes 0, because a length does not shift with the
// start timecode.
void FormatTimecode(double ms, int64_t offsetMs, char* out)
{
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(ms);
    tc.m_DisplayOffset = offsetMs * 1000;
    tc.FormatText(out);
}

}  // namespace

// The first hit in `m_Items` order wins, and `local` comes from that item's `HitTest`. The lock
// covers only the search: callers run the item's handler after it is released.
CComponentBase* CTimelineBaseTrack::ItemAt(int x, int y, POINT* local)
{
    CLightLockHolder hold(m_ItemLock);
    for (CComponentBase* item : m_Items)
        if (item->HitTest(x, y, local))
            return item;
    return nullptr;
}

int CTimelineBaseTrack::ProjectTrackIndex() { return g_pProject ? g_pProject->FindTrackIndex(&m_Track) : -1; }

void CTimelineBaseTrack::ShowContextMenu(UINT menuId) { ShowTrackPopupMenu(menuId, m_pHost); }

bool StepMiddleZoom()
{
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // Negative means the pointer went right. With the anchor at 500, a cursor at 530 gives -30 and
    // does nothing; 531 gives -31 and sends "+".
    const double d = g_DragContext.anchorFrame - cursor.x;
    ::SetCursor(g_hZoomCursor);
    if (std::fabs(d) <= 30)
        return false;
    // The anchor moves to the cursor, so the next step needs more than 30 further pixels. One call
    // makes at most one step, however far the pointer jumped.
    g_DragContext.anchorFrame = cursor.x;
    if (g_pActiveZoom && g_pActiveZoom->GetSafeHwnd())
        g_pActiveZoom->PostMessage(WM_COMMAND, d < 0 ? kZoomInButton : kZoomOutButton, 0);
    return true;
}

void ShowTrackPopupMenu(UINT menuId, CWnd* owner)
{
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // The greying must come before the popup is shown. Without an owner there is nobody to ask,
    // and the items stay as loaded.
    if (owner)
        DisableUnhandledItems(popup, owner);
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The call returns only once the menu is closed, so the local `CMenu` outlives its display and
    // is destroyed after it.
    popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y - 2, owner);
}

void DisableUnhandledItems(CMenu* menu, CCmdTarget* owner)
{
    const int count = static_cast<int>(menu->GetMenuItemCount());
    for (int i = 0; i < count; ++i) {
        if (CMenu* sub = menu->GetSubMenu(i)) {
            DisableUnhandledItems(sub, owner);
            continue;
        }
        const UINT id = menu->GetMenuItemID(i);
        // Separators have the id 0, and -1 stands for an entry without a command id; neither can
        // be looked up.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;
        // With a handler info passed in, `OnCmdMsg` only looks the handler up and does not call
        // it. Passing null here would carry out every command in the menu.
        AFX_CMDHANDLERINFO info{};
        if (!owner->OnCmdMsg(id, CN_COMMAND, nullptr, &info))
            menu->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | MF_GRAYED);
    }
}

void CTimelineBaseTrack::SetZoomAnchor(int x)
{
    ::SetCursor(g_hZoomCursor);
    // If the scale is 0 the frame stays 0 and `zoomAnchorSet` keeps its value, which avoids a
    // division by zero.
    g_DragContext.pointerFrame = 0;
    if (m_PixelsPerFrame != 0) {
        // The frame keeps its fraction here, unlike in `ScrubToX`. With a scroll of 200, a header
        // of 100, x at 151 and 2 pixels per frame it is 250 / 2 + 0.499 = 125.499.
        g_DragContext.pointerFrame = (m_ScrollX - m_HeaderWidth + x - 1) / m_PixelsPerFrame + 0.499;
        g_DragContext.zoomAnchorSet = 1;
    }
}

// --- Buttons ---

void CTimelineBaseTrack::OnLButtonDown(UINT flags, int x, int y)
{
    g_ManualScroll = 0;
    const int state = g_EditState;
    if (state == EDIT_STATE_BLOCKED) {
        ::SetCursor(g_hArrowCursor);
        return;
    }
    if (state == EDIT_STATE_ZOOM_TOOL) {
        SetZoomAnchor(x);
        return;
    }
    if (x > m_HeaderWidth && GetItemCount() > 0) {
        // The items answer with commands the host carries out at once, and
        // those come back to this track's selection: no lock while they run.
        std::vector<CComponentBase*> pressed, others;
        std::vector<POINT> points;
        {
            CLightLockHolder hold(m_ItemLock);
            for (CComponentBase* item : m_Items) {
                POINT local{};
                if (item->HitTest(x, y, &local)) {
                    pressed.push_back(item);
                    points.push_back(local);
                } else {
                    others.push_back(item);
                }
            }
        }
        // Items that were not hit drop their level selection before the hit ones see the press, so
        // this clearing cannot undo what the press selects.
        for (CComponentBase* item : others)
            item->ClearLevelSelection();
        // Every item under the point gets the press, whereas the other button handlers take only
        // the first one through `ItemAt`.
        for (size_t i = 0; i < pressed.size(); ++i)
            pressed[i]->OnLButtonDown(flags, points[i].x, points[i].y);
        // Leaves before the `Clear` below, which would wipe any drag data the items have just
        // stored.
        if (!pressed.empty())
            return;
    }
    g_DragContext.Clear();
    // Must follow `Clear`. Both indices start equal; they are -1 without a project.
    g_DragContext.originTrack = g_DragContext.currentTrack = ProjectTrackIndex();
    if (x < m_HeaderWidth) {
        // A hit has already toggled the icon, so the press must not go on to start a resize.
        if (HeaderIconMouse(flags, x, y, WM_LBUTTONDOWN))
            return;
        if (x <= kGripLeft)
            return;
        // Sent rather than posted: the selection is gone before the state changes to a resize.
        Send(m_pHost, ID_TIMELINE2_UNSELECT_MULTIPLE);
        g_EditState = EDIT_STATE_RESIZE_TRACK;
        g_DragContext.resizeTrack = g_DragContext.originTrack;
        ::SetCursor(g_hTrackSizeCursor);
        RECT screen{};
        GetScreenRect(&screen);
        // Turns y into a screen coordinate, the same way `OnMouseMove` does for `resizeCurrentY`,
        // so the two can be compared. With y 130, the track's top at 100 and the window's at 400,
        // it is 430.
        g_DragContext.resizeStartY = y - m_Rect.top + screen.top;
        Post(m_pHost, ID_TIMELINE_START_RESIZE_TRACK);
        return;
    }
    if (flags & MK_SHIFT) {
        // Anchor and current point start equal, so the band begins empty. They must be set before
        // the command is sent, because its handler runs at once.
        g_DragContext.bandAnchorX = g_DragContext.bandCurrentX = x + m_Rect.left;
        g_DragContext.bandAnchorY = g_DragContext.bandCurrentY = y;
        g_EditState = EDIT_STATE_RUBBER_BAND;
        Send(m_pHost, ID_TIMELINE_START_MULTI_SEL);
        return;
    }
    // Returns before the unselect below, so a Ctrl press on empty track keeps the multiple
    // selection.
    if (flags & MK_CONTROL)
        return;
    Send(m_pHost, ID_TIMELINE2_UNSELECT_MULTIPLE);
    g_EditState = EDIT_STATE_CURSOR_DRAG;
    ::SetCursor(g_hSelectCursor);
    // A press exactly on the header's edge starts the cursor drag but does not move the play
    // cursor yet.
    if (x > m_HeaderWidth)
        ScrubToX(x, FALSE);
}

void CTimelineBaseTrack::OnLButtonUp(UINT flags, int x, int y)
{
    // The state at the press's release is kept, because an item's `OnLButtonUp` may change
    // `g_EditState`; it is read again below.
    const int state = g_EditState;
    if (x > m_HeaderWidth) {
        // Tested before the clips, so that a drag with a non-zero source ends as a paste even when
        // released over an item. The edit state is left as it is on this path.
        if (state == EDIT_STATE_DRAGGING && g_DragContext.source != 0) {
            g_DragContext.frameOffset = -120;
            Post(m_pHost, ID_TIMELINE_PASTEFROMREP);
            return;
        }
        POINT local{};
        if (CComponentBase* item = ItemAt(x, y, &local)) {
            item->OnLButtonUp(flags, local.x, local.y);
            // The item ended the band itself; a resize released over a clip
            // still has to end, though the item has set the state back.
            if (state == EDIT_STATE_RUBBER_BAND)
                return;
            if (state == EDIT_STATE_RESIZE_TRACK)
                Post(m_pHost, ID_TIMELINE_END_RESIZE_TRACK);
        }
    }
    // From here on the state is the one the item left, or the unchanged one if no item was hit.
    const int now = g_EditState;
    if (now == EDIT_STATE_LEVEL_DRAG)
        Send(m_pHost, ID_LEVEL_ENDMOVE);
    else if (now == EDIT_STATE_RESIZE_TRACK)
        Post(m_pHost, ID_TIMELINE_END_RESIZE_TRACK);
    else if (now == EDIT_STATE_RUBBER_BAND) {
        // The return skips the reset to idle, so the posted command still finds the rubber-band
        // state.
        Post(m_pHost, ID_TIMELINE_END_MULTI_SEL);
        return;
    }
    g_DragContext.currentTrack = ProjectTrackIndex();
    // `false` leaves the move out, because its end depends on the source and is chosen just below.
    // With `true`, a plain move would post its end twice.
    if (const UINT end = DragEndCommand(now, false))
        Post(m_pHost, end);
    if (now == EDIT_STATE_DRAGGING) {
        if (g_DragContext.source == 0) {
            Post(m_pHost, ID_TIMELINE_END_MOVE);
        } else {
            g_DragContext.frameOffset = -120;
            Post(m_pHost, ID_TIMELINE_PASTEFROMREP);
        }
    }
    // Posted end commands are still queued at this point and run with the state already idle. The
    // level drag's end was sent, so it ran while its state was still set.
    g_EditState = EDIT_STATE_IDLE;
}

void CTimelineBaseTrack::OnRButtonDown(UINT flags, int x, int y)
{
    g_ManualScroll = 0;
    if (g_EditState == EDIT_STATE_ZOOM_TOOL) {
        SetZoomAnchor(x);
        return;
    }
    POINT local{};
    if (x > m_HeaderWidth) {
        if (CComponentBase* item = ItemAt(x, y, &local)) {
            item->OnRButtonDown(flags, local.x, local.y);
            return;
        }
    }
    // Keeps the gap last found by `FindGapAtX` for the menu's commands, since later mouse moves
    // overwrite `m_GapStart` and `m_GapEnd`.
    g_DragContext.menuGapStart = static_cast<double>(m_GapStart);
    g_DragContext.menuGapEnd = static_cast<double>(m_GapEnd);
}

void CTimelineBaseTrack::OnRButtonUp(UINT flags, int x, int y)
{
    POINT local{};
    if (x > m_HeaderWidth) {
        if (CComponentBase* item = ItemAt(x, y, &local)) {
            item->OnRButtonUp(flags, local.x, local.y);
            return;
        }
    }
    // A drag context with source 2 gets no track menu.
    if (g_DragContext.source != 2)
        ShowContextMenu(IDR_MENU_TRACK);
}

// Shows its own menu anywhere on the track, without offering the release to an item first.
void CTimelineEffectTrack::OnRButtonUp(UINT flags, int x, int y) { ShowContextMenu(IDR_MENU_EFFECT_TRACK); }

// The middle button matters only to items: over the header or an empty stretch nothing happens.
// `OnMButtonUp` and `OnLButtonDblClk` follow the same pattern.
void CTimelineBaseTrack::OnMButtonDown(UINT flags, int x, int y)
{
    POINT local{};
    if (x > m_HeaderWidth)
        if (CComponentBase* item = ItemAt(x, y, &local))
            item->OnMButtonDown(flags, local.x, local.y);
}

void CTimelineBaseTrack::OnMButtonUp(UINT flags, int x, int y)
{
    POINT local{};
    if (x > m_HeaderWidth)
        if (CComponentBase* item = ItemAt(x, y, &local))
            item->OnMButtonUp(flags, local.x, local.y);
}

void CTimelineBaseTrack::OnLButtonDblClk(UINT flags, int x, int y)
{
    POINT local{};
    if (x > m_HeaderWidth)
        if (CComponentBase* item = ItemAt(x, y, &local))
            item->OnLButtonDblClk(flags, local.x, local.y);
}

void CTimelineBaseTrack::OnMouseWheel(UINT flags, short delta, POINT pt)
{
    // During a drag, or with the middle button held, the delta is discarded and not added to the
    // rest.
    if (g_EditState != EDIT_STATE_IDLE || (flags & MK_MBUTTON))
        return;
    // Fine wheels send parts of a notch: they add up, and only a whole notch
    // steps (and pauses) the kernel.
    g_WheelRest += delta;
    // Three deltas of 50 add up to 150: one step, with 30 left over. The division truncates
    // towards zero, so -150 gives -1 and leaves -30. The rest is shared by all tracks.
    const int steps = g_WheelRest / 120;
    g_WheelRest -= steps * 120;
    if (steps != 0)
        ScrubToX(steps, TRUE);
}

// --- Moves ---

void CTimelineBaseTrack::OnMouseMove(UINT flags, int x, int y)
{
    // Runs first on every move, so the icon's hover state is also cleared when the pointer has
    // moved on to a clip.
    if (HeaderIconMouse(flags, x, y, WM_MOUSEMOVE))
        return;
    POINT local{};
    if (x > m_HeaderWidth) {
        if (CComponentBase* item = ItemAt(x, y, &local)) {
            item->OnMouseMove(flags, local.x, local.y);
            return;
        }
    }
    const int state = g_EditState;
    if (state == EDIT_STATE_LEVEL_DRAG || state == EDIT_STATE_MARKER_DRAG)
        return;
    // Stands before the header test, so the zoom goes on while the pointer is over the header.
    if (state == EDIT_STATE_MIDDLE_ZOOM) {
        if (StepMiddleZoom())
            Invalidate();
        return;
    }
    if (state == EDIT_STATE_ZOOM_TOOL) {
        ::SetCursor(g_hZoomCursor);
        return;
    }
    if (x < m_HeaderWidth) {
        if (x <= kGripLeft) {
            ::SetCursor(g_hArrowCursor);
        } else {
            ::SetCursor(g_hTrackSizeCursor);
            if (g_DragContext.resizeTrack != g_DragContext.originTrack)
                return;
        }
        // Without a resize under way, the header only shows the matching cursor.
        if (state != EDIT_STATE_RESIZE_TRACK)
            return;
        ::SetCursor(g_hTrackSizeCursor);
        RECT screen{};
        GetScreenRect(&screen);
        g_DragContext.resizeCurrentY = y - m_Rect.top + screen.top;
        Post(m_pHost, ID_TIMELINE_MOVE_RESIZE_TRACK);
        return;
    }

    // Either axis is enough. After a press at x 100, a move to 102 still waits and 103 starts the
    // drag. The flag is cleared first, so the start is posted once.
    if (g_DragContext.pendingDrag &&
        (std::abs(x - g_DragContext.pressX) > kDragThreshold || std::abs(y - g_DragContext.pressY) > kDragThreshold)) {
        g_DragContext.pendingDrag = 0;
        g_ManualScroll = 0;
        ::SetCursor(g_hMoveCursor);
        Post(m_pHost, ID_TIMELINE_START_MOVE);
        return;
    }
    if (state == EDIT_STATE_RUBBER_BAND) {
        g_DragContext.bandCurrentX = x + m_Rect.left;
        g_DragContext.bandCurrentY = y;
        Post(m_pHost, ID_TIMELINE_UPDATE_MULTI_SEL);
        return;
    }
    g_DragContext.currentTrack = ProjectTrackIndex();
    // While trimming, the info line belongs to the focused item. `FindGapAtX` is not called then,
    // so the gap members keep their last values.
    if (state == EDIT_STATE_SET_IN || state == EDIT_STATE_SET_OUT)
        ShowFocusedInfo();
    else
        ShowGapInfo(x, y);
    // Copied after `ShowGapInfo`, which refreshes these members for the current x.
    g_DragContext.inGap = m_InGap;
    g_DragContext.gapPrevId = m_GapPrevId;
    g_DragContext.gapNextId = m_GapNextId;
    if (state != EDIT_STATE_IDLE)
        ScrubToX(x, FALSE);

    HCURSOR cursor = state == EDIT_STATE_CURSOR_DRAG ? g_hSelectCursor
                     : state == EDIT_STATE_GROUP_MOVE ? g_hGroupMoveCursor
                                                      : g_hArrowCursor;
    const int kind = m_Track.type;
    // With `noGuides` set only movie and segment tracks go on; otherwise all types except movie
    // do. The other tracks set the plain cursor and post no drag step.
    const bool goesOn = g_DragContext.noGuides ? (kind == TRACK_MOVIE || kind == TRACK_SEGMENT) : kind != TRACK_MOVIE;
    if (!goesOn) {
        ::SetCursor(cursor);
        return;
    }
    switch (state) {
    case EDIT_STATE_VAR_IN: cursor = g_hVarSpeedCursor; Post(m_pHost, ID_TIMELINE_UPDATE_SET_VAR_IN); break;
    case EDIT_STATE_VAR_OUT: cursor = g_hVarSpeedCursor; Post(m_pHost, ID_TIMELINE_UPDATE_SET_VAR_OUT); break;
    case EDIT_STATE_SET_IN: cursor = g_hTrimInCursor; Post(m_pHost, ID_TIMELINE_UPDATE_SET_IN); break;
    case EDIT_STATE_SET_OUT: cursor = g_hTrimOutCursor; Post(m_pHost, ID_TIMELINE_UPDATE_SET_OUT); break;
    case EDIT_STATE_RAZOR: Post(m_pHost, ID_TIMELINE_UPDATE_SCISSOR); break;
    case EDIT_STATE_GROUP_MOVE: Post(m_pHost, ID_TIMELINE_UPDATE_MOVE_GROUP); break;
    case EDIT_STATE_DRAGGING: {
        cursor = g_hMoveCursor;
        // Reset on each step, so an indicator from an earlier position does not linger.
        g_DragContext.insertIndicator = 0;
        const CDragContext& d = g_DragContext;
        const bool mayInsert = d.blocked >= 2 && d.insertCandidate && d.dragLength > 0 &&
                               m_Track.CanHold(d.insertType);
        if (mayInsert) {
            // Insertion is for a gap too short for the clip, and not one beside the pressed clip
            // itself. At 25 frames per second a gap of 50 frames is 2000 ms: a clip of 3000 ms
            // qualifies, one of 1500 ms does not.
            const bool fits = d.source == 0 && d.pressClipId != d.gapNextId && d.pressClipId != d.gapPrevId &&
                              d.dragLength > MsOfFrame(static_cast<double>(m_GapDuration));
            if (fits) {
                cursor = g_hInsertCursor;
                g_DragContext.insertIndicator = 1;
                g_DragContext.gapStart = m_GapStart;
                g_DragContext.gapEnd = m_GapEnd;
            } else {
                g_DragContext.gapStart = g_DragContext.gapEnd = 0;
            }
        }
        Post(m_pHost, ID_TIMELINE_UPDATE_MOVE);
        break;
    }
    default: break;
    }
    // An accepted insertion keeps its own cursor even though `blocked` is at least 2 there.
    if (cursor != g_hInsertCursor && g_DragContext.blocked > 1)
        cursor = g_hNoMoveCursor;
    ::SetCursor(cursor);
}

// --- The play cursor ---

void CTimelineBaseTrack::ScrubToX(int x, BOOL relative)
{
    if (!g_pPlayKernel)
        return;
    // A clip drag only needs the frame under the pointer: in that state the kernel is neither
    // paused nor moved.
    const bool moving = g_EditState == EDIT_STATE_DRAGGING;
    const double offset = g_DragContext.frameOffset;
    // Outside a clip drag the offset is taken off here and added back in `located`. With the
    // kernel at 100 and an offset of 10, a relative step of 3 gives target 93 and location 103.
    const int64_t base = moving ? static_cast<int64_t>(offset)
                                : static_cast<int64_t>(g_pPlayKernel->GetCurrentFrame() - offset);
    int64_t target = base;
    if (m_PixelsPerFrame != 0) {
        // Adding 0.499 before the cut rounds to the nearest frame, with an exact half going down:
        // 125.5 becomes 125 and 126.0 becomes 126. At a scale of 0 the target stays at `base`.
        target = relative ? base + x
                          : static_cast<int64_t>((m_ScrollX + x - m_HeaderWidth - 1) / m_PixelsPerFrame + 0.499);
    }
    // Stored before the early returns, so the drag commands get the pointer's frame even when the
    // kernel is not used.
    g_DragContext.currentFrame = g_DragContext.pointerFrame = static_cast<double>(target);
    if (m_NoKernel)
        return;
    if (!moving)
        g_pPlayKernel->Pause();
    const double located = static_cast<double>(target) + offset;
    // Compared in whole frames: pointer moves within one frame cause no new seek and no cursor
    // update.
    if (static_cast<int64_t>(g_pPlayKernel->GetCurrentFrame()) == static_cast<int64_t>(located))
        return;
    if (!moving) {
        g_pPlayKernel->BeginScrub();
        g_pPlayKernel->LocateFrame(located);
    }
    Post(m_pHost, ID_TIMELINE2_UPDATE_CURSOR);
}

// --- The header ---

bool CTimelineBaseTrack::HeaderIconMouse(UINT flags, int x, int y, UINT message)
{
    if (!m_HeaderShown || !m_IconsShown)
        return false;
    const int localY = y - m_Rect.top;
    // Both edges count, so the icon answers from 4 to 20 across and from 3 to 19 below the track's
    // top.
    const bool onIcon = x >= 4 && x <= kIconSize + 4 && localY >= 3 && localY <= kIconSize + 3;
    RECT icon{4, 3, kIconSize + 4, kIconSize + 3};
    if (message == WM_MOUSEMOVE) {
        // State 1 is the switched one, 2 the hover and 0 the plain one. Hovering changes only 0
        // and 2, so passing over the icon does not lose a switched state.
        if (onIcon && m_EnableIconState == 0)
            m_EnableIconState = 2;
        else if (!onIcon && m_EnableIconState != 1)
            m_EnableIconState = 0;
        // Nothing sets the lock icon, so it falls back to 0 and the icon is
        // repainted on every move over the track.
        if (m_LockIconState != 1) {
            m_LockIconState = 0;
            InvalidatePart(&icon);
        }
    } else if (message == WM_LBUTTONDOWN && onIcon) {
        // Switching off goes to 2 rather than 0, because the pointer is still on the icon.
        m_EnableIconState = m_EnableIconState == 1 ? 2 : 1;
        ApplyEnableIcon();
        InvalidatePart(&icon);
    }
    return onIcon;
}

void CTimelineBaseTrack::ApplyEnableIcon() { ApplyHeaderFlag(&CTrackData::mute, m_EnableIconState == 1); }

void CTimelineBaseTrack::ApplyLockIcon() { ApplyHeaderFlag(&CTrackData::locked, m_LockIconState == 1); }

// The member pointer lets mute and lock share one path: refresh the track, record the undo, write
// the flag, then update the display.
void CTimelineBaseTrack::ApplyHeaderFlag(uint8_t CTrackData::*flag, bool on)
{
    if (g_pProject) {
        // The track is read again first, because `SetTrack` hands back the whole structure and
        // stale fields would go with it.
        g_pProject->GetTrack(&m_Track);
        // A switch of its own undo entry: an undo of an earlier edit must not
        // silently switch it back.
        CTimeline before;
        before.id = TimelineOfTrack(m_Track.id);
        // The snapshot has to be taken before `SetTrack`. No entry is pushed if the flag already
        // has the wanted value, no timeline holds the track, or the timeline cannot be read.
        if ((m_Track.*flag != 0) != on && before.id != 0 && g_pProject->GetTimeline(&before) == 0)
            g_pProject->PushUndo(&before, flag == &CTrackData::mute ? "Track Enable" : "Track Lock", 1);
        m_Track.*flag = on ? 1 : 0;
        g_pProject->SetTrack(&m_Track);
    }
    Send(m_pHost, ID_TIMELINE2_UNSELECT_MULTIPLE);
    InvalidateAll();
    Post(m_pHost, ID_TIMELINE_UPDATE_TIMELINE);
}

// --- Gaps ---

bool CTimelineBaseTrack::FindGap(int64_t frame, int64_t* start, int64_t* end)
{
    // Unlike `FindGapAtX`, this leaves the track's gap members alone. Either output may be null,
    // and true means that the frame lies on a clip.
    int64_t s = 0, e = 0;
    const bool onClip = m_Track.GetClipOrGapAt(frame, &s, &e, nullptr, nullptr);
    if (start)
        *start = s;
    if (end)
        *end = e;
    return onClip;
}

bool CTimelineBaseTrack::FindGapAtX(int x, int64_t* start, int64_t* end)
{
    // A scale of 0 is replaced by 1 pixel per frame, so the division stays defined.
    const float ppf = m_PixelsPerFrame != 0 ? m_PixelsPerFrame : 1.0f;
    const int64_t frame = static_cast<int64_t>((m_ScrollX + x - m_HeaderWidth - 1) / ppf + 0.499);
    m_GapPrevId = m_GapNextId = 0;
    int64_t s = 0, e = 0;
    const bool onClip = m_Track.GetClipOrGapAt(frame, &s, &e, &m_GapPrevId, &m_GapNextId);
    m_GapStart = s;
    m_GapEnd = e;
    m_GapDuration = std::llabs(e - s);
    const double middle = (static_cast<double>(s) + static_cast<double>(e)) / 2.0;
    const double fifth = static_cast<double>(m_GapDuration) / 5.0;
    const double f = static_cast<double>(frame);
    // True in the middle two fifths, edges excluded. For a gap from 100 to 200 the middle is 150
    // and a fifth is 20, so frames 131 to 169 count. A gap of length 0 has no such frame.
    m_InGap = (f > middle - fifth && f < middle + fifth) ? 1 : 0;
    if (start)
        *start = s;
    if (end)
        *end = e;
    return onClip;
}

void CTimelineBaseTrack::ShowGapInfo(int x, int y)
{
    int64_t start = 0, end = 0;
    // Runs before the check for the tool panel, because `OnMouseMove` needs the gap members even
    // when no panel can show them.
    const bool onClip = FindGapAtX(x, &start, &end);
    if (!g_pTimelineTool)
        return;
    if (onClip) {
        g_pTimelineTool->SetInfoText("", "");
        return;
    }
    const int64_t offset = static_cast<int64_t>(g_pTimelineTool->m_TimecodeOffsetMs);
    char t[3][16] = {};
    FormatTimecode(MsOfFrame(static_cast<double>(start)), offset, t[0]);
    FormatTimecode(MsOfFrame(static_cast<double>(end)), offset, t[1]);
    FormatTimecode(MsOfFrame(static_cast<double>(m_GapDuration)), 0, t[2]);
    char values[64];
    // Three texts of at most 15 characters, four spaces and the terminator make 50 bytes, within
    // the 64.
    std::snprintf(values, sizeof values, "%s  %s  %s", t[0], t[1], t[2]);
    g_pTimelineTool->SetInfoText("Gap Start            Gap Stop            Duration ", values);
}

bool CTimelineBaseTrack::ShowFocusedInfo()
{
    CComponentBase* focused = nullptr;
    {
        // Held only for the search, so `ShowInfo` runs without the lock. The first item whose
        // selection state is 2 is taken.
        CLightLockHolder hold(m_ItemLock);
        for (CComponentBase* item : m_Items)
            if (item->GetSelState() == 2) {
                focused = item;
                break;
            }
    }
    if (!focused)
        return false;
    focused->ShowInfo();
    return true;
}
