/*
 * Declares the base view, whose virtual hooks let derived classes fill, refresh and paint the
 * window while CView itself handles the window messages, activation and command routing.
 */
#pragma once
// A view: the client window of a frame that draws its document in OnDraw.

#include "platform/ui/Document.h"
#include "platform/ui/Wnd.h"

#define AFX_IDW_PANE_FIRST 0xE900
#define AFX_IDW_PANE_LAST 0xE9FF
#define WM_INITIALUPDATE 0x0364

class CDC;
class CFrameWnd;

class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView() = default;
    ~CView() override;
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    virtual void OnDraw(CDC* dc);
    virtual void OnPrepareDC(CDC* dc, void* info = nullptr);
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;

    // PostNcDestroy deletes the view when this is set, so it must stay FALSE for a view on the
    // stack or inside another object.
    BOOL m_bAutoDelete = FALSE;    // set for views the framework made from a run-time class
    // Not owned, and null while detached. CDocument writes it together with its own list, so
    // attach and detach through AddView and RemoveView.
    CDocument* m_pDocument = nullptr;

protected:
    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
