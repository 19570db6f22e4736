/*
 * Implements the tree view window itself and the CTreeCtrl wrapper that drives it. The wrapper's
 * methods turn into TVM_ messages, UiTreeViewProc looks up the window's TreeData and hands the
 * work to the helpers above it. Items are heap nodes whose address is the item handle, so handles
 * coming in are checked against the set of live nodes before use. Rows are not stored: they are
 * rebuilt from the expanded branches whenever painting, hit testing or scrolling needs them.
 * Notifications to the parent can re-enter the control, which is why state is set or rechecked
 * around them.
 */
#include "platform/ui/TreeCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/InnerScrollBar.h"

#include <algorithm>
#include <memory>
#include <set>
#include <strings.h>
#include <vector>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

struct UiTreeNode {
    // FillItem lends out a pointer into this string, so a receiver must not keep it past a text
    // change or the node's deletion.
    std::string text;
    LPARAM param = 0;
    // TVIS_ bits. TVIS_SELECTED is set and cleared by SelectCaret alone and follows
    // TreeData::caret.
    UINT state = 0;
    int image = 0, selectedImage = 0;
    int children = 0;   // TVIF_CHILDREN: shows a button before any child exists
    // Null only for the hidden root in TreeData; a top-level item points at that root. Level and
    // Sibling rely on this.
    UiTreeNode* parent = nullptr;
    // In display order. The pointers do not own: DeleteNode or the TreeData destructor frees the
    // nodes.
    std::vector<UiTreeNode*> kids;
};

