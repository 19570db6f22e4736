/*
 * Runs the open and save dialogs over an OPENFILENAME structure that carries both the caller's
 * input and the result. OnInitDialog sets up the controls from it, Fill lists the current folder
 * through the chosen filter, and a selection in the list is copied into the file-name field, which
 * is what OnOK reads. OnOK changes folder, applies a typed pattern, or passes the names to Accept,
 * which checks them and writes the paths to the caller's buffer. Folders are held as host paths
 * and converted to stored form for display and results. Notifications go to the dialog's own
 * window and return through OnNotify to the virtual handlers.
 */
#include "platform/ui/FileDialog.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/Resources.h"
#include "platform/win32/File.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <strings.h>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace fs = std::filesystem;

namespace {

// One value per thread, so a dialog on one thread does not overwrite the reason left by a dialog
// on another. DoModal resets it, which is why a plain cancel reads as 0.
thread_local DWORD g_extendedError = 0;

bool Italian() { return UiResourceLanguage() == UiLanguage_Italian; }

std::string Lower(std::string s)
{
    // The cast keeps bytes above 0x7F from reaching tolower as negative numbers, for which it is
    // undefined.
    for (char& c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

// Windows patterns: "*.*" and "*" take every name, others compare without regard to case.
bool Matches(const std::string& patterns, const std::string& name)
{
    size_t start = 0;
    bool any = false;
    // With "*.txt;*.log" and the name "A.LOG", the first pass takes "*.txt" and fails, start
    // becomes 6, and the second pass takes "*.log" and matches. When start equals the size, the
    // piece is empty and is skipped, and the next start ends the loop.
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string p = patterns.substr(start, end - start);
        // A piece of blanks only is emptied here, because find_first_not_of gives npos and erase
        // then removes everything.
        p.erase(0, p.find_first_not_of(' '));
        p.erase(p.find_last_not_of(' ') + 1);
        if (!p.empty()) {
            any = true;
            if (p == "*.*" || p == "*" || fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
                return true;
        }
        start = end + 1;
    }
    // A list without a single usable pattern, such as "" or " ; ", restricts nothing, so the name
    // passes.
    return !any;
}

// Either slash at the front or a colon as the second character counts as absolute, so both
// "/data/a.txt" and "C:\a.txt" bypass the folder shown.
bool IsAbsolute(const std::string& name)
{
    return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

// Only the name's backslashes are turned, as the folder is expected in host form: "/data" and
// "sub\a.txt" give "/data/sub/a.txt". A folder that already ends in a slash, such as "/", gets no
// second one.
std::string Join(const std::string& folder, std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Both separators are searched so that host and stored paths work alike. A path that ends in a
// separator gives an empty string.
std::string LastPart(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The names of the file-name field: one name, or several in double quotes.
std::vector<std::string> SplitNames(const std::string& text, bool multi)
{
    std::vector<std::string> names;
    // Quoted names are cut out pair by pair: "a.txt" "b.txt" gives two names. Text between the
    // pairs is ignored, an empty pair adds nothing, and a last quote without a partner ends the
    // scan.
    if (multi && text.find('"') != std::string::npos) {
        size_t at = 0;
        while ((at = text.find('"', at)) != std::string::npos) {
            const size_t end = text.find('"', at + 1);
            if (end == std::string::npos)
                break;
            if (end > at + 1)
                names.push_back(text.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        return names;
    }
    // Otherwise the whole text is one name, so blanks inside it survive, as in my file.txt. Only
    // blanks and quotes at the ends are removed, and a field of nothing else gives no names.
    std::string one = text;
    one.erase(0, one.find_first_not_of(" \""));
    one.erase(one.find_last_not_of(" \"") + 1);
    if (!one.empty())
        names.push_back(one);
    return names;
}

}  // namespace

DWORD CommDlgExtendedError() { return g_extendedError; }

// m_ofn refers to m_ofnStorage, whose own initializer zeroes it before this body runs, so fields
// not set below are zero or null. The file name and filter are copied, but defExt is kept as a
// pointer and must stay valid as long as the dialog uses it. The last two arguments are ignored.
CFileDialog::CFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags, const char* filter,
                         CWnd* parent, DWORD, BOOL)
    : CDialog(UI_IDD_FILEDIALOG, parent), m_ofn(m_ofnStorage), m_bOpenFileDialog(openFileDialog)
{
    uictl::RegisterClasses();
    UiRegisterCommonDialogTemplates();
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    m_ofn.hwndOwner = parent ? parent->m_hWnd : nullptr;
    m_ofn.Flags = flags | OFN_EXPLORER;
    m_ofn.lpstrDefExt = defExt;
    m_fileStorage.assign(MAX_PATH, '\0');
    // Copying at most MAX_PATH - 1 characters into a buffer filled with NULs keeps the final NUL,
    // and a longer name is cut.
    if (fileName)
        strncpy(m_fileStorage.data(), fileName, MAX_PATH - 1);
    m_ofn.lpstrFile = m_fileStorage.data();
    m_ofn.nMaxFile = MAX_PATH;
    if (filter) {
        // "Name|*.ext|...||": the bars become the NULs the structure holds.
        m_filterStorage = filter;
        // The copy above stops at the first NUL, so only the bar form can be passed to the
        // constructor; a NUL-separated list is set in m_ofn.lpstrFilter. The two NULs appended
        // below end the list even when the closing bars were left out.
        std::replace(m_filterStorage.begin(), m_filterStorage.end(), '|', '\0');
        m_filterStorage.append(2, '\0');
        m_ofn.lpstrFilter = m_filterStorage.data();
    }
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal()
{
    g_extendedError = 0;
    // An owner put into the structure after construction still becomes the parent, unless one was
    // given to the constructor.
    if (m_ofn.hwndOwner && !m_pParentWnd)
        m_pParentWnd = CWnd::FromHandle(m_ofn.hwndOwner);
    // Without a buffer there is nowhere to put the result, so the dialog does not open and the
    // reason is left for CommDlgExtendedError.
    if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0) {
        g_extendedError = FNERR_INVALIDFILENAME;
        return IDCANCEL;
    }
    return CDialog::DoModal();
}

// Each step of size + 1 passes a string and its NUL, so "Text\0*.txt\0All\0*.*\0\0" gives two
// pairs. A null filter leaves m_types empty, and CurrentPatterns then answers "*.*".
void CFileDialog::ReadFilter()
{
    m_types.clear();
    const char* p = m_ofn.lpstrFilter;
    // Pairs until an empty description; a description without a pattern ends the list.
    while (p && *p) {
        std::string description = p;
        p += description.size() + 1;
        if (!*p)
            break;
        std::string pattern = p;
        p += pattern.size() + 1;
        m_types.emplace_back(description, pattern);
    }
}

// The combo box position is used directly as an index into m_types, so both must hold the same
// entries in the same order. No selection, or no types at all, lists every file that is not
// hidden.
std::string CFileDialog::CurrentPatterns() const
{
    auto* type = (m_type.m_hWnd ? &m_type : nullptr);
    const int i = type ? type->GetCurSel() : -1;
    return i >= 0 && i < (int)m_types.size() ? m_types[(size_t)i].second : "*.*";
}

BOOL CFileDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Until this succeeds m_hWnd is null and the other methods treat the control as absent. Both
    // controls must be attached before the first SetCurrentFolder, because Fill uses them.
    m_list.SubclassDlgItem(UI_IDC_FILELIST, this);
    m_type.SubclassDlgItem(UI_IDC_TYPE, this);
    const char* title = m_ofn.lpstrTitle;
    if (!title)
        title = m_bOpenFileDialog ? (Italian() ? "Apri" : "Open") : (Italian() ? "Salva con nome" : "Save As");
    SetWindowText(title);
    if (!m_bOpenFileDialog)
        SetDlgItemText(IDOK, Italian() ? "&Salva" : "&Save");

    if (auto* list = (m_list.m_hWnd ? &m_list : nullptr)) {
        RECT r;
        list->GetClientRect(&r);
        list->SetExtendedStyle(LVS_EX_FULLROWSELECT);
        // The name column takes what the other two leave, less 10: a client width of 400 gives
        // 210. It never goes below 60.
        list->InsertColumn(0, Italian() ? "Nome" : "Name", LVCFMT_LEFT, std::max<int>(60, r.right - 190));
        list->InsertColumn(1, Italian() ? "Dimensione" : "Size", LVCFMT_RIGHT, 80);
        list->InsertColumn(2, Italian() ? "Tipo" : "Type", LVCFMT_LEFT, 100);
        if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT))
            list->ModifyStyle(0, LVS_SINGLESEL);
    }
    // The types are read and one is selected before the start folder is set, so the first Fill
    // already filters by the right pattern.
    ReadFilter();
    if (auto* type = (m_type.m_hWnd ? &m_type : nullptr)) {
        for (const auto& t : m_types)
            type->AddString(t.first.c_str());
        // nFilterIndex counts from 1 and the combo box from 0. Both 0 and a number past the end
        // select the first type: with two types, 3 becomes 2, which is out of range, and then 0.
        const int index = m_ofn.nFilterIndex > 0 ? (int)m_ofn.nFilterIndex - 1 : 0;
        type->SetCurSel(index < (int)m_types.size() ? index : 0);
    }

    // Start in the given folder, else in the initial name's folder, else the current one.
    const std::string initialName = m_ofn.lpstrFile ? std::string(m_ofn.lpstrFile, strnlen(m_ofn.lpstrFile, m_ofn.nMaxFile)) : "";
    std::string start = m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
    // The separator is kept, so "C:\a.txt" starts in "C:\" and not in a bare "C:".
    if (start.empty() && initialName.find_first_of("\\/") != std::string::npos)
        start = initialName.substr(0, initialName.find_last_of("\\/") + 1);
    // A start folder that is missing or does not exist gives way to the current directory, and
    // that to "/". The window exists by now, so the call that succeeds also fills the list.
    if (start.empty() || !SetCurrentFolder(start.c_str())) {
        char current[MAX_PATH] = {0};
        GetCurrentDirectoryA(MAX_PATH, current);
        if (!SetCurrentFolder(current))
            SetCurrentFolder("/");
    }
    SetDlgItemText(UI_IDC_FILENAME, LastPart(initialName).c_str());

    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) && m_ofn.lpTemplateName && IS_INTRESOURCE(m_ofn.lpTemplateName)) {
        // The caller's controls go under the standard ones; the dialog grows to hold them.
        if (const UiDialogRes* extra = UiFindDialogResource((int)(uintptr_t)m_ofn.lpTemplateName)) {
            // The controls present now are remembered, because afterwards this is the only way to
            // tell the caller's controls from the standard ones.
            std::vector<HWND> before;
            for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
                before.push_back(c->m_hWnd);
            RECT client;
            GetClientRect(&client);
            UiCreateTemplateControls(m_hWnd, extra);
            for (CWnd* c = GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT)) {
                if (std::find(before.begin(), before.end(), c->m_hWnd) != before.end())
                    continue;
                RECT r;
                c->GetWindowRect(&r);
                ScreenToClient(&r);
                // A template places its controls from its own top edge, so each one moves down by
                // the height of the old client area: y = 10 in a client 300 high becomes 310.
                c->MoveWindow(r.left, r.top + client.bottom, r.right - r.left, r.bottom - r.top, FALSE);
            }
            RECT outer;
            GetWindowRect(&outer);
            // Only the height grows, by the template's height converted from dialog units to
            // pixels.
            SetWindowPos(nullptr, 0, 0, outer.right - outer.left,
                         outer.bottom - outer.top + UiDialogUnitsToPixelsY(extra->cy, extra), SWP_NOMOVE | SWP_NOZORDER);
        }
    }
    // Sent once the list, the name and the added controls are in place, so OnInitDone can use
    // them. CDN_FOLDERCHANGE for the start folder has gone out before this, so OnFolderChange must
    // not rely on work done in OnInitDone.
    SendNotify(CDN_INITDONE);
    if (CWnd* edit = GetDlgItem(UI_IDC_FILENAME))
        GotoDlgCtrl(edit);
    // FALSE tells the dialog code that the focus has been set; TRUE would let it move the focus to
    // its default control.
    return FALSE;
}

