#pragma once
// The modeless warning box (dialog 11166) that the kernel's command thread
// fills and shows when it stops play on a lost frame. The main frame creates
// the one instance and publishes it in g_pWarningDialog, null until then.
//
// The kernel reaches it only through its virtual operations (SetMessageText,
// ShowIn), so the kernel links without the window code behind them. Both may
// be called from any thread: off the UI thread they are queued to it and
// return at once, because the UI thread may itself be waiting on the kernel.

#include "app/CustomDialog.h"
#include "res/resource.h"

#include <mutex>

class WarningDialog : public CCustomDialog {
public:
    explicit WarningDialog(CWnd* owner = nullptr);

    // Creates the dialog once, hidden.
    BOOL CreateHidden(CWnd* owner);
    // Sets the message and moves it into the text control. The kernel's
    // frame-loss message is shown as string 158, in the user's language.
    virtual void SetMessageText(const char* text);
    // Creates the dialog on the first call, gives it the parent's window as
    // its parent (none for null) and shows it without taking the focus, so
    // the camera keys keep reaching the timeline.
    virtual BOOL ShowIn(CWnd* parent);
    void Hide();
    CWnd* GetOwner() const { return m_pOwner; }
    CString GetMessageText() const;

    CString m_Message;
    int m_Created = 0;
    int m_Shown = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pOwner;

private:
    BOOL ShowNow(HWND parent);
    void TakePendingText();

    mutable std::mutex m_TextLock;
    CString m_PendingText;
};

extern WarningDialog* g_pWarningDialog;