namespace {

constexpr int kEditId = 1;

// The label edit: Return keeps the text, Escape drops it, losing the focus keeps it.
class LabelEdit : public CEdit {
public:
    // Set by BeginEdit before the window is created, because messages already reach WindowProc
    // during creation.
    HWND tree = nullptr;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// The state behind one tree window. It owns all the nodes through live and the label edit through
// edit; caret and editing are borrowed pointers that DeleteNode clears when their node goes.
struct TreeData : UiControlData {
    // A hidden parent for the top-level items. It is not in live, so it has no valid handle, is
    // not counted and is not deleted.
    UiTreeNode root;
    // Every inserted node until its deletion. It validates handles, gives the item count and is
    // the list the destructor frees.
    std::set<UiTreeNode*> live;
    UiTreeNode* caret = nullptr;
    // Non-null while a label edit is in progress. This, not edit, is the test for it, since the
    // edit object stays around after its window is gone.
    UiTreeNode* editing = nullptr;
    // Kept after an edit ends, because EndEdit may run inside this object's own WindowProc. The
    // next BeginEdit replaces it.
    std::unique_ptr<LabelEdit> edit;
    int top = 0;                  // the first visible row
    int indent = 19;
    int itemHeight = 18;
    // The value -1 means no colour was set; Paint then takes the system's window colours.
    COLORREF bk = (COLORREF)-1, text = (COLORREF)-1;
    InnerScrollBar bar;
    ~TreeData() override
    {
        // The edit window goes first, while the nodes it may refer to still exist.
        if (edit && edit->m_hWnd)
            edit->DestroyWindow();
        // A flat walk frees whole branches, as a node does not delete its kids.
        for (UiTreeNode* n : live)
            delete n;
    }
};

TreeData* Data(HWND h) { return uictl::DataOf<TreeData>(h); }

// Turns a handle into a node by looking the address up in live, without dereferencing it, so a
// stale handle gives null. Null and TVI_ROOT also give null; callers that accept the root must
// test for it themselves.
UiTreeNode* Node(TreeData* d, HTREEITEM item)
{
    if (item == TVI_ROOT || item == nullptr)
        return nullptr;
    return d->live.count(item) ? item : nullptr;
}

bool Expanded(const UiTreeNode* n) { return (n->state & TVIS_EXPANDED) != 0; }

// Appends the rows below parent depth first, each item before its children, and goes down only
// into expanded items. With A expanded over B and C, followed by D, the result is A, B, C, D; with
// A collapsed it is A, D. The parent's own expanded bit is not looked at, so the root works as a
// start.
void VisibleRows(const UiTreeNode* parent, std::vector<UiTreeNode*>& out)
{
    for (UiTreeNode* k : parent->kids) {
        out.push_back(k);
        if (Expanded(k))
            VisibleRows(k, out);
    }
}

// A row number anywhere in this code is an index into this list. Inserting, deleting, expanding or
// collapsing makes earlier lists and numbers out of date.
std::vector<UiTreeNode*> Rows(TreeData* d)
{
    std::vector<UiTreeNode*> rows;
    VisibleRows(&d->root, rows);
    return rows;
}

// Counts the ancestors below the hidden root: the loop stops at the node without a parent, so a
// top-level item is level 0 and its child level 1.
int Level(const UiTreeNode* n)
{
    int level = 0;
    for (const UiTreeNode* p = n->parent; p && p->parent; p = p->parent)
        ++level;
    return level;
}

bool RootLines(HWND h) { return (GetWindowLongStyle(h) & (TVS_LINESATROOT)) != 0; }

// Answers -1 when the node lies in a collapsed branch and so has no row.
int RowOf(TreeData* d, const UiTreeNode* n)
{
    const auto rows = Rows(d);
    auto it = std::find(rows.begin(), rows.end(), n);
    return it == rows.end() ? -1 : (int)(it - rows.begin());
}

// The label's rectangle in client coordinates, measured with the control's font. With root lines,
// level 1 and indent 19, the left edge is 2 + 2 * 19 = 40; row 5 with top 3 and height 18 starts
// at y = 36. A row scrolled out above gets a negative y.
RECT TextRect(HWND h, TreeData* d, UiTreeNode* n, int row)
{
    const int x = 2 + (Level(n) + (RootLines(h) ? 1 : 0)) * d->indent;
    const int y = (row - d->top) * d->itemHeight;
    HDC hdc = GetDC(h);
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    // The 6 extra pixels are the label's margins; Paint starts the text 3 pixels in.
    const int width = dc->GetTextExtent(n->text.c_str(), (int)n->text.size()).cx + 6;
    if (old)
        dc->SelectObject(old);
    ReleaseDC(h, hdc);
    return {x, y, x + width, y + d->itemHeight};
}

// Counts whole rows only: a client height of 100 with rows of 18 gives 5. It is at least 1, so
// paging still moves in a very low window.
int PageRows(HWND h, TreeData* d)
{
    RECT r;
    GetClientRect(h, &r);
    return std::max(1, (int)r.bottom / d->itemHeight);
}

// Opens the ancestors and then scrolls as little as needed. With 5 rows to a page and top 0, row
// 12 moves top to 12 - 5 + 1 = 8, so it becomes the last full row. Callers invalidate the window
// themselves.
void KeepVisible(HWND h, TreeData* d, UiTreeNode* n)
{
    // The branches are opened by setting the bit directly, so no TVN_ITEMEXPANDING is sent and the
    // parent cannot refuse. This must come before RowOf, which needs the item to have a row.
    for (UiTreeNode* p = n->parent; p && p != &d->root; p = p->parent)
        p->state |= TVIS_EXPANDED;
    const int row = RowOf(d, n);
    if (row < d->top)
        d->top = row;
    else if (row >= d->top + PageRows(h, d))
        d->top = row - PageRows(h, d) + 1;
}

// Describes a node for a notification; a null node gives a null handle and zeros, as when there
// was no caret before. The text is the node's own buffer, not a copy.
void FillItem(const UiTreeNode* n, TVITEM& item)
{
    item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    item.hItem = const_cast<UiTreeNode*>(n);
    item.state = n ? n->state : 0;
    item.lParam = n ? n->param : 0;
    item.pszText = n ? const_cast<char*>(n->text.c_str()) : nullptr;
    item.iImage = n ? n->image : 0;
    item.iSelectedImage = n ? n->selectedImage : 0;
}

// Moves the caret; the parent may refuse with TVN_SELCHANGING. Answers whether it moved.
bool SelectCaret(HWND h, TreeData* d, UiTreeNode* n, UINT action)
{
    // Selecting the caret again succeeds without any notification.
    if (n == d->caret)
        return true;
    NMTREEVIEW nm{};
    nm.action = action;
    FillItem(d->caret, nm.itemOld);
    FillItem(n, nm.itemNew);
    if (uictl::Notify(h, TVN_SELCHANGING, &nm.hdr))
        return false;
    // The TVN_SELCHANGING handler may have deleted either item, so both are checked against live
    // again before they are touched.
    if (d->caret && d->live.count(d->caret))
        d->caret->state &= ~TVIS_SELECTED;
    // A null n removes the selection; a target deleted meanwhile has the same effect.
    d->caret = n && d->live.count(n) ? n : nullptr;
    if (d->caret) {
        d->caret->state |= TVIS_SELECTED;
        KeepVisible(h, d, d->caret);
    }
    InvalidateRect(h, nullptr, TRUE);
    // Filled a second time, because the caret may have ended up null and the selected bit has
    // changed since the first notification.
    FillItem(d->caret, nm.itemNew);
    uictl::Notify(h, TVN_SELCHANGED, &nm.hdr);
    return true;
}

// Expands, collapses or toggles a node and tells the parent before and after. Answers true when
// the node already is in the wanted state, without notifying, and false when the node is null, the
// code is unknown or the parent refuses.
bool ExpandNode(HWND h, TreeData* d, UiTreeNode* n, UINT code)
{
    if (!n)
        return false;
    const bool open = Expanded(n);
    bool want = open;
    // Only the two low bits name the action; further flags combined with it are ignored.
    switch (code & 3) {
    case TVE_EXPAND: want = true; break;
    case TVE_COLLAPSE: want = false; break;
    case TVE_TOGGLE: want = !open; break;
    default: return false;
    }
    if (want == open)
        return true;
    NMTREEVIEW nm{};
    nm.action = want ? TVE_EXPAND : TVE_COLLAPSE;
    // At this point the state is still the old one; the parent can use this moment to add the
    // children of an item that only had the children hint.
    FillItem(n, nm.itemNew);
    if (uictl::Notify(h, TVN_ITEMEXPANDING, &nm.hdr))
        return false;
    n->state = want ? (n->state | TVIS_EXPANDED) : (n->state & ~TVIS_EXPANDED);
    // A collapsed branch takes the caret back to its own item.
    if (!want && d->caret)
        for (UiTreeNode* p = d->caret->parent; p; p = p->parent)
            if (p == n) {
                // Done after the branch is closed. The caret would otherwise sit on an item
                // without a row.
                SelectCaret(h, d, n, TVC_UNKNOWN);
                break;
            }
    // Collapsing shortens the list, so top is pulled back onto an existing row, or to 0 in an
    // empty tree.
    d->top = std::clamp(d->top, 0, std::max(0, (int)Rows(d).size() - 1));
    FillItem(n, nm.itemNew);
    uictl::Notify(h, TVN_ITEMEXPANDED, &nm.hdr);
    InvalidateRect(h, nullptr, TRUE);
    return true;
}

// Deletes a branch from the bottom up, so the parent gets TVN_DELETEITEM for children before their
// own parent item and can free its data for each. The caller invalidates the window and corrects
// top.
void DeleteNode(HWND h, TreeData* d, UiTreeNode* n)
{
    // Each call removes itself from kids, so the loop ends. Taking the last one saves moving the
    // others.
    while (!n->kids.empty())
        DeleteNode(h, d, n->kids.back());
    NMTREEVIEW nm{};
    FillItem(n, nm.itemOld);
    // The node is still linked and live here, so the handler can read its text and param.
    uictl::Notify(h, TVN_DELETEITEM, &nm.hdr);
    // The caret is simply dropped; no neighbour is selected and no TVN_SELCHANGED is sent.
    if (d->caret == n)
        d->caret = nullptr;
    if (d->editing == n)
        d->editing = nullptr;
    auto& siblings = n->parent->kids;
    siblings.erase(std::find(siblings.begin(), siblings.end(), n));
    d->live.erase(n);
    delete n;
}

// Creates a node from the fields the mask names and links it under its parent. The text is copied,
// so the caller's buffer may go afterwards. Answers null, and creates nothing, when the parent
// handle is not valid.
UiTreeNode* Insert(HWND h, TreeData* d, const TVINSERTSTRUCT* ins)
{
    if (!ins)
        return nullptr;
    UiTreeNode* parent = ins->hParent == TVI_ROOT || !ins->hParent ? &d->root : Node(d, ins->hParent);
    if (!parent)
        return nullptr;
    auto* n = new UiTreeNode;
    const TVITEM& it = ins->item;
    if ((it.mask & TVIF_TEXT) && it.pszText)
        n->text = it.pszText;
    if (it.mask & TVIF_PARAM)
        n->param = it.lParam;
    if (it.mask & TVIF_IMAGE)
        n->image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE)
        n->selectedImage = it.iSelectedImage;
    // Only bits named in stateMask count, and the selected bit is removed, since an item that is
    // selected without being the caret would break SelectCaret's bookkeeping.
    if (it.mask & TVIF_STATE)
        n->state = it.state & it.stateMask & ~TVIS_SELECTED;
    if (it.mask & TVIF_CHILDREN)
        n->children = it.cChildren;
    n->parent = parent;
    auto& kids = parent->kids;
    auto at = kids.end();
    if (ins->hInsertAfter == TVI_FIRST) {
        at = kids.begin();
    } else if (ins->hInsertAfter == TVI_SORT) {
        // Finds the first sibling that sorts after the new text, ignoring case: "b" goes between
        // "A" and "C", and an equal text goes behind those already there. This gives a sorted list
        // only if the siblings were sorted before.
        at = std::find_if(kids.begin(), kids.end(), [&](UiTreeNode* k) { return strcasecmp(k->text.c_str(), n->text.c_str()) > 0; });
    } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
        // An unknown sibling, or one under another parent, puts the item at the end.
        auto after = std::find(kids.begin(), kids.end(), ins->hInsertAfter);
        at = after == kids.end() ? kids.end() : after + 1;
    }
    kids.insert(at, n);
    d->live.insert(n);
    InvalidateRect(h, nullptr, TRUE);
    return n;
}

