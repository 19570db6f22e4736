/*
 * Sets up and tears down the process and thread state a UI test runs in, and drives windows with
 * simulated input. The constructor readies Qt, the message queue and the hooks; the destructor
 * drains what is waiting, then takes the presenter and hooks away. Each input method turns its
 * target into screen points or key codes, injects them, and calls Pump so the handlers have had a
 * chance to run before it returns. Pump takes messages from the calling thread's queue, so the
 * object belongs on the thread that made it, which the constructor registers as the UI thread.
 */
#include "platform/ui/UiTestApp.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowSystem.h"
#include "platform/ui/Wnd.h"

#include "platform/win32/Win32.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {
void WaitPump() { ServeWindowCalls(); }
const char* StringHook(UINT id) { return UiFindStringResource((int)id); }
}  // namespace


UiTestApp::UiTestApp()
{
    // Must come before the QApplication is made, as Qt picks its platform then. A value already in
    // the environment wins, so a test can be run on a real display.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!QCoreApplication::instance()) {
        // One Qt application for the whole test program: Qt does not take
        // being made a second time after the first one has gone.
        static int argc = 1;
        // Static because Qt keeps using argc and argv for as long as the application object lives.
        static char name[] = "uitest";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // A quit request left by an earlier test (its main frame closing) is not this test's.
    int code = 0;
    MessageQueue::ForCurrentThread()->TakeQuit(&code);
    uiwin::SetUiThread(std::this_thread::get_id());
    UiTestHooks::Reset();
    UiTestHooks::SetUnattended(true);
    UiInstallMessageBoxHook();
    SetStringTableHook(StringHook);
    SetWaitPumpForCurrentThread(WaitPump);
    UiPresenter::Install();
}

UiTestApp::~UiTestApp()
{
    // Lets waiting messages finish while the presenter and the wait pump are still in place.
    Pump(20);
    UiPresenter::Uninstall();
    SetWaitPumpForCurrentThread(nullptr);
    UiTestHooks::SetUnattended(false);
    UiTestHooks::Reset();
    int code = 0;
    // Pump puts a WM_QUIT back in the queue, so one met during the drain above is dropped here.
    MessageQueue::ForCurrentThread()->TakeQuit(&code);
}

