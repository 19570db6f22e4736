/*
 * Declares the child frame, which keeps a link to its MDI frame for activation and command
 * routing.
 */
#pragma once
// A child frame inside the MDI frame's client window, with its own view.

#include "platform/ui/FrameWnd.h"

class CMDIFrameWnd;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd() = default;
    // The default parent of null makes the call fail, so pass a CMDIFrameWnd. FWS_ADDTOTITLE is
    // removed before creation.
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    virtual BOOL Create(const char* className, const char* title, DWORD style, const RECT& rect,
                        CMDIFrameWnd* parent = nullptr, CCreateContext* context = nullptr);
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();
    void MDIDestroy();
    void MDIMaximize();
    void MDIRestore();
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Set by LoadFrame or Create before the window exists. Not owned here.
    CMDIFrameWnd* m_pMDIFrame = nullptr;
    friend class CMDIFrameWnd;
};
