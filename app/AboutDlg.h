#pragma once
// The About box (dialog 501): the program's picture (bitmap 152), its
// product and version line and an OK button.

#include "app/CustomDialog.h"
#include "platform/ui/Bitmap.h"

class CAboutDlg : public CCustomDialog {
public:
    CAboutDlg();
    BOOL OnInitDialog() override;

private:
    CBitmap m_Picture;
};
