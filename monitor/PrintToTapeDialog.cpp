/*
 * Lets the user position a tape deck and record a timeline range on it. OnInitDialog takes the
 * first deck of the kernel's video output and wraps it in a shared PrintToTapeLink; buttons post
 * commands to the link, whose threads report back through its members. Printing runs by
 * printState: OnPrintToTape sets it to locating and starts the locate, and OnStartPrint goes on
 * only from the state at the IN point. The status timer collects the link's requests, so windows
 * are touched on the UI thread. Threads must be stopped before the deck is asked for settings or
 * the dialog goes.
 */
#include "monitor/PrintToTapeDialog.h"

#include <cstdio>
#include <cstdlib>

#include "kernel/AppPlayKernel.h"
#include "kernel/DeckControl.h"
#include "kernel/MixDevice.h"
#include "model/Project.h"
#include "model/RegistryHelper.h"
#include "model/Timecode.h"
#include "monitor/DevConfTapeDialog.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/MonitorIds.h"

namespace {

constexpr UINT_PTR kStatusTimer = 1;
constexpr UINT kStatusPeriodMs = 80;
// The order matters: DoDataExchange attaches m_Radios by this index, and UpdateControls takes
// entry 3 for the choice by counter.
const int kRadioIds[] = {IDC_PTT_USE_MARKS, IDC_PTT_USE_MOVIE, IDC_PTT_IN_BY_TIMECODE, IDC_PTT_IN_BY_COUNTER};

CString ClockText(int64_t ms)
{
    CTimecode tc;
    tc.SetMilliseconds(double(ms));
    CString text;
    tc.FormatClock(&text);
    return text;
}

// Pads to at least eight digits: 123 gives 00000123, and a longer number is shown in full.
// ReadCounterField reads the zeros back as decimal.
CString CounterText(int64_t counter)
{
    CString text;
    text.Format("%08lld", static_cast<long long>(counter));
    return text;
}

// A mode without a case shows as dots, so a value the deck reports beyond this list still gives a
// status text.
const char* ModeText(int mode)
{
    switch (mode) {
    case DECK_MODE_PLAY: return "Play.";
    case DECK_MODE_STOP: return "Stop.";
    case DECK_MODE_PAUSE: return "Pause.";
    case DECK_MODE_RESUME: return "Resume.";
    case DECK_MODE_FORWARD: return "Forward.";
    case DECK_MODE_REWIND: return "Rewind.";
    case DECK_MODE_RECORD: return "Record.";
    case DECK_MODE_PREROLL: return "Preroll.";
    case DECK_MODE_RECORD_PAUSE: return "Pause recording.";
    case DECK_MODE_RECORD_FRAME: return "Record single frame.";
    case DECK_MODE_STEP_FORWARD: return "Single step forward.";
    case DECK_MODE_STEP_BACKWARD: return "Single step backward.";
    case DECK_MODE_PAUSE2: return "Pause.";
    case DECK_MODE_SHUTTLE: return "Shuttle.";
    case DECK_MODE_CUE: return "Position transport to the cue point.";
    case DECK_MODE_FASTEST_FORWARD: return "Fastest forward.";
    case DECK_MODE_SLOWEST_FORWARD: return "Slowest forward.";
    case DECK_MODE_FASTEST_REVERSE: return "Fastest reverse.";
    case DECK_MODE_SLOWEST_REVERSE: return "Slowest reverse.";
    default: return "...";
    }
}

CRegistryHelper DialogRegistry()
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return registry;
}

}  // namespace

