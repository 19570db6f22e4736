#pragma once
// A rectangle inside a real host window that behaves like a small window of
// its own: the track windows and clip items of the editor view and the ruler.
// The host receives the messages and the paint and hands them on.

#include "platform/ui/Mfc.h"

class CChildFakeWin : public CObject {
public:
    explicit CChildFakeWin(CWnd* host);
    ~CChildFakeWin() override = default;

    BOOL SetRect(int x, int y, int width, int height, int clipLeft);
    // Right and bottom edges count as inside.
    BOOL HitTest(int x, int y, POINT* local) const;
    BOOL GetRect(WINDOWPLACEMENT* out) const;
    void GetClientRect(RECT* out) const;
    void Show();
    void Hide();
    BOOL InvalidatePart(const RECT* part);
    void Invalidate();
    void GetScreenRect(RECT* out) const;
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    int Width() const { return m_Rect.right - m_Rect.left; }
    int Height() const { return m_Rect.bottom - m_Rect.top; }

    RECT m_Rect{};
    int m_ShownOnce = 0;
    int m_Visible = 0;
    int m_Active = 1;
    CWnd* m_pHost;
    int m_ClipLeft = 0;
    COLORREF m_GradientA;
    COLORREF m_GradientB;
    int m_Spare = 0;
};
