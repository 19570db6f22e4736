/*
 * Implements a report-style list that keeps its columns and rows in a per-window ListViewData,
 * paints itself and handles its own mouse and keys. UiListViewProc is the centre: CListCtrl
 * methods are thin wrappers that pack their arguments into LVM_ messages, and the procedure reads
 * or changes the data and invalidates the window so that the next WM_PAINT shows the result.
 * Painting and hit testing share the same geometry helpers, so clicks land on what is drawn. State
 * changes to existing rows go through SetState, which notifies the parent. The CListCtrl
 * constructor registers the window classes, which must happen before Create asks for one by name.
 */
#include "platform/ui/ListCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"
#include "platform/ui/InnerScrollBar.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {

constexpr int kHeaderHeight = 22;
constexpr int kRowHeight = 19;
// Reach in pixels on either side of a column edge: an edge at x = 100 can be grabbed from 96 to
// 104.
constexpr int kDividerGrab = 4;

// The defaults apply to whatever the mask of an LVM_INSERTCOLUMN leaves out.
struct Column {
    std::string text;
    int width = 80;
    int format = LVCFMT_LEFT;
};

// texts[c] belongs to columns[c]. Inserting or deleting a column therefore has to shift the texts
// of the rows as well.
struct Row {
    std::vector<std::string> texts;   // one per column; sub-items past the end are empty
    LPARAM param = 0;
    UINT state = 0;
    int image = -1;
};

struct ListViewData : UiControlData {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD exStyle = 0;
    // The two scroll positions use different units: top is the index of the first row shown,
    // hScroll is a distance in pixels.
    int top = 0;
    int hScroll = 0;
    // CLR_DEFAULT is resolved while painting: bk and text then take the system window colours, and
    // textBk draws no band at all.
    COLORREF bk = CLR_DEFAULT, text = CLR_DEFAULT, textBk = CLR_DEFAULT;
    int tracking = -1;      // the column whose divider is dragged
    // Mouse x and column width at the start of the drag. Each move works from these, not from the
    // previous move: with a start at x = 100 and width 80, a move to 130 gives 110.
    int trackStart = 0, trackWidth = 0;
    InnerScrollBar bar;
    InnerScrollBar hbar;    // across, when the columns are wider than the list
};

bool HasHeader(HWND h) { return !(GetWindowLongStyle(h) & LVS_NOCOLUMNHEADER); }
int HeaderHeight(HWND h) { return HasHeader(h) ? kHeaderHeight : 0; }
bool SingleSel(HWND h) { return (GetWindowLongStyle(h) & LVS_SINGLESEL) != 0; }

int ColumnsWidth(const ListViewData* d)
{
    int width = 0;
    for (const auto& c : d->columns)
        width += c.width;
    return width;
}

// Whether the columns need a bar across the bottom: wider than the client,
// less the vertical bar when the rows need one too.
bool NeedsHBar(HWND h, const ListViewData* d)
{
    RECT r;
    GetClientRect(h, &r);
    const int width = ColumnsWidth(d);
    // Works out the overflow itself instead of calling VisibleRows, which calls this function and
    // would recurse without end.
    const bool rowsOverflow = (int)d->rows.size() * kRowHeight > r.bottom - HeaderHeight(h);
    // Columns exactly as wide as the client fit while the rows fit too. Once the rows overflow,
    // the vertical bar takes its share and the bottom bar is needed.
    return width > r.right || (rowsOverflow && width > r.right - InnerScrollBar::kWidth);
}

int VisibleRows(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    const ListViewData* d = uictl::DataOf<ListViewData>(h);
    const int across = d && NeedsHBar(h, d) ? InnerScrollBar::kWidth : 0;
    // Counts whole rows only: a client 200 high with a header and no bottom bar gives (200 - 22) /
    // 19 = 9, with 7 pixels over. The minimum of 1 keeps paging and scrolling moving in a very low
    // window.
    return std::max(1, ((int)r.bottom - HeaderHeight(h) - across) / kRowHeight);
}

// The width the columns show in, and the bar across the bottom.
int VisibleWidth(HWND h, const ListViewData* d)
{
    RECT r;
    GetClientRect(h, &r);
    // VisibleRows has already allowed for the bottom bar, so a vertical bar that is needed only
    // because of the bottom one is counted here.
    return std::max<int>(1, r.right - (InnerScrollBar::Needed((int)d->rows.size(), VisibleRows(h)) ? InnerScrollBar::kWidth : 0));
}

RECT HBarArea(HWND h, const ListViewData* d)
{
    RECT r;
    GetClientRect(h, &r);
    // Ends at VisibleWidth, which leaves the corner square free when both bars are present.
    return RECT{0, r.bottom - InnerScrollBar::kWidth, VisibleWidth(h, d), r.bottom};
}

RECT VBarArea(HWND h, const ListViewData* d)
{
    RECT r;
    GetClientRect(h, &r);
    return RECT{r.right - InnerScrollBar::kWidth, HeaderHeight(h), r.right,
                r.bottom - (NeedsHBar(h, d) ? InnerScrollBar::kWidth : 0)};
}