BEGIN_MESSAGE_MAP(PrintToTapeDialog, CCustomDialog)
    ON_WM_DESTROY()
    ON_WM_TIMER()
    ON_WM_HSCROLL()
    ON_WM_LBUTTONUP()
    ON_BN_CLICKED(IDC_PTT_USE_MARKS, OnUseMarks)
    ON_BN_CLICKED(IDC_PTT_USE_MOVIE, OnUseMovie)
    ON_BN_CLICKED(IDC_PTT_SETUP, OnSetup)
    ON_BN_CLICKED(IDC_PTT_GET_IN, OnGetIn)
    ON_BN_CLICKED(IDC_PTT_GET, OnGet)
    ON_BN_CLICKED(IDC_PTT_GO_IN_TIMECODE, OnGoInTimecode)
    ON_BN_CLICKED(IDC_PTT_GO_IN_COUNTER, OnGoInCounter)
    ON_BN_CLICKED(IDC_PTT_GO_TIMECODE, OnGoTimecode)
    ON_BN_CLICKED(IDC_PTT_GO_COUNTER, OnGoCounter)
    ON_COMMAND_RANGE(IDC_PTT_STEP_BACK, IDC_PTT_STEP_BACK, OnTransport)
    ON_COMMAND_RANGE(IDC_PTT_REWIND, IDC_PTT_REWIND, OnTransport)
    ON_COMMAND_RANGE(IDC_PTT_STEP_FORWARD, IDC_PTT_FAST_FORWARD, OnTransport)
    ON_COMMAND_RANGE(IDC_PTT_PLAY, IDC_PTT_STOP, OnTransport)
    ON_COMMAND_RANGE(IDC_PTT_WIND_BACK, IDC_PTT_WIND_FORWARD, OnTransport)
    ON_COMMAND_RANGE(IDC_PTT_EJECT, IDC_PTT_EJECT, OnTransport)
    ON_BN_CLICKED(IDC_PTT_PRINT, OnPrintToTape)
    ON_BN_CLICKED(IDC_PTT_PREVIEW, OnPreview)
    ON_BN_CLICKED(IDC_PTT_CANCEL, OnCancelPrint)
    ON_BN_CLICKED(IDC_PTT_START_PRINT, OnStartPrint)
    ON_BN_CLICKED(IDC_PTT_REFRESH, RefreshStatus)
END_MESSAGE_MAP()

PrintToTapeDialog::PrintToTapeDialog(CWnd* parent) : CCustomDialog(IDD_PRINT_TO_TAPE, parent) {}

PrintToTapeDialog::~PrintToTapeDialog()
{
    // Usually a repetition, since OnExit and OnDestroy stop the threads too. Without a link, as
    // after a failed OnInitDialog, it does nothing.
    StopThreads();
}

void PrintToTapeDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    for (int i = 0; i < 4; ++i)
        DDX_Control(pDX, kRadioIds[i], m_Radios[i]);
    DDX_Control(pDX, IDC_PTT_DECK_LIST, m_DeckList);
    DDX_Control(pDX, IDC_PTT_SHUTTLE, m_Shuttle);
    // Each value is the index within its radio group, starting at the id given: range type 0 is
    // the marks and 1 the movie, in-point type 0 is timecode and 1 the counter.
    DDX_Radio(pDX, IDC_PTT_USE_MARKS, m_RangeType);
    DDX_Radio(pDX, IDC_PTT_IN_BY_TIMECODE, m_InPointType);
}

// The length of a frame comes from CTimecode, and fractions of a millisecond are cut off. At 25
// frames per second, 8 frames give 320.
int64_t PrintToTapeDialog::FramesMs(int frames) const
{
    CTimecode tc;
    tc.SetFrames(frames);
    return int64_t(tc.GetMilliseconds());
}

void PrintToTapeDialog::SetText(int id, const CString& text)
{
    // Written only when different, because the status timer comes through here every 80 ms and
    // rewriting equal text would make the fields flicker.
    CString shown;
    GetDlgItemText(id, shown);
    if (shown != text)
        SetDlgItemText(id, text);
}

