#pragma once
// The folder picker, drawn in the layer's own windows: a tree of the host's
// folders from a root, a title, an optional status text, and the caller's
// callback with BFFM_INITIALIZED and BFFM_SELCHANGED; the callback answers
// with BFFM_SETSELECTION, BFFM_SETSTATUSTEXT and BFFM_ENABLEOK. Item
// identifier lists are our own blocks holding a path; they are freed with
// CoTaskMemFree (or ILFree). Paths come back in stored form ("C:\dir").

#include "platform/ui/UiTypes.h"

struct ITEMIDLIST {
    uint16_t cb;       // bytes of the path that follows, NUL included
    char path[1];      // the host path
};
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;

typedef int (*BFFCALLBACK)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;     // null: the whole disk
    char* pszDisplayName;       // MAX_PATH bytes: the chosen folder's name
    const char* lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
typedef BROWSEINFO* LPBROWSEINFO;

#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002
#define BIF_STATUSTEXT 0x0004
#define BIF_EDITBOX 0x0010
#define BIF_VALIDATE 0x0020
#define BIF_NEWDIALOGSTYLE 0x0040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_VALIDATEFAILED 3
#define BFFM_SETSTATUSTEXT (WM_USER + 100)
#define BFFM_ENABLEOK (WM_USER + 101)
#define BFFM_SETSELECTION (WM_USER + 102)

// Shows the picker; the chosen folder's list, or null when cancelled.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info);
inline LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFO info) { return SHBrowseForFolder(info); }
// The list's path in stored form, in a MAX_PATH buffer; FALSE for a bad list.
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, char* path);
inline BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, char* path) { return SHGetPathFromIDList(list, path); }
// A list for a path (stored or host form) that exists; null otherwise.
LPITEMIDLIST UiPathToIDList(const char* path);
void ILFree(LPITEMIDLIST list);
// The shell's parse of a folder name (wide characters) into a list, for a picker's root.
HRESULT SHParseDisplayName(const wchar_t* name, void* bindContext, LPITEMIDLIST* list, ULONG attributesIn,
                           ULONG* attributesOut);
