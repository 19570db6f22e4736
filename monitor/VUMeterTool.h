#pragma once
// The small panel of the VU meter window that chooses what the faders set:
// the tracks' levels or the volume of the clips playing now.

#include "app/ChildDialog.h"

class CVUMeterTool : public CChildDialog {
public:
    explicit CVUMeterTool(CWnd* parent);
    ~CVUMeterTool() override;

    // The remembered mode, 0 or 1 (1 when the stored value is neither).
    static int ReadStoredMode();
    afx_msg void OnSelChangeMode();

    CComboBox m_ModeCombo;

protected:
    BOOL OnInitDialog() override;
    afx_msg void OnPaint();
    afx_msg void OnNothing();
    DECLARE_MESSAGE_MAP()
};

// The mode in the project header, 0 or 1 (0 without a project).
int ProjectVUMeterMode();
