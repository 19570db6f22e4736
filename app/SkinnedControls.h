#pragma once
// The program's own controls in the dark scheme: rebar, toolbar, slider,
// tab control and check box. Each keeps the scheme's two brushes and answers
// WM_CTLCOLOR as the panel bases do.

#include "platform/ui/Mfc.h"

class CCustomRebar : public CReBar {
public:
    CCustomRebar();
    CBrush m_BackgroundBrush, m_EditBrush;
    int m_EraseMode = 2;
    COLORREF m_GradientA, m_GradientB;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
};

class CCustomToolBar : public CToolBar {
public:
    CCustomToolBar();
    // Square images of the given size cut from each bitmap (the disabled one
    // only when its id is not 0); the toolbar keeps the lists.
    BOOL SetImageLists(int imageSize, UINT normalId, UINT hotId, UINT disabledId, COLORREF mask);
    BOOL SetPadding(int cx, int cy);
    CBrush m_BackgroundBrush, m_EditBrush;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
};

class CCustomSliderCtrl : public CSliderCtrl {
public:
    CCustomSliderCtrl();
    CBrush m_BackgroundBrush, m_EditBrush;
    int m_EraseMode = -1;
    COLORREF m_GradientA, m_GradientB;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
};

class CCustomTabCtrl : public CTabCtrl {
public:
    CCustomTabCtrl();
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    CBrush m_BackgroundBrush, m_EditBrush;
    int m_EraseMode = 0;
    COLORREF m_GradientA, m_GradientB;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnPaint();
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A check box or radio button whose text is drawn in the scheme's colours.
class CCustomCheckButton : public CButton {
public:
    CCustomCheckButton();
    void EnableWindow(BOOL enable);
    CFont m_Font;
    int m_Enabled = 1;

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()
};