// Keeps the offset between 0 and the part of the columns that does not fit. Columns 500 wide in a
// visible width of 380 allow 0 to 120; columns that fit force it to 0.
void ClampAcross(HWND h, ListViewData* d)
{
    d->hScroll = std::clamp(d->hScroll, 0, std::max(0, ColumnsWidth(d) - VisibleWidth(h, d)));
}

// Gives the left edge in client coordinates, so it is negative for columns scrolled off. With
// widths 80 and 120 and hScroll 30, columns 0 and 1 start at -30 and 50. Passing the column count
// gives the right edge of the last column, here 170, and callers rely on that.
int ColumnLeft(const ListViewData* d, int column)
{
    int x = -d->hScroll;
    for (int c = 0; c < column && c < (int)d->columns.size(); ++c)
        x += d->columns[(size_t)c].width;
    return x;
}

// Grows the row on demand, so even a read can lengthen texts: asking a one-text row for sub-item 3
// leaves it with four. The index must not be negative, which the message handlers check first. The
// reference lasts only until texts is resized again.
std::string& Text(Row& row, int sub)
{
    if ((int)row.texts.size() <= sub)
        row.texts.resize((size_t)sub + 1);
    return row.texts[(size_t)sub];
}

void NotifyItem(HWND h, UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, LPARAM param)
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = param;
    // hdr is the first member of NMLISTVIEW, so the receiver can cast the header pointer back to
    // reach the other fields.
    uictl::Notify(h, code, &nm.hdr);
}

// Changes the state bits of one row and tells the parent when they moved.
void SetState(HWND h, ListViewData* d, int item, UINT state, UINT mask)
{
    Row& row = d->rows[(size_t)item];
    const UINT old = row.state;
    // Only bits inside the mask change. A row that is selected and focused, given state 0 and mask
    // LVIS_SELECTED, stays focused. The item index is not checked here; callers pass a valid one.
    row.state = (row.state & ~mask) | (state & mask);
    // A request that changes nothing causes neither a repaint nor a notification.
    if (row.state != old) {
        InvalidateRect(h, nullptr, TRUE);
        NotifyItem(h, LVN_ITEMCHANGED, item, 0, row.state, old, LVIF_STATE, row.param);
    }
}

