/*
 * Lets the user pick one of seven ways to make room, each a radio button with a picture.
 * OnInitDialog loads the pictures, disables the shift options the caller forbids and moves the
 * preset mode off them; DoDataExchange ties m_InsertMode to the buttons, counted from the first id
 * in kOptionIds.
 */
#include "editing/ClipInsertDialog.h"

#include "platform/ui/DataExchange.h"
#include "platform/ui/Mfc.h"
#include "res/EditMovesIds.h"

namespace {

constexpr int kOptionIds[7] = {IDC_INSERT_RIPPLE_FOLLOWING, IDC_INSERT_RIPPLE_EARLIER, IDC_INSERT_SHIFT_FOLLOWING,
                               IDC_INSERT_SHIFT_EARLIER,    IDC_INSERT_TRIM_HEAD,      IDC_INSERT_TRIM_TAIL,
                               IDC_INSERT_TRIM_BOTH};
constexpr int kPictureIds[7] = {IDB_INSERT_RIPPLE_FOLLOWING, IDB_INSERT_RIPPLE_EARLIER, IDB_INSERT_SHIFT_FOLLOWING,
                                IDB_INSERT_SHIFT_EARLIER,    IDB_INSERT_TRIM_HEAD,      IDB_INSERT_TRIM_TAIL,
                                IDB_INSERT_TRIM_BOTH};

} // namespace

ClipInsertDialog::ClipInsertDialog(CWnd* parent) : CCustomDialog(IDD_CLIP_INSERT, parent) {}

void ClipInsertDialog::DoDataExchange(CDataExchange* pDX)
{
    CCustomDialog::DoDataExchange(pDX);
    for (int i = 0; i < 7; ++i)
        DDX_Control(pDX, kOptionIds[i], m_Options[i]);
    DDX_Radio(pDX, IDC_INSERT_RIPPLE_FOLLOWING, m_InsertMode);
}

BOOL ClipInsertDialog::OnInitDialog()
{
    CCustomDialog::OnInitDialog();
    for (int i = 0; i < 7; ++i)
        if (auto* picture = static_cast<CStatic*>(GetDlgItem(IDC_INSERT_PICTURE0 + i)))
            if (m_Pictures[i].LoadBitmap(kPictureIds[i]))
                picture->SetBitmap(m_Pictures[i]);
    // In button order, each forbidden option passes a mode that stands on it
    // to the next one.
    const int allowed[4] = {m_RippleFollowingAllowed, m_RippleEarlierAllowed, m_ShiftFollowingAllowed,
                            m_ShiftEarlierAllowed};
    for (int option = 0; option < 4; ++option) {
        if (allowed[option] != 0)
            continue;
        m_Options[option].EnableWindow(FALSE);
        // With the first two forbidden, mode 0 passes to 1 and then to 2; with all four forbidden
        // it ends on 4, the first trim option, which stays enabled.
        if (m_InsertMode == option)
            m_InsertMode = option + 1;
    }
    // The buttons must show the mode as changed by the loop.
    UpdateData(FALSE);
    return TRUE;
}
