/*
 * Drives the kernel's playback from a row of buttons and shows the kernel's state in return. Data
 * comes back in two steps: PollThread calls UpdateFromKernel, which leaves text, state and loop
 * flag in shared members, and OnTimer calls ApplyPolledStatus, which carries them to the controls
 * on the UI thread. The text is guarded by a lock, the other values are atomics. The poll starts
 * only while MonitorThreadsMayRun allows it, and it must have ended before the panel goes, because
 * the thread works on the panel itself.
 */
#include "monitor/PreviewTool.h"

#include "app/ColorScheme.h"
#include "app/SkinPaint.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "monitor/MonitorViews.h"
#include "res/MonitorIds.h"

#include <cmath>
#include <cstring>

CPreviewTool* g_pPreviewTool = nullptr;
uint8_t g_RenderModeIndicator = 0;

BEGIN_MESSAGE_MAP(CPreviewTool, CChildDialog)
    ON_BN_CLICKED(IDC_TOOL_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_TOOL_PAUSE, OnPause)
    ON_BN_CLICKED(IDC_TOOL_BACK_FRAME, OnBackFrame)
    ON_BN_CLICKED(IDC_TOOL_FORWARD_FRAME, OnForwardFrame)
    ON_BN_CLICKED(IDC_TOOL_PREV_SEGMENT, OnPrevSegment)
    ON_BN_CLICKED(IDC_TOOL_NEXT_SEGMENT, OnNextSegment)
    ON_BN_CLICKED(IDC_TOOL_LOOP, OnLoop)
    ON_BN_CLICKED(IDC_TOOL_DMX, OnDmx)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

struct ButtonSetup {
    UINT control;
    UINT bitmap;
    UINT tip;
};

double ReadDouble(const double& packed)
{
    double value = 0;
    memcpy(&value, &packed, sizeof value);
    return value;
}

}  // namespace

CPreviewTool::CPreviewTool(CWnd* parent) : CChildDialog(IDD_PREVIEW_TOOL, parent) { m_LastText[0] = 0; }

CPreviewTool::~CPreviewTool()
{
    // The thread uses this object and its event, so it ends before the window and the event handle
    // go.
    StopPoll();
    DestroyChild();
    if (m_StopEvent)
        CloseHandle(m_StopEvent);
    // Another panel may have taken the global over; its pointer is left alone.
    if (g_pPreviewTool == this)
        g_pPreviewTool = nullptr;
}

BOOL CPreviewTool::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    // The settings were loaded at start-up; loading them again here would
    // drop values the program keeps only in memory.
    const ButtonSetup buttons[] = {
        {IDC_TOOL_LOOP, IDB_TOOL_LOOP, IDS_TIP_PLAY_LOOP},
        {IDC_TOOL_PREV_SEGMENT, IDB_TOOL_PREV_SEGMENT, IDS_TIP_PREV_SEGMENT},
        {IDC_TOOL_BACK_FRAME, IDB_TOOL_BACK_FRAME, IDS_TIP_BACK_FRAME},
        {IDC_TOOL_PLAY, IDB_TOOL_PLAY, IDS_TIP_PLAY_STOP},
        {IDC_TOOL_PAUSE, IDB_TOOL_PAUSE, IDS_TIP_PLAY_STOP},
        {IDC_TOOL_FORWARD_FRAME, IDB_TOOL_FORWARD_FRAME, IDS_TIP_FORWARD_FRAME},
        {IDC_TOOL_NEXT_SEGMENT, IDB_TOOL_NEXT_SEGMENT, IDS_TIP_NEXT_SEGMENT},
        {IDC_TOOL_DMX, IDB_TOOL_DMX, IDS_TIP_DMX},
    };
    // Runs parallel to the table above: entry i of both must mean the same control, so a button is
    // added or moved in both.
    GradientButton* members[] = {&m_LoopButton, &m_PrevSegmentButton, &m_BackFrameButton, &m_PlayButton,
                                 &m_PauseButton, &m_ForwardFrameButton, &m_NextSegmentButton, &m_DmxButton};
    for (size_t i = 0; i < std::size(buttons); ++i)
        members[i]->AttachPicture(this, buttons[i].control, buttons[i].bitmap, buttons[i].tip);
    if (CWnd* w = GetDlgItem(IDC_TOOL_SEPARATOR1))
        w->ShowWindow(SW_HIDE);
    if (CWnd* w = GetDlgItem(IDC_TOOL_SEPARATOR2))
        w->ShowWindow(SW_HIDE);
    m_DmxButton.ShowWindow(SW_HIDE);
    m_DmxButton.EnableWindow(FALSE);

    m_Timecode.SubclassDlgItem(IDC_TOOL_TIMECODE, this);
    m_Timecode.m_TextColor = COLOR_BIG_TIMECODE;
    m_Timecode.m_FontFace = "Arial";
    m_Timecode.m_FontWidth = 7;
    m_Timecode.m_FontHeight = 20;
    m_Timecode.m_FontWeight = 700;
    m_Timecode.m_TextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

    m_LoopButton.SetPressed(m_Timeline.byte2C4 != 0);
    // Comes before StartPoll, so the first poll already formats its text with this timeline's
    // offset.
    ApplyPlayRange();
    StartPoll();
    // Opening the trim preview pauses playback.
    OnPause();
    UpdateRenderModeButton();
    SetTimer(kApplyTimer, m_ApplyPace.Period());
    return TRUE;
}