// The node step places away under the same parent, or null past either end and for a null n.
UiTreeNode* Sibling(UiTreeNode* n, int step)
{
    if (!n || !n->parent)
        return nullptr;
    auto& kids = n->parent->kids;
    const long i = std::find(kids.begin(), kids.end(), n) - kids.begin() + step;
    return i >= 0 && i < (long)kids.size() ? kids[(size_t)i] : nullptr;
}

// Walks the tree for TVM_GETNEXTITEM. A null n is understood as the root for TVGN_CHILD, and the
// hidden root itself is not handed out: TVGN_PARENT of a top-level item is null.
UiTreeNode* NextItem(TreeData* d, UiTreeNode* n, UINT code)
{
    switch (code) {
    case TVGN_ROOT: return d->root.kids.empty() ? nullptr : d->root.kids.front();
    case TVGN_CARET: return d->caret;
    case TVGN_NEXT: return Sibling(n, 1);
    case TVGN_PREVIOUS: return Sibling(n, -1);
    case TVGN_PARENT: return n && n->parent != &d->root ? n->parent : nullptr;
    case TVGN_CHILD: {
        const UiTreeNode* p = n ? n : &d->root;
        return p->kids.empty() ? nullptr : p->kids.front();
    }
    case TVGN_FIRSTVISIBLE: {
        const auto rows = Rows(d);
        return d->top < (int)rows.size() ? rows[(size_t)d->top] : nullptr;
    }
    // Visible here means having a row, that is, no collapsed ancestor; the row may well be
    // scrolled out of the window.
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const auto rows = Rows(d);
        auto it = std::find(rows.begin(), rows.end(), n);
        if (it == rows.end())
            return nullptr;
        const long i = (it - rows.begin()) + (code == TVGN_NEXTVISIBLE ? 1 : -1);
        return i >= 0 && i < (long)rows.size() ? rows[(size_t)i] : nullptr;
    }
    }
    return nullptr;
}

// Hit test in client coordinates.
UiTreeNode* Hit(HWND h, TreeData* d, POINT pt, UINT* flags)
{
    RECT r;
    GetClientRect(h, &r);
    const auto rows = Rows(d);
    // A negative y is given -1 instead of being divided, since -5 / 18 rounds to 0 and would hit
    // the first row.
    const int row = d->top + (pt.y >= 0 ? pt.y / d->itemHeight : -1);
    // Points outside the client area or below the last row hit nothing.
    if (pt.y < 0 || pt.x < 0 || pt.x >= r.right || row < 0 || row >= (int)rows.size()) {
        *flags = TVHT_NOWHERE;
        return nullptr;
    }
    UiTreeNode* n = rows[(size_t)row];
    const RECT t = TextRect(h, d, n, row);
    // With full row selection, the space left and right of the label counts as the label. The
    // button zone is tested earlier, so buttons keep working: with a label at x = 40 and indent 19
    // it covers 21 to 39, if the item has children or the children hint.
    const bool full = (GetWindowLongStyle(h) & TVS_FULLROWSELECT) != 0;
    if (pt.x >= t.left && pt.x < t.right)
        *flags = TVHT_ONITEMLABEL;
    else if (pt.x < t.left && pt.x >= t.left - d->indent && (!n->kids.empty() || n->children))
        *flags = TVHT_ONITEMBUTTON;
    else if (pt.x < t.left)
        *flags = full ? TVHT_ONITEMLABEL : TVHT_ONITEMINDENT;
    else
        *flags = full ? TVHT_ONITEMLABEL : TVHT_ONITEMRIGHT;
    return n;
}

