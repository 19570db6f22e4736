#pragma once
// The base of every modal dialog and of the warning box: the dark scheme's
// control colours and background.

#include "platform/ui/Brush.h"
#include "platform/ui/Dialog.h"

class CCustomDialog : public CDialog {
public:
    CCustomDialog(int templateId, CWnd* parent);

    CWnd* m_pParent;
    CBrush m_BackgroundBrush;
    CBrush m_EditBrush;
    int m_TemplateId;
    COLORREF m_GradientA;
    COLORREF m_GradientB;
    int m_EraseMode = 0;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    DECLARE_MESSAGE_MAP()
};
