#pragma once
// The view of the trim preview frame: the picture area the kernel's preview
// output draws into, and the transport panel below it.

#include "app/CustomFormView.h"
#include "model/LightLock.h"
#include "model/Timeline.h"
#include "monitor/PreviewPicture.h"

class CPreviewTool;

class CPreviewTrimView : public CCustomFormView {
public:
    CPreviewTrimView();
    ~CPreviewTrimView() override;

    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;

    void CreateTool();
    void DestroyTool();
    void ReloadPreviewTimeline();
    void LayoutVideoAndTool(int cx, int cy);

    CPreviewPicture m_Picture;
    CTimeline m_Timeline;
    int m_TimelineIndex = 0;
    CPreviewTool* m_pTool = nullptr;   // guarded by m_Lock
    CLightLock m_Lock;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    int m_SizePasses = 0;   // counts WM_SIZE passes, so a nested one is seen
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

// Copies the project timeline at index into copy, under the project's list lock.
void ReloadTimelineCopy(CTimeline& copy, int index);
