/*
 * Keeps a table of cells, draws it and turns mouse and keyboard input into scrolling, column
 * resizing and selection. Rows and columns below the fixed counts stay in place, while the rest
 * shift by the scroll offsets. Painting and hit testing both take positions from ColumnX and RowY,
 * so they agree. Changes of size go through ClampScroll, and input that picks a cell goes through
 * Select, which asks the parent first and tells it afterwards. The cell table, widths and heights
 * must keep matching lengths.
 */
#include "platform/ui/GridCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dc.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CGridCtrl, CWnd)

namespace {
// Pixels on either side of a column's right edge that count as the edge: an edge at 100 is caught
// from 97 to 103.
constexpr int kResizeGrab = 3;
constexpr int kTextMargin = 4;
// Calls are nested to build fallback chains: the cell's colour, then the grid's, then the
// system's.
COLORREF Or(COLORREF c, COLORREF fallback) { return c == CLR_DEFAULT ? fallback : c; }
}  // namespace

// The order matters. SetRowCount makes each row as wide as the current column count, and the fixed
// counts are refused if they exceed the totals.
CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols)
{
    uictl::RegisterClasses();
    SetColumnCount(cols);
    SetRowCount(rows);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
}

// The grid owns its cells through raw pointers, so a pointer from GetCell ends with the grid or
// with its row or column.
CGridCtrl::~CGridCtrl()
{
    for (auto& row : m_cells)
        for (CGridCell* c : row)
            delete c;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    return CWnd::Create("UiGridCtrl", "", style | WS_CHILD, rect, parent, id);
}

// Cells are deleted from the end or added with the default format; rows that remain keep their
// contents. A negative count is refused without any change.
BOOL CGridCtrl::SetRowCount(int rows)
{
    if (rows < 0)
        return FALSE;
    while ((int)m_cells.size() > rows) {
        for (CGridCell* c : m_cells.back())
            delete c;
        m_cells.pop_back();
    }
    while ((int)m_cells.size() < rows) {
        std::vector<CGridCell*> row((size_t)m_nCols);
        for (auto& c : row) {
            c = new CGridCell;
            c->SetFormat(m_nDefFormat);
        }
        m_cells.push_back(std::move(row));
    }
    // Resized before ClampScroll, which sums one height per row. Only added rows get the default
    // height.
    m_rowHeights.resize((size_t)rows, m_nDefCellHeight);
    m_nFixedRows = std::min(m_nFixedRows, rows);
    if (m_idFocus.row >= rows)
        m_idFocus = CCellID();
    // A selection reaching past the new end is dropped whole, not trimmed.
    if (m_selection.maxRow >= rows)
        m_selection = CCellRange();
    ClampScroll();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Changes each existing row in turn, then m_nCols, which later rows are sized from. With no rows,
// just the count and the widths change.
BOOL CGridCtrl::SetColumnCount(int cols)
{
    if (cols < 0)
        return FALSE;
    for (auto& row : m_cells) {
        while ((int)row.size() > cols) {
            delete row.back();
            row.pop_back();
        }
        while ((int)row.size() < cols) {
            row.push_back(new CGridCell);
            row.back()->SetFormat(m_nDefFormat);
        }
    }
    m_nCols = cols;
    // Must match m_nCols before ClampScroll adds up the widths.
    m_colWidths.resize((size_t)cols, m_nDefCellWidth);
    m_nFixedCols = std::min(m_nFixedCols, cols);
    if (m_idFocus.col >= cols)
        m_idFocus = CCellID();
    if (m_selection.maxCol >= cols)
        m_selection = CCellRange();
    ClampScroll();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Equal to the row count is allowed, which leaves no row to scroll or select.
BOOL CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0 || rows > GetRowCount())
        return FALSE;
    m_nFixedRows = rows;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int cols)
{
    if (cols < 0 || cols > m_nCols)
        return FALSE;
    m_nFixedCols = cols;
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Rows go first, taking their cells with them, so the column step has no rows left to trim. Column
// widths are lost too.
BOOL CGridCtrl::DeleteAllItems()
{
    SetRowCount(0);
    SetColumnCount(0);
    m_nFixedRows = m_nFixedCols = 0;
    m_scrollX = m_scrollY = 0;
    return TRUE;
}

// Zero is allowed and hides the row, since Paint skips cells without height.
BOOL CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= GetRowCount() || height < 0)
        return FALSE;
    m_rowHeights[(size_t)row] = height;
    ClampScroll();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

