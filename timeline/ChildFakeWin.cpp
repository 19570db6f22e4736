/*
 * Keeps a rectangle in the host's client coordinates and answers window-like calls from it.
 * SetRect places it, Show lets HitTest accept points, and redraws are passed on to the host;
 * redraws and GetDC do nothing until the host has a window handle.
 */
#include "timeline/ChildFakeWin.h"

#include <cstring>

CChildFakeWin::CChildFakeWin(CWnd* host) : m_pHost(host), m_GradientA(RGB(219, 219, 219)), m_GradientB(RGB(106, 106, 106))
{
}

BOOL CChildFakeWin::SetRect(int x, int y, int width, int height, int clipLeft)
{
    m_Rect = RECT{x, y, x + width, y + height};
    m_ClipLeft = clipLeft;
    return 1;
}

BOOL CChildFakeWin::HitTest(int x, int y, POINT* local) const
{
    if (!m_Visible || x < m_Rect.left || x > m_Rect.right || y < m_Rect.top || y > m_Rect.bottom)
        return FALSE;
    if (local)
        *local = POINT{x - m_Rect.left, y - m_Rect.top};
    return TRUE;
}

BOOL CChildFakeWin::GetRect(WINDOWPLACEMENT* out) const
{
    if (!out)
        return FALSE;
    std::memset(out, 0, sizeof *out);
    out->rcNormalPosition = m_Rect;
    return TRUE;
}

void CChildFakeWin::GetClientRect(RECT* out) const
{
    if (out)
        *out = RECT{0, 0, Width(), Height()};
}

void CChildFakeWin::Show()
{
    m_Visible = 1;
    m_ShownOnce = 1;
}

void CChildFakeWin::Hide() { m_Visible = 0; }

BOOL CChildFakeWin::InvalidatePart(const RECT* part)
{
    if (!m_pHost || !m_pHost->GetSafeHwnd() || !part)
        return FALSE;
    // The part comes in item coordinates: for an item at (100, 20), a part starting at (5, 3)
    // becomes (105, 23) in the host.
    RECT r{part->left + m_Rect.left, part->top + m_Rect.top, part->right + m_Rect.left, part->bottom + m_Rect.top};
    m_pHost->InvalidateRect(&r, TRUE);
    return TRUE;
}

void CChildFakeWin::Invalidate()
{
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->InvalidateRect(&m_Rect, FALSE);
}

void CChildFakeWin::GetScreenRect(RECT* out) const
{
    if (!out)
        return;
    // Stays zero without a host window, so the result is then just m_Rect.
    RECT host{};
    if (m_pHost && m_pHost->GetSafeHwnd())
        m_pHost->GetWindowRect(&host);
    *out = RECT{host.left + m_Rect.left, host.top + m_Rect.top, host.left + m_Rect.right, host.top + m_Rect.bottom};
}

// The DC keeps the host's origin, so callers shift it to the item themselves and return it through
// ReleaseDC.
CDC* CChildFakeWin::GetDC() { return m_pHost && m_pHost->GetSafeHwnd() ? m_pHost->GetDC() : nullptr; }

int CChildFakeWin::ReleaseDC(CDC* dc)
{
    if (!m_pHost || !dc)
        return -1;
    return m_pHost->ReleaseDC(dc);
}
