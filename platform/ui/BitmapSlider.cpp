/*
 * Implements a slider control that paints itself from pictures, or from plain rectangles where no
 * picture is loaded, and turns mouse and key input into positions. WindowProc is the entry for
 * input: it converts pointer coordinates through OffsetToPos, and MoveTo clamps the result, stores
 * it and posts to the parent. Painting runs the other way, from the stored position through
 * PosToOffset to ThumbRect, which the mouse press also uses for its hit test. The setters work
 * before the window exists, since they invalidate only when there is a handle.
 */
#include "platform/ui/BitmapSlider.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/Resources.h"

#include <QPainter>
#include <algorithm>

IMPLEMENT_DYNAMIC(CBitmapSlider, CWnd)

BOOL CBitmapSlider::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // By the Win32 rule, a static control without SS_NOTIFY lets mouse clicks fall through to the
    // window behind it.
    return CWnd::Create("Static", "", style | SS_NOTIFY, rect, parent, id);
}

// Returns a null picture for id 0 or a failed load, which Paint treats as absent. With
// transparency on, each pixel whose colour equals the key becomes fully clear.
QImage CBitmapSlider::LoadPicture(UINT id, BOOL transparent, COLORREF color, int x, int y) const
{
    if (!id)
        return {};
    // The 32-bit format lets the loop below address pixels as QRgb and gives them an alpha channel
    // to clear.
    QImage picture = UiLoadBitmapResource((int)id).convertToFormat(QImage::Format_ARGB32);
    if (picture.isNull() || !transparent)
        return picture;
    QRgb key;
    // This marker differs from plain black, which is 0x00000000 as a COLORREF, so black can still
    // be named as the key.
    if (color == 0xFF000000) {
        // A sample point outside the picture gives no key, so the picture is returned opaque.
        if (x < 0 || y < 0 || x >= picture.width() || y >= picture.height())
            return picture;
        key = picture.pixel(x, y) & 0xFFFFFF;
    } else {
        // COLORREF keeps red in the low byte and QRgb keeps it in the third, so the channels are
        // reordered: 0x000000FF becomes 0xFF0000. The mask leaves alpha out of the comparison.
        key = qRgb(GetRValue(color), GetGValue(color), GetBValue(color)) & 0xFFFFFF;
    }
    for (int row = 0; row < picture.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
        for (int col = 0; col < picture.width(); ++col)
            if ((line[col] & 0xFFFFFF) == key)
                line[col] = 0;
    }
    return picture;
}

BOOL CBitmapSlider::SetBitmapChannel(UINT normalId, UINT activeId, BOOL transparent, COLORREF transColor, int transX,
                                     int transY)
{
    m_channel = LoadPicture(normalId, transparent, transColor, transX, transY);
    m_channelActive = LoadPicture(activeId, transparent, transColor, transX, transY);
    if (m_hWnd)
        Invalidate();
    // Only the normal picture decides the result; without an active one, Paint goes on using the
    // normal one.
    return !m_channel.isNull();
}

BOOL CBitmapSlider::SetBitmapThumb(UINT normalId, UINT activeId, BOOL transparent, COLORREF transColor, int transX,
                                   int transY)
{
    m_thumb = LoadPicture(normalId, transparent, transColor, transX, transY);
    m_thumbActive = LoadPicture(activeId, transparent, transColor, transX, transY);
    if (m_hWnd)
        Invalidate();
    return !m_thumb.isNull();
}

// Accepts the limits in either order and pulls the position inside them. The parent gets no
// message, even if the position changes.
void CBitmapSlider::SetRange(int minPos, int maxPos, BOOL redraw)
{
    m_nMin = std::min(minPos, maxPos);
    m_nMax = std::max(minPos, maxPos);
    m_nPos = std::clamp(m_nPos, m_nMin, m_nMax);
    if (redraw && m_hWnd)
        Invalidate();
}

