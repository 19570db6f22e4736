/*
 * Drives playback from a panel of buttons, mark boxes and a large timecode, standing between the
 * play kernel and the project's timeline. Button handlers call the kernel directly and switch the
 * play or pause face at once, while a window timer polls the kernel so that changes made elsewhere
 * show up too. m_Timeline is a private copy that ReadProjectCopy renews before marks or loop are
 * used, and m_TimecodeOffsetMs is taken from it to shift the times shown. New marks are handed to
 * the main window as commands. The controls must be attached before the timer starts, and the
 * timer stops before the window is destroyed.
 */
#include "timeline/TimelineTool.h"

#include "app/ColorScheme.h"
#include "app/CursorSet.h"
#include "app/SkinPaint.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/Timecode.h"
#include "res/CommandIds.h"
#include "res/MonitorIds.h"
#include "res/TimelineResource.h"
#include "res/TimelineToolIds.h"
#include "timeline/EditState.h"
#include "timeline/ShuttleRate.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CTimelineTool* g_pTimelineTool = nullptr;

namespace {
// Characters read from a mark box, without the closing null; longer text is cut off.
constexpr int kMarkTextMax = 40;
}  // namespace

// Losing the focus is what commits a mark box. The status pass comes in through the timer message,
// so it runs on the window's own thread and needs no lock for the controls.
BEGIN_MESSAGE_MAP(CTimelineTool, CChildDialog)
    ON_BN_CLICKED(IDC_TT_LOOP, OnLoop)
    ON_BN_CLICKED(IDC_TT_PREV_SEGMENT, OnPrevSegment)
    ON_BN_CLICKED(IDC_TT_BACK_FRAME, OnBackFrame)
    ON_BN_CLICKED(IDC_TT_PLAY, OnPlay)
    ON_BN_CLICKED(IDC_TT_PAUSE, OnPause)
    ON_BN_CLICKED(IDC_TT_FORWARD_FRAME, OnForwardFrame)
    ON_BN_CLICKED(IDC_TT_NEXT_SEGMENT, OnNextSegment)
    ON_BN_CLICKED(IDC_TT_SET_MARK_IN, OnSetMarkIn)
    ON_BN_CLICKED(IDC_TT_SET_MARK_OUT, OnSetMarkOut)
    ON_BN_CLICKED(IDC_TT_GOTO_MARK_IN, OnGotoMarkIn)
    ON_BN_CLICKED(IDC_TT_GOTO_MARK_OUT, OnGotoMarkOut)
    ON_EN_KILLFOCUS(IDC_TT_MARK_IN, OnKillFocusMarkIn)
    ON_EN_KILLFOCUS(IDC_TT_MARK_OUT, OnKillFocusMarkOut)
    ON_WM_PAINT()
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTimelineTool::CTimelineTool(CWnd* host, const CTimeline* timeline) : CChildDialog(IDD_TIMELINE_TOOL, host)
{
    SetTimeline(timeline);
}

CTimelineTool::~CTimelineTool()
{
    // The timer can be killed only while the window exists, so this goes before DestroyChild.
    StopStatusThread();
    // If another panel has taken over the global pointer, it is left alone.
    if (g_pTimelineTool == this)
        g_pTimelineTool = nullptr;
    DestroyChild();
}

// A null timeline keeps the copy and offset already held.
void CTimelineTool::SetTimeline(const CTimeline* timeline)
{
    if (!timeline)
        return;
    m_Timeline = *timeline;
    m_TimecodeOffsetMs = m_Timeline.startOffset;
}

// Overwrites the local copy, so a change made to m_Timeline must be stored in the project before
// the next call or it is lost. Without a project the last copy stays in use.
void CTimelineTool::ReadProjectCopy()
{
    if (g_pProject)
        g_pProject->GetTimeline(&m_Timeline);
    m_TimecodeOffsetMs = m_Timeline.startOffset;
}

