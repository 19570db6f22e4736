#pragma once
// The view of the multicam preview frame: only the picture area that the
// kernel's multicam output draws into (all angles, the one on air marked).

#include "app/CustomFormView.h"
#include "model/LightLock.h"
#include "model/Timeline.h"
#include "monitor/PreviewPicture.h"

class CPreviewMulticamView : public CCustomFormView {
public:
    CPreviewMulticamView();

    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void LayoutVideo(int cx, int cy);

    CPreviewPicture m_Picture;
    CTimeline m_Timeline;
    int m_TimelineIndex = 0;
    CLightLock m_Lock;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT type, int cx, int cy);
    int m_SizePasses = 0;   // counts WM_SIZE passes, so a nested one is seen
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
