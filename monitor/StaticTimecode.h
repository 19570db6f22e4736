#pragma once
// The large owner-painted timecode text of the transport panels.

#include "platform/ui/Mfc.h"

class CStaticTimecode : public CStatic {
public:
    CStaticTimecode();
    ~CStaticTimecode() override;

    // The owner sets the text, then invalidates and updates the control.
    CString m_Text;
    int m_PaintMode = 0;          // 3: paint nothing
    CBrush m_BackgroundBrush;
    CBrush m_EditBrush;
    CString m_FontFace = "Arial";
    int m_FontWidth = 7;
    int m_FontHeight = 20;
    int m_FontWeight = 400;
    int m_TextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    COLORREF m_ColorHi;
    COLORREF m_ColorLow;
    COLORREF m_TextColor;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
