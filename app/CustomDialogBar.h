#pragma once
// The base of dialog bars: a vertical gradient in the toolbar's colours.

#include "platform/ui/Mfc.h"

class CCustomDialogBar : public CDialogBar {
public:
    CCustomDialogBar();

    int m_EraseMode = 2;
    CBrush m_BackgroundBrush;
    CBrush m_EditBrush;
    COLORREF m_GradientA;
    COLORREF m_GradientB;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
};
