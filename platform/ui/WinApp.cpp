/*
 * Runs the application object: its start and end, the message loop with its idle passes, settings
 * kept in the registry, and the global functions that find the app and its main window. Run
 * alternates between OnIdle and PumpMessage. A message is first offered to the windows from its
 * target upwards and is dispatched if none takes it. Idle passes bring command states up to date
 * in the visible top-level windows. The global functions read g_app, which the CWinApp constructor
 * sets, so the object must be built first, and on the thread that is to be the UI thread.
 */
#include "platform/ui/WinApp.h"
#include "platform/ui/ScreenSaverInhibit.h"

#include "platform/ui/CmdUI.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FrameworkIds.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/RecentFileList.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/WindowSystem.h"

#include "platform/win32/Win32.h"

#include <QApplication>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

void CWinApp::OnAppExit()
{
    // Leaving by WM_CLOSE runs the main window's own close handling. Without a live main window
    // the command does nothing.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_CLOSE);
}

namespace {
// The CWinApp built last, not owned. Its destructor clears the pointer.
CWinApp* g_app = nullptr;
std::thread::id g_uiThread;

const char* StringHook(UINT id) { return UiFindStringResource((int)id); }

void WaitPump() { ServeWindowCalls(); }

// Builds the registry path under HKEY_CURRENT_USER that the profile functions share. Registry key
// "K", profile name "P" and section "S" give Software\K\P\S; a null or empty section gives the
// application's key itself. The fallback names keep the path complete before SetRegistryKey has
// run.
std::string ProfileKey(const CWinApp* app, const char* section)
{
    std::string key = "Software\\";
    key += app->m_pszRegistryKey ? app->m_pszRegistryKey : "Local AppWizard-Generated Applications";
    key += "\\";
    key += app->m_pszProfileName ? app->m_pszProfileName : (app->m_pszAppName ? app->m_pszAppName : "Application");
    if (section && *section) {
        key += "\\";
        key += section;
    }
    return key;
}
}  // namespace

BOOL CWinThread::InitInstance() { return FALSE; }
int CWinThread::ExitInstance() { return (int)m_msgCur.wParam; }
BOOL CWinThread::OnIdle(LONG) { return FALSE; }
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) { return AfxPreTranslateMessage(pMsg); }

