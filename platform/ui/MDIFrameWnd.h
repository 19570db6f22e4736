#pragma once
// The main frame with MDI children inside its client window. Commands go to
// the active child (and its view) first, then to this frame, then to the
// application.

#include "platform/ui/FrameWnd.h"

class CMDIChildWnd;
class CCmdUI;

#define MDITILE_VERTICAL 0x0000
#define MDITILE_HORIZONTAL 0x0001

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)
public:
    CMDIFrameWnd() = default;
    HWND m_hWndMDIClient = nullptr;
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                   CCreateContext* context = nullptr) override;
    virtual BOOL CreateClient(LPCREATESTRUCT cs, CMenu* windowMenu);
    CMDIChildWnd* CreateNewChild(CRuntimeClass* cls, UINT resourceId, HMENU menu = nullptr, HACCEL accel = nullptr);
    CMDIChildWnd* MDIGetActive(BOOL* maximized = nullptr) const;
    void MDIActivate(CWnd* child);
    void MDINext();
    void MDICascade();
    void MDITile(int how = MDITILE_VERTICAL);
    CFrameWnd* GetActiveFrame() override;
    CView* GetActiveView() const override;
    void RecalcLayout(BOOL notify = TRUE) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // Called by a child as it goes away, so another one becomes active.
    void ChildDestroyed(CMDIChildWnd* child);

protected:
    CMDIChildWnd* m_active = nullptr;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    // Window menu: cascade, tile and arrange the children.
    afx_msg BOOL OnMDIWindowCmd(UINT id);
    afx_msg void OnUpdateMDIWindowCmd(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()
};
