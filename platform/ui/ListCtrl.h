#pragma once
// List views in report mode: a header of columns (left, right or centred,
// widths that the user may drag unless the owner refuses HDN_BEGINTRACK),
// rows of item and sub-item texts with item data, full-row selection and grid
// lines (extended styles), LVN_ITEMCHANGED, LVN_COLUMNCLICK, NM_CLICK,
// NM_DBLCLK and NM_RCLICK to the parent.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Wnd.h"

class CImageList;

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    CListCtrl();
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const;
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int InsertColumn(int column, const LVCOLUMN* column_);
    BOOL DeleteColumn(int column);
    BOOL GetColumn(int column, LVCOLUMN* info) const;
    BOOL SetColumn(int column, const LVCOLUMN* info);
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);
    int GetCountPerPage() const;
    int GetColumnCount() const;
    int InsertItem(int item, const char* text);
    int InsertItem(const LVITEM* item);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int item, int subItem, const char* text);
    CString GetItemText(int item, int subItem) const;
    int GetItemText(int item, int subItem, char* buffer, int size) const;
    BOOL SetItemData(int item, uintptr_t data);
    uintptr_t GetItemData(int item) const;
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    int GetNextItem(int item, int flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const { return GetNextItem(-1, LVNI_SELECTED); }
    BOOL GetItemRect(int item, RECT* rect, UINT code) const;
    int HitTest(LVHITTESTINFO* info) const;
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    BOOL EnsureVisible(int item, BOOL partialOk);
    int GetTopIndex() const;
    BOOL SetBkColor(COLORREF color);
    BOOL SetTextColor(COLORREF color);
    BOOL SetTextBkColor(COLORREF color);
};

LRESULT UiListViewProc(HWND h, UINT m, WPARAM w, LPARAM l);
