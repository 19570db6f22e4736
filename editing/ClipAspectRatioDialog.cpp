/*
 * Moves the two ratio numbers between the dialog's fields and its members, refusing values a byte
 * cannot hold.
 */
#include "editing/ClipAspectRatioDialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/ClipDialogIds.h"

ClipAspectRatioDialog::ClipAspectRatioDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_ASPECT_RATIO, parent) {}

void ClipAspectRatioDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    // A larger value would wrap when the clip stores it.
    DDX_Text(pDX, IDC_ASPECT_X, m_RatioX);
    // Must directly follow its DDX call, so a failed check returns focus to that field.
    DDV_MinMaxInt(pDX, m_RatioX, 0, 255);
    DDX_Text(pDX, IDC_ASPECT_Y, m_RatioY);
    DDV_MinMaxInt(pDX, m_RatioY, 0, 255);
}
