/*
 * Gives the painter a bitmap as large as the given rectangle, or the clip box, and copies it to
 * the target on destruction, so the target must outlive this object.
 */
#include "app/MemDC.h"

CMemDC::CMemDC(CDC* target, const RECT* rect) : m_pTarget(target), m_OffScreen(target->m_hDC != nullptr)
{
    if (rect)
        m_Rect = *rect;
    else
        target->GetClipBox(&m_Rect);
    if (!m_OffScreen) {
        return;   // nothing to draw on
    }
    CreateCompatibleDC(target);
    m_Bitmap.CreateCompatibleBitmap(target, m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top);
    m_pOldBitmap = SelectObject(&m_Bitmap);
    SetMapMode(target->GetMapMode());
    // With a left edge of 40, drawing at x 40 lands in bitmap column 0.
    SetWindowOrg(m_Rect.left, m_Rect.top);
}

CMemDC::~CMemDC()
{
    if (!m_OffScreen)
        return;
    m_pTarget->BitBlt(m_Rect.left, m_Rect.top, m_Rect.right - m_Rect.left, m_Rect.bottom - m_Rect.top, this,
                      m_Rect.left, m_Rect.top, SRCCOPY);
    SelectObject(m_pOldBitmap);
}