// Sends one NM_CUSTOMDRAW stage and answers the parent's CDRF_ flags. The colours go in and come
// back through text and back, so the parent can change them; both are null for the stages that
// concern the whole control.
LRESULT CustomDraw(HWND h, DWORD stage, HDC hdc, const RECT& rc, UiTreeNode* n, int level, COLORREF* text, COLORREF* back)
{
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = hdc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = reinterpret_cast<uintptr_t>(n);
    cd.nmcd.uItemState = n && (n->state & TVIS_SELECTED) ? CDIS_SELECTED : 0;
    cd.nmcd.lItemlParam = n ? n->param : 0;
    cd.clrText = text ? *text : 0;
    cd.clrTextBk = back ? *back : 0;
    cd.iLevel = level;
    const LRESULT r = uictl::Notify(h, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (text)
        *text = cd.clrText;
    if (back)
        *back = cd.clrTextBk;
    return r;
}

void Paint(HWND h, TreeData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    RECT r;
    GetClientRect(h, &r);
    const COLORREF bk = d->bk == (COLORREF)-1 ? GetSysColor(COLOR_WINDOW) : d->bk;
    const COLORREF ink = d->text == (COLORREF)-1 ? GetSysColor(COLOR_WINDOWTEXT) : d->text;
    // The whole client area is filled here, because WM_ERASEBKGND leaves the background alone.
    dc->FillSolidRect(&r, bk);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    // The answer decides whether the parent is asked about single items and told when all painting
    // is done.
    const LRESULT pre = CustomDraw(h, CDDS_PREPAINT, hdc, r, nullptr, 0, nullptr, nullptr);
    const bool focused = GetFocus() == h;
    // Without the focus, the selection shows only with TVS_SHOWSELALWAYS, and then in the button
    // face colour with normal text.
    const bool showSel = focused || (GetWindowLongStyle(h) & TVS_SHOWSELALWAYS);
    const bool buttons = (GetWindowLongStyle(h) & TVS_HASBUTTONS) != 0;
    const bool lines = (GetWindowLongStyle(h) & TVS_HASLINES) != 0;
    const auto rows = Rows(d);
    for (int row = d->top; row < (int)rows.size(); ++row) {
        UiTreeNode* n = rows[(size_t)row];
        const RECT t = TextRect(h, d, n, row);
        // Rows are in order from the top, so the first one below the client area ends the loop. A
        // partly visible last row is still painted.
        if (t.top >= r.bottom)
            break;
        const bool sel = showSel && (n->state & TVIS_SELECTED);
        COLORREF text = sel && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink;
        COLORREF back = sel ? (focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE)) : bk;
        RECT full{0, t.top, r.right, t.bottom};
        LRESULT itemResult = CDRF_DODEFAULT;
        if (pre & CDRF_NOTIFYITEMDRAW)
            itemResult = CustomDraw(h, CDDS_ITEMPREPAINT, hdc, full, n, Level(n), &text, &back);
        // With CDRF_SKIPDEFAULT the parent has drawn the row itself, lines, button and label
        // included.
        if (!(itemResult & CDRF_SKIPDEFAULT)) {
            const int mid = (t.top + t.bottom) / 2;
            // The middle of the button column: with the label at 40 and indent 19 this is 40 - 9 -
            // 2 = 29.
            const int bx = t.left - d->indent / 2 - 2;
            if (lines && (Level(n) > 0 || RootLines(h)))
                for (int x = bx; x < t.left - 2; x += 2)
                    dc->SetPixel(x, mid, GetSysColor(COLOR_BTNSHADOW));
            if (buttons && (!n->kids.empty() || n->children) && (Level(n) > 0 || RootLines(h))) {
                // A box of 9 by 9 pixels around (bx, mid). It is filled after the dotted line was
                // drawn, so the line does not run through the sign.
                RECT box{bx - 4, mid - 4, bx + 5, mid + 5};
                dc->FillSolidRect(&box, bk);
                dc->Draw3dRect(&box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
                // The horizontal stroke makes a minus; a collapsed item gets the vertical one as
                // well, which makes it a plus.
                dc->FillSolidRect(bx - 2, mid, 5, 1, ink);
                if (!Expanded(n))
                    dc->FillSolidRect(bx, mid - 2, 1, 5, ink);
            }
            // The label being edited is left out, as the edit window stands in its place.
            if (n != d->editing) {
                RECT label = t;
                if (sel || back != bk)
                    dc->FillSolidRect(&label, back);
                // Transparent, so that the label colour filled just before stays visible behind
                // the letters.
                dc->SetBkMode(TRANSPARENT);
                dc->SetTextColor(text);
                RECT inner{t.left + 3, t.top, t.right, t.bottom};
                dc->DrawText(n->text.c_str(), (int)n->text.size(), &inner, DT_SINGLELINE | DT_VCENTER);
                if (sel && focused)
                    dc->DrawFocusRect(&label);
            }
        }
        if (itemResult & CDRF_NOTIFYPOSTPAINT)
            CustomDraw(h, CDDS_ITEMPOSTPAINT, hdc, full, n, Level(n), &text, &back);
    }
    // Painted after the rows, because full-width rows and long labels reach into its area.
    if (InnerScrollBar::Needed((int)rows.size(), PageRows(h, d)))
        d->bar.Paint(dc, InnerScrollBar::Area(r), (int)rows.size(), PageRows(h, d), d->top);
    if (pre & CDRF_NOTIFYPOSTPAINT)
        CustomDraw(h, CDDS_POSTPAINT, hdc, r, nullptr, 0, nullptr, nullptr);
    if (old)
        dc->SelectObject(old);
    EndPaint(h, &ps);
}

// Finishes the label edit. The parent sees the typed text in TVN_ENDLABELEDIT, or a null text on
// cancel, and the item takes the text only if the answer is nonzero. Does nothing when no edit is
// in progress.
void EndEdit(HWND h, TreeData* d, bool cancel)
{
    if (!d->editing || !d->edit || !d->edit->m_hWnd)
        return;
    UiTreeNode* n = d->editing;
    CString text;
    d->edit->GetWindowText(text);
    const std::string typed = (const char*)text;
    NMTVDISPINFO info{};
    FillItem(n, info.item);
    info.item.pszText = cancel ? nullptr : const_cast<char*>(typed.c_str());
    info.item.mask = TVIF_TEXT | TVIF_HANDLE | TVIF_PARAM;
    // Cleared before the notification and before the window is destroyed: both can make the edit
    // lose the focus, and its WM_KILLFOCUS would otherwise end the same edit a second time.
    d->editing = nullptr;
    const LRESULT keep = uictl::Notify(h, TVN_ENDLABELEDIT, &info.hdr);
    // The handler may have deleted the item, so it is looked up again before the text is stored.
    if (!cancel && keep && d->live.count(n))
        n->text = typed;
    HWND edit = d->edit->m_hWnd;
    d->edit->DestroyWindow();
    (void)edit;
    InvalidateRect(h, nullptr, TRUE);
    if (IsWindow(h))
        SetFocus(h);
}

// Opens an edit over the item's label and answers its window, or null when the item is null, the
// edit cannot be created or the parent refuses. An edit in progress is ended first and its text
// offered to the parent.
HWND BeginEdit(HWND h, TreeData* d, UiTreeNode* n)
{
    if (!n)
        return nullptr;
    EndEdit(h, d, false);
    // Ending the previous edit notifies the parent, which may have deleted this item.
    if (!d->live.count(n))
        return nullptr;
    // Needed before the label is measured, since an item in a collapsed branch has no row.
    KeepVisible(h, d, n);
    const RECT t = TextRect(h, d, n, RowOf(d, n));
    RECT client;
    GetClientRect(h, &client);
    // The edit exists before the parent is asked, so the parent can limit it.
    d->edit = std::make_unique<LabelEdit>();
    d->edit->tree = h;
    // At least 40 pixels wider than the label, and otherwise up to 160 wide as far as the client
    // area allows. A label from 40 to 90 in a client 300 wide gives a right edge of max(130,
    // min(300, 200)) = 200.
    RECT at{t.left, t.top, std::max<LONG>(t.right + 40, std::min<LONG>(client.right, t.left + 160)), t.bottom};
    // Created without WS_VISIBLE, so nothing flashes up if the parent refuses.
    if (!d->edit->Create(WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, at, CWnd::FromHandle(h), kEditId))
        return nullptr;
    SendMessageA(d->edit->m_hWnd, WM_SETFONT, (WPARAM)uictl::FontOf(h), FALSE);
    d->edit->SetWindowText(n->text.c_str());
    // Set before the notification, so that TVM_GETEDITCONTROL already answers the edit inside the
    // handler.
    d->editing = n;
    NMTVDISPINFO info{};
    FillItem(n, info.item);
    // Besides a refusal, the handler may have deleted the item or ended the edit; in all these
    // cases the edit window is taken down again.
    if (uictl::Notify(h, TVN_BEGINLABELEDIT, &info.hdr) || !d->live.count(n) || d->editing != n) {
        d->editing = nullptr;
        if (d->edit && d->edit->m_hWnd)
            d->edit->DestroyWindow();
        return nullptr;
    }
    d->edit->ShowWindow(SW_SHOW);
    d->edit->SetSel(0, -1);
    d->edit->SetFocus();
    InvalidateRect(h, nullptr, TRUE);
    return d->edit->m_hWnd;
}

// Return and Escape end the edit from inside the edit's own procedure. EndEdit destroys the window
// but not this object, and the code returns right after it without passing the key on.
LRESULT LabelEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND owner = tree;
    switch (message) {
    case WM_GETDLGCODE:
        // In a dialog, Return and Escape would otherwise go to the default and cancel buttons.
        return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
            if (TreeData* d = Data(owner))
                EndEdit(owner, d, wParam == VK_ESCAPE);
            return 0;
        }
        break;
    // The same two keys also arrive as characters and are swallowed here, so the edit does not
    // process them.
    case WM_CHAR:
        if (wParam == '\r' || wParam == 27)
            return 0;
        break;
    case WM_KILLFOCUS: {
        const LRESULT r = CEdit::WindowProc(message, wParam, lParam);
        // Runs after the base class has handled the loss of focus. The tests leave out an edit
        // that is already ending and one that is no longer the current edit.
        if (TreeData* d = Data(owner))
            if (d->editing && d->edit.get() == this)
                EndEdit(owner, d, false);
        return r;
    }
    }
    return CEdit::WindowProc(message, wParam, lParam);
}

}  // namespace

