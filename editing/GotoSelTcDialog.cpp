#include "editing/GotoSelTcDialog.h"

#include "editing/ClipDialogSupport.h"
#include "model/Timecode.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

#include <cctype>
#include <string>

namespace {

// "hh:mm:ss:ff" and its shorter forms: one to four groups of digits
// separated by ':' or '.', every group after the first of one or two digits.
// The timecode parser reads any text, so "abc" would silently mean 0.
bool IsTimecodeText(const char* text)
{
    std::string s = text ? text : "";
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    s = s.substr(first, s.find_last_not_of(" \t") - first + 1);
    int groups = 1;
    int digits = 0;
    for (const char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
            if (groups > 1 && digits > 2)
                return false;
        } else if ((c == ':' || c == '.') && digits > 0 && groups < 4) {
            ++groups;
            digits = 0;
        } else {
            return false;
        }
    }
    return digits > 0;
}

}  // namespace

GotoSelTcDialog::GotoSelTcDialog(CWnd* parent) : CCustomDialog(IDD_GOTO_SEL_TC, parent) {}

void GotoSelTcDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_GOTO_TIMECODE, m_Timecode);
    if (pDX->m_bSaveAndValidate && !IsTimecodeText(m_Timecode)) {
        CString format;
        format.LoadString(IDS_NOT_A_TIMECODE);
        CString text;
        text.Format(format, m_Timecode.GetString());
        AfxMessageBox(text, MB_ICONEXCLAMATION);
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
