#pragma once
// Asks for a timecode to go to (mode 0, the text), or for a reference time
// (mode 1, "Set Ref. Time", the time in ms).

#include "app/CustomDialog.h"

#include <cstdint>

class GotoSelTcDialog : public CCustomDialog {
public:
    explicit GotoSelTcDialog(CWnd* parent = nullptr);

    int m_Mode = 0;
    int64_t m_Time = 0;   // ms, mode 1
    CString m_Timecode;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
};
