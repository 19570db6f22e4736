/*
 * Implements menus and accelerator tables as heap objects whose handles are pointers, checked
 * against sets of live objects before use. Menus are built empty or from resources, and CMenu
 * edits them through UiFindMenuItem, which locates an item by position or searches submenus by
 * command id. A menu owns its submenus and destroys them with itself. A CMenu owns its handle
 * unless it is a wrapper made by FromHandle, which lasts as long as the menu. Popup choices and
 * matching accelerator keys both end as WM_COMMAND to a window, except where the popup caller asks
 * for the id itself.
 */
#include "platform/ui/Menu.h"
#include "platform/ui/PopupMenuWindow.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/Wnd.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_set>

IMPLEMENT_DYNAMIC(CMenu, CObject)

namespace {
// Guards the live set, the wrappers and menu edits. It must be recursive: DestroyMenu calls
// itself, and editing methods call UiLookupMenu while holding it.
std::recursive_mutex g_menuLock;
std::unordered_set<UiMenuHandle*>& LiveMenus()
{
    // Allocated and never freed, so menus destroyed during program exit still find the set.
    static auto& live = *new std::unordered_set<UiMenuHandle*>;
    return live;
}
// Wrappers stand for menus owned elsewhere: they let go of the menu before they go.
struct ReleaseWrapper {
    void operator()(CMenu* m) const
    {
        // Detaching empties m_hMenu, so the CMenu destructor neither destroys the menu nor
        // searches the wrapper map while it is being changed.
        m->Detach();
        delete m;
    }
};
// Holds at most one wrapper per menu, keyed by handle; DestroyMenu removes the entry.
std::map<HMENU, std::unique_ptr<CMenu, ReleaseWrapper>>& Wrappers()
{
    static auto& wrappers = *new std::map<HMENU, std::unique_ptr<CMenu, ReleaseWrapper>>;
    return wrappers;
}

HMENU NewMenu(bool popup)
{
    auto* m = new UiMenuHandle;
    m->isPopup = popup;
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    LiveMenus().insert(m);
    return m;
}

// Turns a flat list with depths into a tree. The index is shared by reference, so a nested call
// consumes its items and the caller goes on after them. For depths 0, 1, 1, 0 with a popup first,
// the nested call takes the two middle items and the outer loop the last.
HMENU BuildFromResource(const UiMenuRes& res, int& index, int depth, bool popup)
{
    HMENU menu = NewMenu(popup);
    while (index < res.count && res.items[index].depth == depth) {
        const UiMenuItemRes& r = res.items[index++];
        UiMenuItem item;
        item.flags = r.flags;
        item.id = (UINT)r.id;
        item.text = r.text ? r.text : "";
        if (r.flags & MF_POPUP)
            item.popup = BuildFromResource(res, index, depth + 1, true);
        menu->items.push_back(item);
    }
    return menu;
}
}  // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// Only the pointer value is looked up, so a handle no longer in the set gives null without being
// dereferenced.
UiMenuHandle* UiLookupMenu(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    return menu && LiveMenus().count(menu) ? menu : nullptr;
}

BOOL IsMenu(HMENU menu) { return UiLookupMenu(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    if (!UiLookupMenu(menu))
        return FALSE;
    // Submenus go first, while the item list that holds their handles still exists.
    for (auto& item : menu->items)
        if (item.popup)
            DestroyMenu(item.popup);
    LiveMenus().erase(menu);
    auto it = Wrappers().find(menu);
    if (it != Wrappers().end()) {
        // Wrapper pointers handed out by FromHandle become invalid here. The handle is cleared
        // first so that removing the wrapper does not destroy the menu again.
        it->second->m_hMenu = nullptr;
        Wrappers().erase(it);
    }
    delete menu;
    return TRUE;
}

HMENU LoadMenuResource(UINT id)
{
    const UiMenuRes* res = UiFindMenuResource(id);
    if (!res)
        return nullptr;
    int index = 0;
    return BuildFromResource(*res, index, 0, false);
}

// By position only the menu's own items count; by command the search is depth first and skips
// popups and separators as matches. On success owner and index name the menu that directly holds
// the item, which may be a submenu; on failure they stay unchanged. The returned pointer leads
// into the item vector, so inserting or erasing there can invalidate it.
UiMenuItem* UiFindMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner, int* index)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    UiMenuHandle* m = UiLookupMenu(menu);
    if (!m)
        return nullptr;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner) *owner = menu;
        if (index) *index = (int)item;
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        UiMenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner) *owner = menu;
            if (index) *index = (int)i;
            return &it;
        }
        if (it.popup)
            if (UiMenuItem* found = UiFindMenuItem(it.popup, item, flags, owner, index))
                return found;
    }
    return nullptr;
}

