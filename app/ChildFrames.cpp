#include "app/ChildFrames.h"

#include "app/ColorScheme.h"
#include "model/Project.h"
#include "res/resource.h"

CPreviewTrimFrame* g_pPreviewTrimFrame = nullptr;
CPreviewMulticamFrame* g_pPreviewMulticamFrame = nullptr;
CVUMeterFrame* g_pVUMeterFrame = nullptr;
CTimelineFrame* g_pTimelineFrame = nullptr;

namespace {

// The size of the MDI area the frames are laid out in.
SIZE AreaSize(CWnd* frame)
{
    RECT r{0, 0, 0, 0};
    if (CWnd* area = frame->GetParent())
        area->GetClientRect(&r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Places the frame from its slot, or at (0, 0) with the default size.
void PlaceFrame(CMDIChildWnd* frame, UINT titleId, int slot, double widthFactor, bool fullHeight, double heightFactor)
{
    CString title;
    title.LoadString(titleId);
    frame->SetWindowText(title);
    frame->SetTitle(title);
    RECT place{0, 0, 0, 0};
    CWinPlacementEntry entry{};
    if (g_pProject)
        memcpy(&entry, &g_pProject->m_Header.placements[slot], sizeof entry);
    if (entry.right - entry.left > 0 && entry.bottom - entry.top > 0) {
        place = RECT{entry.left, entry.top, entry.right, entry.bottom};
    } else {
        const SIZE area = AreaSize(frame);
        const int width = int(float(area.cx) * widthFactor);
        const int height = fullHeight ? int(float(area.cy) - 0.65) : int(float(area.cy) * heightFactor);
        place = RECT{0, 0, width, height};
    }
    frame->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                        SWP_NOOWNERZORDER | SWP_SHOWWINDOW);
}

BOOL EraseInScheme(CWnd* frame, CDC* dc)
{
    RECT client;
    frame->GetClientRect(&client);
    dc->FillSolidRect(&client, SFONDO_WINDOW);
    return TRUE;
}

}  // namespace

// --- Trim preview ---

IMPLEMENT_DYNCREATE(CPreviewTrimFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CPreviewTrimFrame, CMDIChildWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPreviewTrimFrame::CPreviewTrimFrame() { g_pPreviewTrimFrame = this; }
CPreviewTrimFrame::~CPreviewTrimFrame()
{
    if (g_pPreviewTrimFrame == this)
        g_pPreviewTrimFrame = nullptr;
}

void CPreviewTrimFrame::RestoreLayout(int)
{
    if (!g_pProject)
        return;
    PlaceFrame(this, IDS_TITLE_PREVIEW, LAYOUT_SLOT_TRIM, 0.6499999761581421, true, 0);
}

BOOL CPreviewTrimFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }

// --- Multicam preview ---

IMPLEMENT_DYNCREATE(CPreviewMulticamFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CPreviewMulticamFrame, CMDIChildWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPreviewMulticamFrame::CPreviewMulticamFrame() { g_pPreviewMulticamFrame = this; }
CPreviewMulticamFrame::~CPreviewMulticamFrame()
{
    if (g_pPreviewMulticamFrame == this)
        g_pPreviewMulticamFrame = nullptr;
}

void CPreviewMulticamFrame::RestoreLayout(int)
{
    if (!g_pProject)
        return;
    PlaceFrame(this, IDS_TITLE_MULTICAM, LAYOUT_SLOT_MULTICAM, 0.6499999761581421, true, 0);
}

BOOL CPreviewMulticamFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }

// --- VU meters ---

IMPLEMENT_DYNCREATE(CVUMeterFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CVUMeterFrame, CMDIChildWnd)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CVUMeterFrame::CVUMeterFrame() { g_pVUMeterFrame = this; }
CVUMeterFrame::~CVUMeterFrame()
{
    if (g_pVUMeterFrame == this)
        g_pVUMeterFrame = nullptr;
}

void CVUMeterFrame::RestoreLayout(int)
{
    if (!g_pProject)
        return;
    PlaceFrame(this, IDS_TITLE_VUMETER, LAYOUT_SLOT_VUMETER, 0.20000000298023224, true, 0);
}

BOOL CVUMeterFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }

// --- Timeline ---

IMPLEMENT_DYNCREATE(CTimelineFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CTimelineFrame, CMDIChildWnd)
    ON_WM_ERASEBKGND()
    ON_WM_CREATE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(57602, OnCloseCommand)
END_MESSAGE_MAP()

CTimelineFrame::CTimelineFrame() { g_pTimelineFrame = this; }
CTimelineFrame::~CTimelineFrame()
{
    if (g_pTimelineFrame == this)
        g_pTimelineFrame = nullptr;
}

void CTimelineFrame::RestorePlacement(int)
{
    if (!g_pProject)
        return;
    PlaceFrame(this, IDS_TITLE_TIMELINE, LAYOUT_SLOT_TIMELINE, 1.0, false, 0.6);
}

BOOL CTimelineFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }
