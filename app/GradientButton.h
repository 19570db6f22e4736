#pragma once
// The program's push button: a vertical two-colour gradient with its text, a
// solid colour, or (after LoadBitmapStrip) one of four pictures of a strip:
// normal, pressed, hot, disabled.

#include "app/ToolTipButton.h"

class GradientButton : public CToolTipButton {
public:
    GradientButton();

    BOOL LoadBitmapStrip(UINT bitmapId);
    // Takes over a template's button as a picture button with its tooltip.
    void AttachPicture(CWnd* parent, UINT control, UINT bitmapId, UINT tipId);
    void SetPressed(BOOL pressed);
    void SetEnabled(BOOL enabled);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    // The strip image the owner-draw shows now (0 normal, 1 pressed, 2 hot, 3 disabled).
    int CurrentImage(UINT itemState) const;

    CFont m_Font1, m_Font2, m_Font3, m_TextFont;
    int m_Pressed = 0;
    int m_Lit = 0;
    int m_Enabled = 1;
    int m_DisabledImage = 0;
    int m_BitmapMode = 0;
    int m_SolidMode = 0;
    int m_NoPaint = 0;
    COLORREF m_SolidColor = RGB(0, 0, 0);
    CBitmap m_Strip;
    int m_ImageWidth = 0;
    int m_ImageHeight = 0;
    int m_Hover = 0;
    int m_Tracking = 0;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseHover(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()
};
