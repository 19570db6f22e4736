#pragma once
// Tab controls: items with text and data, the current item, item rectangles,
// owner drawing (TCS_OWNERDRAWFIXED) and TCN_SELCHANGING/TCN_SELCHANGE to the parent.

#include "platform/ui/Wnd.h"

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    CTabCtrl() = default;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int item, const char* text);
    LONG InsertItem(int item, TCITEM* tcItem);
    LONG InsertItem(UINT mask, int item, const char* text, int image, LPARAM param);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int item);
    BOOL GetItemRect(int item, RECT* rect) const;
    BOOL GetItem(int item, TCITEM* tcItem) const;
    BOOL SetItem(int item, TCITEM* tcItem);
    CSize SetItemSize(CSize size);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
};