BOOL CTimelineTool::OnInitDialog()
{
    CChildDialog::OnInitDialog();
    struct ButtonSetup {
        GradientButton* button;
        UINT control, bitmap, tip;
    };
    // Play and pause share one tip, as the two buttons take turns as faces of one switch.
    const ButtonSetup buttons[] = {
        {&m_LoopButton, IDC_TT_LOOP, IDB_TOOL_LOOP, IDS_TIP_PLAY_LOOP},
        {&m_PlayButton, IDC_TT_PLAY, IDB_TOOL_PLAY, IDS_TIP_PLAY_STOP},
        {&m_PauseButton, IDC_TT_PAUSE, IDB_TOOL_PAUSE, IDS_TIP_PLAY_STOP},
        {&m_PrevSegmentButton, IDC_TT_PREV_SEGMENT, IDB_TOOL_PREV_SEGMENT, IDS_TIP_PREV_SEGMENT},
        {&m_BackFrameButton, IDC_TT_BACK_FRAME, IDB_TOOL_BACK_FRAME, IDS_TIP_BACK_FRAME},
        {&m_ForwardFrameButton, IDC_TT_FORWARD_FRAME, IDB_TOOL_FORWARD_FRAME, IDS_TIP_FORWARD_FRAME},
        {&m_NextSegmentButton, IDC_TT_NEXT_SEGMENT, IDB_TOOL_NEXT_SEGMENT, IDS_TIP_NEXT_SEGMENT},
        {&m_SetMarkInButton, IDC_TT_SET_MARK_IN, IDB_TT_SET_MARK_IN, IDS_TIP_SET_MARK_IN},
        {&m_SetMarkOutButton, IDC_TT_SET_MARK_OUT, IDB_TT_SET_MARK_OUT, IDS_TIP_SET_MARK_OUT},
        {&m_GotoMarkInButton, IDC_TT_GOTO_MARK_IN, IDB_TT_GOTO_MARK_IN, IDS_TIP_GOTO_MARK_IN},
        {&m_GotoMarkOutButton, IDC_TT_GOTO_MARK_OUT, IDB_TT_GOTO_MARK_OUT, IDS_TIP_GOTO_MARK_OUT},
    };
    for (const ButtonSetup& b : buttons)
        b.button->AttachPicture(this, b.control, b.bitmap, b.tip);
    // From here on the members have window handles; the m_hWnd tests in the other methods let them
    // run before this point.
    m_ShuttleLabel.SubclassDlgItem(IDC_TT_SHUTTLE, this);
    m_MarkDuration.SubclassDlgItem(IDC_TT_MARK_DURATION, this);
    m_Slider.SubclassDlgItem(IDC_TT_SLIDER, this);
    m_BufferBar.SubclassDlgItem(IDC_TT_BUFFER_FILL, this);
    m_MarkInEdit.SubclassDlgItem(IDC_TT_MARK_IN, this);
    m_MarkOutEdit.SubclassDlgItem(IDC_TT_MARK_OUT, this);

    // The mark controls, the buffer bar and the slider stay hidden; their handlers still work.
    for (UINT id : {IDC_TT_SEPARATOR1, IDC_TT_SEPARATOR2, IDC_TT_SEPARATOR3, IDC_TT_SEPARATOR4})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(SW_HIDE);
    for (CWnd* w : std::initializer_list<CWnd*>{&m_Slider, &m_SetMarkInButton, &m_SetMarkOutButton, &m_GotoMarkInButton,
                                                &m_GotoMarkOutButton, &m_MarkInEdit, &m_MarkOutEdit, &m_BufferBar})
        w->ShowWindow(SW_HIDE);

    m_Timecode.SubclassDlgItem(IDC_TT_TIMECODE, this);
    m_Timecode.m_FontFace = "Arial";
    m_Timecode.m_FontWidth = 7;
    m_Timecode.m_FontHeight = 20;
    m_Timecode.m_FontWeight = 700;
    m_Timecode.m_TextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    m_Timecode.m_TextColor = COLOR_BIG_TIMECODE;
    // Shown until PollStatus finds a time text that differs from the last one.
    m_Timecode.m_Text = m_StartText;
    m_InfoLine1.SubclassDlgItem(IDC_TT_INFO_CAPTION, this);
    m_InfoLine1.m_FontFace = "Small Fonts";
    m_InfoLine1.m_FontWidth = 4;
    m_InfoLine1.m_FontHeight = 11;
    m_InfoLine1.m_FontWeight = 100;
    m_InfoLine1.m_TextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    m_InfoLine1.m_PaintMode = 0;
    m_InfoLine1.m_TextColor = COLOR_GRAYHI_TEXT;
    m_InfoLine2.SubclassDlgItem(IDC_TT_INFO_VALUES, this);
    m_InfoLine2.m_FontFace = "Arial";
    m_InfoLine2.m_FontWidth = 0;
    m_InfoLine2.m_FontHeight = 13;
    m_InfoLine2.m_FontWeight = 100;
    m_InfoLine2.m_TextFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    m_InfoLine2.m_PaintMode = 0;
    m_InfoLine2.m_TextColor = COLOR_FG_TEXT;
    SetInfoText("", "");

    // The loop button and the play range below are set from this copy, so it has to be fresh.
    ReadProjectCopy();
    m_LoopButton.SetPressed(m_Timeline.byte2C4 != 0);
    if (g_pPlayKernel)
        ApplyPlayRange();
    StartStatusThread();
    // The panel starts paused.
    OnPause();
    UpdateMarkTexts();
    return TRUE;
}

