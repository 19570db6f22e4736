#pragma once
// A frame: title, menu bar, accelerators, the bars along its edges and the
// view that fills the rest. Commands reach the active view first, then the
// frame, then the application.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Document.h"
#include "platform/ui/Wnd.h"

class CView;
class CControlBar;
class CCmdUI;
class CMenu;

#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00040000L

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd() = default;
    ~CFrameWnd() override;

    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CWnd* parent = nullptr,
                           CCreateContext* context = nullptr);
    BOOL Create(const char* className, const char* title, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = RECT{CW_USEDEFAULT, CW_USEDEFAULT, 0, 0}, CWnd* parent = nullptr,
                const char* menuName = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
    BOOL LoadAccelTable(UINT id);
    HACCEL GetDefaultAccelerator() const { return m_hAccelTable; }
    virtual CView* GetActiveView() const;
    virtual void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CFrameWnd* GetActiveFrame() { return this; }
    virtual void RecalcLayout(BOOL notify = TRUE);
    virtual void OnUpdateFrameTitle(BOOL addToTitle);
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST_FRAME);
    void SetTitle(const char* title);
    CString GetTitle() const { return m_strTitle; }
    CDocument* GetActiveDocument();
    void ActivateFrame(int cmdShow = -1);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Update handlers of the menu items (run as each popup opens and at idle for the bar).
    void UpdateMenuItems(CMenu* menu);
    // The bar with this window id (AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR...) among the frame's children.
    CControlBar* GetControlBar(UINT id);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay = FALSE);
    // The status bar's first pane: a text, or the prompt of a command id (the
    // string table's text up to its "\n"); AFX_IDS_IDLEMESSAGE gives "Ready".
    void SetMessageText(const char* text);
    void SetMessageText(UINT id);
    UINT m_nIDTracking = AFX_IDS_IDLEMESSAGE;   // the prompt shown while a menu item is hot
    UINT m_nIDLastMessage = 0;
    bool m_bMessageShown = false;

    HACCEL m_hAccelTable = nullptr;
    HMENU m_hMenuDefault = nullptr;
    CString m_strTitle;
    BOOL m_bAutoMenuEnable = TRUE;
    BOOL m_bAutoDelete = FALSE;   // set for frames the framework made from a run-time class
    UINT m_nIDHelp = 0;
    static constexpr UINT AFX_IDW_PANE_FIRST_FRAME = 0xE900;

protected:
    CView* m_pViewActive = nullptr;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg BOOL OnBarCheck(UINT id);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* ui);
    afx_msg LRESULT OnSetMessageString(WPARAM id, LPARAM text);
    afx_msg LRESULT OnMenuSelect(WPARAM itemAndFlags, LPARAM menu);
    DECLARE_MESSAGE_MAP()
protected:
    CCreateContext* m_pendingContext = nullptr;
    // The area left for the view (or MDI client) once the bars have their place.
    RECT LayoutBars();
};