// The window procedure of the tree. Messages that arrive while the window has no TreeData are
// answered with 0; those not handled here go to DefWindowProcA.
LRESULT UiTreeViewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    TreeData* d = Data(h);
    if (!d)
        return 0;
    switch (m) {
    case WM_PAINT:
        Paint(h, d);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case TVM_INSERTITEM:
        return reinterpret_cast<LRESULT>(Insert(h, d, reinterpret_cast<const TVINSERTSTRUCT*>(l)));
    case TVM_DELETEITEM: {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(l);
        if (item == TVI_ROOT || !item) {
            // The edit is cancelled before its item goes, so the typed text is not stored.
            EndEdit(h, d, true);
            while (!d->root.kids.empty())
                DeleteNode(h, d, d->root.kids.back());
            d->top = 0;
        } else if (UiTreeNode* n = Node(d, item)) {
            if (d->editing == n)
                EndEdit(h, d, true);
            DeleteNode(h, d, n);
            d->top = std::clamp(d->top, 0, std::max(0, (int)Rows(d).size() - 1));
        } else {
            return FALSE;
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TVM_GETCOUNT:
        return (LRESULT)d->live.size();
    case TVM_GETNEXTITEM: {
        HTREEITEM item = reinterpret_cast<HTREEITEM>(l);
        UiTreeNode* n = Node(d, item);
        // Only these codes work without an item. A stale handle with TVGN_CHILD must fail here,
        // because NextItem would take the null node for the root and answer the first top-level
        // item.
        if (!n && w != TVGN_ROOT && w != TVGN_CARET && w != TVGN_FIRSTVISIBLE && !(w == TVGN_CHILD && (!item || item == TVI_ROOT)))
            return 0;
        return reinterpret_cast<LRESULT>(NextItem(d, n, (UINT)w));
    }
    case TVM_SELECTITEM: {
        UiTreeNode* n = Node(d, reinterpret_cast<HTREEITEM>(l));
        if (w == TVGN_CARET)
            return SelectCaret(h, d, n, TVC_UNKNOWN);
        if (w == TVGN_FIRSTVISIBLE && n) {
            // Opens the ancestors so that the item has a row, which then becomes the first one.
            KeepVisible(h, d, n);
            d->top = RowOf(d, n);
            InvalidateRect(h, nullptr, TRUE);
            return TRUE;
        }
        return w == TVGN_DROPHILITE;
    }
    case TVM_EXPAND:
        return ExpandNode(h, d, Node(d, reinterpret_cast<HTREEITEM>(l)), (UINT)w);
    case TVM_GETITEM:
    case TVM_SETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(l);
        UiTreeNode* n = item ? Node(d, item->hItem) : nullptr;
        if (!n)
            return FALSE;
        if (m == TVM_GETITEM) {
            if (item->mask & TVIF_TEXT)
                uictl::CopyText(n->text, item->pszText, item->cchTextMax);
            if (item->mask & TVIF_PARAM)
                item->lParam = n->param;
            // An empty stateMask asks for all bits.
            if (item->mask & TVIF_STATE)
                item->state = n->state & (item->stateMask ? item->stateMask : 0xFFFFFFFFu);
            if (item->mask & TVIF_IMAGE)
                item->iImage = n->image;
            if (item->mask & TVIF_SELECTEDIMAGE)
                item->iSelectedImage = n->selectedImage;
            // Real children count before the hint given at insertion.
            if (item->mask & TVIF_CHILDREN)
                item->cChildren = n->kids.empty() ? n->children : 1;
            return TRUE;
        }
        if ((item->mask & TVIF_TEXT) && item->pszText)
            n->text = item->pszText;
        if (item->mask & TVIF_PARAM)
            n->param = item->lParam;
        if (item->mask & TVIF_IMAGE)
            n->image = item->iImage;
        if (item->mask & TVIF_SELECTEDIMAGE)
            n->selectedImage = item->iSelectedImage;
        if (item->mask & TVIF_CHILDREN)
            n->children = item->cChildren;
        if (item->mask & TVIF_STATE) {
            // Selection and expansion go through their own paths so the parent hears of them.
            const UINT mask = item->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);
            // Bits inside the mask come from the caller, the others stay: state 1100, mask 0110
            // and new bits 0010 give 1010. The selected bit was taken out of the mask and cannot
            // be changed here.
            n->state = (n->state & ~mask) | (item->state & mask);
            if (item->stateMask & TVIS_EXPANDED)
                n->state = (item->state & TVIS_EXPANDED) ? (n->state | TVIS_EXPANDED) : (n->state & ~TVIS_EXPANDED);
        }
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(l);
        if (!rect)
            return FALSE;
        // The caller passes the handle in the first bytes of the rectangle, so it has to be read
        // before the rectangle is written.
        UiTreeNode* n = Node(d, *reinterpret_cast<HTREEITEM*>(l));
        const int row = n ? RowOf(d, n) : -1;
        // An item in a collapsed branch has no row and so no rectangle.
        if (row < 0)
            return FALSE;
        const RECT t = TextRect(h, d, n, row);
        if (w) {
            *rect = t;
        } else {
            RECT client;
            GetClientRect(h, &client);
            *rect = {0, t.top, client.right, t.bottom};
        }
        return TRUE;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(l);
        if (!info)
            return 0;
        info->hItem = Hit(h, d, info->pt, &info->flags);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
        UiTreeNode* n = Node(d, reinterpret_cast<HTREEITEM>(l));
        if (!n)
            return FALSE;
        KeepVisible(h, d, n);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TVM_EDITLABEL:
        return reinterpret_cast<LRESULT>(BeginEdit(h, d, Node(d, reinterpret_cast<HTREEITEM>(l))));
    case TVM_GETEDITCONTROL:
        // The edit object outlives its window, so editing decides whether there is a control to
        // answer.
        return d->editing && d->edit ? reinterpret_cast<LRESULT>(d->edit->m_hWnd) : 0;
    case TVM_ENDEDITLABELNOW:
        if (!d->editing)
            return FALSE;
        EndEdit(h, d, w != 0);
        return TRUE;
    case TVM_SETBKCOLOR: {
        const COLORREF old = d->bk;
        d->bk = (COLORREF)l;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TVM_GETBKCOLOR:
        return (LRESULT)d->bk;
    case TVM_SETTEXTCOLOR: {
        const COLORREF old = d->text;
        d->text = (COLORREF)l;
        InvalidateRect(h, nullptr, TRUE);
        return (LRESULT)old;
    }
    case TVM_GETTEXTCOLOR:
        return (LRESULT)d->text;
    case TVM_GETINDENT:
        return d->indent;
    case TVM_SETINDENT:
        d->indent = std::clamp((int)w, 4, 100);
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case TVM_SETITEMHEIGHT: {
        const int old = d->itemHeight;
        // Zero and negative heights are ignored and larger ones end at 200. The height must stay
        // positive, as Hit and PageRows divide by it.
        if ((int)(short)w > 0)
            d->itemHeight = std::min(200, (int)(short)w);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return d->itemHeight;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The later tests for a double click use the message as changed here.
        m = uictl::ClickMessage(h, m, l);
        {
            RECT client;
            GetClientRect(h, &client);
            const int total = (int)Rows(d).size(), page = PageRows(h, d);
            // The scroll bar lies over the rows, so it is tested before them.
            if (InnerScrollBar::Needed(total, page) && GET_X_LPARAM(l) >= client.right - InnerScrollBar::kWidth) {
                SetFocus(h);
                d->top = std::clamp(d->bar.Press(h, InnerScrollBar::Area(client), GET_Y_LPARAM(l), total, page, d->top), 0,
                                    total - page);
                InvalidateRect(h, nullptr, TRUE);
                return 0;
            }
        }
        UINT flags = 0;
        UiTreeNode* n = Hit(h, d, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}, &flags);
        if (d->editing)
            EndEdit(h, d, false);
        SetFocus(h);
        if (m == WM_LBUTTONDBLCLK) {
            // A nonzero answer from the parent suppresses the default of opening or closing the
            // item.
            if (!uictl::Notify(h, NM_DBLCLK) && n && (flags & TVHT_ONITEM))
                ExpandNode(h, d, n, TVE_TOGGLE);
            return 0;
        }
        // A click on the button opens or closes the branch and leaves the caret alone, unless the
        // caret was inside the collapsed branch.
        if (n && (flags & TVHT_ONITEMBUTTON)) {
            ExpandNode(h, d, n, TVE_TOGGLE);
            return 0;
        }
        // Noted before SelectCaret moves the caret; afterwards the first click on an item would
        // look like a second one and start an edit.
        const bool wasCaret = n && n == d->caret;
        if (n && (flags & TVHT_ONITEM))
            SelectCaret(h, d, n, TVC_BYMOUSE);
        if (uictl::Notify(h, NM_CLICK))
            return 0;
        // A second click on the selected label starts an edit, as with F2.
        if (wasCaret && (flags & TVHT_ONITEMLABEL) && (GetWindowLongStyle(h) & TVS_EDITLABELS))
            BeginEdit(h, d, n);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->bar.dragging) {
            RECT client;
            GetClientRect(h, &client);
            const int total = (int)Rows(d).size(), page = PageRows(h, d);
            // The item count can change during a drag, so total - page may be negative here and is
            // held at 0.
            d->top = std::clamp(d->bar.Drag(InnerScrollBar::Area(client), GET_Y_LPARAM(l), total, page), 0, std::max(0, total - page));
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        d->bar.Release();
        return 0;
    case WM_RBUTTONDOWN:
        SetFocus(h);
        return 0;
    case WM_RBUTTONUP:
        // The parent decides what a right click selects (NM_RCLICK); its
        // answer 0 lets a context menu follow.
        if (!uictl::Notify(h, NM_RCLICK)) {
            POINT pt{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
            // WM_CONTEXTMENU carries screen coordinates, while the mouse message came in client
            // coordinates.
            ClientToScreen(h, &pt);
            SendMessageA(h, WM_CONTEXTMENU, (WPARAM)h, MAKELPARAM(pt.x, pt.y));
        }
        return 0;
    case WM_CONTEXTMENU:
        if (HWND parent = GetParent(h))
            return SendMessageA(parent, WM_CONTEXTMENU, w, l);
        return 0;
    case WM_VSCROLL: {
        // The cases below may overshoot freely; the single clamp after them brings top back into
        // range. With 40 rows and 10 to a page, SB_BOTTOM sets 40 and ends at 30.
        const int rows = (int)Rows(d).size(), page = PageRows(h, d);
        switch (LOWORD(w)) {
        case SB_LINEUP: --d->top; break;
        case SB_LINEDOWN: ++d->top; break;
        case SB_PAGEUP: d->top -= page; break;
        case SB_PAGEDOWN: d->top += page; break;
        case SB_TOP: d->top = 0; break;
        case SB_BOTTOM: d->top = rows; break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: d->top = (short)HIWORD(w); break;
        }
        d->top = std::clamp(d->top, 0, std::max(0, rows - page));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        const int rows = (int)Rows(d).size();
        // One notch of the wheel moves three rows: from top 10, a delta of -240 gives 10 + 2 * 3 =
        // 16, if there are enough rows.
        d->top = std::clamp(d->top - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3, 0, std::max(0, rows - PageRows(h, d)));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    }
    case WM_KEYDOWN: {
        NMHDR nm{};
        struct {
            NMHDR hdr;
            WORD wVKey;
            UINT flags;
        } key{nm, (WORD)w, 0};
        // Sent before the rows and the caret are read, because the handler may change the tree.
        uictl::Notify(h, TVN_KEYDOWN, &key.hdr);
        const auto rows = Rows(d);
        if (rows.empty())
            return 0;
        UiTreeNode* c = d->caret;
        // Stays -1 without a caret. Down then leads to row 0, as do Up and Page Up, while Page
        // Down with 5 rows to a page leads to row 4.
        const int row = c ? RowOf(d, c) : -1;
        UiTreeNode* next = nullptr;
        switch (w) {
        case VK_UP: next = row > 0 ? rows[(size_t)row - 1] : rows.front(); break;
        case VK_DOWN: next = row + 1 < (int)rows.size() ? rows[(size_t)row + 1] : rows.back(); break;
        case VK_HOME: next = rows.front(); break;
        case VK_END: next = rows.back(); break;
        case VK_PRIOR: next = rows[(size_t)std::max(0, row - PageRows(h, d))]; break;
        case VK_NEXT: next = rows[(size_t)std::min((int)rows.size() - 1, row + PageRows(h, d))]; break;
        case VK_LEFT:
            // Left first closes an open item and only then climbs to its parent; top-level items
            // stay where they are.
            if (c && Expanded(c))
                ExpandNode(h, d, c, TVE_COLLAPSE);
            else if (c && c->parent != &d->root)
                next = c->parent;
            break;
        case VK_RIGHT:
            // The children hint is enough to expand, which lets the parent add the children when
            // asked. On an open item, Right steps to the first child.
            if (c && !Expanded(c) && (!c->kids.empty() || c->children))
                ExpandNode(h, d, c, TVE_EXPAND);
            else if (c && !c->kids.empty())
                next = c->kids.front();
            break;
        case VK_F2:
            if (c && (GetWindowLongStyle(h) & TVS_EDITLABELS))
                BeginEdit(h, d, c);
            return 0;
        }
        if (next)
            SelectCaret(h, d, next, TVC_BYKEYBOARD);
        return 0;
    }
    case WM_CHAR:
        // Typing selects the next item that starts with the letter.
        if (w > ' ' && d->caret) {
            const auto rows = Rows(d);
            const int row = RowOf(d, d->caret);
            // Starts below the caret and wraps around, with the caret's own row last: with 5 rows
            // and the caret on row 3 the order is 4, 0, 1, 2, 3. Case is ignored.
            for (size_t k = 1; k <= rows.size(); ++k) {
                UiTreeNode* n = rows[(row + k) % rows.size()];
                if (!n->text.empty() && toupper((unsigned char)n->text[0]) == toupper((int)w)) {
                    SelectCaret(h, d, n, TVC_BYKEYBOARD);
                    break;
                }
            }
        }
        return 0;
    // The colours of the selection depend on the focus, so both changes need a repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_DESTROY:
        if (d->edit && d->edit->m_hWnd) {
            // Cleared first, so that the edit's WM_KILLFOCUS does not send TVN_ENDLABELEDIT from a
            // tree that is going away. The typed text is dropped.
            d->editing = nullptr;
            d->edit->DestroyWindow();
        }
        break;
    }
    return DefWindowProcA(h, m, w, l);
}

// Create asks for the window class by name, so the classes are registered beforehand.
CTreeCtrl::CTreeCtrl() { uictl::RegisterClasses(); }

BOOL CTreeCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SysTreeView32", "", style, rect, parent, id);
}
HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* insert)
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_INSERTITEM, 0, (LPARAM)insert));
}
HTREEITEM CTreeCtrl::InsertItem(const char* text, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
}
HTREEITEM CTreeCtrl::InsertItem(const char* text, int image, int selectedImage, HTREEITEM parent, HTREEITEM after)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, image, selectedImage, 0, 0, 0, parent, after);
}
// The overloads above end here. The mask alone decides which arguments count, so the zeros they
// pass for unused ones have no effect.
HTREEITEM CTreeCtrl::InsertItem(UINT mask, const char* text, int image, int selectedImage, UINT state, UINT stateMask,
                                LPARAM param, HTREEITEM parent, HTREEITEM after)
{
    TVINSERTSTRUCT ins{};
    ins.hParent = parent;
    ins.hInsertAfter = after;
    ins.item.mask = mask;
    ins.item.pszText = const_cast<char*>(text);
    ins.item.iImage = image;
    ins.item.iSelectedImage = selectedImage;
    ins.item.state = state;
    ins.item.stateMask = stateMask;
    ins.item.lParam = param;
    return InsertItem(&ins);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM item) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)item); }
