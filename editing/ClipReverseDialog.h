#pragma once
// Asks for a clip's play direction; "Clear" goes back to normal.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipReverseDialog : public CCustomDialog {
public:
    explicit ClipReverseDialog(CWnd* parent = nullptr);

    int m_PlayMode = 0;   // 0 normal, 1 reverse

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnClear();
    DECLARE_MESSAGE_MAP()

private:
    CCustomCheckButton m_Buttons[2];
};
