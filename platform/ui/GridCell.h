/*
 * Stores what the grid shows and keeps for one cell. The setters store a value and don't repaint,
 * so redrawing is left to the grid or its caller.
 */
#pragma once
// One cell of the grid control: its text, DrawText format, colours (CLR_DEFAULT
// takes the grid's), state and the item data the owner attaches.

#include "platform/afx/Afx.h"
#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/GdiTypes.h"

// The grid adds the focused, selected and fixed bits when its GetItemState is read; painting goes
// by the grid's own ranges, not by bits stored here.
#define GVIS_FOCUSED 0x0001
#define GVIS_SELECTED 0x0002
#define GVIS_READONLY 0x0040
#define GVIS_FIXED 0x0080

class CGridCell {
public:
    CGridCell() = default;
    void SetText(const char* text) { m_strText = text ? text : ""; }
    // Points into the cell's string, so it's good only until the text changes or the cell is
    // deleted.
    const char* GetText() const { return m_strText; }
    void SetFormat(UINT format) { m_nFormat = format; }
    UINT GetFormat() const { return m_nFormat; }
    void SetTextClr(COLORREF color) { m_crFgClr = color; }
    COLORREF GetTextClr() const { return m_crFgClr; }
    void SetBackClr(COLORREF color) { m_crBkClr = color; }
    COLORREF GetBackClr() const { return m_crBkClr; }
    void SetData(LPARAM data) { m_lParam = data; }
    LPARAM GetData() const { return m_lParam; }
    void SetState(DWORD state) { m_nState = state; }
    DWORD GetState() const { return m_nState; }

private:
    CString m_strText;
    UINT m_nFormat = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    COLORREF m_crFgClr = CLR_DEFAULT;
    COLORREF m_crBkClr = CLR_DEFAULT;
    LPARAM m_lParam = 0;
    DWORD m_nState = 0;
};
