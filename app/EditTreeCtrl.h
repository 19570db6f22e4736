#pragma once
// The tree of the settings dialog and of the backup chooser: label editing
// limited in length and ended by Insert as by Return, right-click
// selection, an optional fixed cursor, and the space bar and "." kept from
// the tree outside label editing.

#include "platform/ui/Mfc.h"

#include <cstdint>

// A table of 16-byte entries, each owning a buffer in its last four bytes;
// nothing fills one, so it only ever holds an empty table.
class CTreeType {
public:
    CTreeType() = default;
    ~CTreeType();
    CTreeType(const CTreeType&) = delete;
    CTreeType& operator=(const CTreeType&) = delete;

    struct Entry {
        uint8_t data[12];
        char* buffer;
    };
    uint16_t m_Count = 0;   // the index of the last entry
    Entry* m_Entries = nullptr;
};

class CEditTreeCtrl : public CTreeCtrl {
    DECLARE_DYNAMIC(CEditTreeCtrl)
public:
    CEditTreeCtrl() = default;
    ~CEditTreeCtrl() override;

    void SetEditLimit(int characters) { m_EditLimit = characters; }
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_EditLimit = 0;
    HCURSOR m_Cursor = nullptr;
    int m_EndedByInsert = 0;
    CTreeType m_Types;
    HANDLE m_Handle = nullptr;

protected:
    afx_msg void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
    afx_msg void OnRightClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDefaultNotify(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point) {}
    afx_msg void OnDestroy() {}
    DECLARE_MESSAGE_MAP()
};