BOOL CWinThread::PumpMessage()
{
    // GetMessageA returns 0 for WM_QUIT, which ends Run. m_msgCur then holds that message, and
    // ExitInstance takes the exit code from its wParam.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // A message that was taken here must not be dispatched as well, or a shortcut key would also
    // reach the focused control.
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    // Idle passes run when the queue is empty. Windows that draw all the time
    // can keep it from ever emptying; their command states are then brought
    // up to date at least this often.
    constexpr auto kIdleAtLeastEvery = std::chrono::milliseconds(100);
    // Limits what timer ticks that leave the screen alone can cause: one that comes 400 ms after
    // the last idle pass starts no new pass, one that comes 1000 ms after it does.
    constexpr auto kTickIdleAtLeastEvery = std::chrono::seconds(1);
    LONG idleCount = 0;
    bool idle = true;
    auto lastIdle = std::chrono::steady_clock::now();
    const auto overdue = [&] { return std::chrono::steady_clock::now() - lastIdle >= kIdleAtLeastEvery; };
    MSG peek;
    for (;;) {
        // Idle passes go on until OnIdle returns FALSE or a message arrives. Once a pass is
        // overdue it runs even with messages waiting. lastIdle is reset before the call, so the
        // next pass is overdue 100 ms after this one began.
        while (idle && (overdue() || !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE))) {
            lastIdle = std::chrono::steady_clock::now();
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            // The counter is read before the message is handled, so that a difference afterwards
            // can be put down to this message.
            const uint64_t changesBefore = uiwin::ScreenChangesOnThisThread();
            if (!PumpMessage())
                return ExitInstance();
            // A tick that changed the screen may have shown a state a kernel
            // thread changed, so the commands are brought up to date with it;
            // ticks that changed nothing do so only now and then.
            const bool tick = m_msgCur.message == WM_TIMER &&
                              (uiwin::ScreenChangesOnThisThread() != changesBefore ||
                               std::chrono::steady_clock::now() - lastIdle >= kTickIdleAtLeastEvery);
            // Restarting the count at 0 matters because CWinApp::OnIdle does its work only on the
            // first pass. With idle false and the queue empty, the outer loop comes straight back
            // to PumpMessage, which blocks until something arrives instead of spinning.
            if (tick || IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (!(idle && overdue()) && ::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// Paints, timers (Run weighs their ticks), the caret's system timer and a
// mouse that did not move do not count.
BOOL CWinThread::IsIdleMessage(MSG* msg)
{
    // Windows can repeat WM_MOUSEMOVE without movement. Two in a row at (10, 10) count once: the
    // second matches m_lastMousePoint and starts no idle pass.
    if (msg->message == WM_MOUSEMOVE) {
        const bool same = msg->pt.x == m_lastMousePoint.x && msg->pt.y == m_lastMousePoint.y;
        m_lastMousePoint = msg->pt;
        return !same;
    }
    return msg->message != WM_PAINT && msg->message != WM_TIMER && msg->message != 0x0118;
}

// The thread that runs this constructor is recorded as the UI thread, and the wait pump is
// installed for it alone. The string and message box hooks are in place before InitInstance can
// need them.
CWinApp::CWinApp(const char* appName) : m_pszAppName(appName)
{
    g_app = this;
    g_uiThread = std::this_thread::get_id();
    uiwin::SetUiThread(g_uiThread);
    SetStringTableHook(StringHook);
    UiInstallMessageBoxHook();
    SetWaitPumpForCurrentThread(WaitPump);
}

CWinApp::~CWinApp()
{
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (g_app == this)
        g_app = nullptr;
    // m_qtApp is set only when EnsureGuiApplication made the Qt application, so one made elsewhere
    // is left alone. The presenter is uninstalled while the Qt application still exists.
    if (m_qtApp) {
        UiPresenter::Uninstall();
        m_qtApp.reset();
    }
}

void CWinApp::EnsureGuiApplication()
{
    // Makes repeated calls harmless: an existing Qt application is used as it is.
    if (QCoreApplication::instance())
        return;
    // QApplication keeps a reference to argc and the argv pointer, so they have to live as long as
    // it does; locals would dangle.
    static int argc = 1;
    static char name[] = "tessaro";
    static char* argv[] = {name, nullptr};
    auto* qt = new QApplication(argc, argv);
    if (g_app)
        g_app->m_qtApp.reset(qt);
    UiPresenter::Install();
    InstallScreenSaverInhibitor();
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    // Static because m_lpCmdLine points into it after the return. The program name is left out and
    // the arguments are joined with single spaces, without quotes: "-x" and "f" give "-x f".
    static std::string line;
    line.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    m_lpCmdLine = line.c_str();
    if (argc > 0 && argv[0]) {
        static std::string exe;
        exe = argv[0];
        // Keeps the name after the last slash: "/opt/bin/app" gives "app".
        const size_t slash = exe.find_last_of('/');
        if (slash != std::string::npos)
            exe = exe.substr(slash + 1);
        m_pszExeName = exe.c_str();
    }
}

int CWinApp::Run()
{
    // With no main window nothing could end the loop later, so a quit message is posted first and
    // the loop ends when it reaches it.
    if (!m_pMainWnd && !::IsWindow(AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr))
        ::PostQuitMessage(0);
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG count)
{
    // Later passes of the same idle period have nothing to add, and FALSE tells Run to stop
    // asking.
    if (count <= 0) {
        for (UiWindow* w : uiwin::TopLevelWindows()) {
            if (!(w->style & WS_VISIBLE) || !w->wnd)
                continue;
            UiUpdateCommandUI(w->wnd);
        }
    }
    return FALSE;
}

int CWinApp::ExitInstance()
{
    // The list exists only after LoadStdProfileSettings with a count above 0; it is written back
    // before the exit code is returned.
    if (m_pRecentFileList)
        SaveStdProfileSettings();
    return (int)m_msgCur.wParam;
}

void CWinApp::SetRegistryKey(const char* key)
{
    // m_pszRegistryKey points into this string, so the caller's buffer may go away after the call.
    // A null key becomes an empty one.
    static std::string stored;
    stored = key ? key : "";
    m_pszRegistryKey = stored.c_str();
    if (!m_pszProfileName)
        m_pszProfileName = m_pszAppName;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileKey(this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return (UINT)defaultValue;
    DWORD type = 0, value = 0, size = sizeof(value);
    const LONG r = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // An entry of another type or length counts as missing. Values pass as raw 32 bits, so -1
    // written by WriteProfileInt comes back as 0xFFFFFFFF and casts to -1 again.
    if (r != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value))
        return (UINT)defaultValue;
    return value;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, ProfileKey(this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    const DWORD v = (DWORD)value;
    const LONG r = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof(v));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

CString CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue)
{
    const CString fallback(defaultValue ? defaultValue : "");
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileKey(this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    DWORD type = 0, size = 0;
    // The first query asks for type and size without data. Other types and anything above 1 MiB
    // give the default, which bounds the allocation below.
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ ||
        size > (1u << 20)) {
        RegCloseKey(key);
        return fallback;
    }
    // The extra byte makes room for a terminator, as registry strings may be stored without one. A
    // stored size of 5 gives a buffer of 6, with the zero at index 5 at the latest.
    std::vector<char> buf(size + 1, 0);
    DWORD got = size;
    const LONG r = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
    RegCloseKey(key);
    // If the value grew between the two queries, the second one fails and the default is returned.
    if (r != ERROR_SUCCESS)
        return fallback;
    buf[std::min<size_t>(got, size)] = 0;
    return CString(buf.data());
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, ProfileKey(this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG r;
    if (!entry) {
        r = ERROR_SUCCESS;
    } else if (!value) {
        // A null value removes the entry. If there was none, the delete fails and the result is
        // FALSE.
        r = RegDeleteValueA(key, entry);
    } else {
        // The stored length counts the terminator: "abc" takes 4 bytes.
        r = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), (DWORD)strlen(value) + 1);
    }
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

// On success the caller owns *data and must free it with delete[]. On failure both outputs are
// null and 0, provided their pointers were given.
BOOL CWinApp::GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes)
{
    if (!data || !bytes)
        return FALSE;
    *data = nullptr;
    *bytes = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, ProfileKey(this, section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size > (1u << 24)) {
        RegCloseKey(key);
        return FALSE;
    }
    // An empty value still gets one byte, so success gives a non-null pointer even when *bytes is
    // 0.
    auto* buf = new BYTE[size ? size : 1];
    DWORD got = size;
    const LONG r = RegQueryValueExA(key, entry, nullptr, &type, buf, &got);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) {
        delete[] buf;
        return FALSE;
    }
    *data = buf;
    *bytes = got;
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, ProfileKey(this, section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return FALSE;
    const LONG r = RegSetValueExA(key, entry, 0, REG_BINARY, data, bytes);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT maxMru)
{
    // A second call replaces the list. With maxMru 0 the pointer stays null, and saving and adding
    // then do nothing.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (maxMru == 0)
        return;
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", (int)maxMru);
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(const char* path)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(path);
}

// Win32 takes a null instance as a request for the system's own cursors, so a missing handle is
// replaced by a non-null one. LoadStandardCursor passes null for that very reason.
HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(m_hInstance ? m_hInstance : (HINSTANCE)1, MAKEINTRESOURCE(id)); }
HCURSOR CWinApp::LoadCursor(const char* name) const { return ::LoadCursor((HINSTANCE)1, name); }
HCURSOR CWinApp::LoadStandardCursor(const char* name) const { return ::LoadCursor(nullptr, name); }
HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIcon(nullptr, MAKEINTRESOURCE(id)); }
HICON CWinApp::LoadIcon(const char* name) const { return ::LoadIcon(nullptr, name); }
HICON CWinApp::LoadStandardIcon(const char* name) const { return ::LoadIcon(nullptr, name); }

// Counts nested waits: +1 shows the wait cursor and keeps the old one, a second +1 changes
// nothing, and the old cursor returns when the matching -1 calls bring the count to 0. Surplus -1
// calls stop at 0. Code 0 leaves the count alone and shows the wait cursor again if a wait is
// under way.
void CWinApp::DoWaitCursor(int code)
{
    if (code == 0) {
        if (m_nWaitCursorCount > 0)
            ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return;
    }
    m_nWaitCursorCount += code;
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    if (code > 0 && m_nWaitCursorCount == 1)
        m_hcurWaitCursorRestore = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    else if (m_nWaitCursorCount == 0)
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursor(nullptr, IDC_ARROW));
}