BOOL PrintToTapeDialog::OnInitDialog()
{
    CRegistryHelper registry = DialogRegistry();
    // Read before the base handler, so that the radios are first set from the saved choices. Any
    // stored value outside 0 and 1 falls back to the default: timecode for the IN point, the movie
    // for the range.
    m_InPointType = registry.GetDword("Tessaro", "PrintToTapeDialog_m_InPointType", 0) == 1 ? 1 : 0;
    m_RangeType = registry.GetDword("Tessaro", "PrintToTapeDialog_m_RangeType", 1) == 0 ? 0 : 1;
    CCustomDialog::OnInitDialog();

    AppPlayKernel* kernel = g_pPlayKernel;
    if (g_pProject)
        if (CDeviceMode* mode = g_pProject->GetDeviceMode(0))
            m_OutputMode = *mode;
    if (kernel)
        kernel->Pause();
    MixDevice* device = kernel ? kernel->GetVideoOutputDevice() : nullptr;
    DeckControl* deck = device && device->deckCount > 0 && device->deckControls ? device->deckControls[0] : nullptr;
    // Without a deck the dialog closes itself. No link exists and m_Started stays false, so the
    // handlers return early and OnDestroy neither moves the playhead nor saves the choices.
    if (!g_pProject || !kernel || !deck) {
        CString text, caption = "Device Error";
        text.LoadString(IDS_NO_TAPE_CONTROL);
        MessageBox(text, caption, MB_OK | MB_ICONERROR);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_EjectFlag = deck->GetCapability(DECK_CAP_EJECT) ? 1 : 0;
    m_EditFlag = deck->GetCapability(DECK_CAP_EDITS) ? 1 : 0;

    // A range that ends before it starts (or below 0) is put right first.
    for (int64_t* value : {&m_MarkIn, &m_MarkOut, &m_MovieIn, &m_MovieOut})
        if (*value < 0)
            *value = 0;
    CheckMarkRange();
    // The movie range is corrected without a message: 5000 to 3000 becomes an empty range at 5000.
    if (m_MovieIn >= m_MovieOut)
        m_MovieOut = m_MovieIn;

    m_Shuttle.SetRange(0, 100);
    m_Shuttle.SetPageSize(1);
    m_Shuttle.SetTicFreq(10);
    m_Shuttle.SetPos(50);
    for (int i = 0; i < device->deckCount; ++i) {
        char name[260] = {};
        // A missing entry still adds an empty name, which keeps the list's indexes equal to those
        // of the device's decks.
        if (device->deckControls[i])
            device->deckControls[i]->GetName(name);
        // The name is ended by force, in case GetName filled the whole buffer.
        name[259] = 0;
        m_DeckList.AddString(name);
    }
    m_DeckList.SetCurSel(0);
    m_DeckList.EnableWindow(device->deckCount > 1);
    SetDlgItemText(IDC_PTT_DEVICE_NAME, m_OutputMode.deviceName);
    ShowRangeTexts();
    m_ShuttlePosition = 50;
    UpdateData(FALSE);

    if (kernel)
        kernel->DisarmMarks();
    // The link also gets the length of one frame in milliseconds.
    m_Link = std::make_shared<PrintToTapeLink>(deck, m_OutputMode, kernel, double(FramesMs(1)));
    m_Started = true;
    StartThreads();
    UpdateControls();
    // Serves as the common reset: idle state, marks disarmed, playhead at the start of the range.
    // It needs the link and comes before the pause, so that its stop commands are not posted after
    // it.
    OnCancelPrint();
    PostTransport(TAPE_CMD_PAUSE);
    return TRUE;
}

// Answers whether the marks enclose anything; equal marks count as invalid. With 5000 and 3000 the
// OUT mark becomes 5000, so the next call fails as well and the marks stay unusable.
bool PrintToTapeDialog::CheckMarkRange()
{
    if (m_MarkIn < m_MarkOut)
        return true;
    m_MarkOut = m_MarkIn;
    // The message and the switch to the movie range come only if the marks are the chosen range.
    // Otherwise the marks are corrected silently.
    if (m_RangeType == 0) {
        CString text;
        text.LoadString(IDS_INVALID_MARK_POINTS);
        MessageBox(text, "Warning", MB_OK | MB_ICONERROR);
        m_RangeType = 1;
        if (m_hWnd)
            UpdateData(FALSE);
    }
    return false;
}

void PrintToTapeDialog::ShowRangeTexts()
{
    SetText(IDC_PTT_TIMELINE_IN, ClockText(RangeIn()));
    SetText(IDC_PTT_DURATION, ClockText(RangeOut() - RangeIn()));
    SetText(IDC_PTT_TIMELINE_OUT, ClockText(RangeOut()));
}

void PrintToTapeDialog::OnUseMarks()
{
    // Brings the click into m_RangeType first; CheckMarkRange and the texts go by that member. If
    // the check falls back to the movie, the texts already show the movie's range.
    UpdateData(TRUE);
    CheckMarkRange();
    ShowRangeTexts();
}

void PrintToTapeDialog::OnUseMovie()
{
    UpdateData(TRUE);
    ShowRangeTexts();
}

void PrintToTapeDialog::StartThreads()
{
    if (!m_Link)
        return;
    PrintToTapeLink::StartDevice(m_Link);
    // The timer belongs to the window, while the threads can be started without one.
    if (m_hWnd)
        SetTimer(kStatusTimer, kStatusPeriodMs);
}

void PrintToTapeDialog::StopThreads()
{
    if (!m_Link)
        return;
    // The timer goes first, so no tick acts on the link while its threads are ending.
    if (m_hWnd)
        KillTimer(kStatusTimer);
    // The locate is ended before the device side. OnSetup starts the device again on the same
    // link, so the link itself is kept.
    m_Link->StopLocate();
    m_Link->StopDevice();
}

// Derives the state of the controls afresh from printState, so it is called after each change of
// it. Without a link the dialog counts as idle.
void PrintToTapeDialog::UpdateControls()
{
    const int state = m_Link ? m_Link->printState.load() : TAPE_PRINT_IDLE;
    const bool idle = state == TAPE_PRINT_IDLE;
    const int buttons[] = {IDC_PTT_SETUP, IDC_PTT_GET_IN, IDC_PTT_GO_IN_TIMECODE, IDC_PTT_GO_IN_COUNTER,
                           IDC_PTT_WIND_BACK, IDC_PTT_WIND_FORWARD, IDC_PTT_STEP_BACK, IDC_PTT_STEP_FORWARD,
                           IDC_PTT_REWIND, IDC_PTT_PLAY, IDC_PTT_PAUSE, IDC_PTT_STOP, IDC_PTT_FAST_FORWARD,
                           IDC_PTT_GO_TIMECODE, IDC_PTT_GO_COUNTER, IDC_PTT_GET, IDC_PTT_PRINT, IDC_PTT_PREVIEW,
                           IDC_PTT_LOCATE_TIMECODE, IDC_PTT_LOCATE_COUNTER, IDC_PTT_SHUTTLE};
    for (int id : buttons)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(idle);
    for (auto& radio : m_Radios)
        radio.EnableWindow(idle);
    if (idle) {
        // Overrides what the loop above has just set: being idle is not enough for the setup
        // button, the link must report settings as well.
        if (CWnd* setup = GetDlgItem(IDC_PTT_SETUP))
            setup->EnableWindow(m_Link && m_Link->settingsFlag);
        // Decks that edit by themselves are never located by counter.
        m_Radios[3].EnableWindow(!m_EditFlag);
        for (int id : {IDC_PTT_GO_COUNTER, IDC_PTT_GO_IN_COUNTER})
            GetDlgItem(id)->EnableWindow(!m_EditFlag);
    }
    GetDlgItem(IDC_PTT_CANCEL)->EnableWindow(!idle);
    GetDlgItem(IDC_PTT_EXIT)->EnableWindow(TRUE);
    GetDlgItem(IDC_PTT_EJECT)->EnableWindow(m_EjectFlag != 0);
}

void PrintToTapeDialog::RefreshStatus()
{
    if (!m_Link)
        return;
    SetText(IDC_PTT_TIMECODE, ClockText(m_Link->currentTimecode));
    SetText(IDC_PTT_TAPE_POSITION, CounterText(m_Link->currentCounter));
    // What the user is typing into an IN field is left alone.
    CWnd* focus = CWnd::GetFocus();
    // Looked up by window, since the focus belongs to a window and may be on none of the dialog's
    // fields. Each IN field is checked on its own, so typing a timecode does not hold up the
    // counter.
    const CWnd* inTimecode = GetDlgItem(IDC_PTT_IN_TIMECODE);
    const CWnd* inCounter = GetDlgItem(IDC_PTT_IN_COUNTER);
    if (!focus || focus->m_hWnd != inTimecode->m_hWnd)
        SetText(IDC_PTT_IN_TIMECODE, ClockText(m_InTimecode));
    if (!focus || focus->m_hWnd != inCounter->m_hWnd)
        SetText(IDC_PTT_IN_COUNTER, CounterText(m_InCounter));
    SetText(IDC_PTT_STATUS, ModeText(m_Link->transportMode));
}

void PrintToTapeDialog::OnTimer(UINT_PTR id)
{
    if (id != kStatusTimer || !m_Link)
        return;
    // Reading and clearing in one step means that a request set by a thread is acted on once and
    // none is lost in between. It also matters for the boxes below: they run a message loop in
    // which further ticks arrive.
    if (m_Link->deviceError.exchange(0)) {
        // Stopped before the box opens, which also ends the timer, so no tick runs behind the
        // message.
        StopThreads();
        CString text;
        text.LoadString(IDS_TAPE_DEVICE_ERROR);
        MessageBox(text, "Device Error", MB_OK | MB_ICONERROR);
        OnExit();
        return;
    }
    if (m_Link->locateGaveUp.exchange(0)) {
        UpdateControls();
        CString text;
        text.LoadString(IDS_TAPE_LOCATE_FAILED);
        MessageBox(text, "Warning", MB_OK | MB_ICONWARNING);
    }
    // Start is handled before cancel: if both arrive within one tick, the print is begun and then
    // cancelled, and the dialog ends up idle.
    if (m_Link->startPrintRequested.exchange(0))
        OnStartPrint();
    if (m_Link->cancelRequested.exchange(0))
        OnCancelPrint();
    RefreshStatus();
}

void PrintToTapeDialog::PostTransport(int code, int intParam, int64_t int64Param)
{
    if (!m_Link || !m_Link->DeviceRunning())
        return;
    BeginWaitCursor();
    // A running locate is ended first, so that it does not compete with the command given by hand.
    m_Link->StopLocate();
    m_Link->Post(code, intParam, int64Param);
    EndWaitCursor();
}

void PrintToTapeDialog::OnTransport(UINT id)
{
    switch (id) {
    case IDC_PTT_REWIND: PostTransport(TAPE_CMD_REWIND); break;
    case IDC_PTT_PLAY: PostTransport(TAPE_CMD_PLAY); break;
    case IDC_PTT_PAUSE: PostTransport(TAPE_CMD_PAUSE); break;
    case IDC_PTT_STOP: PostTransport(TAPE_CMD_STOP); break;
    case IDC_PTT_FAST_FORWARD: PostTransport(TAPE_CMD_FAST_FORWARD); break;
    case IDC_PTT_STEP_BACK: PostTransport(TAPE_CMD_STEP_BACKWARD); break;
    case IDC_PTT_STEP_FORWARD: PostTransport(TAPE_CMD_STEP_FORWARD); break;
    // The same speeds as the ends of the shuttle slider, where OnHScroll computes -15 and 15.
    case IDC_PTT_WIND_BACK: PostTransport(TAPE_CMD_SHUTTLE_REVERSE, -15); break;
    case IDC_PTT_WIND_FORWARD: PostTransport(TAPE_CMD_SHUTTLE_FORWARD, 15); break;
    case IDC_PTT_EJECT: PostTransport(TAPE_CMD_EJECT); break;
    default: break;
    }
}

void PrintToTapeDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    if (!bar || bar->m_hWnd != m_Shuttle.m_hWnd || !m_Link || !m_Link->DeviceRunning())
        return;
    if (code == SB_ENDSCROLL) {
        // The slider springs back to the middle when let go.
        m_Shuttle.SetPos(50);
        m_ShuttlePosition = 50;
        return;
    }
    if (code != SB_THUMBPOSITION && code != SB_THUMBTRACK)
        return;
    m_ShuttlePosition = m_Shuttle.GetPos();
    // Maps the slider's 0 to 100 onto speeds from -15 to 15, cutting off fractions. Position 100
    // gives 0.51 * 31 = 15.81, so 15; position 0 gives -0.49 * 31 = -15.19, so -15. Around the
    // middle, 46 to 52 give 0 and pause the deck; 53 is the first step forward and 45 the first in
    // reverse.
    const int speed = int((double(m_ShuttlePosition - 50) / 100.0 + 0.0099999998) * 31);
    if (speed < 0)
        PostTransport(TAPE_CMD_SHUTTLE_REVERSE, speed);
    else if (speed > 0)
        PostTransport(TAPE_CMD_SHUTTLE_FORWARD, speed);
    else
        PostTransport(TAPE_CMD_PAUSE);
}