// Clamps to the range and tells the parent nothing; only user input through MoveTo and the button
// release posts messages.
void CBitmapSlider::SetPos(int pos)
{
    m_nPos = std::clamp(pos, m_nMin, m_nMax);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CBitmapSlider::SetMargin(int left, int top, int right, int bottom)
{
    m_margin = {std::max(0, left), std::max(0, top), std::max(0, right), std::max(0, bottom)};
    if (m_hWnd)
        Invalidate();
}

void CBitmapSlider::SetVertical(BOOL vertical)
{
    m_bVertical = vertical;
    if (m_hWnd)
        Invalidate();
}

void CBitmapSlider::DrawFocusRect(BOOL draw, BOOL redraw)
{
    m_bDrawFocus = draw;
    if (redraw && m_hWnd)
        Invalidate();
}

// Sets the slider's own flag, which dims the thumb and blocks presses and keys. WM_ENABLE writes
// the same flag, so the last of the two to arrive counts.
void CBitmapSlider::Enable(BOOL enable)
{
    m_bEnabled = enable;
    if (m_hWnd)
        Invalidate();
}

// Without a picture the thumb is 8 pixels along the travel and fills the space between the margins
// across it: a client height of 24 with margins of 2 gives 8 by 20.
QSize CBitmapSlider::ThumbSize() const
{
    if (!m_thumb.isNull())
        return m_thumb.size();
    RECT r;
    GetClientRect(&r);
    const int across = m_bVertical ? r.right - m_margin.left - m_margin.right : r.bottom - m_margin.top - m_margin.bottom;
    return m_bVertical ? QSize(std::max(1, across), 8) : QSize(8, std::max(1, across));
}

// The pixels the thumb's leading edge can move: a client width of 200, margins of 5 and a thumb of
// 10 leave 180. It is 0 when the thumb does not fit.
int CBitmapSlider::TravelLength() const
{
    RECT r;
    GetClientRect(&r);
    const QSize t = ThumbSize();
    return m_bVertical ? std::max(0, (int)(r.bottom - m_margin.top - m_margin.bottom) - t.height())
                       : std::max(0, (int)(r.right - m_margin.left - m_margin.right) - t.width());
}

int CBitmapSlider::PosToOffset(int pos) const
{
    const int span = m_nMax - m_nMin;
    // The product is taken in 64 bits so that wide ranges do not overflow. With a travel of 180
    // and a range of 0 to 100, position 25 gives offset 45; an empty range gives 0.
    return span > 0 ? (int)((int64_t)TravelLength() * (pos - m_nMin) / span) : 0;
}

int CBitmapSlider::OffsetToPos(int offset) const
{
    const int travel = TravelLength();
    // No travel means every offset is the minimum, and it also keeps the division below from
    // dividing by zero.
    if (travel <= 0)
        return m_nMin;
    const int o = std::clamp(offset, 0, travel);
    // Rounded to the nearest position, so a drag to the end reaches the end.
    return m_nMin + (int)(((int64_t)o * (m_nMax - m_nMin) * 2 + travel) / (2 * travel));
}

// In client coordinates. The thumb is centred between the margins across the travel, and a thumb
// larger than that space sticks out evenly on both sides.
RECT CBitmapSlider::ThumbRect() const
{
    RECT r;
    GetClientRect(&r);
    const QSize t = ThumbSize();
    const int offset = PosToOffset(m_nPos);
    if (m_bVertical) {
        const int x = m_margin.left + (r.right - m_margin.left - m_margin.right - t.width()) / 2;
        const int y = m_margin.top + offset;
        return {x, y, x + t.width(), y + t.height()};
    }
    const int x = m_margin.left + offset;
    const int y = m_margin.top + (r.bottom - m_margin.top - m_margin.bottom - t.height()) / 2;
    return {x, y, x + t.width(), y + t.height()};
}

void CBitmapSlider::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    RECT r;
    GetClientRect(&r);
    // Focus alone selects the active pictures, which is why WindowProc repaints on both focus
    // messages.
    const bool active = m_dragging || ::GetFocus() == m_hWnd;
    const QImage& channel = active && !m_channelActive.isNull() ? m_channelActive : m_channel;
    uictl::FillBackground(m_hWnd, hdc, WM_CTLCOLORSTATIC, GetSysColor(COLOR_BTNFACE));
    if (!channel.isNull()) {
        // The channel picture is stretched over the whole client area; the margins limit only the
        // thumb and the drawn groove.
        uictl::DrawImage(hdc, 0, 0, channel.size() == QSize(r.right, r.bottom)
                                        ? channel
                                        : channel.scaled(std::max(1, (int)r.right), std::max(1, (int)r.bottom)));
    } else {
        RECT groove = m_bVertical ? RECT{r.right / 2 - 2, m_margin.top, r.right / 2 + 2, r.bottom - m_margin.bottom}
                                  : RECT{m_margin.left, r.bottom / 2 - 2, r.right - m_margin.right, r.bottom / 2 + 2};
        dc->FillSolidRect(&groove, RGB(40, 40, 40));
        dc->Draw3dRect(&groove, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    RECT t = ThumbRect();
    const QImage& thumb = active && !m_thumbActive.isNull() ? m_thumbActive : m_thumb;
    if (!thumb.isNull()) {
        uictl::DrawImage(hdc, t.left, t.top, thumb, m_bEnabled ? 1.0 : 0.5);
    } else {
        dc->FillSolidRect(&t, m_bEnabled ? RGB(200, 200, 200) : RGB(150, 150, 150));
        dc->Draw3dRect(&t, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        const int mid = m_bVertical ? (t.top + t.bottom) / 2 : (t.left + t.right) / 2;
        if (m_bVertical)
            dc->FillSolidRect(t.left + 1, mid, t.right - t.left - 2, 1, RGB(0, 0, 0));
        else
            dc->FillSolidRect(mid, t.top + 1, 1, t.bottom - t.top - 2, RGB(0, 0, 0));
    }
    if (m_bDrawFocus && ::GetFocus() == m_hWnd)
        dc->DrawFocusRect(&r);
    ::EndPaint(m_hWnd, &ps);
}

void CBitmapSlider::Moved(UINT message)
{
    // Posted, not sent: the parent handles it later, so the position travels in the message as it
    // was at this moment.
    if (HWND parent = ::GetParent(m_hWnd))
        ::PostMessageA(parent, message, (WPARAM)GetDlgCtrlID(), (LPARAM)m_nPos);
}

void CBitmapSlider::MoveTo(int pos, bool notify)
{
    const int next = std::clamp(pos, m_nMin, m_nMax);
    // A drag within one position, or a key at the end of the range, neither repaints nor posts.
    if (next == m_nPos)
        return;
    m_nPos = next;
    Invalidate(FALSE);
    if (notify)
        Moved(WM_BITMAPSLIDER_MOVING);
}

LRESULT CBitmapSlider::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased, since Paint fills it itself; erasing first would
        // flicker.
        return 1;
    case WM_GETDLGCODE:
        // Keeps a dialog from using the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        if (!m_bEnabled)
            return 0;
        SetFocus();
        SetCapture();
        m_dragging = true;
        const RECT t = ThumbRect();
        const int at = m_bVertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const int start = m_bVertical ? t.top : t.left, length = m_bVertical ? t.bottom - t.top : t.right - t.left;
        // A press on the thumb keeps the grip; elsewhere the thumb centres on the pointer.
        m_grab = at >= start && at < start + length ? at - start : length / 2;
        const int origin = m_bVertical ? m_margin.top : m_margin.left;
        // With margin 5, travel 180, range 0 to 100 and a 10-pixel thumb at 50, a press at 53
        // grips it at 3: offset 45, position 25. A press at 100 lies outside, so the grip is 5:
        // offset 90, position 50.
        MoveTo(OffsetToPos(at - m_grab - origin), true);
        // MoveTo skips its repaint when the position stays the same, but the active pictures must
        // show now.
        Invalidate(FALSE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_dragging) {
            // The coordinates are signed: with the mouse captured, the pointer may go left of or
            // above the window, and OffsetToPos clamps that to the start.
            const int at = m_bVertical ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            const int origin = m_bVertical ? m_margin.top : m_margin.left;
            MoveTo(OffsetToPos(at - m_grab - origin), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_dragging) {
            m_dragging = false;
            ::ReleaseCapture();
            Invalidate(FALSE);
            // Posted at the end of each drag, even if the position never changed. Keys post only
            // the moving message.
            Moved(WM_BITMAPSLIDER_MOVED);
        }
        return 0;
    case WM_KEYDOWN: {
        if (!m_bEnabled)
            return 0;
        int pos = m_nPos;
        switch (wParam) {
        case VK_LEFT: case VK_UP: pos -= m_nLine; break;
        case VK_RIGHT: case VK_DOWN: pos += m_nLine; break;
        case VK_PRIOR: pos -= m_nPage; break;
        case VK_NEXT: pos += m_nPage; break;
        case VK_HOME: pos = m_nMin; break;
        case VK_END: pos = m_nMax; break;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
        // Steps may run past either end here, as MoveTo clamps them.
        MoveTo(pos, true);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate(FALSE);
        break;
    case WM_ENABLE:
        m_bEnabled = (BOOL)wParam;
        Invalidate(FALSE);
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
