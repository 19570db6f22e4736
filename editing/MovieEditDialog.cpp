#include "editing/MovieEditDialog.h"

#include "model/Timecode.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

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

void MovieEditDialog::OnStartOrDurationKillFocus()
{
    UpdateData(TRUE);
    const double start = FrameTextMilliseconds(m_Start);
    const double duration = FrameTextMilliseconds(m_Duration);
    m_Start = FrameTextOf(start);
    m_Duration = FrameTextOf(duration);
    m_Stop = FrameTextOf(start + duration);
    UpdateData(FALSE);
}

void MovieEditDialog::OnStopKillFocus()
{
    UpdateData(TRUE);
    const double stop = FrameTextMilliseconds(m_Stop);
    const double duration = FrameTextMilliseconds(m_Duration);
    m_Stop = FrameTextOf(stop);
    m_Duration = FrameTextOf(duration);
    m_Start = FrameTextOf(stop - duration);
    UpdateData(FALSE);
}