void PrintToTapeDialog::OnLButtonUp(UINT flags, CPoint point)
{
    m_Shuttle.SetPos(50);
    m_ShuttlePosition = 50;
    CCustomDialog::OnLButtonUp(flags, point);
}

// On text that is no timecode it warns, puts the focus back on the field and leaves the target
// untouched, so callers that pass a member keep its former value.
bool PrintToTapeDialog::ReadTimecodeField(int id, int64_t* ms)
{
    CString text;
    GetDlgItemText(id, text);
    if (!CTimecode::IsTimecodeText(text, 4)) {
        CString message;
        message.LoadString(IDS_TAPE_BAD_TIMECODE);
        MessageBox(message, "Warning", MB_OK | MB_ICONWARNING);
        GetDlgItem(id)->SetFocus();
        return false;
    }
    CTimecode tc;
    tc.Parse(text);
    *ms = int64_t(tc.GetMilliseconds());
    return true;
}

bool PrintToTapeDialog::ReadCounterField(int id, int64_t* value)
{
    CString text;
    GetDlgItemText(id, text);
    char* end = nullptr;
    const long long parsed = std::strtoll(text.GetString(), &end, 10);
    // The whole text must be a number: for "12a" parsing ends at the "a", which is refused, as is
    // a negative value. Empty text needs its own test, because there the end is a terminator just
    // as after a good number.
    if (text.IsEmpty() || !end || *end != 0 || parsed < 0) {
        CString message;
        message.LoadString(IDS_TAPE_BAD_COUNTER);
        MessageBox(message, "Warning", MB_OK | MB_ICONWARNING);
        GetDlgItem(id)->SetFocus();
        return false;
    }
    *value = parsed;
    return true;
}

