#pragma once
// Asks whether a clip's level tracks are linked.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"

class ClipLevelLinkDialog : public CCustomDialog {
public:
    explicit ClipLevelLinkDialog(CWnd* parent = nullptr);

    int m_Mode = 0;   // 0 unlink, 1 link

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCustomCheckButton m_Buttons[2];
};
