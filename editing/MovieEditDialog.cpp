/*
 * Keeps the start, stop and duration texts of a range in step while they are edited. When a field
 * loses focus, its handler reads the texts, checks them, converts them to milliseconds and writes
 * the recomputed texts back. Refused text is replaced by what the members held before. The caller
 * fills the texts with SetRange before opening the dialog and reads the range back after OK.
 */
#include "editing/MovieEditDialog.h"

#include "model/Timecode.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

#include <algorithm>
#include <cstdio>

namespace {

double FrameTextMilliseconds(const CString& text)
{
    CTimecode tc;
    tc.ParseFrameCode(text);
    return tc.GetMilliseconds();
}

CString FrameTextOf(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    CString text;
    tc.Format(&text);
    return text;
}

// Hours 0-23, minutes and seconds 0-59 and a frame count (frames past a
// second carry over): a text out of range is refused rather than read as
// another time.
bool IsFrameText(const CString& text)
{
    int h = -1, m = -1, s = -1, f = -1;
    char tail = 0;
    // The separators are matched but not counted, and the last %c catches anything after the
    // frames. So "01:02:03:04" gives 4, "01:02:03" gives 3 and "01:02:03:04x" gives 5, and only
    // the first is accepted.
    if (std::sscanf(text, "%d%*[:;.]%d%*[:;.]%d%*[:;.]%d%c", &h, &m, &s, &f, &tail) != 4)
        return false;
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59 && f >= 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(MovieEditDialog, CCustomDialog)
    ON_EN_KILLFOCUS(IDC_START_TIME, OnStartOrDurationKillFocus)
    ON_EN_KILLFOCUS(IDC_DURATION_TIME, OnStartOrDurationKillFocus)
    ON_EN_KILLFOCUS(IDC_STOP_TIME, OnStopKillFocus)
END_MESSAGE_MAP()

MovieEditDialog::MovieEditDialog(CWnd* parent) : CCustomDialog(IDD_MOVIE_EDIT, parent) {}

void MovieEditDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_START_TIME, m_Start);
    DDX_Text(pDX, IDC_STOP_TIME, m_Stop);
    DDX_Text(pDX, IDC_DURATION_TIME, m_Duration);
}

void MovieEditDialog::Refuse(const CString& start, const CString& stop, const CString& duration)
{
    m_Start = start;
    m_Stop = stop;
    m_Duration = duration;
    // The old texts go back before the message box opens. The box takes the focus, which can set
    // off the handler of another time field, and that handler must not find the refused text
    // again.
    UpdateData(FALSE);
    CString text;
    text.LoadString(IDS_BAD_MOVIE_TIME);
    ::MessageBox(m_hWnd, text, "Movie Info", MB_OK | MB_ICONWARNING);
}

void MovieEditDialog::OnStartOrDurationKillFocus()
{
    // Saved before UpdateData(TRUE), which overwrites the members with the typed text.
    const CString was[3] = {m_Start, m_Stop, m_Duration};
    UpdateData(TRUE);
    if (!IsFrameText(m_Start) || !IsFrameText(m_Duration)) {
        Refuse(was[0], was[1], was[2]);
        return;
    }
    const double start = FrameTextMilliseconds(m_Start);
    const double duration = FrameTextMilliseconds(m_Duration);
    m_Start = FrameTextOf(start);
    m_Duration = FrameTextOf(duration);
    m_Stop = FrameTextOf(start + duration);
    UpdateData(FALSE);
}

// Moves the start and keeps the duration where it can. With a duration of 5 seconds, a stop at 8
// seconds puts the start at 3; a stop at 3 seconds shortens the duration to 3 and puts the start
// at 0.
void MovieEditDialog::OnStopKillFocus()
{
    const CString was[3] = {m_Start, m_Stop, m_Duration};
    UpdateData(TRUE);
    if (!IsFrameText(m_Stop)) {
        Refuse(was[0], was[1], was[2]);
        return;
    }
    const double stop = FrameTextMilliseconds(m_Stop);
    // A stop before the duration's length keeps the start at 0.
    const double duration = std::min(FrameTextMilliseconds(m_Duration), stop);
    m_Stop = FrameTextOf(stop);
    m_Duration = FrameTextOf(duration);
    m_Start = FrameTextOf(stop - duration);
    UpdateData(FALSE);
}

void MovieEditDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // Enter can confirm the dialog while a field still has the focus, before its handler has run,
    // so the texts are checked here as well. The typed text is left in place for correction.
    if (!IsFrameText(m_Start) || !IsFrameText(m_Stop) || !IsFrameText(m_Duration)) {
        CString text;
        text.LoadString(IDS_BAD_MOVIE_TIME);
        ::MessageBox(m_hWnd, text, "Movie Info", MB_OK | MB_ICONWARNING);
        return;
    }
    CCustomDialog::OnOK();
}

void MovieEditDialog::SetRange(double startMs, double lengthMs)
{
    m_Start = FrameTextOf(startMs);
    m_Stop = FrameTextOf(startMs + lengthMs);
    m_Duration = FrameTextOf(lengthMs);
}

// Read back from text that counts whole frames, so the result can differ slightly from the
// milliseconds given to SetRange.
double MovieEditDialog::StartMs() const { return FrameTextMilliseconds(m_Start); }

double MovieEditDialog::DurationMs() const { return FrameTextMilliseconds(m_Duration); }