void CPreviewTool::UpdateRenderModeButton() { m_RenderModeButton.m_Pressed = g_RenderModeIndicator ? 0 : 1; }

int CPreviewTool::ApplyPlayRange()
{
    // Stored even without a kernel, and as an atomic, because the poll thread reads it while the
    // UI thread may hand over another timeline.
    m_TimecodeOffsetMs = ReadDouble(m_Timeline.startOffset);
    if (!g_pPlayKernel)
        return 0;
    g_pPlayKernel->SetLoop(m_Timeline.byte2C4);
    return g_pPlayKernel->SetRange(0, ReadDouble(m_Timeline.length));
}

// The two faces replace each other: whoever shows one hides the other, so one button is on view at
// a time.
void CPreviewTool::ShowPlayFace()
{
    m_PauseButton.ShowWindow(SW_HIDE);
    m_PlayButton.ShowWindow(SW_SHOW);
}

void CPreviewTool::ShowPauseFace()
{
    m_PlayButton.ShowWindow(SW_HIDE);
    m_PauseButton.ShowWindow(SW_SHOW);
}

// The transport moves within the play range the timeline window set (a
// marked range, a loop): it never sets the range itself.
void CPreviewTool::OnPlay()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    ShowPauseFace();
}

void CPreviewTool::OnPause()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    ShowPlayFace();
}

void CPreviewTool::OnBackFrame()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->StepBackward();
    ShowPlayFace();
}

void CPreviewTool::OnForwardFrame()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->StepForward();
    ShowPlayFace();
}

void CPreviewTool::OnPrevSegment()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->LocatePrevSegment();
    ShowPlayFace();
}

void CPreviewTool::OnNextSegment()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->LocateNextSegment();
    ShowPlayFace();
}

// The switch shows the kernel's loop state, so it toggles that state: a loop
// turned on by another panel is turned off by one press here.
void CPreviewTool::OnLoop()
{
    if (!g_pPlayKernel)
        return;
    const int loop = g_pPlayKernel->GetLoop() ? 0 : 1;
    // Kept in the copy too, so that a later ApplyPlayRange sends the kernel this loop state and
    // not the earlier one.
    m_Timeline.byte2C4 = uint8_t(loop);
    g_pPlayKernel->SetLoop(loop);
    m_LoopButton.SetPressed(loop);
}

void CPreviewTool::OnDmx()
{
    if (!g_pPlayKernel || !g_pProject)
        return;
    int32_t toggle = 0;
    memcpy(&toggle, &g_pProject->m_Header.previewToggle, sizeof toggle);
    // Any value other than 0 becomes 0, and 0 becomes 1.
    toggle = toggle ? 0 : 1;
    memcpy(&g_pProject->m_Header.previewToggle, &toggle, sizeof toggle);
    m_DmxButton.SetPressed(toggle);
    ApplyPlayRange();
}

BOOL CPreviewTool::PreTranslateMessage(MSG* pMsg)
{
    // Space toggles playback whichever control has the focus. The buttons' faces are not switched
    // here; ApplyPolledStatus does that when the polled state has changed.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE) {
        if (g_pPlayKernel) {
            PlayStatus status;
            g_pPlayKernel->GetPlayStatus(&status);
            if (status.state == KERNEL_PLAYING)
                g_pPlayKernel->Pause();
            else
                g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
        }
        // Swallowed even without a kernel, or Space would press the button that has the focus.
        return TRUE;
    }
    // Every other key goes on to the frame's accelerators (the camera keys,
    // J, K, L, the arrows), whichever button has the focus.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_SYSCHAR)
        return FALSE;
    return CChildDialog::PreTranslateMessage(pMsg);
}

void CPreviewTool::OnPaint()
{
    CPaintDC dc(this);
    // An empty last text differs from the polled one, so the next timer tick draws the timecode
    // again after this repaint.
    m_LastText[0] = 0;
    RECT r;
    GetClientRect(&r);
    DrawPanelTopEdge(&dc, r);
}

// --- The poll ---

void CPreviewTool::StartPoll()
{
    if (!MonitorThreadsMayRun())
        return;
    // An auto-reset event: the wait that ends the thread also consumes the signal, so a thread
    // started later does not stop at once. The event is kept between runs; the destructor closes
    // it.
    if (!m_StopEvent)
        m_StopEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!m_PollThread)
        m_PollThread = CreateThread(nullptr, 0, PollThread, this, 0, nullptr);
}

