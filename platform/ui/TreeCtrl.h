/*
 * Declares the window class for a tree view together with the window procedure behind it. Items
 * are known to callers only as HTREEITEM handles: an insert yields one, and the other calls take
 * it back to read, change, move through or delete the item. Navigation runs through one function,
 * GetNextItem, with a TVGN_ code naming the direction; the inline helpers fix that code. Selection
 * works alike, with SelectItem handing TVGN_CARET to Select.
 */
#pragma once
// Tree views: items with text, images and data under parents, expanded and
// collapsed, one selected item (the caret), background and text colours,
// label editing in an edit control of its own, custom draw, and
// TVN_SELCHANGING/TVN_SELCHANGED, TVN_ITEMEXPANDING/TVN_ITEMEXPANDED,
// TVN_BEGINLABELEDIT/TVN_ENDLABELEDIT, NM_CLICK, NM_DBLCLK, NM_RCLICK and
// NM_CUSTOMDRAW to the parent.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Wnd.h"

class CImageList;

class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    CTreeCtrl();
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM InsertItem(const TVINSERTSTRUCT* insert);
    // With both defaults the item goes in at the top level, after the items already there.
    HTREEITEM InsertItem(const char* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    // By the tree view convention, mask says which of the later arguments count, and stateMask
    // which bits of state do.
    HTREEITEM InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state, UINT stateMask,
                         LPARAM param, HTREEITEM parent, HTREEITEM after);
    // A handle dies with its item, so a loop that deletes while walking siblings must fetch the
    // next one first.
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    // First child only; go on with GetNextSiblingItem until it gives null to visit the rest.
    HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
    // Looks for a real first child, so a parent whose children are not inserted yet counts as
    // having none.
    BOOL ItemHasChildren(HTREEITEM item) const { return GetChildItem(item) != nullptr; }
    BOOL Select(HTREEITEM item, UINT code);
    BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
    BOOL Expand(HTREEITEM item, UINT code);
    BOOL GetItem(TVITEM* item) const;
    BOOL SetItem(TVITEM* item);
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const char* text);
    // Pointer-sized, so an item can carry an object's address as well as a number.
    uintptr_t GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, uintptr_t data);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
    BOOL GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const;
    HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
    HTREEITEM HitTest(TVHITTESTINFO* info) const;
    BOOL EnsureVisible(HTREEITEM item);
    CEdit* EditLabel(HTREEITEM item);
    CEdit* GetEditControl() const;
    BOOL EndEditLabelNow(BOOL cancel);
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    UINT GetIndent() const;
    void SetIndent(UINT indent);
    int SetItemHeight(int height);
    int GetItemHeight() const;
};

// Has the WNDPROC signature, so it can serve as a window class's procedure.
LRESULT UiTreeViewProc(HWND h, UINT m, WPARAM w, LPARAM l);
