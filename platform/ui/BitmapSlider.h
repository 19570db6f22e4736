#pragma once
// A slider drawn from bitmaps: a channel bitmap (normal and active) and a
// thumb bitmap (normal and active, optionally with a transparent colour),
// margins inside the window, a range and position, horizontal or vertical
// (minimum at the top). It works over any window it subclasses (a static of
// a dialog template) and posts WM_BITMAPSLIDER_MOVING (id, position) to its
// parent while it is dragged or moved by keys, and WM_BITMAPSLIDER_MOVED
// (id, position) when the mouse button is released.

#include "platform/ui/Wnd.h"

#include <QImage>

#define WM_BITMAPSLIDER_MOVING 10449
#define WM_BITMAPSLIDER_MOVED 10450

class CBitmapSlider : public CWnd {
    DECLARE_DYNAMIC(CBitmapSlider)
public:
    CBitmapSlider() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Transparent colour 0xFF000000 takes the colour of the pixel at (transX, transY).
    BOOL SetBitmapChannel(UINT normalId, UINT activeId = 0, BOOL transparent = FALSE,
                          COLORREF transColor = 0xFF000000, int transX = 0, int transY = 0);
    BOOL SetBitmapThumb(UINT normalId, UINT activeId = 0, BOOL transparent = FALSE,
                        COLORREF transColor = 0xFF000000, int transX = 0, int transY = 0);
    void SetRange(int minPos, int maxPos, BOOL redraw = FALSE);
    void GetRange(int& minPos, int& maxPos) const { minPos = m_nMin; maxPos = m_nMax; }
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    void SetPos(int pos);
    int GetPos() const { return m_nPos; }
    void SetPageSize(int size) { m_nPage = size; }
    int GetPageSize() const { return m_nPage; }
    void SetLineSize(int size) { m_nLine = size; }
    void SetMargin(int left, int top, int right, int bottom);
    void SetMargin(int margin) { SetMargin(margin, margin, margin, margin); }
    void SetVertical(BOOL vertical = TRUE);
    BOOL IsVertical() const { return m_bVertical; }
    void DrawFocusRect(BOOL draw = TRUE, BOOL redraw = FALSE);
    void Enable(BOOL enable = TRUE);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int m_nMin = 0, m_nMax = 100, m_nPos = 0, m_nPage = 20, m_nLine = 1;
    RECT m_margin{0, 0, 0, 0};
    BOOL m_bVertical = FALSE;
    BOOL m_bDrawFocus = TRUE;
    BOOL m_bEnabled = TRUE;
    bool m_dragging = false;
    int m_grab = 0;          // where in the thumb the pointer holds it
    QImage m_channel, m_channelActive, m_thumb, m_thumbActive;

private:
    QImage LoadPicture(UINT id, BOOL transparent, COLORREF color, int x, int y) const;
    QSize ThumbSize() const;
    int TravelLength() const;
    int PosToOffset(int pos) const;
    int OffsetToPos(int offset) const;
    RECT ThumbRect() const;
    void Paint();
    void Moved(UINT message);
    void MoveTo(int pos, bool notify);
};
