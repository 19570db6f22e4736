/*
 * Adds scrolling to the view base class, with the total size, page and line steps, position and
 * map mode kept as shared state for the handlers. Scroll bar, wheel and size messages have
 * handlers here. OnScroll and OnScrollBy are virtual, so a derived view can change how a move is
 * done.
 */
#pragma once
// A view larger than its window: scroll sizes, the scroll position, and
// OnScroll for the window's own scroll bars.

#include "platform/ui/View.h"

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
public:
    CScrollView() = default;
    void SetScrollSizes(int mapMode, SIZE total, SIZE page = SIZE{0, 0}, SIZE line = SIZE{0, 0});
    CPoint GetScrollPosition() const;
    CSize GetTotalSize() const { return CSize(m_totalLog.cx, m_totalLog.cy); }
    void ScrollToPosition(POINT pt);
    virtual BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
    virtual BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);
    void OnPrepareDC(CDC* dc, void* info = nullptr) override;

protected:
    SIZE m_totalLog{0, 0};
    SIZE m_pageDev{0, 0};
    SIZE m_lineDev{0, 0};
    POINT m_pos{0, 0};
    int m_nMapMode = MM_TEXT;
    void UpdateBars();
    afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
    DECLARE_MESSAGE_MAP()
};