// Hands the loop flag and the full length of the timeline to the kernel. This widens any narrower
// play range, which is why it is used at start-up and not by the transport buttons.
void CTimelineTool::ApplyPlayRange()
{
    m_TimecodeOffsetMs = m_Timeline.startOffset;
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->SetLoop(m_Timeline.byte2C4);
    g_pPlayKernel->SetRange(0, m_Timeline.length);
    UpdateMarkTexts();
}

// Takes a time counted from the timeline's start and shows it with the start offset added; the
// value itself is not shifted.
CString CTimelineTool::FormatWithOffset(double ms) const
{
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(ms);
    // The offset is in thousandths of a millisecond, hence the 64 bits: one hour is 3600000 ms and
    // becomes 3600000000, too much for a signed 32-bit integer.
    tc.m_DisplayOffset = static_cast<int64_t>(m_TimecodeOffsetMs * 1000.0);
    CString text;
    tc.Format(&text);
    return text;
}

// Reads the project again first, so the boxes show stored marks and not local changes.
void CTimelineTool::UpdateMarkTexts()
{
    ReadProjectCopy();
    if (!m_hWnd)
        return;
    if (m_MarkInEdit.m_hWnd)
        m_MarkInEdit.SetWindowText(FormatWithOffset(m_Timeline.markIn));
    if (m_MarkOutEdit.m_hWnd)
        m_MarkOutEdit.SetWindowText(FormatWithOffset(m_Timeline.markOut));
    CString duration;
    // Cut to whole milliseconds: marks at 2000 and 5000.5 give 3000. When the out mark is not
    // after the in mark, the duration text stays empty.
    const int64_t span = static_cast<int64_t>(m_Timeline.markOut - m_Timeline.markIn);
    if (span > 0) {
        // No display offset here, because this is a length and not a position.
        CTimecode tc;
        tc.SetFrameRate(TimelineFrameRate());
        tc.SetMilliseconds(static_cast<double>(span));
        tc.Format(&duration);
    }
    if (m_MarkDuration.m_hWnd)
        m_MarkDuration.SetWindowText(duration);
}

// A null text counts as empty. Before the controls have windows the texts are only stored.
void CTimelineTool::SetInfoText(const char* caption, const char* values)
{
    const char* lines[2] = {caption ? caption : "", values ? values : ""};
    CString* texts[2] = {&m_InfoCaption, &m_InfoValues};
    CStaticTimecode* controls[2] = {&m_InfoLine1, &m_InfoLine2};
    for (int i = 0; i < 2; ++i) {
        // Both the stored text and the control's own must match before a line is skipped, which
        // spares repeated calls a repaint.
        if (*texts[i] == lines[i] && controls[i]->m_Text == lines[i])
            continue;
        *texts[i] = lines[i];
        controls[i]->m_Text = lines[i];
        if (controls[i]->m_hWnd) {
            controls[i]->InvalidateRect(nullptr, FALSE);
            controls[i]->UpdateWindow();
        }
    }
}

