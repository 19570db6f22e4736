/*
 * Shows a folder tree in a modal dialog and returns the choice as an ITEMIDLIST, which here is
 * just a host path with a length in front; the remaining functions convert between such lists and
 * paths. The tree is read from disk level by level, when a folder is expanded or when SelectPath
 * walks down to a target. During the dialog the caller's callback is told of the start and of
 * selections, and it steers the dialog with BFFM messages handled in WindowProc. Lists returned to
 * the caller come from malloc and are the caller's to free.
 */
#include "platform/ui/FolderBrowser.h"

#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// cb counts the path's bytes with its NUL, and strnlen keeps the read within them even if the NUL
// is missing. A null list and one with cb 0 both give an empty path.
std::string ListPath(LPCITEMIDLIST list)
{
    if (!list || list->cb == 0)
        return {};
    return std::string(list->path, strnlen(list->path, list->cb));
}

// The layout is a 16-bit length, the path with its NUL, and two zero bytes that end the list:
// "/home" has cb = 6 and takes 10 bytes. A path whose size does not fit in 16 bits gives nullptr.
LPITEMIDLIST MakeList(const std::string& host)
{
    const size_t bytes = host.size() + 1;
    if (bytes > 0xFFFF)
        return nullptr;
    // Freed by CoTaskMemFree, which is free().
    auto* list = static_cast<ITEMIDLIST*>(std::malloc(sizeof(uint16_t) + bytes + sizeof(uint16_t)));
    if (!list)
        return nullptr;
    list->cb = (uint16_t)bytes;
    memcpy(list->path, host.c_str(), bytes);
    memset(list->path + bytes, 0, sizeof(uint16_t));
    return list;
}

class CFolderBrowserDialog : public CDialog {
public:
    explicit CFolderBrowserDialog(BROWSEINFO& info) : CDialog(UI_IDD_FOLDERBROWSER, nullptr), m_info(info) {}
    std::string chosen;   // host path

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(UI_IDC_BROWSE_TITLE, m_info.lpszTitle ? m_info.lpszTitle : "");
        m_tree.SubclassDlgItem(UI_IDC_BROWSE_TREE, this);
        if (!(m_info.ulFlags & BIF_STATUSTEXT))
            if (CWnd* status = GetDlgItem(UI_IDC_BROWSE_STATUS))
                status->ShowWindow(SW_HIDE);
        // The root falls back to "/" when the given one is empty or not an existing folder, so the
        // tree always has a valid top.
        m_root = m_info.pidlRoot ? ListPath(m_info.pidlRoot) : "/";
        std::error_code error;
        if (m_root.empty() || !fs::is_directory(m_root, error))
            m_root = "/";
        if (CTreeCtrl* tree = Tree()) {
            // The filename of "/" is empty, so the root of the file system is given its label by
            // hand.
            HTREEITEM root = Add(TVI_ROOT, m_root, m_root == "/" ? "/" : fs::path(m_root).filename().string());
            tree->Expand(root, TVE_EXPAND);
            tree->SelectItem(root);
        }
        // Called last, so the callback can already send messages such as BFFM_SETSELECTION to a
        // tree that has its root.
        if (m_info.lpfn)
            m_info.lpfn(m_hWnd, BFFM_INITIALIZED, 0, m_info.lParam);
        return TRUE;
    }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm && nm->idFrom == UI_IDC_BROWSE_TREE) {
            auto* tv = reinterpret_cast<NMTREEVIEW*>(lParam);
            // Children are read just before the item opens; collapsing needs no work.
            if (nm->code == TVN_ITEMEXPANDING && tv->action == TVE_EXPAND) {
                FillChildren(tv->itemNew.hItem);
            } else if (nm->code == TVN_SELCHANGED && m_info.lpfn && tv->itemNew.hItem) {
                const std::string path = PathOf(tv->itemNew.hItem);
                // The list exists only during the callback, which must copy whatever it wants to
                // keep. If MakeList fails the callback gets null, and freeing null does nothing.
                LPITEMIDLIST list = MakeList(path);
                m_info.lpfn(m_hWnd, BFFM_SELCHANGED, (LPARAM)list, m_info.lParam);
                std::free(list);
            }
        }
        return CDialog::OnNotify(wParam, lParam, pResult);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case BFFM_SETSTATUSTEXT:
            SetDlgItemText(UI_IDC_BROWSE_STATUS, lParam ? reinterpret_cast<const char*>(lParam) : "");
            return 0;
        case BFFM_ENABLEOK:
            if (CWnd* ok = GetDlgItem(IDOK))
                ok->EnableWindow(lParam != 0);
            return 0;
        // wParam tells what lParam points to: nonzero means a path string, zero an ITEMIDLIST.
        case BFFM_SETSELECTION: {
            const std::string host = wParam ? (lParam ? MapToHostPath(reinterpret_cast<const char*>(lParam)) : "")
                                            : ListPath(reinterpret_cast<LPCITEMIDLIST>(lParam));
            SelectPath(host);
            return 0;
        }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    // Without a selected item the dialog stays open. The path is read before the base class closes
    // the dialog, while the tree can still be asked.
    void OnOK() override
    {
        CTreeCtrl* tree = Tree();
        HTREEITEM item = tree ? tree->GetSelectedItem() : nullptr;
        if (!item)
            return;
        chosen = PathOf(item);
        CDialog::OnOK();
    }

