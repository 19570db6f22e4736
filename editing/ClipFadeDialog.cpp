#include "editing/ClipFadeDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

BEGIN_MESSAGE_MAP(ClipFadeDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_BUTTON_RESET, OnReset)
END_MESSAGE_MAP()

ClipFadeDialog::ClipFadeDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_FADE, parent) {}

const char* ClipFadeDialog::RegistryKey() const { return m_Video ? "\\FadeDialogVid" : "\\FadeDialog"; }

void ClipFadeDialog::LoadDefaults()
{
    m_FadeIn = ClockTextOf(ReadClipDialogValue(RegistryKey(), "iDefaultFadeInValue", 1000));
    m_FadeOut = ClockTextOf(ReadClipDialogValue(RegistryKey(), "iDefaultFadeOutValue", 1000));
}

void ClipFadeDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SAVE_DEFAULT, m_SaveButton);
    DDX_Text(pDX, IDC_FADE_IN, m_FadeIn);
    DDX_Text(pDX, IDC_FADE_OUT, m_FadeOut);
    DDX_Check(pDX, IDC_SAVE_DEFAULT, m_SaveAsDefault);
}

BOOL ClipFadeDialog::OnInitDialog()
{
    LoadDefaults();
    CCustomDialog::OnInitDialog();
    CString caption;
    caption.LoadString(m_Dmx ? IDS_FADE_CAPTION_DMX : m_Video ? IDS_FADE_CAPTION_VIDEO : IDS_FADE_CAPTION_AUDIO);
    SetWindowText(caption);
    return TRUE;
}

void ClipFadeDialog::OnReset()
{
    SetDlgItemText(IDC_FADE_IN, "00:00:00:00");
    SetDlgItemText(IDC_FADE_OUT, "00:00:00:00");
}

void ClipFadeDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_SaveAsDefault) {
        WriteClipDialogValue(RegistryKey(), "iDefaultFadeInValue", ClockTextMilliseconds(m_FadeIn));
        WriteClipDialogValue(RegistryKey(), "iDefaultFadeOutValue", ClockTextMilliseconds(m_FadeOut));
    }
    EndDialog(IDOK);
}