// Shows twice the rate: up to 1 either way with two decimals, beyond that as a whole number cut
// toward zero. A rate of 0.25 gives 0.50, 4 gives 8x and 0.75 gives 1x. Step 0 gives an empty
// text.
CString CTimelineTool::ShuttleText(int step)
{
    if (step == 0)
        return CString();
    const double v = 2.0 * ShuttleStepToRate(step);
    char text[32];
    if (v >= -1.0 && v <= 1.0)
        std::snprintf(text, sizeof text, "%2.2f", v);
    else
        std::snprintf(text, sizeof text, "%dx", static_cast<int>(v));
    return CString(text);
}

// --- Buttons ---

void CTimelineTool::ShowPlayFace()
{
    // One face is hidden before the other is shown. PollStatus asks which button is visible to
    // learn the current face, so the two must not be shown together.
    m_PauseButton.ShowWindow(SW_HIDE);
    m_PlayButton.ShowWindow(SW_SHOW);
}

void CTimelineTool::ShowPauseFace()
{
    m_PlayButton.ShowWindow(SW_HIDE);
    m_PauseButton.ShowWindow(SW_SHOW);
}

// Posted, so the main window updates after the current handler has finished; without a main window
// nothing happens.
void CTimelineTool::PostRelativeTimecode()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_TIMELINE2_UPDATE_RELATIVE_TC, 0);
}

// The switch shows the kernel's loop, so a press turns that loop over, even
// when another panel switched it; the timeline stores the new state.
void CTimelineTool::OnLoop()
{
    // The whole timeline is written back below, so it starts from the project's present state; an
    // older copy would undo edits made since.
    ReadProjectCopy();
    // Without a kernel the stored flag is turned over instead.
    const int loop = g_pPlayKernel ? (g_pPlayKernel->GetLoop() ? 0 : 1) : (m_Timeline.byte2C4 ? 0 : 1);
    m_Timeline.byte2C4 = static_cast<uint8_t>(loop);
    if (g_pPlayKernel)
        g_pPlayKernel->SetLoop(loop);
    m_LoopButton.SetPressed(loop);
    if (g_pProject)
        g_pProject->SetTimeline(&m_Timeline);
    // Comes after the store, since it reads the timeline again and would otherwise bring back the
    // old loop flag.
    UpdateMarkTexts();
}

// The transport moves within the play range the editor set (a highlighted
// stretch, a loop): the buttons never reset it to the whole timeline.
void CTimelineTool::OnPlay()
{
    // The reread also renews the offset that PollStatus adds to the running timecode.
    ReadProjectCopy();
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
    ShowPauseFace();
}

// Also called by OnInitDialog to put the panel in its starting state. The face changes right away
// and does not wait for the next poll.
void CTimelineTool::OnPause()
{
    ReadProjectCopy();
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    ShowPlayFace();
    PostRelativeTimecode();
}

void CTimelineTool::OnBackFrame()
{
    ReadProjectCopy();
    if (!g_pPlayKernel)
        return;
    // The step is left to the kernel without a separate Pause, unlike the segment jumps.
    g_pPlayKernel->StepBackward();
    ShowPlayFace();
    PostRelativeTimecode();
}

void CTimelineTool::OnForwardFrame()
{
    ReadProjectCopy();
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->StepForward();
    ShowPlayFace();
    PostRelativeTimecode();
}

void CTimelineTool::OnPrevSegment()
{
    if (!g_pPlayKernel)
        return;
    // Playback is stopped before the jump, so the playhead rests at the place it lands on.
    g_pPlayKernel->Pause();
    g_pPlayKernel->LocatePrevSegment();
    ShowPlayFace();
    PostRelativeTimecode();
}

void CTimelineTool::OnNextSegment()
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->LocateNextSegment();
    ShowPlayFace();
    PostRelativeTimecode();
}

// The mark is not set here: the main window gets a command that carries no time. The same holds
// for the out mark.
void CTimelineTool::OnSetMarkIn()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_TIMELINE2_SET_MARK_IN, 0);
}

