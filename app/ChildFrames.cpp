#include "app/ChildFrames.h"

#include "app/ColorScheme.h"
#include "app/WinPresets.h"
#include "model/Project.h"
#include "monitor/MonitorViews.h"
#include "res/MonitorIds.h"
#include "res/resource.h"

#include <algorithm>
#include <vector>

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

// A saved place (from a larger screen, say) is moved, and cut where it must
// be, to lie inside the area.
RECT FitInArea(RECT place, SIZE area)
{
    if (area.cx <= 0 || area.cy <= 0)
        return place;
    const LONG width = std::min<LONG>(place.right - place.left, area.cx);
    const LONG height = std::min<LONG>(place.bottom - place.top, area.cy);
    const LONG left = std::clamp<LONG>(place.left, 0, area.cx - width);
    const LONG top = std::clamp<LONG>(place.top, 0, area.cy - height);
    return RECT{left, top, left + width, top + height};
}

bool Overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The four windows' saved places tile the screen they were saved on. When a
// smaller main window would push them over each other, the whole layout
// shrinks with it, so the windows keep their arrangement; a lone place past
// an edge is only moved in.
RECT ScaleLayoutToArea(RECT place, SIZE area)
{
    std::vector<RECT> saved;
    LONG right = 0;
    LONG bottom = 0;
    for (int slot : {LAYOUT_SLOT_TIMELINE, LAYOUT_SLOT_MULTICAM, LAYOUT_SLOT_TRIM, LAYOUT_SLOT_VUMETER}) {
        CWinPlacementEntry entry{};
        memcpy(&entry, &g_pProject->m_Header.placements[slot], sizeof entry);
        const int64_t width = int64_t(entry.right) - entry.left, height = int64_t(entry.bottom) - entry.top;
        if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX) {
            saved.push_back(RECT{entry.left, entry.top, entry.right, entry.bottom});
            right = std::max<LONG>(right, entry.right);
            bottom = std::max<LONG>(bottom, entry.bottom);
        }
    }
    bool pushedTogether = false;
    for (size_t i = 0; i < saved.size(); ++i)
        for (size_t j = i + 1; j < saved.size(); ++j)
            pushedTogether |= !Overlap(saved[i], saved[j]) &&
                              Overlap(FitInArea(saved[i], area), FitInArea(saved[j], area));
    if (!pushedTogether || area.cx <= 0 || area.cy <= 0)
        return place;
    const double sx = right > area.cx ? double(area.cx) / double(right) : 1.0;
    const double sy = bottom > area.cy ? double(area.cy) / double(bottom) : 1.0;
    return RECT{LONG(place.left * sx), LONG(place.top * sy), LONG(place.right * sx), LONG(place.bottom * sy)};
}

// Places the frame from its slot, or at (0, 0) with the default size.
void PlaceFrame(CMDIChildWnd* frame, UINT titleId, int slot, double widthFactor, bool fullHeight, double heightFactor,
                UINT flags = SWP_NOOWNERZORDER | SWP_SHOWWINDOW)
{
    CString title;
    title.LoadString(titleId);
    frame->SetWindowText(title);
    frame->SetTitle(title);
    RECT place{0, 0, 0, 0};
    CWinPlacementEntry entry{};
    if (g_pProject)
        memcpy(&entry, &g_pProject->m_Header.placements[slot], sizeof entry);
    const SIZE area = AreaSize(frame);
    RECT fitted;
    if (SavedPlaceInArea(entry, area, &fitted)) {
        // Sizes beyond 32 bits come only from damaged files: such a place is only moved in.
        const int64_t width = int64_t(entry.right) - entry.left, height = int64_t(entry.bottom) - entry.top;
        place = width <= INT32_MAX && height <= INT32_MAX
                    ? FitInArea(ScaleLayoutToArea(RECT{entry.left, entry.top, entry.right, entry.bottom}, area), area)
                    : fitted;
    } else {
        const int width = int(float(area.cx) * widthFactor);
        const int height = fullHeight ? int(float(area.cy) - 0.65) : int(float(area.cy) * heightFactor);
        place = RECT{0, 0, width, height};
    }
    frame->SetWindowPos(nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top, flags);
}

// The view covers the frame's new client area and keeps no scroll bars.
void FitViewToClient(CFrameWnd* frame)
{
    auto* view = dynamic_cast<CScrollView*>(frame->GetActiveView());
    if (!view || !view->m_hWnd)
        return;
    RECT client;
    frame->GetClientRect(&client);
    view->SetScrollSizes(MM_TEXT, SIZE{client.right - client.left, client.bottom - client.top});
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    placement.showCmd = SW_RESTORE;
    placement.rcNormalPosition = client;
    view->SetWindowPlacement(&placement);
    view->SetScrollSizes(MM_TEXT, SIZE{0, 0});
}