void PrintToTapeDialog::LocateTo(bool byCounter, int64_t target)
{
    if (!m_Link || !m_Link->DeviceRunning())
        return;
    BeginWaitCursor();
    // One locate at a time: the former ends before the IN timecode is changed and the next one
    // starts. The value is in the link before the thread that may read it exists.
    m_Link->StopLocate();
    m_Link->inTimecode = m_InTimecode;
    PrintToTapeLink::StartLocate(m_Link, byCounter, target);
    EndWaitCursor();
}

void PrintToTapeDialog::OnGoTimecode()
{
    if (ReadTimecodeField(IDC_PTT_LOCATE_TIMECODE, &m_LocateTimecode))
        LocateTo(false, m_LocateTimecode);
}

void PrintToTapeDialog::OnGoInTimecode()
{
    if (!ReadTimecodeField(IDC_PTT_IN_TIMECODE, &m_InTimecode))
        return;
    // The general locate target follows the IN point, so both members name the place the deck is
    // sent to.
    m_LocateTimecode = m_InTimecode;
    LocateTo(false, m_InTimecode);
}

void PrintToTapeDialog::OnGoCounter()
{
    if (ReadCounterField(IDC_PTT_LOCATE_COUNTER, &m_LocateCounter)) {
        m_InCounter = m_LocateCounter;
        LocateTo(true, m_LocateCounter);
    }
}

