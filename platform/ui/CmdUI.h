#pragma once
// The state a command's update handler sets: enabled, checked, radio, text.
// One object is passed along the command route for each menu item or
// control that shows a command.

#include "platform/ui/UiTypes.h"

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;      // the menu that holds the item, or null
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;      // the control or bar that shows the command, or null
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Routes this object to target (and its route); when nobody handles it and
    // disableIfNoHandler is set, the item is disabled. Answers whether handled.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// Records the state instead of changing a menu item: used to ask whether a
// command is enabled before running it, and by tests.
class CTestCmdUI : public CCmdUI {
public:
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;
    void Enable(BOOL bOn = TRUE) override { m_bEnabled = bOn; m_bEnableChanged = TRUE; }
    void SetCheck(int nCheck = 1) override { m_nCheck = nCheck; }
    void SetRadio(BOOL bOn = TRUE) override { m_nCheck = bOn ? 1 : 0; }
    void SetText(const char*) override {}
};
