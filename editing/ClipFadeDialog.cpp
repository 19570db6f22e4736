/*
 * Runs the dialog that asks for two fade lengths. The remembered lengths are loaded into text
 * members, the data exchange moves them to and from the controls, and OK can store them as the new
 * defaults. The owner sets m_Video and m_Dmx before the dialog runs, since they choose the
 * registry part and the caption.
 */
#include "editing/ClipFadeDialog.h"

#include "editing/ClipDialogSupport.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(ClipFadeDialog, CCustomDialog)
    ON_BN_CLICKED(IDC_BUTTON_RESET, OnReset)
END_MESSAGE_MAP()

ClipFadeDialog::ClipFadeDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_FADE, parent) {}

const char* ClipFadeDialog::RegistryKey() const { return m_Video ? "\\FadeDialogVid" : "\\FadeDialog"; }

void ClipFadeDialog::LoadDefaults()
{
    // A hand-edited length is held between none and a day less a millisecond.
    constexpr int32_t kLongest = 24 * 3600 * 1000 - 1;
    m_FadeIn = ClockTextOf(std::clamp(ReadClipDialogValue(RegistryKey(), "iDefaultFadeInValue", 1000), 0, kLongest));
    m_FadeOut = ClockTextOf(std::clamp(ReadClipDialogValue(RegistryKey(), "iDefaultFadeOutValue", 1000), 0, kLongest));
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
    // Has to come before the base call, whose data exchange puts the member texts into the
    // controls.
    LoadDefaults();
    CCustomDialog::OnInitDialog();
    CString caption;
    // DMX is tested first, so it wins when both flags are set.
    caption.LoadString(m_Dmx ? IDS_FADE_CAPTION_DMX : m_Video ? IDS_FADE_CAPTION_VIDEO : IDS_FADE_CAPTION_AUDIO);
    SetWindowText(caption);
    return TRUE;
}

void ClipFadeDialog::OnReset()
{
    // Changes the controls only; the members follow when OK runs the exchange.
    SetDlgItemText(IDC_FADE_IN, "00:00:00:00");
    SetDlgItemText(IDC_FADE_OUT, "00:00:00:00");
}

void ClipFadeDialog::OnOK()
{
    // When the exchange fails, the dialog stays open and nothing is stored.
    if (!UpdateData(TRUE))
        return;
    if (m_SaveAsDefault) {
        WriteClipDialogValue(RegistryKey(), "iDefaultFadeInValue", ClockTextMilliseconds(m_FadeIn));
        WriteClipDialogValue(RegistryKey(), "iDefaultFadeOutValue", ClockTextMilliseconds(m_FadeOut));
    }
    EndDialog(IDOK);
}
