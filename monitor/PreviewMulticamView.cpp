/*
 * Gives the kernel's multicam output a child window to draw into and keeps the kernel informed of
 * it. Create hands the window over, OnSize passes on its new rectangle, and OnDestroy closes the
 * outputs before the kernel lets go of the handle. A copy of the project's timeline is refreshed
 * on each view update, independently of the picture.
 */
#include "monitor/PreviewMulticamView.h"

#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "monitor/PreviewTrimView.h"
#include "res/MonitorIds.h"

BEGIN_MESSAGE_MAP(CPreviewMulticamView, CCustomFormView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPreviewMulticamView::CPreviewMulticamView()
    : CCustomFormView(IDD_PREVIEW_MULTICAM_VIEW), m_Picture(IDS_NO_MULTICAM_OUTPUT)
{
    m_EraseMode = -1;
}

BOOL CPreviewMulticamView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                                  CWnd* parent, UINT id, void* context)
{
    const BOOL created = CFormView::Create(className, windowName, style, rect, parent, id, context);
    if (!created)
        return created;
    m_Picture.CreateOver(this, IDC_PICTURE_AREA);
    if (g_pPlayKernel)
        g_pPlayKernel->SetMulticamWindow(m_Picture.m_hWnd);
    return created;
}

void CPreviewMulticamView::OnInitialUpdate()
{
    ReloadTimelineCopy(m_Timeline, m_TimelineIndex);
    CFormView::OnInitialUpdate();
}

void CPreviewMulticamView::OnUpdate(CView*, LPARAM, CObject*) { ReloadTimelineCopy(m_Timeline, m_TimelineIndex); }

void CPreviewMulticamView::OnSize(UINT type, int cx, int cy)
{
    // Scroll bars coming or going in the base handler size the view again
    // from inside it: that inner pass laid out for the size that holds.
    const int pass = ++m_SizePasses;
    CFormView::OnSize(type, cx, cy);
    // With a nested pass the outer one holds 1 while the counter is already 2, so it skips its
    // outdated size.
    if (pass == m_SizePasses)
        LayoutVideo(cx, cy);
}

void CPreviewMulticamView::LayoutVideo(int cx, int cy)
{
    if (!m_Picture.m_hWnd)
        return;
    RECT picture;
    m_Picture.GetWindowRect(&picture);
    ScreenToClient(&picture);
    // A view 60 high still gets a picture 100 high, and the kernel is told 102.
    const int bottom = std::max(cy, 100);
    m_Picture.MoveWindow(picture.left, 0, cx - picture.left, bottom, TRUE);
    if (g_pPlayKernel)
        g_pPlayKernel->SetMulticamWindowRect(picture.left, 0, cx + 2, bottom + 2, 5);
}

void CPreviewMulticamView::OnDestroy()
{
    if (g_pDeviceManager)
        g_pDeviceManager->CloseMulticamOutputs();
    // The kernel may hold another window by now; that one is left registered.
    if (g_pPlayKernel && g_pPlayKernel->multicamWnd == m_Picture.m_hWnd)
        g_pPlayKernel->SetMulticamWindow(nullptr);
    CCustomFormView::OnDestroy();
}

LRESULT CPreviewMulticamView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
    case WM_MDIACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_WINDOWPOSCHANGED:
        // The default procedure still turns WM_WINDOWPOSCHANGED into WM_SIZE, so OnSize runs
        // although the form view is bypassed.
        return DefWindowProc(message, wParam, lParam);
    default:
        return CCustomFormView::WindowProc(message, wParam, lParam);
    }
}
