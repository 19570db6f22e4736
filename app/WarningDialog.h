#pragma once
// The modeless warning box (dialog 11166) that the kernel's command thread
// fills and shows when it stops play on a lost frame. The main frame creates
// the one instance and publishes it in g_pWarningDialog, null until then.
//
// The kernel reaches it only through the virtual operations below, so the
// kernel links without the window code behind them.

#include "platform/afx/Afx.h"

class CWnd;

constexpr int IDD_WARNING_DIALOG = 11166;
constexpr int IDC_WARNING_TEXT = 1409;

class WarningDialog {
public:
    explicit WarningDialog(CWnd* owner = nullptr) : m_pOwner(owner) {}
    virtual ~WarningDialog() = default;

    // Moves m_Message into the text control (FALSE) or back (TRUE).
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Sets the message and moves it into the text control; the kernel's
    // command thread calls it before ShowIn.
    virtual void SetMessageText(const char* text);
    // Creates the dialog on the first call, gives it the parent's window as
    // its parent (none for null) and shows it; answers the result of showing.
    virtual BOOL ShowIn(CWnd* parent);
    virtual void Hide();

    CWnd* GetOwner() const { return m_pOwner; }

    CString m_Message;
    int m_Created = 0;
    int m_Shown = 0;

protected:
    CWnd* m_pOwner;
};

extern WarningDialog* g_pWarningDialog;
