#pragma once
// A view whose content is a dialog template: its controls are children of
// the view, data exchange and dialog keys work as in a dialog. It scrolls when
// the template is larger than the view.

#include "platform/ui/ScrollView.h"

class CFormView : public CScrollView {
    DECLARE_DYNAMIC(CFormView)
public:
    explicit CFormView(UINT templateId) : m_nIDHelp(templateId) {}
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                void* context = nullptr) override;
    void OnInitialUpdate() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    UINT m_nIDHelp;
    UINT GetTemplateId() const { return m_nIDHelp; }
};
