#pragma once
// The main window: an MDI frame hosting the four child frames, with menu
// 192, the skinned toolbar 192 in a rebar, a status bar of four panes and
// the accelerator table 192 that holds every shortcut of the program.
// Creating it also creates the DeviceManager and the hidden warning box.

#include "app/MainToolbar.h"
#include "app/SkinnedControls.h"
#include "platform/ui/Mfc.h"

#include <functional>
#include <string>

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // The closing question; answers IDYES, IDNO or IDCANCEL. Yes saves; a
    // failed save is reported and counts as Cancel.
    int ConfirmClose();
    void DestroyOwnedWindows();
    // Unloads the device plug-ins; the kernel must be gone first, since it
    // holds their devices.
    void ReleaseDeviceManager();

    CCustomToolBar m_wndToolBar;
    CCustomRebar m_wndReBar;
    MainToolbar m_MainToolbar;
    CMenu m_Menu;
    int m_Reserved = 0;

    // How Help opens a folder; tests put their own here.
    static std::function<void(const std::string& folder)> s_OpenFolder;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnDestroy();
    afx_msg void OnHelp();
    afx_msg void OnHelpNothing();
    afx_msg void OnWindowCascade();
    afx_msg void OnWindowTileHorz();
    afx_msg void OnWindowRepository();
    afx_msg void OnUpdateIndicator(CCmdUI* ui);
    void UpdateElapsedPane(UINT_PTR timerId);
    DECLARE_MESSAGE_MAP()
};

extern CStatusBar g_StatusBar;