// Out of range gives -1, which differs from a hidden row's 0.
int CGridCtrl::GetRowHeight(int row) const { return row >= 0 && row < GetRowCount() ? m_rowHeights[(size_t)row] : -1; }

BOOL CGridCtrl::SetColumnWidth(int col, int width)
{
    if (col < 0 || col >= m_nCols || width < 0)
        return FALSE;
    m_colWidths[(size_t)col] = width;
    // A narrower column can leave the offset past the new end, so it's clamped again.
    ClampScroll();
    if (m_hWnd)
        Invalidate();
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int col) const { return col >= 0 && col < m_nCols ? m_colWidths[(size_t)col] : -1; }

// The range check that the item functions below rely on: null here becomes FALSE or a neutral
// value there.
CGridCell* CGridCtrl::GetCell(int row, int col) const { return Valid(row, col) ? m_cells[(size_t)row][(size_t)col] : nullptr; }

BOOL CGridCtrl::SetItemText(int row, int col, const char* text)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetText(text);
    // Of the item setters, only this one asks for a repaint. After changing format, colours or
    // state, call Refresh to see the result.
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

CString CGridCtrl::GetItemText(int row, int col) const
{
    const CGridCell* c = GetCell(row, col);
    return CString(c ? c->GetText() : "");
}

BOOL CGridCtrl::SetItemFormat(int row, int col, UINT format)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetFormat(format);
    return TRUE;
}

UINT CGridCtrl::GetItemFormat(int row, int col) const { const CGridCell* c = GetCell(row, col); return c ? c->GetFormat() : 0; }

BOOL CGridCtrl::SetItemBkColour(int row, int col, COLORREF color)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetBackClr(color);
    return TRUE;
}

// A bad position and a cell without a colour of its own both give CLR_DEFAULT.
COLORREF CGridCtrl::GetItemBkColour(int row, int col) const { const CGridCell* c = GetCell(row, col); return c ? c->GetBackClr() : CLR_DEFAULT; }

BOOL CGridCtrl::SetItemFgColour(int row, int col, COLORREF color)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetTextClr(color);
    return TRUE;
}

COLORREF CGridCtrl::GetItemFgColour(int row, int col) const { const CGridCell* c = GetCell(row, col); return c ? c->GetTextClr() : CLR_DEFAULT; }

BOOL CGridCtrl::SetItemData(int row, int col, LPARAM data)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetData(data);
    return TRUE;
}

LPARAM CGridCtrl::GetItemData(int row, int col) const { const CGridCell* c = GetCell(row, col); return c ? c->GetData() : 0; }

BOOL CGridCtrl::SetItemState(int row, int col, UINT state)
{
    CGridCell* c = GetCell(row, col);
    if (!c)
        return FALSE;
    c->SetState(state);
    return TRUE;
}

// Adds live bits to the stored ones without saving them: a stored GVIS_READONLY in a fixed row
// reads as 0x40 | 0x80 = 0xC0.
UINT CGridCtrl::GetItemState(int row, int col) const
{
    const CGridCell* c = GetCell(row, col);
    if (!c)
        return 0;
    UINT state = c->GetState();
    if (row < m_nFixedRows || col < m_nFixedCols)
        state |= GVIS_FIXED;
    if (m_idFocus == CCellID(row, col))
        state |= GVIS_FOCUSED;
    if (IsCellSelected(row, col))
        state |= GVIS_SELECTED;
    return state;
}

int CGridCtrl::FixedWidth() const
{
    int w = 0;
    for (int c = 0; c < m_nFixedCols; ++c)
        w += m_colWidths[(size_t)c];
    return w;
}

