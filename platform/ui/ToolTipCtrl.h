#pragma once
// Tooltips: tools by window or id with their texts, relayed mouse messages,
// activation. A relayed move over a tool shows its tip under the pointer.

#include "platform/ui/Wnd.h"

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* wnd, const char* text = nullptr, const RECT* rect = nullptr, UINT_PTR toolId = 0);
    BOOL AddTool(CWnd* wnd, UINT textId, const RECT* rect = nullptr, UINT_PTR toolId = 0);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR toolId = 0);
    void RelayEvent(MSG* msg);
    void Activate(BOOL activate);
    int GetToolCount() const;
};
