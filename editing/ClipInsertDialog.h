#pragma once
// "Insert Clip": how clips moved into a gap too short for them make room.
// The caller sets which of the four shift options are allowed (and may
// preset the mode), runs the dialog and reads the mode after OK.

#include "app/CustomDialog.h"
#include "app/SkinnedControls.h"
#include "platform/ui/Bitmap.h"

class ClipInsertDialog : public CCustomDialog {
public:
    explicit ClipInsertDialog(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int m_InsertMode = 0;                // INSERT_* of the move engine
    int m_ShiftEarlierAllowed = 1;
    int m_ShiftFollowingAllowed = 1;
    int m_RippleEarlierAllowed = 1;
    int m_RippleFollowingAllowed = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CCustomCheckButton m_Options[7];
    CBitmap m_Pictures[7];
};