void PrintToTapeDialog::OnGoInCounter()
{
    if (!ReadCounterField(IDC_PTT_IN_COUNTER, &m_InCounter))
        return;
    m_LocateCounter = m_InCounter;
    LocateTo(true, m_InCounter);
}

void PrintToTapeDialog::OnGet()
{
    if (!m_Link)
        return;
    // Takes over the deck's last reported position, both as timecode and as counter. The deck is
    // not asked here, so the values are as old as the last report.
    m_LocateTimecode = m_Link->currentTimecode;
    m_LocateCounter = m_Link->currentCounter;
    SetText(IDC_PTT_LOCATE_TIMECODE, ClockText(m_LocateTimecode));
    SetText(IDC_PTT_LOCATE_COUNTER, CounterText(m_LocateCounter));
}

void PrintToTapeDialog::OnGetIn()
{
    if (!m_Link)
        return;
    m_InTimecode = m_Link->currentTimecode;
    m_InCounter = m_Link->currentCounter;
    // Written directly, because RefreshStatus passes over a field that has the focus. The members
    // are set as well, or the next refresh would put the old IN point back.
    SetDlgItemText(IDC_PTT_IN_TIMECODE, ClockText(m_InTimecode));
    SetDlgItemText(IDC_PTT_IN_COUNTER, CounterText(m_InCounter));
}

void PrintToTapeDialog::OnPrintToTape()
{
    if (!m_Link || !m_Link->DeviceRunning())
        return;
    // Every choice on screen counts, not only the last range clicked.
    UpdateData(TRUE);
    // CheckMarkRange has already switched to the movie when it fails. The print stops here
    // nevertheless, so that the user sees the other range before anything is recorded.
    if (m_RangeType == 0 && !CheckMarkRange())
        return;
    ShowRangeTexts();
    int64_t in = 0;
    // Read into a local before anything else changes: bad input leaves the state idle and the IN
    // point as it was.
    if (m_InPointType == 1 ? !ReadCounterField(IDC_PTT_IN_COUNTER, &in) : !ReadTimecodeField(IDC_PTT_IN_TIMECODE, &in))
        return;
    // Set ahead of the pause and the sleep, so the controls are already locked while the deck
    // settles.
    m_Link->printState = TAPE_PRINT_LOCATING;
    UpdateControls();
    PostTransport(TAPE_CMD_PAUSE);
    Sleep(200);
    if (m_InPointType == 1) {
        m_InCounter = in;
        m_LocateCounter = in;
    } else {
        m_InTimecode = in;
        m_LocateTimecode = in;
    }
    m_Link->inTimecode = m_InTimecode;
    m_Link->printState = TAPE_PRINT_LOCATING;
    // From here the link carries on; the recording begins when OnStartPrint runs with the state at
    // the IN point.
    PrintToTapeLink::StartLocate(m_Link, m_InPointType == 1, in);
    UpdateControls();
}

