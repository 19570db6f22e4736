#pragma once
// Asks for a clip's aspect ratio as two whole numbers X / Y.

#include "app/CustomDialog.h"

class ClipAspectRatioDialog : public CCustomDialog {
public:
    explicit ClipAspectRatioDialog(CWnd* parent = nullptr);

    // The clip keeps each as a byte, so 0..255.
    int m_RatioX = 0;
    int m_RatioY = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
