#pragma once
// Asks for a DMX channel, 1 to 512.

#include "app/CustomDialog.h"

class DmxSetChDialog : public CCustomDialog {
public:
    explicit DmxSetChDialog(CWnd* parent = nullptr);

    int m_Channel = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
