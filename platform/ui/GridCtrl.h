/*
 * Keeps a table of cell pointers beside separate lists of row heights and column widths, inside a
 * window class whose messages arrive at WindowProc. Callers name a cell by zero-based row and
 * column. The row count is read from the table itself while the column count is a field of its
 * own, so a change of columns has to update both that field and the rows. The focus cell and the
 * selected range are handed out as copies, so altering a returned value leaves the grid as it was
 * and changes go through the setters.
 */
#pragma once
// A grid of text cells: fixed (header) rows and columns, column widths and
// row heights, per-cell text, format, colours and item data, a focus cell and
// a selected range, scrolling, column widths that the user drags in the fixed
// row, and NM_CLICK, NM_DBLCLK, NM_RCLICK, GVN_SELCHANGING and GVN_SELCHANGED
// (NM_GRIDVIEW: row and column) to the parent.

#include "platform/ui/GridCell.h"
#include "platform/ui/Wnd.h"

#include <vector>

// These take the first two list view codes and so equal LVN_ITEMCHANGING and LVN_ITEMCHANGED. A
// parent that also holds a list view must tell the senders apart by the window or control id in
// the header.
#define GVN_SELCHANGING LVN_FIRST
#define GVN_SELCHANGED (LVN_FIRST - 1)

// The NMHDR has to stay the first member: WM_NOTIFY carries its address, and a handler casts that
// pointer to this type to reach the row and column.
struct NM_GRIDVIEW {
    NMHDR hdr;
    int iRow;
    int iColumn;
};

// Starts at -1, -1 for no cell. Row 0 and column 0 are real positions, so test with IsValid and
// not against zero.
struct CCellID {
    int row = -1, col = -1;
    CCellID() = default;
    CCellID(int r, int c) : row(r), col(c) {}
    bool IsValid() const { return row >= 0 && col >= 0; }
    bool operator==(const CCellID& o) const { return row == o.row && col == o.col; }
};

// Both ends belong to the range: minRow 1 with maxRow 3 covers three rows. The default -1 values
// make it invalid, and InRange then answers false for any cell, so an empty selection needs no
// test of its own.
struct CCellRange {
    int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
    bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
    bool InRange(int r, int c) const { return IsValid() && r >= minRow && r <= maxRow && c >= minCol && c <= maxCol; }
};