private:
    BROWSEINFO& m_info;
    std::string m_root;
    // Entries are only appended, so an index stored in an item stays valid while the dialog lives.
    std::vector<std::string> m_paths;   // item data indexes this

    std::string m_reveal;   // the initial folder: hidden folders above it are listed
    CTreeCtrl m_tree;   // the dialog's tree, subclassed

    // True for the folder to reveal and for those above it. The test for '/' stops partial names:
    // "/u/.app" is a prefix of "/u/.apple/x", but the next character is 'l', so it does not count.
    bool OnTheWayTo(const std::string& folder) const
    {
        return !m_reveal.empty() && m_reveal.compare(0, folder.size(), folder) == 0 &&
               (m_reveal.size() == folder.size() || m_reveal[folder.size()] == '/');
    }
    CTreeCtrl* Tree() { return m_tree.m_hWnd ? &m_tree : nullptr; }

    std::string PathOf(HTREEITEM item)
    {
        // Without a tree the index becomes SIZE_MAX, which fails the range check and gives an
        // empty path.
        const uintptr_t i = Tree() ? Tree()->GetItemData(item) : SIZE_MAX;
        return i < m_paths.size() ? m_paths[i] : std::string();
    }

    // The path is stored first because the item's data is its index. The caller must have checked
    // that the tree exists.
    HTREEITEM Add(HTREEITEM parent, const std::string& path, const std::string& name)
    {
        m_paths.push_back(path);
        TVINSERTSTRUCT ins{};
        ins.hParent = parent;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
        ins.item.pszText = const_cast<char*>(name.c_str());
        ins.item.lParam = (LPARAM)(m_paths.size() - 1);
        // Each item claims to have children, so it can be expanded before its folder has been
        // read; FillChildren takes the claim back if nothing is found.
        ins.item.cChildren = 1;
        return Tree()->InsertItem(&ins);
    }

    void FillChildren(HTREEITEM item)
    {
        CTreeCtrl* tree = Tree();
        // A folder that already has child items is not read again; otherwise each expansion would
        // add them a second time.
        if (!tree || tree->GetChildItem(item))
            return;
        const std::string path = PathOf(item);
        std::vector<std::string> names;
        std::error_code error;
        for (fs::directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            // A separate error code lets an entry that cannot be examined be skipped without
            // ending the loop.
            std::error_code e;
            const std::string name = it->path().filename().string();
            if (!name.empty() && (name[0] != '.' || OnTheWayTo((fs::path(path) / name).string())) &&
                it->is_directory(e))
                names.push_back(name);
        }
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
        for (const auto& n : names)
            Add(item, (fs::path(path) / n).string(), n);
        // Removes the expand mark from a folder without listed subfolders, which includes one that
        // could not be read.
        if (names.empty()) {
            TVITEM it{};
            it.mask = TVIF_CHILDREN;
            it.hItem = item;
            it.cChildren = 0;
            tree->SetItem(&it);
        }
    }

    // Opens the tree down to a folder under the root and selects it.
    void SelectPath(const std::string& host)
    {
        CTreeCtrl* tree = Tree();
        std::error_code error;
        if (!tree || host.empty() || !fs::is_directory(host, error))
            return;
        // The paths are compared as text, so links and ".." must be resolved first. A target that
        // does not begin with the root's path leaves the selection unchanged.
        const std::string target = fs::weakly_canonical(host, error).string();
        HTREEITEM item = tree->GetRootItem();
        if (!item)
            return;
        const std::string rootPath = PathOf(item);
        if (target.compare(0, rootPath.size(), rootPath) != 0)
            return;
        // With root "/home" and target "/home/u" the rest is "/u", whose first part is "/" and is
        // skipped below; with root "/" the rest is "home/u".
        std::string rest = target.substr(rootPath.size());
        // Hidden folders are listed only on the way to the folder asked for
        // (the user's data folder lies under one).
        m_reveal = target;
        fs::path walked(rootPath);
        for (const auto& part : fs::path(rest)) {
            const std::string name = part.string();
            if (name.empty() || name == "/")
                continue;
            // The children are needed at once for the search below, so they are read here first.
            // m_reveal must be set by then, or a hidden folder on the way would be left out.
            FillChildren(item);
            tree->Expand(item, TVE_EXPAND);
            HTREEITEM child = tree->GetChildItem(item);
            while (child && PathOf(child) != (walked / name).string())
                child = tree->GetNextSiblingItem(child);
            // If a part is not in the tree the walk stops, and the deepest folder reached is
            // selected.
            if (!child)
                break;
            walked /= name;
            item = child;
        }
        tree->SelectItem(item);
        tree->EnsureVisible(item);
    }
};

}  // namespace

