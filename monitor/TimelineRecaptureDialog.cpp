/*
 * Runs the dialog that describes a timeline recapture and picks its handles. The constructor sets
 * the start and duration texts, OnInitDialog fills the list and restores the remembered handles,
 * and OnOK reads the controls back for the caller to take from the members. The handles are
 * written to the registry only when the default box is ticked.
 */
#include "monitor/TimelineRecaptureDialog.h"

#include "model/AppConfig.h"
#include "model/RegistryHelper.h"
#include "model/Timecode.h"
#include "monitor/Recapture.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/MonitorIds.h"

#include <algorithm>

namespace {

constexpr const char* kSubkey = "Qor\\Tessaro\\Configuration\\TimelineRecaptureDialog";
constexpr UINT kCaptionString = 7;   // "Timeline Recapture"

CRegistryHelper DialogRegistry()
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return registry;
}

}  // namespace

BEGIN_MESSAGE_MAP(TimelineRecaptureDialog, CCustomDialog)
    ON_EN_KILLFOCUS(IDC_RECAP_FILE_NAME, OnTakeValues)
    ON_BN_CLICKED(IDC_RECAP_USE_DEFAULT, OnTakeValues)
END_MESSAGE_MAP()

TimelineRecaptureDialog::TimelineRecaptureDialog(CWnd* parent) : CCustomDialog(IDD_TIMELINE_RECAPTURE, parent)
{
    CTimecode tc;
    tc.SetMilliseconds(0);
    tc.FormatClock(&m_StartTime);
    m_Duration = g_AppConfig.m_MainConfig.sDefaultTimelineLen;
}

// One table for both directions: UpdateData(FALSE) fills the controls from the members,
// UpdateData(TRUE) reads them back.
void TimelineRecaptureDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RECAP_USE_DEFAULT, m_UseDefaultButton);
    DDX_Text(pDX, IDC_RECAP_FILE_NAME, m_FileName);
    DDX_Text(pDX, IDC_RECAP_TITLE, m_Title);
    DDX_Text(pDX, IDC_RECAP_NOTE, m_Note);
    DDX_Text(pDX, IDC_RECAP_START, m_StartTime);
    DDX_Text(pDX, IDC_RECAP_DURATION, m_Duration);
    DDX_Text(pDX, IDC_RECAP_INFO, m_Info);
    DDX_CBIndex(pDX, IDC_RECAP_HANDLES, m_HandlesIndex);
    DDX_Check(pDX, IDC_RECAP_USE_DEFAULT, m_UseAsDefault);
    DDX_Text(pDX, IDC_RECAP_BATCH_FILE, m_BatchListFileName);
}

BOOL TimelineRecaptureDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    CString caption;
    if (caption.LoadString(kCaptionString))
        SetWindowText(caption);
    for (int id : {IDC_RECAP_START, IDC_RECAP_DURATION})
        GetDlgItem(id)->SendMessage(EM_SETREADONLY, TRUE, 0);
    if (auto* handles = static_cast<CComboBox*>(GetDlgItem(IDC_RECAP_HANDLES))) {
        // "None" takes index 0 and "1" index 1, so the selected index is itself the number of
        // frames; the items must stay in this order.
        handles->AddString("None");
        for (int i = 1; i <= kMaxRecaptureHandles; ++i) {
            CString item;
            item.Format("%d", i);
            handles->AddString(item);
        }
    }
    // A remembered value out of the list's range gives no handles.
    const int remembered = DialogRegistry().GetDword(kSubkey, "iHeadTailHandles", 0);
    m_HandlesIndex = remembered >= 0 && remembered <= kMaxRecaptureHandles ? remembered : 0;
    // Comes after the list is filled, since an index cannot be selected in an empty list.
    UpdateData(FALSE);
    return TRUE;
}

// Takes over all fields, not just the one that sent the message.
void TimelineRecaptureDialog::OnTakeValues()
{
    UpdateData(TRUE);
}

void TimelineRecaptureDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // With nothing selected the index is -1, which becomes 0, no handles.
    m_HandlesIndex = std::clamp(m_HandlesIndex, 0, kMaxRecaptureHandles);
    if (m_UseAsDefault)
        DialogRegistry().SetDword(kSubkey, "iHeadTailHandles", m_HandlesIndex);
    EndDialog(IDOK);
}
