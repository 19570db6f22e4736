/*
 * Prompts for one timecode text and refuses it until it passes the timecode check. In mode 1 the
 * text is filled from m_Time on opening and parsed back into it on OK; otherwise the caller reads
 * the text itself.
 */
#include "editing/GotoSelTcDialog.h"

#include "editing/ClipDialogSupport.h"
#include "model/Timecode.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

#include <string>

GotoSelTcDialog::GotoSelTcDialog(CWnd* parent) : CCustomDialog(IDD_GOTO_SEL_TC, parent) {}

void GotoSelTcDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GOTO_TIMECODE, m_Timecode);
    if (pDX->m_bSaveAndValidate && !CTimecode::IsTimecodeText(m_Timecode)) {
        CString format;
        format.LoadString(IDS_NOT_A_TIMECODE);
        CString text;
        text.Format(format, m_Timecode.GetString());
        AfxMessageBox(text, MB_ICONEXCLAMATION);
        // Fail() throws, and UpdateData turns that into FALSE, so OnOK returns with the dialog
        // still open.
        pDX->Fail();
    }
}

BOOL GotoSelTcDialog::OnInitDialog()
{
    if (m_Mode == 1) {
        m_Timecode = ClockTextOf(static_cast<double>(m_Time));
        CString caption;
        caption.LoadString(IDS_SET_REF_TIME);
        SetWindowText(caption);
    }
    return CCustomDialog::OnInitDialog();
}

void GotoSelTcDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_Mode == 1) {
        CTimecode tc;
        tc.Parse(m_Timecode);
        m_Time = static_cast<int64_t>(tc.GetMilliseconds());
    }
    EndDialog(IDOK);
}