// Accepts stored and host paths, to files as well as folders, but only if they exist. The list
// holds the canonical host path and belongs to the caller.
LPITEMIDLIST UiPathToIDList(const char* path)
{
    if (!path)
        return nullptr;
    const std::string host = MapToHostPath(path);
    std::error_code error;
    if (host.empty() || !fs::exists(host, error))
        return nullptr;
    return MakeList(fs::weakly_canonical(host, error).string());
}

void ILFree(LPITEMIDLIST list) { std::free(list); }

HRESULT SHParseDisplayName(const wchar_t* name, void*, LPITEMIDLIST* list, ULONG, ULONG* attributesOut)
{
    if (!list)
        return E_INVALIDARG;
    *list = nullptr;
    // No attributes are worked out: the caller's variable is just set to 0. The list was cleared
    // before this, so a failed call leaves null and not an old pointer.
    if (attributesOut)
        *attributesOut = 0;
    if (!name)
        return E_INVALIDARG;
    // Folder names are plain text: UTF-8 from the wide characters.
    std::string utf8;
    for (const wchar_t* p = name; *p; ++p) {
        const uint32_t c = (uint32_t)*p;
        if (c < 0x80) {
            utf8 += (char)c;
        } else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E8 becomes 0xC3 0xA8.
            utf8 += (char)(0xC0 | (c >> 6));
            utf8 += (char)(0x80 | (c & 0x3F));
        } else {
            // Three bytes carry 4, 6 and 6 bits: U+20AC becomes 0xE2 0x82 0xAC.
            utf8 += (char)(0xE0 | ((c >> 12) & 0x0F));
            utf8 += (char)(0x80 | ((c >> 6) & 0x3F));
            utf8 += (char)(0x80 | (c & 0x3F));
        }
    }
    *list = UiPathToIDList(utf8.c_str());
    return *list ? S_OK : E_FAIL;
}

BOOL SHGetPathFromIDList(LPCITEMIDLIST list, char* path)
{
    if (!path)
        return FALSE;
    // Emptied first, so a call that fails later leaves an empty string in the buffer.
    path[0] = 0;
    const std::string host = ListPath(list);
    if (host.empty())
        return FALSE;
    const std::string stored = HostToStoredPath(host);
    // The NUL needs a place too, so at most MAX_PATH - 1 characters fit, and a longer path is
    // refused, not cut.
    if (stored.size() >= MAX_PATH)
        return FALSE;   // the caller's buffer is MAX_PATH long
    memcpy(path, stored.c_str(), stored.size() + 1);
    return TRUE;
}

LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO info)
{
    if (!info)
        return nullptr;
    // The window classes and the template must be registered before DoModal builds the dialog from
    // them.
    uictl::RegisterClasses();
    UiRegisterCommonDialogTemplates();
    CFolderBrowserDialog dialog(*info);
    if (info->hwndOwner)
        dialog.m_pParentWnd = CWnd::FromHandle(info->hwndOwner);
    // Cancelling and an empty choice both give null, so a list that is returned always names a
    // folder.
    if (dialog.DoModal() != IDOK || dialog.chosen.empty())
        return nullptr;
    if (info->pszDisplayName) {
        const std::string name = dialog.chosen == "/" ? "/" : fs::path(dialog.chosen).filename().string();
        // The caller's buffer for the name must hold MAX_PATH characters. It gets only the last
        // part of the path, while the full path is in the returned list.
        uictl::CopyText(name, info->pszDisplayName, MAX_PATH);
    }
    return MakeList(dialog.chosen);
}
