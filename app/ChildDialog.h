#pragma once
// The base of the modeless panels that live inside other windows (transport
// panels, ruler, zoom panel, VU strips, the timeline dialog, the settings
// dialog and its pages): created once from its template, then only shown and
// hidden, drawn in the dark scheme.

#include "platform/ui/Mfc.h"

class CChildDialog : public CDialog {
public:
    CChildDialog(int templateId, CWnd* host);
    ~CChildDialog() override;

    // Creates the window on first use, makes the given window its parent
    // (none for null) and shows it. A panel shown inside a parent is embedded:
    // Return and Escape no longer hide it.
    virtual void ShowChild(CWnd* parent);
    // Panels that run a poll thread or hold kernel state stop it here.
    virtual void OnHideChild() {}

    void CreateHidden(int eraseMode);
    void Hide();
    // For the derived class's destructor: stops what OnHideChild stops while
    // the derived part still exists, then destroys the window.
    void DestroyChild();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_Created = 0;
    int m_Shown = 0;
    int m_Closable = 1;
    CWnd* m_pHost;
    CBrush m_BackgroundBrush;
    CBrush m_EditBrush;
    int m_TemplateId;
    COLORREF m_GradientA;
    COLORREF m_GradientB;
    int m_EraseMode = 0;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    afx_msg void OnDrawItem(int idCtl, LPDRAWITEMSTRUCT dis);
    DECLARE_MESSAGE_MAP()

private:
    void CreateOnce();
    void HideAndStop();
};
