#pragma once
// The four child frames of the main window: trim preview, multicam preview,
// VU meters and timeline. Each sets its global while it exists and places
// itself from its layout slot of the project, or at its default place when
// the slot is empty, inside the main window's client area. Closing one only
// minimises it. What they show comes with their own windows.

#include "platform/ui/Mfc.h"

class CProject;

class CPreviewTrimFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CPreviewTrimFrame)
public:
    CPreviewTrimFrame();
    ~CPreviewTrimFrame() override;
    void RestoreLayout(int flags);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnClose();
    afx_msg void OnCloseCommand();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class CPreviewMulticamFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CPreviewMulticamFrame)
public:
    CPreviewMulticamFrame();
    ~CPreviewMulticamFrame() override;
    void RestoreLayout(int flags);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnClose();
    afx_msg void OnCloseCommand();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class CVUMeterFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CVUMeterFrame)
public:
    CVUMeterFrame();
    ~CVUMeterFrame() override;
    void RestoreLayout(int flags);
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnClose();
    afx_msg void OnCloseCommand();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// Its view and the handlers that make and keep it are the timeline library's
// (timeline/TimelineFrame.cpp).
class CTimelinesView;
class CTimelineFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTimelineFrame)
public:
    CTimelineFrame();
    ~CTimelineFrame() override;
    void RestorePlacement(int flags);
    CTimelinesView* GetTimelinesView() const { return m_pView; }
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnCloseCommand();
    DECLARE_MESSAGE_MAP()

    CTimelinesView* m_pView = nullptr;
};

extern CPreviewTrimFrame* g_pPreviewTrimFrame;
extern CPreviewMulticamFrame* g_pPreviewMulticamFrame;
extern CVUMeterFrame* g_pVUMeterFrame;
extern CTimelineFrame* g_pTimelineFrame;

// Layout slots of the project header.
constexpr int LAYOUT_SLOT_TIMELINE = 0;
constexpr int LAYOUT_SLOT_MULTICAM = 1;
constexpr int LAYOUT_SLOT_TRIM = 2;
constexpr int LAYOUT_SLOT_VUMETER = 3;
