#pragma once
// Asks whether a clip plays (enabled) or is left out (disabled).

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipMuteDialog : public CCustomDialog {
public:
    explicit ClipMuteDialog(CWnd* parent = nullptr);

    int m_State = 0;   // 0 enabled, 1 disabled

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCustomCheckButton m_Buttons[2];
};
