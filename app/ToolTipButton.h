#pragma once
// A push button with a tooltip over its whole face.

#include "platform/ui/Mfc.h"

class CToolTipButton : public CButton {
public:
    void SetToolTipText(const char* text, BOOL activate = TRUE);
    CToolTipCtrl m_ToolTip;
};