void PrintToTapeDialog::OnStartPrint()
{
    AppPlayKernel* kernel = g_pPlayKernel;
    int expected = TAPE_PRINT_AT_IN;
    // The exchange lets exactly one call through: a second request, or a click while the deck is
    // still locating, finds another state and does nothing.
    if (!m_Link || !kernel || !m_Link->printState.compare_exchange_strong(expected, TAPE_PRINT_PRINTING))
        return;
    // Read once, so the leads and the marks below are built from the same delays.
    const int videoDelay = m_Link->videoDelayFrames;
    const int commandDelay = m_Link->commandDelayFrames;
    m_Link->inTimecode = m_InTimecode;
    // At 25 frames per second, a video delay of 5 and a command delay of 3 give a start lead of
    // 200 + 320 = 520 ms and a record lead of 120 ms.
    m_Link->startLead = FramesMs(videoDelay) + FramesMs(8);
    m_Link->recordLead = FramesMs(commandDelay);
    m_Link->Post(TAPE_CMD_PAUSE);
    kernel->Pause();
    const int64_t in = RangeIn(), out = RangeOut();
    // A deck that edits by itself gets a cue, and playback is not started here. The other branch
    // puts the deck on record standby and starts the timeline at once.
    if (m_EditFlag) {
        kernel->Locate(double(in), 1);
        Sleep(500);
        kernel->ArmMarkB(out + FramesMs(2));
        m_Link->Post(TAPE_CMD_EDIT_PREPARE);
        Sleep(100);
        m_Link->Post(TAPE_CMD_EDIT_MODE);
        Sleep(100);
        kernel->PrepareOutput();
        // Cleared before the cue is posted: a signal left from an earlier cue would count for this
        // one, and clearing it later could wipe the new signal.
        ResetEvent(m_Link->cueSettled);
        m_Link->waitingForCue = 0;
        m_Link->Post(TAPE_CMD_CUE);
        Sleep(100);
        m_Link->waitingForCue = 1;
    } else {
        // Playback starts 50 frames plus the video delay ahead of the range. At 25 frames per
        // second with a delay of 5, an IN point at 10000 gives 10000 - 2000 - 200 = 7800.
        const int64_t start = in - FramesMs(50) - FramesMs(videoDelay);
        if (start < 0) {
            // The timeline cannot start early enough for the deck to record the range's first frames.
            CString text;
            text.LoadString(IDS_TAPE_SHORT_PREROLL);
            MessageBox(text, "Warning", MB_OK | MB_ICONWARNING);
        }
        // After the warning the print goes on from 0, with a shorter run-up.
        kernel->Locate(double(std::max<int64_t>(0, start)), 1);
        Sleep(500);
        m_Link->Post(TAPE_CMD_RECORD_STANDBY);
        Sleep(500);
        // Armed before playback starts, so neither mark can be passed unnoticed. In the example
        // above mark A lies at 9800; with a command delay of 3 and the range ending at 20000, mark
        // B lies four frames later at 20160.
        kernel->ArmMarkA(in - FramesMs(videoDelay));
        kernel->ArmMarkB(out + FramesMs(commandDelay + 1));
        kernel->PlayTimeline(0, 1.0f);
    }
    UpdateControls();
}

void PrintToTapeDialog::OnPreview()
{
    AppPlayKernel* kernel = g_pPlayKernel;
    if (!m_Link || !kernel)
        return;
    UpdateData(TRUE);
    // Any state but idle locks the controls and enables Cancel, so the preview is left the same
    // way as a print. The deck is sent a stop, and only the timeline plays.
    m_Link->printState = TAPE_PRINT_PREVIEW;
    PostTransport(TAPE_CMD_STOP);
    kernel->Pause();
    kernel->Locate(double(RangeIn()), 1);
    Sleep(500);
    kernel->PlayTimeline(0, 1.0f);
    UpdateControls();
}

void PrintToTapeDialog::OnCancelPrint()
{
    if (!m_Link)
        return;
    // The state and the pending flags are cleared before the locate is stopped and commands are
    // posted, so nothing still waiting finds a print to continue.
    m_Link->printState = TAPE_PRINT_IDLE;
    m_Link->waitingForCue = 0;
    m_Link->recordPending = 0;
    m_Link->startPending = 0;
    m_Link->StopLocate();
    // With the device stopped the deck commands are left out, but the kernel is still reset below.
    if (m_Link->DeviceRunning()) {
        m_Link->Post(TAPE_CMD_STOP);
        m_Link->Post(TAPE_CMD_EDIT_END);
        m_Link->Post(TAPE_CMD_EDIT_MODE_CLEAR);
    }
    if (AppPlayKernel* kernel = g_pPlayKernel) {
        // Disarmed before the playhead goes back, so that no mark of the cancelled print stays
        // active during the move.
        kernel->DisarmMarks();
        kernel->Pause();
        kernel->Locate(double(RangeIn()), 1);
    }
    UpdateControls();
}