void CTimelineTool::OnSetMarkOut()
{
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_TIMELINE2_SET_MARK_OUT, 0);
}

// The time counts from the timeline's start, without the display offset.
void CTimelineTool::GotoMark(double ms)
{
    if (!g_pPlayKernel)
        return;
    g_pPlayKernel->Pause();
    g_pPlayKernel->Locate(ms, 1);
    PostRelativeTimecode();
}

void CTimelineTool::OnGotoMarkIn()
{
    // Marks can change outside this panel, so they are read again before the jump.
    ReadProjectCopy();
    GotoMark(m_Timeline.markIn);
}

void CTimelineTool::OnGotoMarkOut()
{
    ReadProjectCopy();
    GotoMark(m_Timeline.markOut);
}

// The box shows the mark with the timeline's start added, so the typed text
// is read back relative to that start.
void CTimelineTool::CommitMarkEdit(CEdit& edit, bool markIn)
{
    // Has to come before the mark is changed, as it replaces both marks, and before the offset is
    // used for parsing.
    ReadProjectCopy();
    char text[kMarkTextMax + 1] = {};
    edit.GetWindowText(text, sizeof text);
    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    // Set before the parse, which takes it off again: with a start of one hour, typing one hour
    // and five seconds means a mark about 5000 ms in.
    tc.m_DisplayOffset = static_cast<int64_t>(m_TimecodeOffsetMs * 1000.0);
    tc.ParseRelative(text);
    const double ms = tc.GetMilliseconds();
    (markIn ? m_Timeline.markIn : m_Timeline.markOut) = ms;
    // The box is rewritten from the parsed value, so it shows how the text was understood.
    edit.SetWindowText(FormatWithOffset(ms));
    // The command below carries no time, so the kernel is moved to the mark first. Leaving a box
    // does this even when its text was not edited.
    if (g_pPlayKernel) {
        g_pPlayKernel->Pause();
        g_pPlayKernel->Locate(ms, 1);
    }
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, markIn ? ID_TIMELINE2_SET_MARK_IN : ID_TIMELINE2_SET_MARK_OUT, 0);
}

void CTimelineTool::OnKillFocusMarkIn() { CommitMarkEdit(m_MarkInEdit, true); }

void CTimelineTool::OnKillFocusMarkOut() { CommitMarkEdit(m_MarkOutEdit, false); }

// --- Keys and painting ---

BOOL CTimelineTool::PreTranslateMessage(MSG* pMsg)
{
    // Key presses meant for the child controls pass through here before they are dispatched.
    if (pMsg->message == WM_KEYDOWN) {
        switch (pMsg->wParam) {
        case VK_RETURN:
            // Leaving the box commits it.
            if (m_MarkInEdit.m_hWnd && pMsg->hwnd == m_MarkInEdit.m_hWnd)
                m_SetMarkInButton.SetFocus();
            else if (m_MarkOutEdit.m_hWnd && pMsg->hwnd == m_MarkOutEdit.m_hWnd)
                m_SetMarkOutButton.SetFocus();
            // The key still goes on to the base class.
            break;
        case VK_SPACE:
            // The faces are not switched here; PollStatus does that once the kernel reports the
            // new state.
            if (g_pPlayKernel) {
                PlayStatus status;
                g_pPlayKernel->GetPlayStatus(&status);
                if (status.state == KERNEL_PLAYING)
                    g_pPlayKernel->Pause();
                else
                    g_pPlayKernel->PlayTimeline(PLAYEND_NONE, 1.0f);
            }
            // Space is used up even without a kernel, so it does not press the button that has the
            // focus.
            return TRUE;
        case VK_ESCAPE:
            g_EditState = 0;
            ::SetCursor(g_hArrowCursor);
            // Used up here, so the dialog's usual Escape handling, a cancel, does not follow.
            return TRUE;
        default: break;
        }
    }
    return CChildDialog::PreTranslateMessage(pMsg);
}

void CTimelineTool::OnPaint()
{
    // The paint DC also validates the window; without it the paint message would keep coming back.
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    DrawPanelTopEdge(&dc, r);
}