CMenu::~CMenu()
{
    // A CMenu that owns a loaded menu destroys it with itself; wrappers never do.
    if (m_hMenu) {
        std::lock_guard<std::recursive_mutex> guard(g_menuLock);
        // Only the registered wrapper is spared. Another CMenu holding the same handle still
        // destroys the menu.
        auto it = Wrappers().find(m_hMenu);
        if (it == Wrappers().end() || it->second.get() != this)
            ::DestroyMenu(m_hMenu);
    }
}

// Repeated calls for one live menu return the same wrapper. The map owns it, so callers must not
// delete it.
CMenu* CMenu::FromHandle(HMENU menu)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    if (!UiLookupMenu(menu))
        return nullptr;
    auto& w = Wrappers()[menu];
    if (!w) {
        w.reset(new CMenu);
        w->m_hMenu = menu;
    }
    return w.get();
}

BOOL CMenu::Attach(HMENU menu)
{
    // A handle that is not live is refused and m_hMenu keeps its value. An accepted one is
    // destroyed with this object unless detached.
    if (!UiLookupMenu(menu))
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

// Hands the menu to the caller, who must then destroy it or attach it elsewhere.
HMENU CMenu::Detach()
{
    HMENU m = m_hMenu;
    m_hMenu = nullptr;
    return m;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT id)
{
    HMENU m = LoadMenuResource(id);
    return m ? Attach(m) : FALSE;
}
// Only a numeric id packed into the pointer is accepted; a real string name gives FALSE.
BOOL CMenu::LoadMenu(const char* name) { return IS_INTRESOURCE(name) ? LoadMenu((UINT)(uintptr_t)name) : FALSE; }

BOOL CMenu::DestroyMenu()
{
    // Letting go first keeps the destructor from destroying the same menu a second time.
    HMENU m = Detach();
    return m ? ::DestroyMenu(m) : FALSE;
}

CMenu* CMenu::GetSubMenu(int position) const
{
    // A negative position turns into a huge unsigned number, fails the range check and gives null.
    UiMenuItem* it = UiFindMenuItem(m_hMenu, (UINT)position, MF_BYPOSITION);
    return it && it->popup ? FromHandle(it->popup) : nullptr;
}

UINT CMenu::GetMenuItemCount() const
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    UiMenuHandle* m = UiLookupMenu(m_hMenu);
    return m ? (UINT)m->items.size() : (UINT)-1;
}

