#include "editing/NewTimelineDialog.h"

#include "model/AppConfig.h"
#include "model/FileUtils.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

#include <cstring>

BEGIN_MESSAGE_MAP(NewTimelineDialog, CCustomDialog)
    ON_EN_KILLFOCUS(IDC_TL_FILE_NAME, OnFileNameKillFocus)
END_MESSAGE_MAP()

NewTimelineDialog::NewTimelineDialog(int mode, CWnd* parent)
    : CCustomDialog(IDD_NEW_TIMELINE, parent), m_Mode(mode), m_StartTime("00:00:00:00")
{
    // The settings as the program holds them: reloading the whole
    // configuration here would change it under the threads that read it.
    const char* length = g_AppConfig.m_MainConfig.sDefaultTimelineLen;
    m_Duration = CString(length, static_cast<int>(strnlen(length, sizeof g_AppConfig.m_MainConfig.sDefaultTimelineLen)));
}

void NewTimelineDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TL_FILE_NAME, m_FileName);
    DDX_Text(pDX, IDC_TL_TITLE, m_Title);
    DDX_Text(pDX, IDC_TL_NOTE, m_Note);
    DDX_Text(pDX, IDC_START_TIME, m_StartTime);
    DDX_Text(pDX, IDC_DURATION_TIME, m_Duration);
    DDX_Text(pDX, IDC_TL_INFO, m_Info);
}

BOOL NewTimelineDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    auto readOnly = [this](int id) {
        if (CWnd* edit = GetDlgItem(id))
            edit->SendMessage(EM_SETREADONLY, TRUE);
    };
    if (m_Mode == 1)
        readOnly(IDC_TL_FILE_NAME);
    if (m_Mode == 2) {
        CString caption;
        caption.LoadString(IDS_TIMELINE_RECAPTURE);
        SetWindowText(caption);
        readOnly(IDC_START_TIME);
        readOnly(IDC_DURATION_TIME);
    }
    return TRUE;
}

void NewTimelineDialog::OnFileNameKillFocus() { UpdateData(TRUE); }

void NewTimelineDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // A fixed or shown-only timeline already has its file.
    if (m_Mode != 0) {
        EndDialog(IDOK);
        return;
    }
    CString message, caption;
    // The name becomes part of a path in the timeline folder: it must stay a
    // plain file name there.
    if (!IsSafeFileBaseName(m_FileName)) {
        message.LoadString(IDS_BAD_TIMELINE_NAME);
        AfxMessageBox(message, MB_ICONEXCLAMATION);
        if (CWnd* edit = GetDlgItem(IDC_TL_FILE_NAME))
            GotoDlgCtrl(edit);
        return;
    }
    if (FileExists(m_Folder + m_FileName + ".Qdt")) {
        message.LoadString(IDS_FILE_ALREADY_EXISTS);
        caption.LoadString(IDS_WARNING_TITLE);
        MessageBox(message, caption, MB_ICONWARNING);
        return;
    }
    EndDialog(IDOK);
}