// Ends at the deadline, on WM_QUIT, or after three empty looks in a row. The deadline is checked
// between messages only, so a slow handler can run past it.
void UiTestApp::Pump(int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    MSG msg;
    int quiet = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            quiet = 0;
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage((int)msg.wParam);   // kept for the loop that owns it
                return;
            }
            // A message that pre-translation has used, such as an accelerator key, must not reach
            // its window as well.
            if (!AfxPreTranslateMessage(&msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
            continue;
        }
        // Idle work may post new messages, so the queue is looked at again before it counts as
        // quiet.
        if (CWinApp* app = AfxGetApp())
            app->OnIdle(0);
        if (++quiet > 2)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The condition is tested before the clock, so it is tried at least once even with maxMs 0, and
// once more after the last pump.
bool UiTestApp::PumpUntil(const std::function<bool()>& done, int maxMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        Pump(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

namespace {
POINT ToScreen(HWND hwnd, POINT client)
{
    // Both coordinates negative means the middle: a 200 by 100 client area gives (100, 50). A
    // point with one negative coordinate, such as (-5, 20), is used as it is and lies outside the
    // window.
    if (client.x < 0 && client.y < 0) {
        RECT r;
        GetClientRect(hwnd, &r);
        client = POINT{r.right / 2, r.bottom / 2};
    }
    ClientToScreen(hwnd, &client);
    return client;
}
}  // namespace

void UiTestApp::MouseMove(HWND hwnd, POINT client)
{
    InjectMouse(WM_MOUSEMOVE, ToScreen(hwnd, client), 0);
    Pump();
}

void UiTestApp::MouseDown(HWND hwnd, POINT client, bool right)
{
    InjectMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, ToScreen(hwnd, client), 0);
    Pump();
}

void UiTestApp::MouseUp(HWND hwnd, POINT client, bool right)
{
    InjectMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, ToScreen(hwnd, client), 0);
    Pump();
}

void UiTestApp::Click(HWND hwnd, POINT client, bool right)
{
    // Worked out once, so the move, press and release share one screen point.
    const POINT s = ToScreen(hwnd, client);
    InjectMouse(WM_MOUSEMOVE, s, 0);
    InjectMouse(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, s, 0);
    InjectMouse(right ? WM_RBUTTONUP : WM_LBUTTONUP, s, 0);
    Pump();
}

void UiTestApp::Click(CWnd& wnd, POINT client, bool right) { Click(wnd.m_hWnd, client, right); }

// Clicks the middle of the control; does nothing when the parent has no control with that id.
void UiTestApp::Click(CWnd& parent, int controlId)
{
    if (HWND h = GetDlgItem(parent.m_hWnd, controlId))
        Click(h);
}

// Injects two plain press and release pairs, not WM_LBUTTONDBLCLK, and pumps only after both are
// queued.
void UiTestApp::DoubleClick(HWND hwnd, POINT client)
{
    const POINT s = ToScreen(hwnd, client);
    for (int i = 0; i < 2; ++i) {
        InjectMouse(WM_LBUTTONDOWN, s, 0);
        InjectMouse(WM_LBUTTONUP, s, 0);
    }
    Pump();
}

// Modifiers go down first and come up last, in reverse order, so the key is pressed and released
// while they are held. With alt the key travels as WM_SYSKEYDOWN and WM_SYSKEYUP, even when ctrl
// is held too.
void UiTestApp::KeyPress(UINT vk, bool ctrl, bool shift, bool alt)
{
    if (ctrl) InjectKey(WM_KEYDOWN, VK_CONTROL);
    if (shift) InjectKey(WM_KEYDOWN, VK_SHIFT);
    if (alt) InjectKey(WM_SYSKEYDOWN, VK_MENU);
    Pump();
    InjectKey(alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk);
    Pump();
    InjectKey(alt ? WM_SYSKEYUP : WM_KEYUP, vk);
    if (alt) InjectKey(WM_SYSKEYUP, VK_MENU);
    if (shift) InjectKey(WM_KEYUP, VK_SHIFT);
    if (ctrl) InjectKey(WM_KEYUP, VK_CONTROL);
    Pump();
}

void UiTestApp::KeyPress(HWND focus, UINT vk, bool ctrl, bool shift, bool alt)
{
    SetFocus(focus);
    KeyPress(vk, ctrl, shift, alt);
}

void UiTestApp::TypeText(const std::string& text)
{
    for (char c : text) {
        const bool upper = c >= 'A' && c <= 'Z';
        UINT vk = 0;
        // Letter key codes are the capital's ASCII value: 'a' gives 0x41 without shift, 'A' gives
        // 0x41 with it. Characters with no mapping here leave vk at 0 and are skipped.
        if (c >= 'a' && c <= 'z') vk = (UINT)(c - 'a' + 'A');
        else if (upper || (c >= '0' && c <= '9')) vk = (UINT)c;
        else if (c == ' ') vk = VK_SPACE;
        else if (c == '.') vk = VK_OEM_PERIOD;
        else if (c == '-') vk = VK_OEM_MINUS;
        else if (c == ',') vk = VK_OEM_COMMA;
        if (vk)
            KeyPress(vk, false, upper);
    }
}

std::string UiTestApp::SavePng(HWND hwnd, const std::string& fileName)
{
    // Gives pending paints time to land before the picture is taken.
    Pump(50);
    const char* dir = getenv("TESSARO_TEST_WORK");
    const std::string path = std::string(dir && *dir ? dir : ".") + "/" + fileName;
    return UiSaveWindowPng(hwnd, QString::fromStdString(path)) ? path : std::string();
}

std::string UiTestApp::SavePng(CWnd& wnd, const std::string& fileName) { return SavePng(wnd.m_hWnd, fileName); }

std::string UiTestApp::SaveScreenPng(const std::string& fileName)
{
    Pump(50);
    // The presenter's windows are Qt's, so Qt's own events must run too before the grab.
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::string();
    const QPixmap shot = screen->grabWindow(0);
    const char* dir = getenv("TESSARO_TEST_WORK");
    const std::string path = std::string(dir && *dir ? dir : ".") + "/" + fileName;
    return !shot.isNull() && shot.save(QString::fromStdString(path), "PNG") ? path : std::string();
}