int CGridCtrl::FixedHeight() const
{
    int h = 0;
    for (int r = 0; r < m_nFixedRows; ++r)
        h += m_rowHeights[(size_t)r];
    return h;
}

int CGridCtrl::TotalWidth() const
{
    int w = 0;
    for (int c = 0; c < m_nCols; ++c)
        w += m_colWidths[(size_t)c];
    return w;
}

int CGridCtrl::TotalHeight() const
{
    int h = 0;
    for (int r = 0; r < GetRowCount(); ++r)
        h += m_rowHeights[(size_t)r];
    return h;
}

// Sums the widths to the left, then takes off the scroll offset for columns that aren't fixed.
// With widths 50, 80, 80, one fixed column and an offset of 30, column 2 is at 130 - 30 = 100.
int CGridCtrl::ColumnX(int col) const
{
    int x = 0;
    for (int c = 0; c < col && c < m_nCols; ++c)
        x += m_colWidths[(size_t)c];
    return col < m_nFixedCols ? x : x - m_scrollX;
}

int CGridCtrl::RowY(int row) const
{
    int y = 0;
    for (int r = 0; r < row && r < GetRowCount(); ++r)
        y += m_rowHeights[(size_t)r];
    return row < m_nFixedRows ? y : y - m_scrollY;
}

// Keeps each offset from 0 to the content size less the client size: 500 wide in a 300 client
// allows 200. Before the window exists the client counts as 0, so the limit is the full content
// size.
void CGridCtrl::ClampScroll()
{
    RECT r{0, 0, 0, 0};
    if (m_hWnd)
        GetClientRect(&r);
    m_scrollX = std::clamp(m_scrollX, 0, std::max(0, TotalWidth() - (int)r.right));
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, TotalHeight() - (int)r.bottom));
}

// The rectangle is in client coordinates and may lie outside the window or under the fixed cells;
// callers do their own clipping.
BOOL CGridCtrl::GetCellRect(int row, int col, RECT* rect) const
{
    if (!Valid(row, col) || !rect)
        return FALSE;
    const int x = ColumnX(col), y = RowY(row);
    *rect = {x, y, x + m_colWidths[(size_t)col], y + m_rowHeights[(size_t)row]};
    return TRUE;
}

// Finds column and row separately, and gives a valid cell only if both are found.
CCellID CGridCtrl::GetCellFromPt(CPoint pt) const
{
    CCellID id;
    const int fw = FixedWidth(), fh = FixedHeight();
    for (int c = 0; c < m_nCols; ++c) {
        const int x = ColumnX(c);
        // Passes over a scrolled column that lies wholly behind the fixed ones, as well as columns
        // that don't contain the point.
        if ((c >= m_nFixedCols && x + m_colWidths[(size_t)c] <= fw) || pt.x < x || pt.x >= x + m_colWidths[(size_t)c])
            continue;
        // A partly covered column mustn't claim points in the fixed area, where the fixed column
        // is what the user sees.
        if (c >= m_nFixedCols && pt.x < fw)
            continue;
        id.col = c;
        break;
    }
    for (int r = 0; r < GetRowCount(); ++r) {
        const int y = RowY(r);
        if (pt.y < y || pt.y >= y + m_rowHeights[(size_t)r] || (r >= m_nFixedRows && pt.y < fh))
            continue;
        id.row = r;
        break;
    }
    return id.IsValid() ? id : CCellID();
}

BOOL CGridCtrl::IsCellSelected(int row, int col) const { return m_selection.InRange(row, col); }

LRESULT CGridCtrl::Notify(UINT code, int row, int col)
{
    NM_GRIDVIEW nm{};
    nm.iRow = row;
    nm.iColumn = col;
    // The parent's answer is passed back; Select reads a nonzero one as a refusal.
    return uictl::Notify(m_hWnd, code, &nm.hdr);
}

