#pragma once
// The modeless warning box (dialog 11166) that the kernel's command thread
// fills and shows when it stops play on a lost frame. The main frame creates
// the one instance and publishes it in g_pWarningDialog, null until then.
//
// The kernel reaches it only through its virtual operations (SetMessageText,
// ShowIn), so the kernel links without the window code behind them.

#include "platform/afx/Afx.h"
#include "platform/ui/Dialog.h"

constexpr UINT IDD_WARNING_DIALOG = 11166;
constexpr int IDC_WARNING_TEXT = 1409;

class WarningDialog : public CDialog {
public:
    explicit WarningDialog(CWnd* owner = nullptr);

    // Creates the dialog once, hidden.
    BOOL CreateHidden(CWnd* owner);
    // Sets the message and moves it into the text control.
    virtual void SetMessageText(const char* text);
    // Creates the dialog on the first call, gives it the parent's window as
    // its parent (none for null) and shows it; answers the result of showing.
    // Called from the kernel's command thread.
    virtual BOOL ShowIn(CWnd* parent);
    void Hide();
    CWnd* GetOwner() const { return m_pOwner; }

    CString m_Message;
    int m_Created = 0;
    int m_Shown = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pOwner;
};

extern WarningDialog* g_pWarningDialog;