// Returns 0 for a separator or a missing position, and -1 for a popup, which has no command id.
UINT CMenu::GetMenuItemID(int position) const
{
    UiMenuItem* it = UiFindMenuItem(m_hMenu, (UINT)position, MF_BYPOSITION);
    if (!it)
        return 0;
    if (it->flags & MF_POPUP)
        return (UINT)-1;
    return (it->flags & MF_SEPARATOR) ? 0 : it->id;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const
{
    UiMenuItem* it = UiFindMenuItem(m_hMenu, item, flags);
    // The popup bit is masked out of the result; -1 means the item was not found.
    return it ? (it->flags & ~MF_POPUP) : (UINT)-1;
}

int CMenu::GetMenuString(UINT item, char* text, int max, UINT flags) const
{
    UiMenuItem* it = UiFindMenuItem(m_hMenu, item, flags);
    if (!it || !text || max <= 0)
        return 0;
    // One byte is kept for the terminator: with max 5, "Open file" is cut to "Open" and 4 is
    // returned.
    const int n = std::min<int>(max - 1, (int)it->text.size());
    memcpy(text, it->text.data(), (size_t)n);
    text[n] = 0;
    return n;
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const
{
    UiMenuItem* it = UiFindMenuItem(m_hMenu, item, flags);
    text = it ? it->text.c_str() : "";
    return text.GetLength();
}

namespace {
UiMenuItem MakeItem(UINT flags, UINT_PTR idOrPopup, const char* text)
{
    UiMenuItem item;
    // Drops the bits that describe the request, such as by position, and stores the rest as the
    // item's state.
    item.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP)
        item.popup = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = (UINT)idOrPopup;
    if (!(flags & MF_SEPARATOR) && text)
        item.text = text;
    return item;
}
}  // namespace

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    UiMenuHandle* m = UiLookupMenu(m_hMenu);
    if (!m)
        return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    UiMenuHandle* m = UiLookupMenu(m_hMenu);
    if (!m)
        return FALSE;
    // Appending is the default: it applies to position -1 and to a command id that is not found.
    size_t at = m->items.size();
    HMENU owner = m_hMenu;
    int index = -1;
    if (position != (UINT)-1) {
        if (flags & MF_BYPOSITION) {
            // Positions past the end are clamped: 10 in a menu of three items inserts at 3.
            at = std::min<size_t>(position, m->items.size());
        } else if (UiFindMenuItem(m_hMenu, position, MF_BYCOMMAND, &owner, &index)) {
            // The command may sit in a submenu; owner then names that submenu, and the new item
            // goes in front of the match there.
            at = (size_t)index;
        }
    }
    UiMenuHandle* target = UiLookupMenu(owner);
    target->items.insert(target->items.begin() + (long)std::min(at, target->items.size()), MakeItem(flags, idOrPopup, text));
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    // Only the position bit is passed on, since the other flags describe the new item. That item
    // replaces the old one whole, so a check mark survives only if flags contains it.
    UiMenuItem* it = UiFindMenuItem(m_hMenu, position, flags & MF_BYPOSITION);
    if (!it)
        return FALSE;
    *it = MakeItem(flags, idOrPopup, text);
    return TRUE;
}

// Takes the item out but leaves its submenu alive, so the caller can still use that handle and
// must destroy it. DeleteMenu destroys it instead.
BOOL CMenu::RemoveMenu(UINT position, UINT flags)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    HMENU owner = nullptr;
    int index = -1;
    if (!UiFindMenuItem(m_hMenu, position, flags, &owner, &index))
        return FALSE;
    auto& items = UiLookupMenu(owner)->items;
    items.erase(items.begin() + index);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    HMENU owner = nullptr;
    int index = -1;
    UiMenuItem* it = UiFindMenuItem(m_hMenu, position, flags, &owner, &index);
    if (!it)
        return FALSE;
    // Saved before the erase, which ends the life of the item that it points to.
    HMENU popup = it->popup;
    auto& items = UiLookupMenu(owner)->items;
    items.erase(items.begin() + index);
    if (popup)
        ::DestroyMenu(popup);
    return TRUE;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    UiMenuItem* it = UiFindMenuItem(m_hMenu, item, enable & MF_BYPOSITION);
    if (!it)
        return (UINT)-1;
    const UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are cleared before the new ones are set, so passing neither enables the item. The
    // old bits are returned, or -1 if the item is missing.
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT CMenu::CheckMenuItem(UINT item, UINT check)
{
    std::lock_guard<std::recursive_mutex> guard(g_menuLock);
    UiMenuItem* it = UiFindMenuItem(m_hMenu, item, check & MF_BYPOSITION);
    if (!it)
        return (UINT)-1;
    const UINT old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags)
{
    // Both ends are included: first 10, last 12 and item 11 leaves 11 checked and clears 10 and
    // 12. Ids that are not found are skipped.
    for (UINT i = first; i <= last; ++i)
        CheckMenuItem(i, (flags & MF_BYPOSITION) | (i == item ? MF_CHECKED : MF_UNCHECKED));
    return TRUE;
}

BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition)
{
    UiMenuItem* it = UiFindMenuItem(m_hMenu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND);
    if (it)
        it->flags |= MF_DEFAULT;
    return it != nullptr;
}

int TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner)
{
    if (!UiLookupMenu(menu))
        return 0;
    int chosen = 0;
    // A test hook may supply the choice; the popup window runs only if the hook declines.
    if (!UiTestHooks::AnswerPopupMenu(menu, &chosen))
        chosen = UiRunPopupMenu(menu, flags, x, y, owner);
    if (chosen && !(flags & TPM_RETURNCMD) && owner) {
        // Posted, not sent, so the owner handles the command after this call has returned.
        PostMessageA(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return TRUE;
    }
    // With TPM_RETURNCMD the result is the chosen id and no message is posted; otherwise it only
    // tells whether something was chosen.
    return (flags & TPM_RETURNCMD) ? chosen : (chosen != 0);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, const RECT*)
{
    return TrackPopupMenuEx(m_hMenu, flags, x, y, wnd ? wnd->m_hWnd : nullptr);
}

// ---- accelerators ----

struct UiAccelTable {
    std::vector<ACCEL> entries;
};

namespace {
// This mutex is not recursive, so code holding it must not call LookupTable.
std::mutex g_accelLock;
std::unordered_set<UiAccelTable*>& LiveTables()
{
    static auto& live = *new std::unordered_set<UiAccelTable*>;
    return live;
}
UiAccelTable* LookupTable(HACCEL h)
{
    std::lock_guard<std::mutex> guard(g_accelLock);
    return h && LiveTables().count(h) ? h : nullptr;
}
}  // namespace

HACCEL CreateAcceleratorTable(const ACCEL* entries, int count)
{
    if (!entries || count <= 0)
        return nullptr;
    auto* t = new UiAccelTable;
    // The entries are copied, so the caller's array may go away afterwards.
    t->entries.assign(entries, entries + count);
    std::lock_guard<std::mutex> guard(g_accelLock);
    LiveTables().insert(t);
    return t;
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    std::lock_guard<std::mutex> guard(g_accelLock);
    // Erasing from the set both checks the handle and retires it, so a second call with the same
    // handle returns FALSE.
    if (!LiveTables().erase(table))
        return FALSE;
    delete table;
    return TRUE;
}

HACCEL LoadAcceleratorsById(UINT id)
{
    const UiAccelTableRes* res = UiFindAcceleratorResource(id);
    if (!res || res->count <= 0)
        return nullptr;
    std::vector<ACCEL> entries;
    for (int i = 0; i < res->count; ++i)
        entries.push_back(ACCEL{res->entries[i].fVirt, res->entries[i].key, res->entries[i].cmd});
    return CreateAcceleratorTable(entries.data(), (int)entries.size());
}

HACCEL LoadAccelerators(HINSTANCE, const char* name)
{
    return IS_INTRESOURCE(name) ? LoadAcceleratorsById((UINT)(uintptr_t)name) : nullptr;
}

int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count)
{
    UiAccelTable* t = LookupTable(table);
    if (!t)
        return 0;
    // Without an output array the call reports how many entries there are, so a caller can size
    // its buffer first.
    if (!out)
        return (int)t->entries.size();
    const int n = std::min<int>(count, (int)t->entries.size());
    for (int i = 0; i < n; ++i)
        out[i] = t->entries[(size_t)i];
    return n;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg)
{
    UiAccelTable* t = LookupTable(table);
    // A disabled window (its modal dialog is up) takes no accelerators.
    if (!t || !msg || !IsWindow(hwnd) || !IsWindowEnabled(hwnd))
        return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    const bool shift = IsQueueKeyDown(VK_SHIFT), ctrl = IsQueueKeyDown(VK_CONTROL), alt = IsQueueKeyDown(VK_MENU);
    for (const ACCEL& a : t->entries) {
        bool match = false;
        if (a.fVirt & FVIRTKEY) {
            // Modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is also
            // held.
            match = keyDown && a.key == (WORD)msg->wParam && ((a.fVirt & FSHIFT) != 0) == shift &&
                    ((a.fVirt & FCONTROL) != 0) == ctrl && ((a.fVirt & FALT) != 0) == alt;
        } else {
            // Shift and Ctrl are not compared for character entries, because they already took
            // part in producing the character.
            match = character && a.key == (WORD)msg->wParam && ((a.fVirt & FALT) != 0) == alt;
        }
        if (match) {
            // Sent directly, so the command has been handled on return; the 1 in the high word
            // marks an accelerator. The first match wins, and the table is not read again after
            // the handler has run.
            SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
