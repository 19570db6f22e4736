#pragma once
// Asks for a clip's field mode.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipFieldModeDialog : public CCustomDialog {
public:
    explicit ClipFieldModeDialog(CWnd* parent = nullptr);

    int m_FieldMode = 0;   // 0 frame, 1 field 1, 2 field 2

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCustomCheckButton m_Buttons[3];
};
