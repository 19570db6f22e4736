#pragma once
// The base of every object that takes commands: windows, the application,
// documents. Commands and notifications are looked up in the message maps of
// the class and its bases.

#include "platform/afx/Afx.h"
#include "platform/ui/MessageMap.h"

struct AFX_CMDHANDLERINFO {
    CCmdTarget* target;
    UI_PMSG pmf;
};

// What WM_NOTIFY handlers get through OnCmdMsg's extra pointer.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // nCode: the notification code in the low word, WM_NOTIFY (or a reflected
    // message) in the high word; CN_UPDATE_COMMAND_UI with a CCmdUI as extra.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    static const UI_MSGMAP* GetThisMessageMap();
    virtual const UI_MSGMAP* GetMessageMap() const;

    // Finds the entry for a message (and code and id) in this class or its bases.
    static const UI_MSGMAP_ENTRY* FindEntry(const UI_MSGMAP* map, UINT message, UINT code, UINT id);
};