class CGridCtrl : public CWnd {
    DECLARE_DYNAMIC(CGridCtrl)
public:
    CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
    ~CGridCtrl() override;
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style = WS_CHILD | WS_BORDER | WS_TABSTOP | WS_VISIBLE);

    BOOL SetRowCount(int rows);
    BOOL SetColumnCount(int cols);
    BOOL SetFixedRowCount(int rows);
    BOOL SetFixedColumnCount(int cols);
    int GetRowCount() const { return (int)m_cells.size(); }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    BOOL DeleteAllItems();

    BOOL SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    BOOL SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;
    // Stores the default and leaves m_colWidths alone, so columns that already have a width keep
    // it; the height setter treats m_rowHeights the same way.
    void SetDefCellWidth(int width) { m_nDefCellWidth = width; }
    void SetDefCellHeight(int height) { m_nDefCellHeight = height; }
    int GetDefCellWidth() const { return m_nDefCellWidth; }
    int GetDefCellHeight() const { return m_nDefCellHeight; }
    // The format new cells start with (DT_* flags).
    void SetDefCellFormat(UINT format) { m_nDefFormat = format; }

    // The colour and mode setters here store a value and ask for no redraw.
    void SetTextColor(COLORREF color) { m_crText = color; }
    COLORREF GetTextColor() const { return m_crText; }
    void SetTextBkColor(COLORREF color) { m_crTextBk = color; }
    COLORREF GetTextBkColor() const { return m_crTextBk; }
    void SetBkColor(COLORREF color) { m_crBk = color; }
    void SetFixedTextColor(COLORREF color) { m_crFixedText = color; }
    void SetFixedBkColor(COLORREF color) { m_crFixedBk = color; }
    void SetGridLineColor(COLORREF color) { m_crGrid = color; }
    void EnableSelection(BOOL enable = TRUE) { m_bSelection = enable; }
    void SetListMode(BOOL list = TRUE) { m_bListMode = list; }
    void SetEditable(BOOL editable = TRUE) { m_bEditable = editable; }
    void EnableColumnResize(BOOL enable = TRUE) { m_bColumnResize = enable; }

    // The const covers the grid and not the cell: the pointer it returns lets the caller change
    // the cell.
    CGridCell* GetCell(int row, int col) const;
    BOOL SetItemText(int row, int col, const char* text);
    CString GetItemText(int row, int col) const;
    BOOL SetItemFormat(int row, int col, UINT format);
    UINT GetItemFormat(int row, int col) const;
    // Leaving out the colour passes CLR_DEFAULT, whose high byte is set, so no RGB value can be
    // mistaken for it.
    BOOL SetItemBkColour(int row, int col, COLORREF color = CLR_DEFAULT);
    COLORREF GetItemBkColour(int row, int col) const;
    BOOL SetItemFgColour(int row, int col, COLORREF color = CLR_DEFAULT);
    COLORREF GetItemFgColour(int row, int col) const;
    BOOL SetItemData(int row, int col, LPARAM data);
    LPARAM GetItemData(int row, int col) const;
    BOOL SetItemState(int row, int col, UINT state);
    UINT GetItemState(int row, int col) const;

    CCellID GetFocusCell() const { return m_idFocus; }
    void SetFocusCell(int row, int col);
    CCellRange GetSelectedCellRange() const { return m_selection; }
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol);
    BOOL IsCellSelected(int row, int col) const;
    CCellID GetCellFromPt(CPoint pt) const;
    BOOL GetCellRect(int row, int col, RECT* rect) const;
    void EnsureVisible(int row, int col);
    void Refresh();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The vectors hold raw pointers, so dropping a row or shortening one frees no cell by itself.
    std::vector<std::vector<CGridCell*>> m_cells;   // m_cells[row][col]
    std::vector<int> m_rowHeights, m_colWidths;
    int m_nCols = 0, m_nFixedRows = 0, m_nFixedCols = 0;
    int m_nDefCellWidth = 80, m_nDefCellHeight = 24;
    // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as
    // itself.
    UINT m_nDefFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    COLORREF m_crText = CLR_DEFAULT, m_crTextBk = CLR_DEFAULT, m_crBk = CLR_DEFAULT;
    COLORREF m_crFixedText = CLR_DEFAULT, m_crFixedBk = CLR_DEFAULT, m_crGrid = RGB(192, 192, 192);
    BOOL m_bSelection = TRUE, m_bListMode = FALSE, m_bEditable = FALSE, m_bColumnResize = TRUE;
    CCellID m_idFocus;
    CCellRange m_selection;
    int m_scrollX = 0, m_scrollY = 0;   // pixels of the scrolling part hidden at the left and top
    int m_resizeCol = -1, m_resizeStart = 0, m_resizeWidth = 0;

private:
    // Tests the column against m_nCols and not against the length of the row's vector, so each row
    // must hold m_nCols entries before this check can guard an index.
    bool Valid(int row, int col) const { return row >= 0 && row < GetRowCount() && col >= 0 && col < m_nCols; }
    int FixedWidth() const;
    int FixedHeight() const;
    int ColumnX(int col) const;   // left edge in client coordinates, scrolled
    int RowY(int row) const;
    int TotalWidth() const;
    int TotalHeight() const;
    void ClampScroll();
    int ResizeColumnAt(CPoint pt) const;
    LRESULT Notify(UINT code, int row, int col);
    void Select(const CCellID& cell, bool notify);
    void Paint();
};
