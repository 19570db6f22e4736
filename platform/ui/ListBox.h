/*
 * Declares a list box in two parts: CListBox, the CWnd-derived object that callers use, and
 * UiListBoxProc, a free function with the standard window procedure signature.
 */
#pragma once
// List boxes: strings with item data, single or multiple selection,
// LBN_SELCHANGE and LBN_DBLCLK to the parent (LBS_NOTIFY).

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Wnd.h"

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox();
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(const char* text);
    int InsertString(int index, const char* text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSel(int index) const;
    // Selects by default: SetSel(3) turns item 3 on, and SetSel(3, FALSE) turns it off.
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int GetSelItems(int maxItems, int* items) const;
    // Takes no buffer size, so the caller must provide enough room for the text and its
    // terminating zero. The CString overload needs no such sizing.
    int GetText(int index, char* buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int FindString(int start, const char* text) const;
    int FindStringExact(int start, const char* text) const;
    int SelectString(int start, const char* text);
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetItemRect(int index, RECT* rect) const;
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, UINT height);
};

LRESULT UiListBoxProc(HWND h, UINT m, WPARAM w, LPARAM l);
