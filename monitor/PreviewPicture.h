#pragma once
// The picture area of a preview window: a child window of its own that the
// output device draws into from its threads. The window layer never erases
// it, so a device picture is not wiped by a repaint of the view; where no
// device window covers it, it says why it stays black.

#include "platform/ui/Mfc.h"

class CPreviewPicture : public CWnd {
public:
    explicit CPreviewPicture(UINT messageId) : m_MessageId(messageId) {}
    ~CPreviewPicture() override;

    // Made in place of the template's marker static, with the same rectangle.
    BOOL CreateOver(CWnd* parent, UINT markerId);
    // True when an output device put its window inside.
    bool HasDeviceWindow() const;

protected:
    UINT m_MessageId;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};
