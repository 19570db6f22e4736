#pragma once
// Menus: the menu bar of a frame, popup menus, items changed at run time,
// and TrackPopupMenu posting the chosen command.

#include "platform/afx/Afx.h"
#include "platform/ui/UiTypes.h"

#include <string>
#include <vector>

class CWnd;

struct UiMenuItem {
    UINT flags = 0;              // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED...
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr;
};

struct UiMenuHandle {
    static constexpr uint32_t kMagic = 0x4D454E55;
    uint32_t magic = kMagic;
    std::vector<UiMenuItem> items;
    bool isPopup = false;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
UiMenuHandle* UiLookupMenu(HMENU menu);
HMENU LoadMenuResource(UINT id);

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
    operator HMENU() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT id);
    BOOL LoadMenu(const char* name);
    BOOL DestroyMenu();

    CMenu* GetSubMenu(int position) const;
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    UINT GetMenuState(UINT item, UINT flags) const;
    int GetMenuString(UINT item, char* text, int max, UINT flags) const;
    int GetMenuString(UINT item, CString& text, UINT flags) const;
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL RemoveMenu(UINT position, UINT flags);
    BOOL DeleteMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT item, UINT enable);
    UINT CheckMenuItem(UINT item, UINT check);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    // Shows the menu at a screen point; the chosen command is posted to wnd
    // (or answered with TPM_RETURNCMD). Answers 0 when dismissed.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, const RECT* rect = nullptr);
};

// The menu item (by command or by position, searching popups for commands).
UiMenuItem* UiFindMenuItem(HMENU menu, UINT item, UINT flags, HMENU* owner = nullptr, int* index = nullptr);
int TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner);

// Accelerator tables.
HACCEL CreateAcceleratorTable(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
HACCEL LoadAccelerators(HINSTANCE instance, const char* name);
HACCEL LoadAcceleratorsById(UINT id);
int CopyAcceleratorTable(HACCEL table, ACCEL* out, int count);
// Matches key-downs against virtual-key entries (modifiers exact) and WM_CHAR
// against character entries; a match sends WM_COMMAND to hwnd.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
