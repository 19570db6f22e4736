#pragma once
// The application object: start-up and the message loop, idle-time command
// updates, the pre-translate walk and the main frame's accelerators, the
// profile in the registry, the recent-file list and the wait cursor.

#include "platform/ui/Wnd.h"

#include <memory>

class QApplication;
class CRecentFileList;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL OnIdle(LONG count);
    virtual BOOL PumpMessage();
    // Whether the message just handled can have changed what the command
    // states show, so the next empty queue runs the idle updates again.
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    MSG m_msgCur{};

private:
    POINT m_lastMousePoint{-1, -1};
};

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    const char* m_pszAppName = nullptr;
    const char* m_pszRegistryKey = nullptr;
    const char* m_pszProfileName = nullptr;
    const char* m_pszExeName = "tessaro";
    const char* m_lpCmdLine = "";
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;

    // The whole text after the program name, as the program received it.
    void SetCommandLine(int argc, char** argv);
    // Makes the Qt application object if there is none (the program's start-up).
    static void EnsureGuiApplication();

    int Run() override;
    BOOL OnIdle(LONG count) override;
    int ExitInstance() override;

    void SetRegistryKey(const char* key);
    UINT GetProfileInt(const char* section, const char* entry, int defaultValue);
    BOOL WriteProfileInt(const char* section, const char* entry, int value);
    CString GetProfileString(const char* section, const char* entry, const char* defaultValue = nullptr);
    BOOL WriteProfileString(const char* section, const char* entry, const char* value);
    BOOL GetProfileBinary(const char* section, const char* entry, BYTE** data, UINT* bytes);
    BOOL WriteProfileBinary(const char* section, const char* entry, const BYTE* data, UINT bytes);
    void LoadStdProfileSettings(UINT maxMru = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(const char* path);
    CRecentFileList* m_pRecentFileList = nullptr;

    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadCursor(const char* name) const;
    HCURSOR LoadStandardCursor(const char* name) const;
    HICON LoadIcon(UINT id) const;
    HICON LoadIcon(const char* name) const;
    HICON LoadStandardIcon(const char* name) const;

    virtual void DoWaitCursor(int code);   // 1 begin, -1 end, 0 restore
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;

    virtual int DoMessageBox(const char* text, UINT type, UINT helpId);

    // ID_APP_EXIT: the main window is asked to close, as its close box would.
    afx_msg void OnAppExit();
    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<QApplication> m_qtApp;
    int m_exitCode = 0;
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
const char* AfxGetAppName();
BOOL AfxSocketInit(void* data = nullptr);
BOOL AfxOleInit();
void InitCommonControls();
BOOL InitCommonControlsEx(const void* init);

// The walk the loops make before a message is dispatched: PreTranslateMessage
// of the target window and its parents, then the main frame's (which holds the
// accelerators). Answers TRUE when the message was taken.
BOOL AfxPreTranslateMessage(MSG* msg);
// Idle time inside a modal loop: answered test hooks run here, command-UI
// updates of the visible windows too.
void UiModalIdle(CWnd* modal);
// Sends WM_IDLEUPDATECMDUI to a window tree (and the menu bar's items).
void UiUpdateCommandUI(CWnd* top);
