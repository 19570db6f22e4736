#pragma once
// Combo boxes: a drop-down list (CBS_DROPDOWNLIST) or an edit field with a
// list (CBS_DROPDOWN); strings with item data, sorted on request;
// CBN_SELCHANGE, CBN_SELENDOK, CBN_DROPDOWN, CBN_CLOSEUP and CBN_EDITCHANGE to the parent.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Wnd.h"

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    CComboBox();
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, char* buffer) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int start, const char* text) const;
    int FindStringExact(int start, const char* text) const;
    int SelectString(int start, const char* text);
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data) { return SetItemData(index, reinterpret_cast<uintptr_t>(data)); }
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    BOOL LimitText(int maxChars);
};

// The class procedures, registered by the layer.
LRESULT UiComboBoxProc(HWND h, UINT m, WPARAM w, LPARAM l);
LRESULT UiComboDropProc(HWND h, UINT m, WPARAM w, LPARAM l);