void PrintToTapeDialog::OnSetup()
{
    if (!m_Link || !m_Link->DeviceRunning())
        return;
    m_Link->printState = TAPE_PRINT_IDLE;
    m_Link->Post(TAPE_CMD_STOP);
    // The deck is asked for its settings only once its threads have stopped.
    StopThreads();
    DeckControl* deck = m_Link->Deck();
    int unused = 0;
    deck->GetProperty(DECK_PROP_SETTINGS_STATE, &unused);
    deck->BeginSettings();

    DevConfTapeDialog settings(this);
    // GetProperty answers 0 on success. What the deck does not supply is marked absent and keeps
    // the value the settings dialog gave it.
    auto read = [&](int id, int* present, int* value) { *present = deck->GetProperty(id, value) == 0 ? 1 : 0; };
    read(DECK_PROP_PORT, &settings.m_HasComPort, &settings.m_ComPort);
    read(DECK_PROP_BAUD, &settings.m_HasBaudRate, &settings.m_BaudRate);
    read(DECK_PROP_VIDEO_DELAY, &settings.m_HasVideoDelay, &settings.m_VideoDelay);
    read(DECK_PROP_COMMAND_DELAY, &settings.m_HasCommandDelay, &settings.m_CommandDelay);
    read(DECK_PROP_PREROLL, &settings.m_HasPreroll, &settings.m_Preroll);
    settings.m_HasInsert = deck->GetCapability(DECK_CAP_INSERT) ? 1 : 0;
    // These stay 0 for a deck without insert editing, so the fixed values set for it below are
    // shown but not written back.
    int hasMode = 0, hasVideo = 0, hasAudio1 = 0, hasAudio2 = 0;
    if (settings.m_HasInsert) {
        read(DECK_PROP_EDIT_MODE, &hasMode, &settings.m_EditMode);
        read(DECK_PROP_VIDEO_INSERT, &hasVideo, &settings.m_VideoInsert);
        read(DECK_PROP_AUDIO1_INSERT, &hasAudio1, &settings.m_Audio1Insert);
        read(DECK_PROP_AUDIO2_INSERT, &hasAudio2, &settings.m_Audio2Insert);
    } else {
        settings.m_EditMode = 0;
        settings.m_VideoInsert = settings.m_Audio1Insert = settings.m_Audio2Insert = 1;
    }
    if (settings.DoModal() == IDOK) {
        // Only what the deck supplies goes back to it.
        auto write = [&](int present, int id, int value) {
            if (present)
                deck->SetProperty(id, &value);
        };
        write(settings.m_HasComPort, DECK_PROP_PORT, settings.m_ComPort);
        write(settings.m_HasBaudRate, DECK_PROP_BAUD, settings.m_BaudRate);
        write(settings.m_HasVideoDelay, DECK_PROP_VIDEO_DELAY, settings.m_VideoDelay);
        write(settings.m_HasPreroll, DECK_PROP_PREROLL, settings.m_Preroll);
        write(settings.m_HasCommandDelay, DECK_PROP_COMMAND_DELAY, settings.m_CommandDelay);
        write(hasMode, DECK_PROP_EDIT_MODE, settings.m_EditMode);
        write(hasVideo, DECK_PROP_VIDEO_INSERT, settings.m_VideoInsert);
        write(hasAudio1, DECK_PROP_AUDIO1_INSERT, settings.m_Audio1Insert);
        write(hasAudio2, DECK_PROP_AUDIO2_INSERT, settings.m_Audio2Insert);
        deck->ApplySettings();
    }
    // Runs after Cancel as well as after OK, since the threads were stopped in either case.
    StartThreads();
    UpdateControls();
}

void PrintToTapeDialog::OnCancel()
{
    // Escape and the close box arrive here; sending them through OnExit stops the threads before
    // the dialog ends.
    OnExit();
}

void PrintToTapeDialog::OnExit()
{
    StopThreads();
    EndDialog(IDCANCEL);
}

void PrintToTapeDialog::OnDestroy()
{
    // Set only when OnInitDialog found a deck and got through, so a dialog that failed to open
    // leaves playhead and saved choices alone.
    if (m_Started) {
        if (m_Link)
            m_Link->printState = TAPE_PRINT_IDLE;
        if (m_Link && m_Link->DeviceRunning())
            m_Link->Post(TAPE_CMD_STOP);
        if (AppPlayKernel* kernel = g_pPlayKernel) {
            kernel->DisarmMarks();
            kernel->Pause();
            kernel->Locate(double(RangeIn()), 1);
        }
        // Gives a stop posted above time to reach the deck before StopThreads ends the threads
        // that deliver it.
        Sleep(200);
        CRegistryHelper registry = DialogRegistry();
        registry.SetDword("Tessaro", "PrintToTapeDialog_m_InPointType", m_InPointType);
        registry.SetDword("Tessaro", "PrintToTapeDialog_m_RangeType", m_RangeType);
    }
    StopThreads();
    CCustomDialog::OnDestroy();
}