// Moves the focus without notifying, selecting or scrolling. A bad position clears it.
void CGridCtrl::SetFocusCell(int row, int col)
{
    m_idFocus = Valid(row, col) ? CCellID(row, col) : CCellID();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol)
{
    // Limits are cut to the grid: in 10 rows, a maxRow of 20 becomes 9.
    CCellRange r{std::max(0, minRow), std::max(0, minCol), std::min(GetRowCount() - 1, maxRow), std::min(m_nCols - 1, maxCol)};
    m_selection = r.IsValid() ? r : CCellRange();
    if (m_hWnd)
        Invalidate(FALSE);
}

// The route for clicks and arrow keys. Fixed cells can't be selected, and nothing changes when
// selection is switched off.
void CGridCtrl::Select(const CCellID& cell, bool notify)
{
    if (!m_bSelection || !cell.IsValid() || cell.row < m_nFixedRows || cell.col < m_nFixedCols)
        return;
    // Asked before any state changes, so a refusal leaves focus and selection as they were.
    if (notify && Notify(GVN_SELCHANGING, cell.row, cell.col))
        return;
    m_idFocus = cell;
    // List mode selects the whole row except its fixed columns, while the focus stays on the one
    // cell.
    if (m_bListMode)
        SetSelectedRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1);
    else
        SetSelectedRange(cell.row, cell.col, cell.row, cell.col);
    EnsureVisible(cell.row, cell.col);
    // Sent last, so the parent sees the new focus, selection and scroll position when it reads
    // them.
    if (notify)
        Notify(GVN_SELCHANGED, cell.row, cell.col);
}

// Scrolls just far enough to show the cell, each direction on its own. Fixed rows and columns
// don't scroll, so they need no move.
void CGridCtrl::EnsureVisible(int row, int col)
{
    if (!Valid(row, col) || !m_hWnd)
        return;
    RECT client;
    GetClientRect(&client);
    RECT cell;
    GetCellRect(row, col, &cell);
    if (col >= m_nFixedCols) {
        if (cell.left < FixedWidth())
            m_scrollX -= FixedWidth() - cell.left;
        else if (cell.right > client.right)
            m_scrollX += std::min<int>(cell.right - client.right, cell.left - FixedWidth());
    }
    if (row >= m_nFixedRows) {
        if (cell.top < FixedHeight())
            m_scrollY -= FixedHeight() - cell.top;
        else if (cell.bottom > client.bottom)
            m_scrollY += std::min<int>(cell.bottom - client.bottom, cell.top - FixedHeight());
    }
    ClampScroll();
    Invalidate(FALSE);
}

void CGridCtrl::Refresh()
{
    if (m_hWnd) {
        Invalidate();
        // Paints at once instead of waiting for the next paint message.
        UpdateWindow();
    }
}

// Returns the column whose right edge is near the point, or -1. Only the fixed rows act as a
// header, so without any there's no resizing.
int CGridCtrl::ResizeColumnAt(CPoint pt) const
{
    if (!m_bColumnResize || pt.y >= FixedHeight())
        return -1;
    for (int c = 0; c < m_nCols; ++c) {
        const int right = ColumnX(c) + m_colWidths[(size_t)c];
        // Hidden columns are passed over, so the edge they share with the column before them
        // resizes that one.
        if (m_colWidths[(size_t)c] > 0 && std::abs(pt.x - right) <= kResizeGrab)
            return c;
    }
    return -1;
}

void CGridCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CDC* dc = CDC::FromHandle(hdc);
    RECT client;
    GetClientRect(&client);
    // Covers the whole client area, which lets WM_ERASEBKGND skip its own fill.
    dc->FillSolidRect(&client, Or(m_crBk, RGB(171, 171, 171)));
    HGDIOBJ old = dc->SelectObject((HGDIOBJ)uictl::FontOf(m_hWnd));
    dc->SetBkMode(TRANSPARENT);
    const int fw = FixedWidth(), fh = FixedHeight();
    const bool focused = ::GetFocus() == m_hWnd;
    // Scrolling cells first, then the fixed ones over them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int r = 0; r < GetRowCount(); ++r) {
            for (int c = 0; c < m_nCols; ++c) {
                const bool fixed = r < m_nFixedRows || c < m_nFixedCols;
                // Pass 0 takes the scrolling cells and pass 1 the fixed ones.
                if (fixed != (pass == 1))
                    continue;
                RECT cell;
                GetCellRect(r, c, &cell);
                // Skips cells that are hidden or wholly outside the window.
                if (cell.right <= cell.left || cell.bottom <= cell.top || cell.left >= client.right || cell.top >= client.bottom ||
                    cell.right <= 0 || cell.bottom <= 0)
                    continue;
                if (!fixed && (cell.right <= fw || cell.bottom <= fh))
                    continue;
                // Paired with RestoreDC below, so one cell's clipping doesn't carry over to the
                // next.
                dc->SaveDC();
                RECT clip = cell;
                // Scrolling cells are kept out of both fixed bands. A fixed column's cell is cut
                // only at the top and a fixed row's only at the left, so neither draws over the
                // corner, which needs no cut.
                if (!fixed) {
                    clip.left = std::max<LONG>(clip.left, fw);
                    clip.top = std::max<LONG>(clip.top, fh);
                } else if (r >= m_nFixedRows) {
                    clip.top = std::max<LONG>(clip.top, fh);
                } else if (c >= m_nFixedCols) {
                    clip.left = std::max<LONG>(clip.left, fw);
                }
                dc->IntersectClipRect(&clip);
                const CGridCell* g = m_cells[(size_t)r][(size_t)c];
                const bool selected = !fixed && IsCellSelected(r, c);
                // Fixed cells take the grid's fixed colours and ignore the cell's own.
                COLORREF back = fixed ? Or(m_crFixedBk, GetSysColor(COLOR_BTNFACE))
                                      : Or(g->GetBackClr(), Or(m_crTextBk, GetSysColor(COLOR_WINDOW)));
                COLORREF text = fixed ? Or(m_crFixedText, GetSysColor(COLOR_BTNTEXT))
                                      : Or(g->GetTextClr(), Or(m_crText, GetSysColor(COLOR_WINDOWTEXT)));
                if (selected) {
                    // Without the focus the selection stays visible in grey, with dark text to read on it.
                    back = focused ? GetSysColor(COLOR_HIGHLIGHT) : RGB(200, 200, 200);
                    text = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT);
                }
                dc->FillSolidRect(&cell, back);
                if (fixed) {
                    RECT edge = cell;
                    dc->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
                } else {
                    // Lines run along the right and bottom edges only; the neighbours above and to
                    // the left supply the other two.
                    dc->FillSolidRect(cell.right - 1, cell.top, 1, cell.bottom - cell.top, m_crGrid);
                    dc->FillSolidRect(cell.left, cell.bottom - 1, cell.right - cell.left, 1, m_crGrid);
                }
                dc->SetTextColor(text);
                // Leaves room for the margin and lines: a cell from 0 to 100 has its text between
                // 4 and 96.
                RECT inner{cell.left + kTextMargin, cell.top + 1, cell.right - kTextMargin, cell.bottom - 1};
                const char* t = g->GetText();
                dc->DrawText(t, (int)strlen(t), &inner, g->GetFormat());
                if (!fixed && focused && m_idFocus == CCellID(r, c)) {
                    RECT f{cell.left + 1, cell.top + 1, cell.right - 2, cell.bottom - 2};
                    dc->DrawFocusRect(&f);
                }
                dc->RestoreDC(-1);
            }
        }
    }
    // The earlier font goes back in before the device context is released.
    if (old)
        dc->SelectObject(old);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is done, since Paint fills it all; erasing first would flicker.
        return 1;
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE:
        // A larger window lowers the greatest offset, so the content may have to move back.
        ClampScroll();
        Invalidate(FALSE);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The message may be replaced here, and the code below goes by the new value.
        message = uictl::ClickMessage(m_hWnd, message, lParam);
        SetFocus();
        const CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (message == WM_LBUTTONDOWN) {
            // Checked before selection, so a press on a column edge starts a drag and sends no
            // click.
            const int col = ResizeColumnAt(pt);
            if (col >= 0) {
                m_resizeCol = col;
                m_resizeStart = pt.x;
                m_resizeWidth = m_colWidths[(size_t)col];
                // Keeps mouse moves coming here when the pointer leaves the window during the
                // drag.
                SetCapture();
                return 0;
            }
        }
        const CCellID cell = GetCellFromPt(pt);
        // A double click doesn't select again, though its notification still goes out.
        if (message != WM_LBUTTONDBLCLK && cell.IsValid())
            Select(cell, true);
        // Sent even when no cell was hit, so the receiver must check the row and column.
        Notify(message == WM_LBUTTONDOWN ? NM_CLICK : message == WM_RBUTTONDOWN ? NM_RCLICK : NM_DBLCLK, cell.row, cell.col);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_resizeCol >= 0) {
            // Worked out from the width and position at the press, so steps don't add up errors:
            // 80 wide, pressed at 200 and now at 230, gives 110. Dragging far left stops at 0.
            m_colWidths[(size_t)m_resizeCol] = std::max(0, m_resizeWidth + GET_X_LPARAM(lParam) - m_resizeStart);
            ClampScroll();
            Invalidate(FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_resizeCol >= 0) {
            m_resizeCol = -1;
            ::ReleaseCapture();
        }
        return 0;
    case WM_MOUSEWHEEL:
        // One notch of the wheel moves three default rows: at a height of 20 that's 60 pixels,
        // upwards for a positive delta.
        m_scrollY -= GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3 * std::max(1, m_nDefCellHeight);
        ClampScroll();
        Invalidate(FALSE);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        // A reference, so both bars share the code below and change the real offset.
        int& offset = message == WM_VSCROLL ? m_scrollY : m_scrollX;
        RECT client;
        GetClientRect(&client);
        const int line = message == WM_VSCROLL ? m_nDefCellHeight : m_nDefCellWidth;
        // A page is the visible space left beside the fixed cells.
        const int page = message == WM_VSCROLL ? client.bottom - FixedHeight() : client.right - FixedWidth();
        switch (LOWORD(wParam)) {
        case SB_LINEUP: offset -= line; break;
        case SB_LINEDOWN: offset += line; break;
        case SB_PAGEUP: offset -= page; break;
        case SB_PAGEDOWN: offset += page; break;
        case SB_TOP: offset = 0; break;
        // Larger than any real position on purpose; ClampScroll brings it back to the end.
        case SB_BOTTOM: offset = 1 << 30; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: offset = (short)HIWORD(wParam); break;
        }
        ClampScroll();
        Invalidate(FALSE);
        return 0;
    }
    case WM_KEYDOWN: {
        // Without a focus, movement starts from the first cell that isn't fixed.
        CCellID next = m_idFocus.IsValid() ? m_idFocus : CCellID(m_nFixedRows, m_nFixedCols);
        switch (wParam) {
        case VK_UP: next.row = std::max(m_nFixedRows, next.row - 1); break;
        // With no focus yet, Down and Right add 0, so the first press picks the starting cell
        // instead of stepping past it.
        case VK_DOWN: next.row = std::min(GetRowCount() - 1, next.row + (m_idFocus.IsValid() ? 1 : 0)); break;
        case VK_LEFT: next.col = std::max(m_nFixedCols, next.col - 1); break;
        case VK_RIGHT: next.col = std::min(m_nCols - 1, next.col + (m_idFocus.IsValid() ? 1 : 0)); break;
        case VK_HOME: next.col = m_nFixedCols; break;
        case VK_END: next.col = m_nCols - 1; break;
        default: return CWnd::WindowProc(message, wParam, lParam);
        }
        // At an edge the target equals the focus, so no notification is sent again. The range
        // check covers a grid with no cells to move to.
        if (Valid(next.row, next.col) && !(next == m_idFocus))
            Select(next, true);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The selection colours and focus rectangle depend on the focus, so they're redrawn before
        // the base class handles the message.
        Invalidate(FALSE);
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