// The thread ends by its event; the wait serves the window calls of other
// threads meanwhile. It is never abandoned: it reads this panel, so the panel
// outlives it.
void CPreviewTool::StopPoll()
{
    if (!m_PollThread)
        return;
    SetEvent(m_StopEvent);
    Sleep(0);
    if (WaitForSingleObject(m_PollThread, kPollStopWait) == WAIT_TIMEOUT)
        WaitForSingleObject(m_PollThread, INFINITE);
    CloseHandle(m_PollThread);
    // Null marks the poll as stopped, which lets StartPoll make a new thread and a second StopPoll
    // return at once.
    m_PollThread = nullptr;
}

void CPreviewTool::OnHideChild()
{
    StopPoll();
    if (m_hWnd)
        KillTimer(kApplyTimer);
}

DWORD WINAPI CPreviewTool::PollThread(LPVOID param)
{
    auto* panel = static_cast<CPreviewTool*>(param);
    // The wait is both the pause between polls and the stop test. With a period of 30 and the
    // sleep below, a poll comes about every 40 ms, and a new period counts from the next wait on.
    while (WaitForSingleObject(panel->m_StopEvent, panel->m_PollPeriodMs) == WAIT_TIMEOUT) {
        Sleep(10);
        panel->UpdateFromKernel();
    }
    return 0;
}

void CPreviewTool::UpdateFromKernel()
{
    if (!g_pPlayKernel)
        return;
    PlayStatus status;
    g_pPlayKernel->GetPlayStatus(&status);
    // The frame on show, not the one being mixed ahead of it.
    const double shown = std::trunc(status.presentedMs);
    CTimecode tc;
    tc.SetMilliseconds(shown);
    // The offset goes in multiplied by 1000, with the fraction cut off: 2.5 ms becomes 2500.
    tc.m_DisplayOffset = int64_t(m_TimecodeOffsetMs.load() * 1000.0);
    char text[40] = {};
    tc.FormatText(text);
    {
        // The text is formatted in a local buffer, so the lock is held for the copy alone and the
        // UI thread hardly waits.
        CLightLockHolder hold(m_PolledLock);
        memcpy(m_PolledText, text, sizeof m_PolledText);
    }
    m_PolledState = status.state;
    m_PolledLoop = status.loopEnabled;
    // Set last: ApplyPolledStatus tests it first and so never takes the members' initial values
    // for a kernel state.
    m_PolledValid = 1;
}

CString CPreviewTool::PolledText()
{
    CLightLockHolder hold(m_PolledLock);
    return CString(m_PolledText);
}

bool CPreviewTool::ApplyPolledStatus()
{
    if (!m_PolledValid)
        return false;
    char text[40];
    {
        CLightLockHolder hold(m_PolledLock);
        memcpy(text, m_PolledText, sizeof text);
    }
    bool changed = false;
    // The last text is updated only where the control was redrawn, so a change that arrives before
    // the control has a window is tried again on the next tick.
    if (strcmp(text, m_LastText) != 0 && m_Timecode.m_hWnd) {
        m_Timecode.m_Text = text;
        m_Timecode.InvalidateRect(nullptr, FALSE);
        m_Timecode.UpdateWindow();
        memcpy(m_LastText, text, sizeof m_LastText);
        changed = true;
    }
    // Calls one to four end here and the fifth goes on, so at a 30 ms timer the faces and the loop
    // switch follow about every 150 ms, while the timecode follows on each tick.
    if (++m_UpdateCounter <= 4)
        return changed;
    m_UpdateCounter = 0;
    const int state = m_PolledState;
    // The face changes only when the wrong button is visible, which spares needless redrawing. A
    // state above KERNEL_PLAYING leaves the face as it is.
    if (state == KERNEL_PLAYING && m_PlayButton.IsWindowVisible())
        ShowPauseFace();
    else if (state < KERNEL_PLAYING && m_PauseButton.IsWindowVisible())
        ShowPlayFace();
    const int loop = m_PolledLoop;
    if (m_LoopButton.m_Pressed && loop != 1)
        m_LoopButton.SetPressed(0);
    else if (!m_LoopButton.m_Pressed && loop != 0)
        m_LoopButton.SetPressed(1);
    return changed;
}

void CPreviewTool::OnTimer(UINT_PTR id)
{
    if (id != kApplyTimer)
        return;
    // Stopped with nothing changing, the timer and the poll slow down.
    const bool changed = ApplyPolledStatus();
    // Playing counts as activity even when the text stayed the same. A result of 0 leaves both
    // periods alone; any other value goes to the poll thread and replaces the running timer, which
    // has the same id.
    if (const UINT period = m_ApplyPace.Next(changed || m_PolledState == KERNEL_PLAYING)) {
        m_PollPeriodMs = period;
        SetTimer(kApplyTimer, period);
    }
}
