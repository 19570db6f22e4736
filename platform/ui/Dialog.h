#pragma once
// Dialogs from resource templates: modeless (Create) and modal (DoModal, with
// the owner disabled and a loop of its own that keeps serving calls from
// other threads). Unhandled command ids of 0x8000 and above go on to the
// parent window, and without one to the application.

#include "platform/ui/Wnd.h"

struct UiDialogRes;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    UINT m_nIDHelp = 0;
    UINT m_lpszTemplateName = 0;   // the template's number
    CWnd* m_pParentWnd = nullptr;

    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    BOOL IsModal() const { return m_modal; }
    int ModalResult() const { return m_nModalResult; }

    static const UI_MSGMAP* GetThisMessageMap();
    const UI_MSGMAP* GetMessageMap() const override;

protected:
    bool m_modal = false;
    UINT m_defId = IDOK;
    // Makes the window and its controls from the template (child or popup by the template's style).
    BOOL CreateFromTemplate(UINT templateId, CWnd* parent, bool visible);
};

// Builds the controls of a template inside parent (dialogs and form views).
void UiCreateTemplateControls(HWND parent, const UiDialogRes* res);
// The font of a template (its FONT statement), shared by its windows.
HFONT UiTemplateFont(const UiDialogRes* res);
