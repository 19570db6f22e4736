/*
 * Changes the zoom level by button and the fine zoom by slider, and keeps both in the project's
 * timeline. Since a timeline is stored whole, each action first reads the project's into
 * m_Timeline, changes the one value and writes it back, so edits made elsewhere survive. The
 * parent is then told by a posted command; the panel itself redraws only its own text and slider.
 */
#include "timeline/TimelineZoom.h"

#include "app/CursorSet.h"
#include "model/Project.h"
#include "res/CommandIds.h"
#include "res/TimelineResource.h"
#include "res/TimelineToolIds.h"
#include "timeline/EditState.h"

#include <algorithm>

CTimelineZoom* g_pActiveZoom = nullptr;

namespace {
// The levels also index the texts in ScaleText, so a new level needs a new text there.
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 16;
constexpr int kSliderPage = 10;
}  // namespace

BEGIN_MESSAGE_MAP(CTimelineZoom, CChildDialog)
    ON_BN_CLICKED(IDC_ZOOM_IN, OnZoomIn)
    ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

CTimelineZoom::CTimelineZoom(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_ZOOM, host)
{
    if (timeline)
        m_Timeline = *timeline;
}

CTimelineZoom::~CTimelineZoom()
{
    // Cleared only if it still points here, so the pointer to another panel survives.
    if (g_pActiveZoom == this)
        g_pActiveZoom = nullptr;
    // The window goes while the members that subclass its controls still exist.
    DestroyChild();
}

// Level 1 gives the first text, "5 minutes", level 8 "1 second" and level 16 "1 frame".
const char* CTimelineZoom::ScaleText(int level)
{
    static const char* const kTexts[kMaxLevel] = {
        "5 minutes", "2 minutes", "1 minute", "20 seconds", "10 seconds", "4 seconds", "2 seconds", "1 second",
        "15 frames", "12 frames", "10 frames", "8 frames",  "6 frames",   "4 frames",  "2 frames",  "1 frame"};
    if (level < kMinLevel || level > kMaxLevel)
        return nullptr;
    return kTexts[level - kMinLevel];
}

BOOL CTimelineZoom::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    m_ScaleText.SubclassDlgItem(IDC_ZOOM_SCALE, this);
    m_Slider.SubclassDlgItem(IDC_ZOOM_SLIDER, this);
    m_Slider.SetRange(0, 100, TRUE);
    m_Slider.SendMessage(TBM_SETPAGESIZE, 0, kSliderPage);
    // Replaces the timeline given to the constructor, so the first labels show the stored zoom.
    // Without a project the constructor's copy stays.
    ReadProjectCopy();
    UpdateLabels();
    struct ButtonSetup {
        GradientButton* button;
        UINT control, bitmap, tip;
    };
    const ButtonSetup buttons[] = {
        {&m_ZoomOutButton, IDC_ZOOM_OUT, IDB_ZOOM_OUT, IDS_TIP_ZOOM_OUT},
        {&m_ZoomInButton, IDC_ZOOM_IN, IDB_ZOOM_IN, IDS_TIP_ZOOM_IN},
    };
    for (const ButtonSetup& b : buttons)
        b.button->AttachPicture(this, b.control, b.bitmap, b.tip);
    return 1;
}

void CTimelineZoom::ReadProjectCopy()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
}

int CTimelineZoom::Reload(BOOL redraw)
{
    if (!g_pProject)
        return -1;
    g_pProject->GetTimeline(&m_Timeline);
    if (redraw)
        UpdateLabels();
    return 0;
}

void CTimelineZoom::UpdateLabels()
{
    // Reload can be called before the window exists; then there is nothing to update.
    if (!m_hWnd)
        return;
    // For a level outside the scale the old text stays.
    if (const char* text = ScaleText(m_Timeline.zoomLevel))
        m_ScaleText.SetWindowText(text);
    if (m_Slider.m_hWnd)
        m_Slider.SendMessage(TBM_SETPOS, TRUE, m_Timeline.zoomFine);
}

void CTimelineZoom::NotifyZoomChange()
{
    // Posted and not sent, so the button or slider handler finishes before the parent reacts.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, ID_TIMELINE2_ZOOM_CHANGE, 0);
}

void CTimelineZoom::OnZoomIn() { StepZoom(+1); }

void CTimelineZoom::OnZoomOut() { StepZoom(-1); }

void CTimelineZoom::StepZoom(int delta)
{
    SetFocus();
    ReadProjectCopy();
    // A level from a damaged file counts from the nearest end of the scale,
    // so the first press shows a change.
    m_Timeline.zoomLevel = std::clamp(m_Timeline.zoomLevel, kMinLevel, kMaxLevel);
    // At either end of the scale nothing is stored and the parent isn't told.
    if (delta > 0 && m_Timeline.zoomLevel >= kMaxLevel) {
        m_Timeline.zoomLevel = kMaxLevel;
        return;
    }
    if (delta < 0 && m_Timeline.zoomLevel <= kMinLevel) {
        m_Timeline.zoomLevel = kMinLevel;
        return;
    }
    {
        CLightLockHolder hold(m_Timeline.m_Lock);
        m_Timeline.zoomLevel += delta;
    }
    // Stored before the notice goes out, so whoever handles it finds the new level in the project.
    if (g_pProject)
        g_pProject->SetTimeline(&m_Timeline);
    UpdateLabels();
    NotifyZoomChange();
}

void CTimelineZoom::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // Only the panel's own slider is handled here. Every scroll message still goes on to the base
    // class.
    if (bar && m_Slider.m_hWnd && bar->m_hWnd == m_Slider.m_hWnd) {
        ReadProjectCopy();
        const auto fine = static_cast<int32_t>(m_Slider.SendMessage(TBM_GETPOS, 0, 0));
        // A slider step that lands where it was changes nothing to save.
        if (fine != m_Timeline.zoomFine) {
            m_Timeline.zoomFine = fine;
            if (g_pProject)
                g_pProject->SetTimeline(&m_Timeline);
        }
        // Sent even when the value is unchanged and nothing was stored.
        NotifyZoomChange();
    }
    CChildDialog::OnHScroll(code, pos, bar);
}

// Escape ends the current edit mode while the panel has the keyboard. The key isn't swallowed: the
// base class still sees it.
BOOL CTimelineZoom::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
        g_EditState = 0;
        ::SetCursor(g_hArrowCursor);
    }
    return CChildDialog::PreTranslateMessage(pMsg);
}
