#pragma once
// A dialog bar with one gradient button. The frame constructs it with itself;
// no code creates its window.

#include "app/CustomDialogBar.h"
#include "app/GradientButton.h"

class MainToolbar : public CCustomDialogBar {
public:
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override {}
    GradientButton m_Button;
};
