#pragma once
// Asks for a DMX value (the caller clamps it to its range).

#include "app/CustomDialog.h"

class DmxSetValDialog : public CCustomDialog {
public:
    explicit DmxSetValDialog(CWnd* parent = nullptr);

    float m_Value = 0.0f;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