int CWinApp::DoMessageBox(const char* text, UINT type, UINT)
{
    CWnd* main = AfxGetMainWnd();
    return UiMessageBox(main ? main->m_hWnd : nullptr, text, m_pszAppName, type);
}

CWinApp* AfxGetApp() { return g_app; }
CWinThread* AfxGetThread() { return g_app; }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
const char* AfxGetAppName() { return g_app && g_app->m_pszAppName ? g_app->m_pszAppName : ""; }
BOOL AfxSocketInit(void*) { return TRUE; }
BOOL AfxOleInit() { return TRUE; }
void InitCommonControls() {}
BOOL InitCommonControlsEx(const void*) { return TRUE; }

// A main window whose handle is no longer valid is reported as null, so callers need to test just
// the pointer.
CWnd* AfxGetMainWnd()
{
    if (!g_app)
        return nullptr;
    CWnd* w = g_app->m_pMainWnd;
    return w && ::IsWindow(w->m_hWnd) ? w : nullptr;
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    if (!msg)
        return FALSE;
    CWnd* main = AfxGetMainWnd();
    bool mainSeen = false;
    // From the message's window up to its top-level window.
    std::vector<HWND> chain;
    for (HWND h = msg->hwnd; h; ) {
        chain.push_back(h);
        // Stopping at the first window that is not a child matters because GetParent returns the
        // owner of a popup, and a dialog's keys would otherwise climb into the window behind it.
        if (!(GetWindowLongStyle(h) & WS_CHILD))
            break;
        HWND p = ::GetParent(h);
        if (!p)
            break;
        h = p;
    }
    // The route was fixed before the first handler runs, so a handler that moves windows cannot
    // change it. The innermost window is asked first, and the first TRUE ends the search.
    for (HWND h : chain) {
        CWnd* w = CWnd::FromHandle(h);
        if (!w)
            continue;
        // Remembers that the main window had its turn, so that the fallback below does not ask it
        // twice about the same key.
        if (w == main)
            mainSeen = true;
        if (w->PreTranslateMessage(msg))
            return TRUE;
    }
    // The main frame holds the only accelerator table: it sees the keys of
    // every window, floating panels too.
    if (main && !mainSeen && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN ||
                              msg->message == WM_CHAR || msg->message == WM_SYSCHAR))
        return main->PreTranslateMessage(msg);
    return FALSE;
}

// Sends the update message to the window itself and then to its descendants. A null window or one
// without a handle is skipped.
void UiUpdateCommandUI(CWnd* top)
{
    if (!top || !top->m_hWnd)
        return;
    top->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    top->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
}

void UiModalIdle(CWnd* modal)
{
    if (auto* dialog = dynamic_cast<CDialog*>(modal)) {
        int result = 0;
        // A prepared answer closes the dialog without user input.
        if (UiTestHooks::TakeDialogAnswer(*dialog, (int)dialog->m_lpszTemplateName, &result))
            dialog->EndDialog(result);
    }
    // The handle is tested after EndDialog, which may have ended the window.
    if (modal && modal->m_hWnd)
        UiUpdateCommandUI(modal);
}
