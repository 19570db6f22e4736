#pragma once
// The base of the views of the child frames, drawn in the dark scheme.

#include "platform/ui/Mfc.h"

class CCustomFormView : public CFormView {
public:
    explicit CCustomFormView(UINT templateId);

    int m_EraseMode = 0;
    CBrush m_BackgroundBrush;
    CBrush m_EditBrush;
    COLORREF m_GradientA;
    COLORREF m_GradientB;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis);
    DECLARE_MESSAGE_MAP()
};
