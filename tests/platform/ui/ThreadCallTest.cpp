/*
 * Tests calls from worker threads into windows owned by the UI thread, and dialogs answered by
 * test hooks. A call that needs a result waits until the UI thread serves it, while a plain text
 * change is posted, so the UI thread has to keep serving calls in its modal loop, its pump and its
 * event waits. CStatusPanel counts the commands that reach it, and CAskDialog carries one checked
 * number between its edit and a member. Results pass between the threads through atomics and
 * events.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int IDD_ASK = 9101;
constexpr int IDC_VALUE = 1001;

const UiDialogItemRes kAskItems[] = {
    {"Edit", "", IDC_VALUE, 10, 10, 80, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0},
    {"Button", "OK", IDOK, 10, 30, 40, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
    {"Button", "Cancel", IDCANCEL, 60, 30, 40, 14, WS_VISIBLE | WS_TABSTOP, 0},
};
const UiDialogRes kDialogs[] = {
    {IDD_ASK, 0, 0, 120, 60, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, "Ask", "MS Shell Dlg", 8, 0, kAskItems, 3},
};
// Each pointer is followed by its number of entries. Only dialogs are present here, so the other
// kinds are null with a count of 0.
const UiResourceTable kTable = {UiLanguage_English, kDialogs, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};

// A dialog with one number that is accepted from 0 to 100. OK runs the exchange, and a value out
// of range keeps the dialog open.
class CAskDialog : public CDialog {
public:
    CAskDialog() : CDialog(IDD_ASK) {}
    int value = 5;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_VALUE, value);
        DDV_MinMaxInt(pDX, value, 0, 100);
    }
};

// A panel whose texts a worker thread sets, as the transport panels' threads do.
class CStatusPanel : public CWnd {
public:
    // Counts the commands that were really served, so the tests can compare it with what the
    // workers sent.
    std::atomic<int> calls{0};
    afx_msg void OnPing() { ++calls; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CStatusPanel, CWnd)
    ON_COMMAND(33500, OnPing)
END_MESSAGE_MAP()

TEST(ThreadCalls, ModalDialogAnsweredByHookWhileAWorkerCallsIntoAWindow)
{
    UiTestApp app;
    UiRegisterResourceTable(&kTable);
    CStatusPanel panel;
    ASSERT_TRUE(panel.CreateEx(0, "UiWindow", "panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr));

    std::atomic<bool> stop{false};
    std::atomic<int> sends{0};
    std::thread worker([&] {
        while (!stop) {
            panel.SendMessage(WM_COMMAND, 33500, 0);      // waits for the UI thread to serve it
            panel.SetWindowText("playing");               // posted: no result
            // Reached only after SendMessage has returned, so sends counts calls that were served
            // and not just attempted.
            ++sends;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    // The dialog stays up until the worker has been served several times from inside its loop.
    UiTestHooks::AnswerDialogWhen(IDD_ASK, [&](CDialog& d, int* result) {
        // Returning false leaves the dialog open, and the hook is asked again later. The modal
        // loop therefore has to serve five of the worker's calls before the dialog can close.
        if (sends < 5)
            return false;
        d.SetDlgItemText(IDC_VALUE, "42");
        // Goes through the dialog's own OK handling, so "42" is read into value before the result
        // is taken.
        d.SendMessage(WM_COMMAND, IDOK, 0);   // OK runs the data exchange
        *result = d.ModalResult();
        return true;
    });
    CAskDialog dialog;
    const INT_PTR result = dialog.DoModal();
    stop = true;
    worker.join();

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.value, 42);
    EXPECT_GE(panel.calls.load(), 5);
    // The worker's text changes are posted, so the last one may still be queued. Pumping delivers
    // it before the text is compared.
    app.Pump();
    CString text;
    panel.GetWindowText(text);
    EXPECT_STREQ(text, "playing");
    EXPECT_EQ(dialog.m_hWnd, nullptr) << "the modal dialog's window is gone afterwards";
}

TEST(ThreadCalls, ValidationFailureKeepsTheDialogOpenAndTellsTheUser)
{
    UiTestApp app;
    UiRegisterResourceTable(&kTable);
    int attempts = 0;
    UiTestHooks::AnswerDialogWhen(IDD_ASK, [&](CDialog& d, int* result) {
        ++attempts;
        // The first attempt, 500, fails the check for 0 to 100: a message box is recorded and the
        // dialog stays open. The second, 7, is accepted.
        d.SetDlgItemText(IDC_VALUE, attempts == 1 ? "500" : "7");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        if (d.ModalResult() != IDOK)
            return false;   // still open: asked again on the next idle pass
        *result = IDOK;
        return true;
    });
    CAskDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(dialog.value, 7);
    const auto boxes = UiTestHooks::MessageBoxesShown();
    // Two attempts with one failure must give exactly one box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("between 0 and 100"), std::string::npos) << boxes[0].text;
}

TEST(ThreadCalls, UiThreadWaitingOnAStoppingWorkerStillServesItsCall)
{
    UiTestApp app;
    CStatusPanel panel;
    ASSERT_TRUE(panel.CreateEx(0, "UiWindow", "panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr));
    // Both events are manual-reset and start unsignalled, so once set they stay set, whichever
    // thread gets there first.
    HANDLE stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        WaitForSingleObject(stopEvent, INFINITE);
        // On its way out the thread still calls into the panel, which needs the UI thread.
        panel.SendMessage(WM_COMMAND, 33500, 0);
        // Reading the text needs an answer from the UI thread too, so the wait below must serve
        // more than one call.
        CString t;
        panel.GetWindowText(t);
        SetEvent(done);
    });
    SetEvent(stopEvent);
    // The UI thread's wait serves the worker's call instead of deadlocking on it.
    const DWORD r = WaitForSingleObject(done, 3000);
    // Setting done is the worker's last act. Once it is signalled, the worker has no call left
    // that this thread would have to serve.
    worker.join();
    EXPECT_EQ(r, (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(panel.calls.load(), 1);
    CloseHandle(stopEvent);
    CloseHandle(done);
}

TEST(ThreadCalls, AModelessDialogShownFromAWorkerLivesOnTheUiThread)
{
    UiTestApp app;
    UiRegisterResourceTable(&kTable);
    CAskDialog warning;
    warning.value = 77;
    std::atomic<bool> shown{false};
    std::thread kernel([&] {
        // As the kernel's command thread shows its warning box: create, fill, show.
        if (!warning.m_hWnd)
            warning.Create(IDD_ASK, nullptr);
        // Copies value into the edit, which is how the 77 set before the thread started comes to
        // be displayed.
        warning.UpdateData(FALSE);
        warning.ShowWindow(SW_SHOW);
        shown = true;
    });
    // The window is created on the UI thread although the worker asks for it, so this thread has
    // to pump until the worker is through.
    EXPECT_TRUE(app.PumpUntil([&] { return shown.load(); }, 3000));
    kernel.join();
    ASSERT_NE(warning.m_hWnd, nullptr);
    // Checked after the worker has ended: a window owned by that thread would not have outlived
    // it.
    EXPECT_TRUE(IsWindowThread(warning.m_hWnd)) << "the window belongs to the UI thread";
    EXPECT_TRUE(warning.IsWindowVisible());
    app.Pump();
    CString text;
    warning.GetDlgItem(IDC_VALUE)->GetWindowText(text);
    EXPECT_STREQ(text, "77");
    warning.DestroyWindow();
}

TEST(ThreadCalls, CallsFromAWorkerRunOnTheUiThreadInOrder)
{
    UiTestApp app;
    CStatusPanel panel;
    ASSERT_TRUE(panel.CreateEx(0, "UiWindow", "panel", WS_POPUP | WS_VISIBLE, 0, 0, 100, 30, nullptr, nullptr));
    const auto ui = std::this_thread::get_id();
    std::atomic<bool> onUi{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> ranOnUi{false};
    std::thread worker([&] {
        panel.SetWindowText("first");                       // posted
        panel.ShowWindow(SW_HIDE);                          // waits: must see the text already set
        CString t;
        panel.GetWindowText(t);
        // The text was posted before the waiting ShowWindow call. Finding "first" here shows that
        // the waiting call did not overtake the posted one.
        onUi = strcmp(t, "first") == 0;
        // The lambda compares its own thread with the id taken on the UI thread, and its 1 or 0
        // comes back as the result of the call.
        ranOnUi = RunOnWindowThread(panel.m_hWnd, [&] { return (LRESULT)(std::this_thread::get_id() == ui); }) != 0;
        finished = true;
    });
    app.PumpUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_TRUE(onUi.load());
    EXPECT_TRUE(ranOnUi.load());
    EXPECT_FALSE(panel.IsWindowVisible());
}

}  // namespace