// The monitor frames' window class: no class style, cursor, background or
// icon, and no sunken client edge.
BOOL PlainFrameClass(CREATESTRUCT& cs)
{
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

// The frame's icon, big and small; then its view (monitor/), made with the
// window: the previews hand the kernel their picture area before its Init.
int CreateMonitorFrame(CMDIChildWnd* frame, UINT iconId)
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(iconId))) {
        frame->SetIcon(icon, TRUE);
        frame->SetIcon(icon, FALSE);
    }
    return CreateMonitorFrameView(frame) ? 0 : -1;
}

// Closing never destroys a monitor frame: it goes out of the way until a
// window button or a layout brings it back. Our window layer does not
// minimise child windows, so the frame is hidden, as a minimised one is.
void PutAside(CFrameWnd* frame) { frame->ShowWindow(SW_HIDE); }

void FocusView(CFrameWnd* frame)
{
    if (CView* view = frame->GetActiveView(); view && view->m_hWnd)
        view->SetFocus();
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
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(57602, OnCloseCommand)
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
    FitViewToClient(this);
}

BOOL CPreviewTrimFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CMDIChildWnd::PreCreateWindow(cs) && PlainFrameClass(cs);
}

BOOL CPreviewTrimFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }

int CPreviewTrimFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    return CreateMonitorFrame(this, IDI_PREVIEW_FRAME);
}

void CPreviewTrimFrame::OnSetFocus(CWnd* oldWnd)
{
    CMDIChildWnd::OnSetFocus(oldWnd);
    FocusView(this);
}

void CPreviewTrimFrame::OnClose() { PutAside(this); }

void CPreviewTrimFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CPreviewTrimFrame::OnDestroy()
{
    CMDIChildWnd::OnDestroy();
    if (g_pPreviewTrimFrame == this)
        g_pPreviewTrimFrame = nullptr;
}

// --- Multicam preview ---

IMPLEMENT_DYNCREATE(CPreviewMulticamFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CPreviewMulticamFrame, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(57602, OnCloseCommand)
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
    FitViewToClient(this);
}

BOOL CPreviewMulticamFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CMDIChildWnd::PreCreateWindow(cs) && PlainFrameClass(cs);
}

BOOL CPreviewMulticamFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }

int CPreviewMulticamFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    return CreateMonitorFrame(this, IDI_MULTICAM_FRAME);
}

void CPreviewMulticamFrame::OnSetFocus(CWnd* oldWnd)
{
    CMDIChildWnd::OnSetFocus(oldWnd);
    FocusView(this);
}

void CPreviewMulticamFrame::OnClose() { PutAside(this); }

void CPreviewMulticamFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CPreviewMulticamFrame::OnDestroy()
{
    CMDIChildWnd::OnDestroy();
    if (g_pPreviewMulticamFrame == this)
        g_pPreviewMulticamFrame = nullptr;
}

// --- VU meters ---

IMPLEMENT_DYNCREATE(CVUMeterFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CVUMeterFrame, CMDIChildWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
    ON_COMMAND(57602, OnCloseCommand)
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
    ShowWindow(SW_RESTORE);
    PlaceFrame(this, IDS_TITLE_VUMETER, LAYOUT_SLOT_VUMETER, 0.20000000298023224, true, 0, SWP_NOOWNERZORDER);
    FitViewToClient(this);
}

BOOL CVUMeterFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    return CMDIChildWnd::PreCreateWindow(cs) && PlainFrameClass(cs);
}

BOOL CVUMeterFrame::OnEraseBkgnd(CDC* dc) { return EraseInScheme(this, dc); }

int CVUMeterFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIChildWnd::OnCreate(cs) == -1)
        return -1;
    return CreateMonitorFrame(this, IDI_VUMETER_FRAME);
}

void CVUMeterFrame::OnSetFocus(CWnd* oldWnd)
{
    CMDIChildWnd::OnSetFocus(oldWnd);
    FocusView(this);
}

void CVUMeterFrame::OnClose() { PutAside(this); }

void CVUMeterFrame::OnCloseCommand() { SendMessage(WM_CLOSE); }

void CVUMeterFrame::OnDestroy()
{
    CMDIChildWnd::OnDestroy();
    if (g_pVUMeterFrame == this)
        g_pVUMeterFrame = nullptr;
}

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
