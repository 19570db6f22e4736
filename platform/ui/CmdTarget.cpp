/*
 * Finds the handler for a command, notification or command-UI update in an object's message maps
 * and calls it with the arguments its signature tag names. OnCmdMsg splits the code into message
 * and notification code, and FindEntry walks the maps from the object's own class towards the
 * base. This class's empty map ends the chain.
 */
#include "platform/ui/CmdTarget.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/WinApp.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const UI_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const UI_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, UiSig_end, nullptr}};
    static const UI_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const UI_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The first match wins, so a derived class's entry hides its base's. Only WM_COMMAND and WM_NOTIFY
// compare the id, against an inclusive range.
const UI_MSGMAP_ENTRY* CCmdTarget::FindEntry(const UI_MSGMAP* map, UINT message, UINT code, UINT id)
{
    for (; map; map = map->baseMap ? map->baseMap() : nullptr) {
        for (const UI_MSGMAP_ENTRY* e = map->entries; e->sig != UiSig_end; ++e) {
            if (e->message != message || e->code != code)
                continue;
            if (message == WM_COMMAND || message == WM_NOTIFY) {
                if (id >= e->id && id <= e->lastId)
                    return e;
            } else {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message = WM_COMMAND;
    UINT code = 0;
    if ((UINT)nCode == CN_UPDATE_COMMAND_UI) {
        code = 0xFFFF;
    } else {
        // The high word may carry the message: WM_NOTIFY there with 5 in the low word looks up
        // notification 5, while a zero high word means WM_COMMAND.
        code = LOWORD(nCode);
        if (HIWORD(nCode) != 0)
            message = HIWORD(nCode);
    }
    const UI_MSGMAP_ENTRY* e = FindEntry(GetMessageMap(), message, code, nID);
    if (!e)
        return FALSE;
    // With handler info given, the handler is only reported, not run.
    if (pHandlerInfo) {
        pHandlerInfo->target = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    // The tag must match the handler's real parameters, since the casts below rely on it alone.
    switch (e->sig) {
    case UiSig_cmd:
        (this->*e->pfn)();
        return TRUE;
    case UiSig_cmdRange:
        (this->*reinterpret_cast<void (CCmdTarget::*)(UINT)>(e->pfn))(nID);
        return TRUE;
    case UiSig_cmdEx:
        // The handler's own result decides; FALSE reads as not handled.
        return (this->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT)>(e->pfn))(nID);
    case UiSig_cmdUI: {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Cleared first, so the update counts as handled unless the handler sets it again.
        ui->m_bContinueRouting = FALSE;
        (this->*reinterpret_cast<void (CCmdTarget::*)(CCmdUI*)>(e->pfn))(ui);
        return !ui->m_bContinueRouting;
    }
    case UiSig_notify: {
        auto* n = static_cast<AFX_NOTIFY*>(pExtra);
        // Gives the handler somewhere to write when the caller wants no result.
        LRESULT dummy = 0;
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(
            n ? n->pNMHDR : nullptr, n && n->pResult ? n->pResult : &dummy);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Without an application object these three do nothing.
void CCmdTarget::BeginWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : void(); }
void CCmdTarget::EndWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : void(); }
void CCmdTarget::RestoreWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : void(); }