BOOL CTreeCtrl::DeleteAllItems() { return DeleteItem(TVI_ROOT); }
UINT CTreeCtrl::GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM item, UINT code) const
{
    return reinterpret_cast<HTREEITEM>(SendMessage(TVM_GETNEXTITEM, code, (LPARAM)item));
}
BOOL CTreeCtrl::Select(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_SELECTITEM, code, (LPARAM)item); }
BOOL CTreeCtrl::Expand(HTREEITEM item, UINT code) { return (BOOL)SendMessage(TVM_EXPAND, code, (LPARAM)item); }
BOOL CTreeCtrl::GetItem(TVITEM* item) const { return (BOOL)SendMessage(TVM_GETITEM, 0, (LPARAM)item); }
BOOL CTreeCtrl::SetItem(TVITEM* item) { return (BOOL)SendMessage(TVM_SETITEM, 0, (LPARAM)item); }
// The buffer starts out empty, so an invalid handle gives an empty string. Its size limits the
// text that can come back.
CString CTreeCtrl::GetItemText(HTREEITEM item) const
{
    char buffer[1024];
    buffer[0] = 0;
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = buffer;
    it.cchTextMax = sizeof(buffer);
    GetItem(&it);
    return CString(buffer);
}
// A null text leaves the old one in place and still answers TRUE for a valid item.
BOOL CTreeCtrl::SetItemText(HTREEITEM item, const char* text)
{
    TVITEM it{};
    it.mask = TVIF_TEXT;
    it.hItem = item;
    it.pszText = const_cast<char*>(text);
    return SetItem(&it);
}
// Answers 0 for an invalid handle as well as for a stored 0.
uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const
{
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    return GetItem(&it) ? (uintptr_t)it.lParam : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data)
{
    TVITEM it{};
    it.mask = TVIF_PARAM;
    it.hItem = item;
    it.lParam = (LPARAM)data;
    return SetItem(&it);
}
UINT CTreeCtrl::GetItemState(HTREEITEM item, UINT mask) const
{
    TVITEM it{};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.stateMask = mask;
    // The message takes a mask of 0 as all bits; masking again here makes the result 0 in that
    // case.
    return GetItem(&it) ? it.state & mask : 0;
}
// Cannot select an item: TVM_SETITEM drops TVIS_SELECTED, so Select is the way to move the caret.
BOOL CTreeCtrl::SetItemState(HTREEITEM item, UINT state, UINT mask)
{
    TVITEM it{};
    it.mask = TVIF_STATE;
    it.hItem = item;
    it.state = state;
    it.stateMask = mask;
    return SetItem(&it);
}
// The handle travels to the control inside rect itself. On FALSE with a non-null rect, the first
// bytes hold the handle and not coordinates.
BOOL CTreeCtrl::GetItemRect(HTREEITEM item, RECT* rect, BOOL textOnly) const
{
    if (!rect)
        return FALSE;
    *reinterpret_cast<HTREEITEM*>(rect) = item;
    return (BOOL)SendMessage(TVM_GETITEMRECT, textOnly, (LPARAM)rect);
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const
{
    TVHITTESTINFO info{};
    info.pt = pt;
    HTREEITEM item = HitTest(&info);
    if (flags)
        *flags = info.flags;
    return item;
}
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* info) const { return reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, (LPARAM)info)); }
BOOL CTreeCtrl::EnsureVisible(HTREEITEM item) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)item); }
// Answers null when the edit did not start, for instance because the parent refused it.
CEdit* CTreeCtrl::EditLabel(HTREEITEM item)
{
    SendMessage(TVM_EDITLABEL, 0, (LPARAM)item);
    return GetEditControl();
}
// The edit belongs to the tree: callers must not delete it or keep the pointer, which the next
// label edit makes invalid.
CEdit* CTreeCtrl::GetEditControl() const
{
    HWND edit = reinterpret_cast<HWND>(SendMessage(TVM_GETEDITCONTROL));
    return edit ? static_cast<CEdit*>(CWnd::FromHandlePermanent(edit)) : nullptr;
}
// A nonzero cancel drops the typed text; otherwise the parent is asked whether to keep it. Answers
// FALSE when no edit is in progress.
BOOL CTreeCtrl::EndEditLabelNow(BOOL cancel) { return (BOOL)SendMessage(TVM_ENDEDITLABELNOW, cancel); }
// Answers the colour set before, which is -1 if none was; passing -1 returns to the system colour.
COLORREF CTreeCtrl::SetBkColor(COLORREF color) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, (LPARAM)color); }
COLORREF CTreeCtrl::GetBkColor() const { return (COLORREF)SendMessage(TVM_GETBKCOLOR); }
COLORREF CTreeCtrl::SetTextColor(COLORREF color) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, (LPARAM)color); }
COLORREF CTreeCtrl::GetTextColor() const { return (COLORREF)SendMessage(TVM_GETTEXTCOLOR); }
UINT CTreeCtrl::GetIndent() const { return (UINT)SendMessage(TVM_GETINDENT); }
void CTreeCtrl::SetIndent(UINT indent) { SendMessage(TVM_SETINDENT, indent); }
int CTreeCtrl::SetItemHeight(int height) { return (int)SendMessage(TVM_SETITEMHEIGHT, (WPARAM)height); }
int CTreeCtrl::GetItemHeight() const { return (int)SendMessage(TVM_GETITEMHEIGHT); }
