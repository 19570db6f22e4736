#pragma once
// Asks how a clip's picture is scaled and how a different aspect ratio is
// corrected.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipScaleDialog : public CCustomDialog {
public:
    explicit ClipScaleDialog(CWnd* parent = nullptr);

    int m_ScaleMode = 0;          // 0 none, 1 fast, 2 linear, 3 cubic
    int m_AspectCorrection = 0;   // 0 none, 1 crop, 2 letter box

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCustomCheckButton m_Buttons[7];
};
