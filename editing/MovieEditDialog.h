#pragma once
// Edits the movie range of a timeline as start, stop and duration frame
// timecodes; leaving a field recomputes the others.

#include "app/CustomDialog.h"

class MovieEditDialog : public CCustomDialog {
public:
    explicit MovieEditDialog(CWnd* parent = nullptr);

    CString m_Start = "00:00:00:00";
    CString m_Stop = "00:00:00:00";
    CString m_Duration = "00:00:00:00";

    // The three texts of a movie range (ms), and the range they give back.
    void SetRange(double startMs, double lengthMs);
    double StartMs() const;
    double DurationMs() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    // Puts the fields back as they were and says why.
    void Refuse(const CString& start, const CString& stop, const CString& duration);
    afx_msg void OnStartOrDurationKillFocus();
    afx_msg void OnStopKillFocus();
    DECLARE_MESSAGE_MAP()
};