// Clears the other rows before setting the new one, so the parent hears of the deselections first.
// An item of -1 leaves no row selected or focused.
void SelectOnly(HWND h, ListViewData* d, int item)
{
    for (int i = 0; i < (int)d->rows.size(); ++i)
        if (i != item && (d->rows[(size_t)i].state & (LVIS_SELECTED | LVIS_FOCUSED)))
            SetState(h, d, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (item >= 0)
        SetState(h, d, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Scrolls by the least amount that brings the item in. With nine rows visible and top at 0, item
// 12 moves top to 4 and becomes the last row shown.
void KeepVisible(HWND h, ListViewData* d, int item)
{
    const int rows = VisibleRows(h);
    if (item < d->top)
        d->top = item;
    else if (item >= d->top + rows)
        d->top = item - rows + 1;
    // Stops at the last full page: 20 rows with nine visible allow top to reach 11. A list that
    // fits goes back to 0.
    d->top = std::clamp(d->top, 0, std::max(0, (int)d->rows.size() - rows));
}

// Returns -1 for the header and for the space below the last row. With a header and top at 5, y =
// 60 gives 5 + 38 / 19 = 7. The scroll bars are not considered, so the click code tests for them
// before calling this.
int HitRow(HWND h, ListViewData* d, int y)
{
    if (y < HeaderHeight(h))
        return -1;
    const int i = d->top + (y - HeaderHeight(h)) / kRowHeight;
    return i >= 0 && i < (int)d->rows.size() ? i : -1;
}

// The left edge belongs to the column and the right edge to the next one, so a column of width 0
// is not hit. Space right of the last column gives -1.
int HitColumn(const ListViewData* d, int x)
{
    for (int c = 0; c < (int)d->columns.size(); ++c)
        if (x >= ColumnLeft(d, c) && x < ColumnLeft(d, c + 1))
            return c;
    return -1;
}

// The column whose right edge is under x, for a divider drag.
int HitDivider(const ListViewData* d, int x)
{
    // Searches from the left, so when two edges are both within reach the leftmost column wins.
    for (int c = 0; c < (int)d->columns.size(); ++c)
        if (std::abs(x - ColumnLeft(d, c + 1)) <= kDividerGrab)
            return c;
    return -1;
}

UINT DrawFormat(int format)
{
    // The low two bits of the format hold the alignment; the mask keeps any other LVCFMT_ flags
    // from disturbing the comparison.
    const UINT align = (format & 3) == LVCFMT_RIGHT ? DT_RIGHT : (format & 3) == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    return align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
}

// Draws in layers, back to front: background, row bands and texts, grid, scroll bars, header. The
// bars come after the rows because cells can extend beneath them.
void Paint(HWND h, ListViewData* d)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(h, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    RECT r;
    GetClientRect(h, &r);
    // Fills the whole client, because WM_ERASEBKGND is answered without erasing anything.
    dc->FillSolidRect(&r, d->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : d->bk);
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(h));
    dc->SetBkMode(TRANSPARENT);
    const bool full = (d->exStyle & LVS_EX_FULLROWSELECT) != 0;
    const bool focused = GetFocus() == h;
    // Without focus the selection is hidden unless LVS_SHOWSELALWAYS is set, and it is then drawn
    // in the button face colour instead of the highlight colour.
    const bool showSel = focused || (GetWindowLongStyle(h) & LVS_SHOWSELALWAYS);
    const int head = HeaderHeight(h);
    const int totalRight = ColumnLeft(d, (int)d->columns.size());
    for (int i = d->top; i < (int)d->rows.size(); ++i) {
        const int y = head + (i - d->top) * kRowHeight;
        // Tests the top of the row, so a last row that is only partly visible is still drawn.
        if (y >= r.bottom)
            break;
        Row& row = d->rows[(size_t)i];
        const bool sel = showSel && (row.state & LVIS_SELECTED);
        const COLORREF selBack = focused ? GetSysColor(COLOR_HIGHLIGHT) : GetSysColor(COLOR_BTNFACE);
        // In full-row mode the selection covers all columns and replaces the text background band.
        // Otherwise that band is drawn first and only the first cell is highlighted over it.
        if (sel && full) {
            RECT band{ColumnLeft(d, 0), y, totalRight, y + kRowHeight};
            dc->FillSolidRect(&band, selBack);
        } else if (d->textBk != CLR_DEFAULT && d->textBk != CLR_NONE) {
            RECT band{ColumnLeft(d, 0), y, totalRight, y + kRowHeight};
            dc->FillSolidRect(&band, d->textBk);
        }
        for (int c = 0; c < (int)d->columns.size(); ++c) {
            RECT cell{ColumnLeft(d, c), y, ColumnLeft(d, c + 1), y + kRowHeight};
            // May lengthen the row for columns it has no text for, which is why row is not const.
            const std::string& t = Text(row, c);
            if (sel && !full && c == 0) {
                RECT label = cell;
                dc->FillSolidRect(&label, selBack);
            }
            const bool inverted = sel && focused && (full || c == 0);
            dc->SetTextColor(inverted ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                      : d->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : d->text);
            RECT inner{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
            dc->DrawText(t.c_str(), (int)t.size(), &inner, DrawFormat(d->columns[(size_t)c].format));
        }
    }
    if (d->exStyle & LVS_EX_GRIDLINES) {
        const COLORREF grid = RGB(218, 218, 218);
        // Each line lies on the bottom pixel of a row, the first at 22 + 19 - 1 = 40 with a
        // header. The lines continue below the last row to the bottom of the client.
        for (int y = head + kRowHeight - 1; y < r.bottom; y += kRowHeight)
            dc->FillSolidRect(0, y, std::max<int>(r.right, totalRight), 1, grid);
        // Runs from 1 up to and including the count, to put a line on the last pixel of each
        // column.
        for (int c = 1; c <= (int)d->columns.size(); ++c)
            dc->FillSolidRect(ColumnLeft(d, c) - 1, head, 1, r.bottom - head, grid);
    }
    if (InnerScrollBar::Needed((int)d->rows.size(), VisibleRows(h)))
        d->bar.Paint(dc, VBarArea(h, d), (int)d->rows.size(), VisibleRows(h), d->top);
    if (NeedsHBar(h, d)) {
        ClampAcross(h, d);
        d->hbar.horizontal = true;
        d->hbar.Paint(dc, HBarArea(h, d), ColumnsWidth(d), VisibleWidth(h, d), d->hScroll);
        // With both bars shown, neither covers the square where they would meet, so it is filled
        // separately.
        if (InnerScrollBar::Needed((int)d->rows.size(), VisibleRows(h))) {
            RECT corner{r.right - InnerScrollBar::kWidth, r.bottom - InnerScrollBar::kWidth, r.right, r.bottom};
            dc->FillSolidRect(&corner, GetSysColor(COLOR_BTNFACE));
        }
    }
    if (head) {
        RECT bar{0, 0, r.right, head};
        dc->FillSolidRect(&bar, GetSysColor(COLOR_BTNFACE));
        dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        for (int c = 0; c < (int)d->columns.size(); ++c) {
            RECT cell{ColumnLeft(d, c), 0, ColumnLeft(d, c + 1), head};
            // A column of width 0 has no header cell to draw, and an empty rectangle would still
            // be given an edge.
            if (cell.right <= cell.left)
                continue;
            RECT edge = cell;
            dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
            RECT inner{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
            const std::string& t = d->columns[(size_t)c].text;
            dc->DrawText(t.c_str(), (int)t.size(), &inner, DrawFormat(d->columns[(size_t)c].format));
        }
    }
    // The previous font has to be back in the device context before EndPaint releases it.
    if (old)
        dc->SelectObject(old);
    EndPaint(h, &ps);
}

// Asks the owner (through the list's own object first, as a header's
// notifications reach the list) whether a column may be resized.
bool MayTrack(HWND h, int column, int width)
{
    NMHEADER nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = 0;
    nm.hdr.code = HDN_BEGINTRACK;
    nm.iItem = column;
    nm.cxy = width;
    // A nonzero answer refuses the drag, and the parent is then not asked. If no handler steps in,
    // UiListViewProc answers WM_NOTIFY with 0 and the question goes on to the parent.
    if (SendMessageA(h, WM_NOTIFY, 0, (LPARAM)&nm))
        return false;
    return !uictl::Notify(h, HDN_BEGINTRACK, &nm.hdr);
}

// Returns the index actually used, which can differ from the one asked for: iItem 99 in a list of
// three rows appends at 3. A null item gives -1.
int InsertItem(HWND h, ListViewData* d, const LVITEM* item)
{
    if (!item)
        return -1;
    const int at = std::clamp(item->iItem, 0, (int)d->rows.size());
    Row row;
    // Keeps at least one text, so that texts[0] below exists even before any column has been
    // added.
    row.texts.resize(std::max<size_t>(1, d->columns.size()));
    if ((item->mask & LVIF_TEXT) && item->pszText)
        row.texts[0] = item->pszText;
    if (item->mask & LVIF_PARAM)
        row.param = item->lParam;
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    // Written directly rather than through SetState, so a row inserted with a state sends no
    // LVN_ITEMCHANGED.
    if (item->mask & LVIF_STATE)
        row.state = item->state & item->stateMask;
    d->rows.insert(d->rows.begin() + at, row);
    InvalidateRect(h, nullptr, TRUE);
    return at;
}

// Fills only the fields named in the mask and leaves the others as the caller had them. For
// LVIF_TEXT the caller supplies the buffer and its size.
BOOL GetItem(ListViewData* d, LVITEM* item)
{
    if (!item || item->iItem < 0 || item->iItem >= (int)d->rows.size() || item->iSubItem < 0)
        return FALSE;
    Row& row = d->rows[(size_t)item->iItem];
    if (item->mask & LVIF_TEXT)
        uictl::CopyText(Text(row, item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_PARAM)
        item->lParam = row.param;
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    return TRUE;
}

BOOL SetItem(HWND h, ListViewData* d, const LVITEM* item)
{
    if (!item || item->iItem < 0 || item->iItem >= (int)d->rows.size() || item->iSubItem < 0)
        return FALSE;
    Row& row = d->rows[(size_t)item->iItem];
    if (item->mask & LVIF_TEXT)
        Text(row, item->iSubItem) = item->pszText ? item->pszText : "";
    if (item->mask & LVIF_PARAM)
        row.param = item->lParam;
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    // Comes after the other fields, so that the LVN_ITEMCHANGED it may send already carries the
    // new param.
    if (item->mask & LVIF_STATE)
        SetState(h, d, item->iItem, item->state, item->stateMask);
    InvalidateRect(h, nullptr, TRUE);
    return TRUE;
}

}  // namespace

LRESULT UiListViewProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    ListViewData* d = uictl::DataOf<ListViewData>(h);
    if (!d)
        return 0;
    // Taken once on entry. A case that adds or removes rows must ask d->rows.size() again
    // afterwards, as LVM_DELETEITEM does.
    const int count = (int)d->rows.size();
    auto valid = [&](int i) { return i >= 0 && i < count; };
    switch (m) {
    case WM_PAINT:
        Paint(h, d);
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased; Paint covers the whole client itself, which avoids
        // flicker.
        return 1;
    case WM_NOTIFY:
        return 0;   // a header notification nobody refused
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = d->exStyle;
        // A mask of 0 means all bits, so the message then replaces the whole style.
        // SetExtendedStyle relies on this. With a mask, only those bits change: style 0x21, mask
        // 0x20 and value 0 leave 0x01.
        const DWORD mask = w ? (DWORD)w : 0xFFFFFFFFu;
        d->exStyle = (d->exStyle & ~mask) | ((DWORD)l & mask);
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return d->exStyle;
    case LVM_INSERTCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(l);
        if (!c)
            return -1;
        const int at = std::clamp((int)w, 0, (int)d->columns.size());
        Column col;
        if ((c->mask & LVCF_TEXT) && c->pszText)
            col.text = c->pszText;
        if (c->mask & LVCF_WIDTH)
            col.width = std::max(0, c->cx);
        if (c->mask & LVCF_FMT)
            col.format = c->fmt;
        d->columns.insert(d->columns.begin() + at, col);
        // Moves existing texts along with their columns: inserting at 1 turns {a, b} into {a,
        // empty, b}. Rows that end before the new column need nothing, since missing texts read as
        // empty.
        for (Row& row : d->rows)
            if ((int)row.texts.size() > at)
                row.texts.insert(row.texts.begin() + at, std::string());
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case LVM_DELETECOLUMN: {
        const int c = (int)w;
        if (c < 0 || c >= (int)d->columns.size())
            return FALSE;
        d->columns.erase(d->columns.begin() + c);
        // The reverse of the insertion: the texts right of the deleted column move one place left
        // with their columns.
        for (Row& row : d->rows)
            if ((int)row.texts.size() > c)
                row.texts.erase(row.texts.begin() + c);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        const int c = (int)w;
        auto* info = reinterpret_cast<LVCOLUMN*>(l);
        // The FALSE for an index past the end is also what ends the loop in GetColumnCount.
        if (c < 0 || c >= (int)d->columns.size() || !info)
            return FALSE;
        Column& col = d->columns[(size_t)c];
        if (m == LVM_GETCOLUMN) {
            if (info->mask & LVCF_TEXT)
                uictl::CopyText(col.text, info->pszText, info->cchTextMax);
            if (info->mask & LVCF_WIDTH)
                info->cx = col.width;
            if (info->mask & LVCF_FMT)
                info->fmt = col.format;
            return TRUE;
        }
        // A null text leaves the heading as it is, whereas a null item text stores an empty
        // string.
        if ((info->mask & LVCF_TEXT) && info->pszText)
            col.text = info->pszText;
        if (info->mask & LVCF_WIDTH)
            col.width = std::max(0, info->cx);
        if (info->mask & LVCF_FMT)
            col.format = info->fmt;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH:
        return (int)w >= 0 && (int)w < (int)d->columns.size() ? d->columns[(size_t)w].width : 0;
    case LVM_SETCOLUMNWIDTH:
        if ((int)w < 0 || (int)w >= (int)d->columns.size())
            return FALSE;
        // The width travels as a signed 16-bit value in the low word: -5 arrives as 0xFFFB, is
        // read back as -5 and stored as 0.
        d->columns[(size_t)w].width = std::max(0, (int)(short)LOWORD(l));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_INSERTITEM:
        return InsertItem(h, d, reinterpret_cast<const LVITEM*>(l));
    case LVM_DELETEITEM:
        if (!valid((int)w))
            return FALSE;
        d->rows.erase(d->rows.begin() + (long)w);
        // Keeps top on an existing row when rows at the end go away, and at 0 when the list
        // becomes empty.
        d->top = std::clamp(d->top, 0, std::max(0, (int)d->rows.size() - 1));
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        d->rows.clear();
        d->top = 0;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_GETITEM:
        return GetItem(d, reinterpret_cast<LVITEM*>(l));
    case LVM_SETITEM:
        return SetItem(h, d, reinterpret_cast<const LVITEM*>(l));
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || !valid((int)w) || item->iSubItem < 0)
            return FALSE;
        // The row comes from w; iItem in the structure is not read. LVM_GETITEMTEXT works the same
        // way.
        Text(d->rows[(size_t)w], item->iSubItem) = item->pszText ? item->pszText : "";
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(l);
        if (!item || !valid((int)w) || item->iSubItem < 0)
            return 0;
        return uictl::CopyText(Text(d->rows[(size_t)w], item->iSubItem), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEM*>(l);
        if (!item)
            return FALSE;
        // An index of -1 applies the change to each row in turn, with a notification for each one
        // that really changes.
        if ((int)w == -1) {
            for (int i = 0; i < count; ++i)
                SetState(h, d, i, item->state, item->stateMask);
            return TRUE;
        }
        if (!valid((int)w))
            return FALSE;
        // Applies only when the selected bit is being switched on, so clearing it or moving the
        // focus leaves the other rows alone. They lose the selection before the new row gains it.
        if (SingleSel(h) && (item->stateMask & item->state & LVIS_SELECTED))
            for (int i = 0; i < count; ++i)
                if (i != (int)w)
                    SetState(h, d, i, 0, LVIS_SELECTED);
        SetState(h, d, (int)w, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return valid((int)w) ? (LRESULT)(d->rows[(size_t)w].state & (UINT)l) : 0;
    case LVM_GETNEXTITEM: {
        // The LVNI_ values for selected and focused equal the matching LVIS_ bits, so they can be
        // compared with row.state directly. Other flags are dropped.
        const UINT want = (UINT)LOWORD(l) & (LVNI_SELECTED | LVNI_FOCUSED);
        // Starts after w, so callers walk a selection by passing the last result back in. With
        // rows 2 and 5 selected, -1 gives 2, 2 gives 5, and 5 gives -1. With no flags wanted, it
        // simply returns the next index.
        for (int i = std::max(-1, (int)w) + 1; i < count; ++i)
            if (!want || (d->rows[(size_t)i].state & want) == want)
                return i;
        return -1;
    }
    case LVM_GETSELECTEDCOUNT: {
        int n = 0;
        for (const Row& row : d->rows)
            n += (row.state & LVIS_SELECTED) ? 1 : 0;
        return n;
    }
    case LVM_GETCOUNTPERPAGE:
        return VisibleRows(h);
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(l);
        if (!rect || !valid((int)w))
            return FALSE;
        // Also valid for rows scrolled out of view, whose rectangle lies outside the visible area:
        // with a header and top at 5, item 3 starts at 22 - 38 = -16.
        const int y = HeaderHeight(h) + ((int)w - d->top) * kRowHeight;
        *rect = {ColumnLeft(d, 0), y, ColumnLeft(d, (int)d->columns.size()), y + kRowHeight};
        return TRUE;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(l);
        if (!info)
            return -1;
        info->iItem = HitRow(h, d, info->pt.y);
        info->iSubItem = info->iItem >= 0 ? std::max(0, HitColumn(d, info->pt.x)) : 0;
        // A hit needs both a row and a column. Space right of the last column has a row but no
        // column, so iItem is set back to -1 below.
        info->flags = info->iItem >= 0 && HitColumn(d, info->pt.x) >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        if (info->flags == LVHT_NOWHERE)
            info->iItem = -1;
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!valid((int)w))
            return FALSE;
        // Works with whole rows, and lParam, which carries partialOk, is not read.
        KeepVisible(h, d, (int)w);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case LVM_GETTOPINDEX:
        return d->top;
    case LVM_SETBKCOLOR: d->bk = (COLORREF)l; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_SETTEXTCOLOR: d->text = (COLORREF)l; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case LVM_SETTEXTBKCOLOR: d->textBk = (COLORREF)l; InvalidateRect(h, nullptr, TRUE); return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // From here on m is the value ClickMessage returned, which may differ from the message
        // received.
        m = uictl::ClickMessage(h, m, l);
        SetFocus(h);
        const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
        if (y < HeaderHeight(h)) {
            if (m == WM_RBUTTONDOWN)
                return 0;
            // Dividers are tested before headings, so a press close to an edge does not also count
            // as a column click, even when the drag is refused.
            const int div = HitDivider(d, x);
            if (div >= 0) {
                if (MayTrack(h, div, d->columns[(size_t)div].width)) {
                    d->tracking = div;
                    d->trackStart = x;
                    d->trackWidth = d->columns[(size_t)div].width;
                    // Capture keeps the moves and the button release coming when the mouse leaves
                    // the window during the drag.
                    SetCapture(h);
                }
                return 0;
            }
            const int c = HitColumn(d, x);
            if (c >= 0 && !(GetWindowLongStyle(h) & LVS_NOSORTHEADER))
                NotifyItem(h, LVN_COLUMNCLICK, -1, c, 0, 0, 0, 0);
            return 0;
        }
        RECT client;
        GetClientRect(h, &client);
        // The bars must be tested before the rows, because HitRow would report a row beneath them.
        // Presses on a bar, with either button, go no further than this and the next test.
        if (InnerScrollBar::Needed(count, VisibleRows(h)) && x >= client.right - InnerScrollBar::kWidth) {
            // The side bar stops above the corner square when both bars are shown; a press on that
            // square is swallowed.
            if (m != WM_RBUTTONDOWN && y < VBarArea(h, d).bottom) {
                d->top = std::clamp(d->bar.Press(h, VBarArea(h, d), y, count, VisibleRows(h), d->top), 0, count - VisibleRows(h));
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        }
        if (NeedsHBar(h, d) && y >= client.bottom - InnerScrollBar::kWidth) {
            if (m != WM_RBUTTONDOWN) {
                d->hbar.horizontal = true;
                d->hbar.line = 20;
                // The bottom bar measures in pixels of column width, where the side bar measures
                // in rows.
                d->hScroll = d->hbar.Press(h, HBarArea(h, d), x, ColumnsWidth(d), VisibleWidth(h, d), d->hScroll);
                ClampAcross(h, d);
                InvalidateRect(h, nullptr, TRUE);
            }
            return 0;
        }
        const int row = HitRow(h, d, y);
        // With LVS_EX_FULLROWSELECT any column counts as part of the item, otherwise only the
        // first. A click elsewhere in the row is treated as a click on empty space.
        const bool onLabel = row >= 0 && ((d->exStyle & LVS_EX_FULLROWSELECT) ? HitColumn(d, x) >= 0 : HitColumn(d, x) == 0);
        const int hit = onLabel ? row : -1;
        // A double click leaves the selection as it stands and only sends its notification.
        if (m != WM_LBUTTONDBLCLK) {
            // Ctrl toggles the selected bit of this row and leaves the focus and the other rows
            // unchanged.
            if (hit >= 0 && (w & MK_CONTROL) && !SingleSel(h))
                SetState(h, d, hit, (d->rows[(size_t)hit].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            else if (hit >= 0 || m == WM_LBUTTONDOWN)
                SelectOnly(h, d, hit);
        }
        NMLISTVIEW nm{};
        nm.iItem = hit;
        nm.iSubItem = hit >= 0 ? HitColumn(d, x) : 0;
        nm.ptAction = {x, y};
        // Sent after the selection has changed, so a handler that queries the list sees the new
        // state. A click on empty space arrives with iItem -1.
        uictl::Notify(h, m == WM_LBUTTONDOWN ? NM_CLICK : m == WM_RBUTTONDOWN ? NM_RCLICK : NM_DBLCLK, &nm.hdr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d->bar.dragging) {
            d->top = std::clamp(d->bar.Drag(VBarArea(h, d), GET_Y_LPARAM(l), count, VisibleRows(h)), 0,
                                std::max(0, count - VisibleRows(h)));
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        if (d->hbar.dragging) {
            d->hScroll = d->hbar.Drag(HBarArea(h, d), GET_X_LPARAM(l), ColumnsWidth(d), VisibleWidth(h, d));
            ClampAcross(h, d);
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        if (d->tracking >= 0) {
            // Cannot go below 0, however far left the mouse is dragged.
            d->columns[(size_t)d->tracking].width = std::max(0, d->trackWidth + GET_X_LPARAM(l) - d->trackStart);
            InvalidateRect(h, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        d->bar.Release();
        d->hbar.Release();
        if (d->tracking >= 0) {
            NMHEADER nm{};
            nm.iItem = d->tracking;
            nm.cxy = d->columns[(size_t)d->tracking].width;
            // The result is already in nm, and tracking is reset before capture is released and
            // the parent is told, so a message that comes in meanwhile finds no drag in progress.
            d->tracking = -1;
            ReleaseCapture();
            uictl::Notify(h, HDN_ENDTRACK, &nm.hdr);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // One wheel notch, a delta of 120, moves three rows; a positive delta scrolls towards the
        // top.
        d->top = std::clamp(d->top - GET_WHEEL_DELTA_WPARAM(w) / WHEEL_DELTA * 3, 0, std::max(0, count - VisibleRows(h)));
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: {
        if (count == 0)
            return 0;
        // Asks its own procedure directly for the focused row, which serves as the starting point
        // for the key. The result is -1 when no row has the focus.
        const int focus = UiListViewProc(h, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_FOCUSED);
        int next = focus < 0 ? 0 : focus;
        switch (w) {
        case VK_UP: next = std::max(0, next - 1); break;
        // Without a focused row, Down goes to the first row instead of skipping to the second.
        case VK_DOWN: next = focus < 0 ? 0 : std::min(count - 1, next + 1); break;
        case VK_HOME: next = 0; break;
        case VK_END: next = count - 1; break;
        case VK_PRIOR: next = std::max(0, next - VisibleRows(h)); break;
        case VK_NEXT: next = std::min(count - 1, next + VisibleRows(h)); break;
        default: return 0;
        }
        SelectOnly(h, d, next);
        KeepVisible(h, d, next);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The selection colours depend on the focus, so gaining or losing it needs a repaint.
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Without this, a dialog would take the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    }
    return DefWindowProcA(h, m, w, l);
}

CListCtrl::CListCtrl() { uictl::RegisterClasses(); }

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create("SysListView32", "", style, rect, parent, id);
}
// The 0 in wParam makes the procedure replace all style bits, so callers must pass the complete
// set.
DWORD CListCtrl::SetExtendedStyle(DWORD exStyle) { return (DWORD)SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle); }
DWORD CListCtrl::GetExtendedStyle() const { return (DWORD)SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE); }
int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem)
{
    LVCOLUMN c{};
    // A negative width leaves LVCF_WIDTH out of the mask, so the new column keeps the default of
    // 80.
    c.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0) | (subItem >= 0 ? LVCF_SUBITEM : 0);
    // LVCOLUMN has a non-const text pointer because it also serves for reading; on insertion the
    // procedure only reads through it.
    c.pszText = const_cast<char*>(heading);
    c.fmt = format;
    c.cx = width;
    c.iSubItem = subItem;
    return InsertColumn(column, &c);
}
int CListCtrl::InsertColumn(int column, const LVCOLUMN* c) { return (int)SendMessage(LVM_INSERTCOLUMN, (WPARAM)column, (LPARAM)c); }
BOOL CListCtrl::DeleteColumn(int column) { return (BOOL)SendMessage(LVM_DELETECOLUMN, (WPARAM)column); }
BOOL CListCtrl::GetColumn(int column, LVCOLUMN* info) const { return (BOOL)SendMessage(LVM_GETCOLUMN, (WPARAM)column, (LPARAM)info); }
BOOL CListCtrl::SetColumn(int column, const LVCOLUMN* info) { return (BOOL)SendMessage(LVM_SETCOLUMN, (WPARAM)column, (LPARAM)info); }
int CListCtrl::GetColumnWidth(int column) const { return (int)SendMessage(LVM_GETCOLUMNWIDTH, (WPARAM)column); }
BOOL CListCtrl::SetColumnWidth(int column, int width) { return (BOOL)SendMessage(LVM_SETCOLUMNWIDTH, (WPARAM)column, MAKELPARAM(width, 0)); }
// Counts by asking for columns 0, 1, 2 and so on until one is refused. Only the width is
// requested, so no text buffer is needed.
int CListCtrl::GetColumnCount() const
{
    int n = 0;
    LVCOLUMN c{};
    c.mask = LVCF_WIDTH;
    while (GetColumn(n, &c))
        ++n;
    return n;
}
int CListCtrl::InsertItem(int item, const char* text)
{
    LVITEM it{};
    it.mask = LVIF_TEXT;
    it.iItem = item;
    it.pszText = const_cast<char*>(text);
    return InsertItem(&it);
}
int CListCtrl::InsertItem(const LVITEM* item) { return (int)SendMessage(LVM_INSERTITEM, 0, (LPARAM)item); }
BOOL CListCtrl::DeleteItem(int item) { return (BOOL)SendMessage(LVM_DELETEITEM, (WPARAM)item); }
BOOL CListCtrl::DeleteAllItems() { return (BOOL)SendMessage(LVM_DELETEALLITEMS); }
int CListCtrl::GetItemCount() const { return (int)SendMessage(LVM_GETITEMCOUNT); }
BOOL CListCtrl::SetItemText(int item, int subItem, const char* text)
{
    LVITEM it{};
    it.iSubItem = subItem;
    it.pszText = const_cast<char*>(text);
    return (BOOL)SendMessage(LVM_SETITEMTEXT, (WPARAM)item, (LPARAM)&it);
}
int CListCtrl::GetItemText(int item, int subItem, char* buffer, int size) const
{
    LVITEM it{};
    it.iSubItem = subItem;
    it.pszText = buffer;
    it.cchTextMax = size;
    return (int)SendMessage(LVM_GETITEMTEXT, (WPARAM)item, (LPARAM)&it);
}
CString CListCtrl::GetItemText(int item, int subItem) const
{
    char buffer[1024];
    // The buffer has to start as an empty string, because nothing is written to it when the item
    // does not exist.
    buffer[0] = 0;
    GetItemText(item, subItem, buffer, sizeof(buffer));
    return CString(buffer);
}
BOOL CListCtrl::SetItemData(int item, uintptr_t data)
{
    LVITEM it{};
    // Only the data is named in the mask, so text, image and state keep their values.
    it.mask = LVIF_PARAM;
    it.iItem = item;
    it.lParam = (LPARAM)data;
    return SetItem(&it);
}
uintptr_t CListCtrl::GetItemData(int item) const
{
    LVITEM it{};
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // Gives 0 for an item that does not exist, which looks the same as a stored value of 0.
    return GetItem(&it) ? (uintptr_t)it.lParam : 0;
}
BOOL CListCtrl::GetItem(LVITEM* item) const { return (BOOL)SendMessage(LVM_GETITEM, 0, (LPARAM)item); }
BOOL CListCtrl::SetItem(const LVITEM* item) { return (BOOL)SendMessage(LVM_SETITEM, 0, (LPARAM)item); }
BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask)
{
    LVITEM it{};
    it.state = state;
    it.stateMask = mask;
    return (BOOL)SendMessage(LVM_SETITEMSTATE, (WPARAM)item, (LPARAM)&it);
}
UINT CListCtrl::GetItemState(int item, UINT mask) const { return (UINT)SendMessage(LVM_GETITEMSTATE, (WPARAM)item, mask); }
// The flags go in the low word, which is the part the procedure reads. Pass -1 as the item to
// start at the first row.
int CListCtrl::GetNextItem(int item, int flags) const { return (int)SendMessage(LVM_GETNEXTITEM, (WPARAM)item, MAKELPARAM(flags, 0)); }
UINT CListCtrl::GetSelectedCount() const { return (UINT)SendMessage(LVM_GETSELECTEDCOUNT); }
int CListCtrl::GetCountPerPage() const { return (int)SendMessage(LVM_GETCOUNTPERPAGE); }
BOOL CListCtrl::GetItemRect(int item, RECT* rect, UINT) const { return (BOOL)SendMessage(LVM_GETITEMRECT, (WPARAM)item, (LPARAM)rect); }
int CListCtrl::HitTest(LVHITTESTINFO* info) const { return (int)SendMessage(LVM_HITTEST, 0, (LPARAM)info); }
int CListCtrl::HitTest(CPoint pt, UINT* flags) const
{
    LVHITTESTINFO info{};
    info.pt = pt;
    const int item = HitTest(&info);
    // flags may be null when the caller wants only the item.
    if (flags)
        *flags = info.flags;
    return item;
}
BOOL CListCtrl::EnsureVisible(int item, BOOL partialOk) { return (BOOL)SendMessage(LVM_ENSUREVISIBLE, (WPARAM)item, partialOk); }
int CListCtrl::GetTopIndex() const { return (int)SendMessage(LVM_GETTOPINDEX); }
BOOL CListCtrl::SetBkColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETBKCOLOR, 0, (LPARAM)color); }
BOOL CListCtrl::SetTextColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETTEXTCOLOR, 0, (LPARAM)color); }
BOOL CListCtrl::SetTextBkColor(COLORREF color) { return (BOOL)SendMessage(LVM_SETTEXTBKCOLOR, 0, (LPARAM)color); }