// --- The status pass ---

void CTimelineTool::StartStatusThread()
{
    // Despite the name this sets a window timer, not a thread. A second start while it runs is
    // ignored, and if the timer can't be had the flag stays 0, so a later call tries again.
    if (!m_hWnd || m_StatusRunning)
        return;
    if (SetTimer(kStatusTimer, kStatusPeriodMs))
        m_StatusRunning = 1;
    // Makes the first poll read the marks again.
    m_Refresh = 1;
}

void CTimelineTool::StopStatusThread()
{
    // A repeated stop finds the flag at 0 and leaves the timer alone.
    if (m_StatusRunning && m_hWnd)
        KillTimer(kStatusTimer);
    m_StatusRunning = 0;
}

void CTimelineTool::OnHideChild() { StopStatusThread(); }

void CTimelineTool::OnTimer(UINT_PTR id)
{
    if (id == kStatusTimer)
        PollStatus();
}

// The timecode is checked at each tick, the buffer bar, faces and loop button at every fifth, and
// the shuttle label at every eleventh, which keeps the frequent pass short.
void CTimelineTool::PollStatus()
{
    if (!g_pPlayKernel || !m_hWnd)
        return;
    PlayStatus status;
    g_pPlayKernel->GetPlayStatus(&status);

    CTimecode tc;
    tc.SetFrameRate(TimelineFrameRate());
    tc.SetMilliseconds(static_cast<double>(static_cast<int64_t>(g_pPlayKernel->GetDisplayedTime())));
    tc.m_DisplayOffset = static_cast<int64_t>(m_TimecodeOffsetMs * 1000.0);
    // Sized like m_LastText, so the copy of the full array below stays within both.
    char text[sizeof m_LastText] = {};
    tc.FormatText(text);
    // Repainting only on a changed text avoids needless drawing while the playhead stands still.
    if (std::strcmp(text, m_LastText) != 0) {
        m_Timecode.m_Text = text;
        m_Timecode.InvalidateRect(nullptr, FALSE);
        m_Timecode.UpdateWindow();
        std::memcpy(m_LastText, text, sizeof m_LastText);
    }

    ++m_TickA;
    ++m_TickB;
    if (m_TickB > 4) {
        m_TickB = 0;
        // The bar reads full early: a fill of 50 shows 65, and from 77 on it shows 100.
        const int fill = std::min(static_cast<int>(g_pPlayKernel->GetOutputBufferFill() * 1.3), 100);
        if (m_BufferBar.m_hWnd && fill != m_BufferBar.GetPos())
            m_BufferBar.SetPos(fill);
        // This catches playback started or stopped elsewhere, such as by the space key. A state
        // above KERNEL_PLAYING leaves the face as it is.
        if (status.state == KERNEL_PLAYING && m_PlayButton.IsWindowVisible())
            ShowPauseFace();
        else if (status.state < KERNEL_PLAYING && m_PauseButton.IsWindowVisible())
            ShowPlayFace();
        // Only a loop state of exactly 1 or 0 moves the button, and only when it differs.
        if (status.loopEnabled == 1 && !m_LoopButton.m_Pressed)
            m_LoopButton.SetPressed(1);
        else if (status.loopEnabled == 0 && m_LoopButton.m_Pressed)
            m_LoopButton.SetPressed(0);
    }
    if (m_TickA > 10) {
        m_TickA = 0;
        // Read once, so the test, the label and the remembered step agree even if the kernel
        // changes it meanwhile.
        const int step = g_pPlayKernel->shuttleStep.load();
        if (step != 0)
            m_ShuttleLabel.SetWindowText(ShuttleText(step));
        else if (m_LastShuttleStep != 0)
            m_ShuttleLabel.SetWindowText("");
        // Remembered so that the label is cleared once when the shuttle returns to 0, not on each
        // later pass.
        m_LastShuttleStep = step;
    }
    if (m_Refresh) {
        // Cleared first, so the marks are read once for each start of the timer and not on each
        // tick.
        m_Refresh = 0;
        UpdateMarkTexts();
    }
}
