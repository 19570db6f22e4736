#include "monitor/PreviewTrimView.h"

#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "model/Project.h"
#include "monitor/PreviewTool.h"
#include "res/MonitorIds.h"

BEGIN_MESSAGE_MAP(CPreviewTrimView, CCustomFormView)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void ReloadTimelineCopy(CTimeline& copy, int index)
{
    if (!g_pProject)
        return;
    CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
    if (index >= 0 && index < g_pProject->m_Timelines.GetCount())
        copy = *g_pProject->m_Timelines.GetAt(index);
}

CPreviewTrimView::CPreviewTrimView() : CCustomFormView(IDD_PREVIEW_TRIM_VIEW), m_Picture(IDS_NO_PREVIEW_OUTPUT)
{
    // The output device paints the picture; the view never erases under it.
    m_EraseMode = -1;
}

CPreviewTrimView::~CPreviewTrimView() { DestroyTool(); }

// The picture area exists before the kernel's Init opens the preview output
// on it, and the kernel gets that child surface rather than the frame.
BOOL CPreviewTrimView::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                              CWnd* parent, UINT id, void* context)
{
    const BOOL created = CFormView::Create(className, windowName, style, rect, parent, id, context);
    if (!created)
        return created;
    m_Picture.CreateOver(this, IDC_PICTURE_AREA);
    if (g_pPlayKernel)
        g_pPlayKernel->SetPreviewWindow(m_Picture.m_hWnd);
    return created;
}

void CPreviewTrimView::OnInitialUpdate()
{
    ReloadPreviewTimeline();
    CFormView::OnInitialUpdate();
    CreateTool();
}

void CPreviewTrimView::OnUpdate(CView*, LPARAM, CObject*) { ReloadPreviewTimeline(); }

void CPreviewTrimView::ReloadPreviewTimeline() { ReloadTimelineCopy(m_Timeline, m_TimelineIndex); }

void CPreviewTrimView::CreateTool()
{
    DestroyTool();
    CLightLockHolder hold(m_Lock);
    m_pTool = new CPreviewTool(this);
    // Until the timeline window hands over the active timeline, the panel
    // plays the one this view shows, not an empty range.
    m_pTool->m_Timeline = m_Timeline;
    m_pTool->ShowChild(this);
    g_pPreviewTool = m_pTool;
    if (CWnd* place = GetDlgItem(IDC_TOOL_PLACE)) {
        RECT r;
        place->GetWindowRect(&r);
        ScreenToClient(&r);
        m_pTool->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void CPreviewTrimView::DestroyTool()
{
    CLightLockHolder hold(m_Lock);
    if (g_pPreviewTool == m_pTool)
        g_pPreviewTool = nullptr;
    delete m_pTool;
    m_pTool = nullptr;
}

void CPreviewTrimView::OnSize(UINT type, int cx, int cy)
{
    // Scroll bars coming or going in the base handler size the view again
    // from inside it: that inner pass laid out for the size that holds.
    const int pass = ++m_SizePasses;
    CFormView::OnSize(type, cx, cy);
    if (pass == m_SizePasses)
        LayoutVideoAndTool(cx, cy);
}

void CPreviewTrimView::LayoutVideoAndTool(int cx, int cy)
{
    CPreviewTool* tool = m_pTool;
    if (!m_Picture.m_hWnd || !tool || !tool->m_hWnd)
        return;
    RECT panel;
    tool->GetWindowRect(&panel);
    ScreenToClient(&panel);
    const int h = panel.bottom - panel.top;
    RECT picture;
    m_Picture.GetWindowRect(&picture);
    ScreenToClient(&picture);
    const int b = std::max(cy - h, 100);
    tool->MoveWindow(panel.left, b, cx - panel.left, h, TRUE);
    m_Picture.MoveWindow(picture.left, 0, cx - picture.left, b, TRUE);
    if (g_pPlayKernel)
        g_pPlayKernel->SetPreviewWindowRect(picture.left, 0, cx + 2, b + 2, 5);
}

// Before the picture area goes, the preview output stops drawing into it and
// the kernel forgets it, so nothing draws into a destroyed window.
void CPreviewTrimView::OnDestroy()
{
    DestroyTool();
    if (g_pDeviceManager)
        g_pDeviceManager->ClosePreviewOutputs();
    if (g_pPlayKernel && g_pPlayKernel->previewWnd == m_Picture.m_hWnd)
        g_pPlayKernel->SetPreviewWindow(nullptr);
    CCustomFormView::OnDestroy();
}

LRESULT CPreviewTrimView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
    case WM_MDIACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_WINDOWPOSCHANGED:
        return DefWindowProc(message, wParam, lParam);
    default:
        return CCustomFormView::WindowProc(message, wParam, lParam);
    }
}