BOOL CFileDialog::SetCurrentFolder(const char* folder)
{
    if (!folder)
        return FALSE;
    std::string host = MapToHostPath(folder);
    // The error_code forms of the filesystem calls report a failure as a result where the plain
    // forms would throw.
    std::error_code error;
    if (host.empty() || !fs::is_directory(host, error))
        return FALSE;
    // Links and ".." are resolved so that one folder has one spelling; otherwise the comparison
    // with m_folder below would report changes that are none. The closing slash goes too, except
    // for "/" itself.
    host = fs::weakly_canonical(host, error).string();
    if (host.size() > 1 && host.back() == '/')
        host.pop_back();
    const bool changed = host != m_folder;
    m_folder = host;
    // Before the window exists only the path is stored. Later the list is read again even for the
    // same folder, which picks up new files, but the notification is sent only for a real change.
    if (m_hWnd) {
        Fill();
        if (changed)
            SendNotify(CDN_FOLDERCHANGE);
    }
    return TRUE;
}

CString CFileDialog::GetCurrentFolder() const { return CString(HostToStoredPath(m_folder).c_str()); }

std::vector<std::string> CFileDialog::ListedNames() const { return m_listed; }

void CFileDialog::Fill()
{
    auto* list = (m_list.m_hWnd ? &m_list : nullptr);
    SetDlgItemText(UI_IDC_FOLDER, HostToStoredPath(m_folder).c_str());
    std::vector<std::pair<std::string, uintmax_t>> folders, files;
    std::error_code error;
    // The iterator is advanced with increment(error) because ++ would throw on a read error. A
    // folder that cannot be read simply shows an empty list.
    for (fs::directory_iterator it(m_folder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;   // hidden files stay hidden, as in the host's own dialogs
        // Each entry has its own error code, since the loop stops as soon as the outer one is set
        // and one unreadable entry must not end the listing.
        std::error_code e;
        // Folders skip the pattern test; with a filter such as "*.txt" there would otherwise be no
        // way down the tree.
        if (it->is_directory(e))
            folders.emplace_back(name, 0);
        else if (Matches(CurrentPatterns(), name))
            files.emplace_back(name, it->file_size(e));
    }
    auto byName = [](const auto& a, const auto& b) { return strcasecmp(a.first.c_str(), b.first.c_str()) < 0; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    // While this is set OnListChanged returns at once, so item changes during the rebuild do not
    // touch the file-name field.
    m_filling = true;
    // Row i of the list, m_listed[i] and m_listedIsFolder[i] describe the same entry, so the three
    // are emptied and refilled together.
    m_listed.clear();
    m_listedIsFolder.clear();
    if (list)
        list->DeleteAllItems();
    for (const auto& f : folders) {
        m_listed.push_back(f.first);
        m_listedIsFolder.push_back(true);
    }
    for (const auto& f : files) {
        m_listed.push_back(f.first);
        m_listedIsFolder.push_back(false);
    }
    for (size_t i = 0; list && i < m_listed.size(); ++i) {
        list->InsertItem((int)i, m_listed[i].c_str());
        if (m_listedIsFolder[i]) {
            list->SetItemText((int)i, 2, Italian() ? "Cartella" : "Folder");
        } else {
            // Files follow the folders, so their index is shifted: with 3 folders, row 5 is
            // files[2].
            const uintmax_t size = files[i - folders.size()].second;
            // Sizes from 1024 bytes up are rounded up to whole KB, so 1025 bytes shows as 2 KB.
            const std::string shown = size < 1024 ? std::to_string(size) + " B" : std::to_string((size + 1023) / 1024) + " KB";
            list->SetItemText((int)i, 1, shown.c_str());
            // The text after the last dot names the type: "a.tar.GZ" shows "gz file", while
            // "README" and "name." show "File".
            const std::string ext = m_listed[i].find('.') != std::string::npos ? m_listed[i].substr(m_listed[i].rfind('.') + 1) : "";
            list->SetItemText((int)i, 2, ext.empty() ? "File" : (Lower(ext) + " file").c_str());
        }
    }
    m_filling = false;
}

void CFileDialog::SetFileNameText(const char* text) { SetDlgItemText(UI_IDC_FILENAME, text ? text : ""); }

// Copies the selection into the file-name field, in the quoted form SplitNames reads when there
// are several files.
void CFileDialog::OnListChanged()
{
    auto* list = (m_list.m_hWnd ? &m_list : nullptr);
    if (!list || m_filling)
        return;
    std::vector<std::string> chosen;
    // A folder is taken only when it is the whole selection; beside other entries it is left out.
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
        if (i < (int)m_listed.size() && (!m_listedIsFolder[(size_t)i] || list->GetSelectedCount() == 1))
            chosen.push_back(m_listed[(size_t)i]);
    // Clearing the selection leaves the field alone, so a typed name is not lost.
    if (chosen.empty())
        return;
    std::string text;
    if (chosen.size() == 1 && !m_listedIsFolder[(size_t)list->GetNextItem(-1, LVNI_SELECTED)]) {
        text = chosen[0];
    } else if (chosen.size() > 1) {
        for (const auto& c : chosen)
            text += (text.empty() ? "\"" : " \"") + c + "\"";
    } else {
        return;   // a folder alone is opened, not named
    }
    SetDlgItemText(UI_IDC_FILENAME, text.c_str());
    // The field is set first, so handlers already find the new name in it. OnFileNameChange is
    // called directly because OnNotify does nothing for CDN_SELCHANGE.
    SendNotify(CDN_SELCHANGE);
    OnFileNameChange();
}

void CFileDialog::OpenListed(int index)
{
    // This also catches the index -1 of a double-click on no item.
    if (index < 0 || index >= (int)m_listed.size())
        return;
    if (m_listedIsFolder[(size_t)index]) {
        SetCurrentFolder(Join(m_folder, m_listed[(size_t)index]).c_str());
        SetDlgItemText(UI_IDC_FILENAME, "");
    } else {
        // Opening a file is the same as typing its name and pressing OK, so it passes through all
        // the checks of Accept.
        SetDlgItemText(UI_IDC_FILENAME, m_listed[(size_t)index].c_str());
        OnOK();
    }
}

// The structure lives on the stack, so a handler must not keep its address. Accept takes the
// returned value as the verdict of OnFileNameOK.
LRESULT CFileDialog::SendNotify(UINT code)
{
    OFNOTIFY n{};
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = 0;
    n.hdr.code = code;
    n.lpOFN = &m_ofn;
    n.pszFile = m_ofn.lpstrFile;
    return SendMessage(WM_NOTIFY, 0, (LPARAM)&n);
}

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return FALSE;
    // The codes are unsigned and count down from CDN_FIRST, so CDN_FIRST is the largest and
    // CDN_LAST the smallest, which is why the comparisons look reversed. Checking the sender keeps
    // out the notifications of the child controls.
    if (nm->hwndFrom == m_hWnd && nm->code <= CDN_FIRST && nm->code >= CDN_LAST) {
        LRESULT result = 0;
        switch (nm->code) {
        case CDN_INITDONE: OnInitDone(); break;
        case CDN_SELCHANGE: break;
        case CDN_FOLDERCHANGE: OnFolderChange(); break;
        case CDN_TYPECHANGE: OnTypeChange(); break;
        case CDN_FILEOK: result = OnFileNameOK(); break;
        }
        if (pResult)
            *pResult = result;
        return TRUE;
    }
    if (nm->idFrom == UI_IDC_FILELIST) {
        if (nm->code == LVN_ITEMCHANGED)
            OnListChanged();
        else if (nm->code == NM_DBLCLK)
            OpenListed(reinterpret_cast<NMLISTVIEW*>(lParam)->iItem);
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CFileDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == UI_IDC_TYPE && code == CBN_SELCHANGE) {
        // The index and the list are both brought up to date before the notification, so
        // OnTypeChange sees the new type.
        if (auto* type = (m_type.m_hWnd ? &m_type : nullptr))
            m_ofn.nFilterIndex = (DWORD)type->GetCurSel() + 1;
        Fill();
        SendNotify(CDN_TYPECHANGE);
        return TRUE;
    }
    if (id == UI_IDC_UP && code == BN_CLICKED) {
        // m_folder has no closing slash, so parent_path goes up exactly one level, from "/a/b" to
        // "/a". The parent of "/" is "/" again, and the button changes nothing there.
        const fs::path parent = fs::path(m_folder).parent_path();
        if (!parent.empty())
            SetCurrentFolder(parent.string().c_str());
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// Decides what the typed text means, in this order: nothing typed opens a selected folder, an
// existing folder is entered, a name with * or ? becomes a filter, and anything else goes to
// Accept. Folders and patterns are recognised only when a single name was typed.
void CFileDialog::OnOK()
{
    CString typed;
    GetDlgItemText(UI_IDC_FILENAME, typed);
    const bool multi = (m_ofn.Flags & OFN_ALLOWMULTISELECT) != 0;
    std::vector<std::string> names = SplitNames((const char*)typed, multi);
    if (names.empty()) {
        auto* list = (m_list.m_hWnd ? &m_list : nullptr);
        const int i = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
        if (i >= 0 && i < (int)m_listed.size() && m_listedIsFolder[(size_t)i])
            OpenListed(i);
        return;
    }
    if (names.size() == 1) {
        const std::string& name = names[0];
        const std::string host = IsAbsolute(name) ? MapToHostPath(name.c_str()) : Join(m_folder, name);
        std::error_code error;
        if (fs::is_directory(host, error)) {
            SetCurrentFolder(host.c_str());
            SetDlgItemText(UI_IDC_FILENAME, "");
            return;
        }
        if (name.find_first_of("*?") != std::string::npos) {
            // A pattern typed as the name filters the list.
            m_types.insert(m_types.begin(), {name, name});
            // The pattern goes to the front of both m_types and the combo box, which keeps their
            // positions equal, and selecting it makes CurrentPatterns return it.
            if (auto* type = (m_type.m_hWnd ? &m_type : nullptr)) {
                type->InsertString(0, name.c_str());
                type->SetCurSel(0);
            }
            Fill();
            return;
        }
    }
    // A false result leaves the dialog open so the name can be corrected, except when the buffer
    // was too small: Accept has then already ended the dialog with IDCANCEL.
    if (Accept(names))
        EndDialog(IDOK);
}

// Checks each name before writing anything, so a name refused by these checks leaves the caller's
// buffer as it was. The message boxes carry the dialog's own caption.
bool CFileDialog::Accept(const std::vector<std::string>& names)
{
    CString caption;
    GetWindowText(caption);
    const std::string title = (const char*)caption;
    std::vector<std::string> hosts;
    for (const std::string& typed : names) {
        std::string host = IsAbsolute(typed) ? MapToHostPath(typed.c_str()) : Join(m_folder, typed);
        const std::string last = LastPart(host);
        std::error_code error;
        // Names compare without regard to case, as on the system the program comes from.
        host = MapToHostPath(host.c_str());
        // With the default extension "txt", "notes" becomes "notes.txt". When opening, a file that
        // really is called "notes" is taken as typed; when saving, the extension is added whether
        // or not that file exists.
        if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt && last.find('.') == std::string::npos &&
            (!m_bOpenFileDialog || !fs::exists(host, error)))
            host = MapToHostPath((host + "." + m_ofn.lpstrDefExt).c_str());
        const std::string stored = HostToStoredPath(host);
        const fs::path folder = fs::path(host).parent_path();
        // Either flag asks for the folder, since a file that must exist needs one that does.
        if ((m_ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !fs::is_directory(folder, error)) {
            const std::string text = stored + (Italian() ? "\nIl percorso non esiste.\nControllare il percorso e riprovare."
                                                         : "\nThe path does not exist.\nCheck the path and try again.");
            UiMessageBox(m_hWnd, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
            return false;
        }
        const bool exists = fs::exists(host, error);
        if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) && !exists) {
            const std::string text = stored + (Italian() ? "\nFile non trovato.\nControllare il nome del file e riprovare."
                                                         : "\nFile not found.\nCheck the file name and try again.");
            UiMessageBox(m_hWnd, text.c_str(), title.c_str(), MB_OK | MB_ICONWARNING);
            return false;
        }
        // Any answer but Yes returns to the dialog with the typed name still in the field.
        if (!m_bOpenFileDialog && exists && (m_ofn.Flags & OFN_OVERWRITEPROMPT)) {
            const std::string text = LastPart(host) + (Italian() ? " esiste già.\nSostituirlo?"
                                                                 : " already exists.\nDo you want to replace it?");
            if (UiMessageBox(m_hWnd, text.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
                return false;
        }
        hosts.push_back(host);
    }

    // One file: its path. Several: the folder, then each name, each ending with a NUL, and a final NUL.
    std::string result;
    WORD offset = 0, extension = 0;
    if (hosts.size() == 1) {
        result = HostToStoredPath(hosts[0]);
        // For "C:\dir\name.ext" the offset is 7 and the extension 12, the character after the dot.
        // The dot is searched from the name onwards, so one in a folder name does not count;
        // without a dot the extension is 0.
        const size_t cut = result.find_last_of('\\');
        offset = (WORD)(cut == std::string::npos ? 0 : cut + 1);
        const size_t dot = result.find('.', offset);
        extension = (WORD)(dot == std::string::npos ? 0 : dot + 1);
        result.push_back('\0');
    } else {
        // The folder comes from the first file. Names a.txt and b.txt in C:\dir give
        // "C:\dir\0a.txt\0b.txt\0\0" with offset 7. Adding '\0' as a char matters here, because a
        // "\0" literal would add nothing.
        const std::string folder = HostToStoredPath(fs::path(hosts[0]).parent_path().string());
        result = folder + '\0';
        offset = (WORD)result.size();
        for (const std::string& h : hosts)
            result += LastPart(h) + '\0';
    }
    result.push_back('\0');
    // The size includes both closing NULs, so a single path of n characters needs n + 2 bytes.
    if (result.size() > m_ofn.nMaxFile) {
        // The caller's buffer is too small: it gets nothing, and the error says why.
        g_extendedError = FNERR_BUFFERTOOSMALL;
        m_ofn.lpstrFile[0] = 0;
        EndDialog(IDCANCEL);
        return false;
    }
    // The result is in place before CDN_FILEOK goes out, so OnFileNameOK can look at the choice
    // through GetPathName and the other getters.
    memcpy(m_ofn.lpstrFile, result.data(), result.size());
    m_ofn.nFileOffset = offset;
    m_ofn.nFileExtension = extension;
    if (m_ofn.lpstrFileTitle && m_ofn.nMaxFileTitle > 0)
        uictl::CopyText(LastPart(hosts[0]), m_ofn.lpstrFileTitle, (int)m_ofn.nMaxFileTitle);
    if (auto* type = (m_type.m_hWnd ? &m_type : nullptr))
        if (type->GetCurSel() >= 0)
            m_ofn.nFilterIndex = (DWORD)type->GetCurSel() + 1;
    // A nonzero result means that OnFileNameOK refused the choice, and OnOK then keeps the dialog
    // open.
    return SendNotify(CDN_FILEOK) == 0;
}

// The default agrees to the choice, so a dialog without an override closes with IDOK.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }
void CFileDialog::OnInitDone() {}
void CFileDialog::OnFileNameChange() {}
void CFileDialog::OnFolderChange() {}
void CFileDialog::OnTypeChange() {}

CString CFileDialog::GetPathName() const
{
    if (!m_ofn.lpstrFile)
        return CString("");
    const char* first = m_ofn.lpstrFile;
    // A character right after the first NUL means the buffer holds a folder followed by names; a
    // single path has a second NUL there. The bound is checked first so that the look ahead stays
    // inside the buffer.
    const size_t n = strnlen(first, m_ofn.nMaxFile);
    // With several files, the first of them.
    if (n + 1 < m_ofn.nMaxFile && first[n + 1]) {
        std::string path = std::string(first) + "\\" + (first + n + 1);
        return CString(path.c_str());
    }
    return CString(first);
}

CString CFileDialog::GetFileName() const
{
    const std::string path = (const char*)GetPathName();
    return CString(LastPart(path).c_str());
}

// Gives the text after the last dot, without the dot: "a.tar.gz" gives "gz", and a name without a
// dot gives an empty string.
CString CFileDialog::GetFileExt() const
{
    const std::string name = (const char*)GetFileName();
    const size_t dot = name.rfind('.');
    return CString(dot == std::string::npos ? "" : name.substr(dot + 1).c_str());
}

CString CFileDialog::GetFileTitle() const
{
    const std::string name = (const char*)GetFileName();
    const size_t dot = name.rfind('.');
    // Without a dot, npos makes substr return the whole name; "a.tar.gz" gives "a.tar".
    return CString(name.substr(0, dot).c_str());
}

// The closing backslash is not included, so "C:\a.txt" gives "C:".
CString CFileDialog::GetFolderPath() const
{
    const std::string path = (const char*)GetPathName();
    const size_t cut = path.find_last_of('\\');
    return CString(cut == std::string::npos ? "" : path.substr(0, cut).c_str());
}

// A position is simply an address inside lpstrFile, so it loses its meaning when the buffer is
// replaced or rewritten.
POSITION CFileDialog::GetStartPosition() const
{
    return m_ofn.lpstrFile && m_ofn.lpstrFile[0] ? reinterpret_cast<POSITION>(m_ofn.lpstrFile) : nullptr;
}

CString CFileDialog::GetNextPathName(POSITION& pos) const
{
    const char* buffer = m_ofn.lpstrFile;
    const char* at = reinterpret_cast<const char*>(pos);
    const char* end = buffer + m_ofn.nMaxFile;
    // A position that is null or outside the buffer gives an empty path and ends the walk.
    if (!buffer || !at || at < buffer || at >= end) {
        pos = nullptr;
        return CString("");
    }
    const size_t folderLength = strnlen(buffer, m_ofn.nMaxFile);
    const bool several = folderLength + 1 < m_ofn.nMaxFile && buffer[folderLength + 1];
    if (!several) {
        pos = nullptr;
        return CString(buffer);
    }
    // The start position points at the folder, so the first call with several files steps over it
    // to the first name.
    if (at == buffer)
        at = buffer + folderLength + 1;
    const size_t n = strnlen(at, (size_t)(end - at));
    std::string path = std::string(buffer, folderLength) + "\\" + std::string(at, n);
    // In "C:\dir\0a.txt\0b.txt\0\0" the first name starts at 7 and the next at 13; after that, 19
    // holds the closing NUL and the position becomes null.
    const char* next = at + n + 1;
    pos = next < end && *next ? reinterpret_cast<POSITION>(const_cast<char*>(next)) : nullptr;
    return CString(path.c_str());
}
