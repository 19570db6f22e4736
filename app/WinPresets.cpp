/*
 * Keeps window layouts as preset files in a per-user folder and offers them in a popup menu. The
 * folder is read into m_Presets in name order, and each menu command is a base ID plus the index
 * in that list; the handlers subtract the base to find the entry, so the list must stay unchanged
 * between showing the menu and handling the choice. Restoring copies a file's placements into the
 * project header and applies the header to the frames. Saving runs the other way, from frames to
 * header to file.
 */
#include "app/WinPresets.h"

#include "app/AppPaths.h"
#include "app/ChildFrames.h"
#include "app/FileBrowse.h"
#include "app/MainFrm.h"
#include "app/TessaroApp.h"
#include "model/FileEntryObjList.h"
#include "model/FileUtils.h"
#include "monitor/VUMeterView.h"
#include "platform/win32/Path.h"
#include "res/SetupIds.h"
#include "res/resource.h"
#include "timeline/TimelinesView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kPresetsInMenu = 20;
// GetSubMenu takes zero-based positions, so these two depend on the order of the items in the menu
// resource and must change with it.
constexpr int kLoadPresetPosition = 2;
constexpr int kRemovePresetPosition = 8;

std::string UserDataFolder()
{
    // An empty variable counts as unset. With only HOME=/home/u the result is
    // /home/u/.local/share/tessaro.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/tessaro";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/share/tessaro";
}

std::string PresetPath(const char* name) { return WinPresetsFolder() + "/" + name; }

void RefreshView(CView* view)
{
    if (view && view->m_hWnd)
        view->OnUpdate(nullptr, 0, nullptr);
}

}  // namespace

std::string WinPresetsFolder()
{
    const std::string folder = UserDataFolder() + "/WinPresets";
    std::error_code error;
    // The overload with an error code does not throw for a folder that cannot be made; the failure
    // shows later, when a file in it is opened.
    fs::create_directories(folder, error);
    return folder;
}

std::string PresetMenuText(const char* fileName)
{
    std::string name = fileName ? fileName : "";
    // Only the last extension goes, and each ampersand is doubled because a menu takes a single
    // one as a shortcut mark: "R&D.v2.Prst" becomes "R&&D.v2".
    if (const size_t dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    std::string text;
    for (char c : name) {
        text += c;
        if (c == '&')
            text += '&';
    }
    return text;
}

bool IsSafePresetName(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find("..") != std::string::npos)
        return false;
    // The name is joined to the folder's path, so separators and colons are refused. The cast
    // matters where char is signed: bytes above 127 would otherwise be negative, fall below 32 and
    // rule out accented names.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || c == ':' || (unsigned char)c < 32; });
}

std::string PresetSavePath(const std::string& chosen)
{
    const size_t slash = chosen.find_last_of("\\/");
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string path = chosen;
    // A dot counts only inside the file's own name: "my.sets/Wide" becomes "my.sets/Wide.Prst",
    // and "Wide.Bmp" becomes "Wide.Prst".
    if (const size_t dot = path.rfind('.'); dot != std::string::npos && dot >= nameStart)
        path.erase(dot);
    return path + ".Prst";
}

int WritePresetFile(const std::string& hostPath, const CWinPlacementEntry* block)
{
    CWinPlacementFile record{};
    std::memcpy(record.placements, block, sizeof record.placements);
    // The record goes to a temporary file beside the target and is renamed over it only when
    // complete, so a failed write leaves the earlier preset as it was.
    const std::string temporary = hostPath + ".new";
    FILE* stream = std::fopen(temporary.c_str(), "wb");
    if (!stream)
        return -1;
    bool written = std::fwrite(&record, 1, sizeof record, stream) == sizeof record;
    // Each call stands before the &&, so it runs even after an earlier failure; otherwise the
    // stream could stay open.
    written = std::fflush(stream) == 0 && written;
    written = ::fsync(fileno(stream)) == 0 && written;
    written = std::fclose(stream) == 0 && written;
    if (!written || std::rename(temporary.c_str(), hostPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

// Returns 0 for a record that was read, -1 for a file that cannot be reached or opened, and -2 for
// one that is empty or larger than a record. Callers treat the last two differently.
int ReadPresetFile(const std::string& hostPath, CWinPlacementFile* record)
{
    if (!record)
        return -1;
    std::memset(record, 0, sizeof *record);
    std::error_code error;
    const auto size = fs::file_size(hostPath, error);
    if (error)
        return -1;
    if (size == 0 || size > sizeof *record)
        return -2;
    FILE* stream = std::fopen(hostPath.c_str(), "rb");
    if (!stream)
        return -1;
    record->Read(stream);
    std::fclose(stream);
    return 0;
}

BOOL SavedPlaceInArea(const CWinPlacementEntry& slot, SIZE area, RECT* place)
{
    // Widened to 64 bits first, because the difference of two extreme 32-bit edges would overflow.
    const int64_t left = slot.left, right = slot.right, top = slot.top, bottom = slot.bottom;
    const int64_t width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0 || !place)
        return FALSE;
    // Without a known area the place is returned as saved, provided its width and height still fit
    // in 32 bits.
    if (area.cx <= 0 || area.cy <= 0) {
        if (width > INT32_MAX || height > INT32_MAX)
            return FALSE;
        *place = RECT{slot.left, slot.top, slot.right, slot.bottom};
        return TRUE;
    }
    // The size is cut to the area before the position is clamped, which keeps the clamp's upper
    // bound from going negative. In an area 1000 wide, a slot from 900 to 1300 keeps its width of
    // 400 and moves to 600 to 1000.
    const int64_t w = std::min<int64_t>(width, area.cx);
    const int64_t h = std::min<int64_t>(height, area.cy);
    const int64_t x = std::clamp<int64_t>(left, 0, area.cx - w);
    const int64_t y = std::clamp<int64_t>(top, 0, area.cy - h);
    *place = RECT{LONG(x), LONG(y), LONG(x + w), LONG(y + h)};
    return TRUE;
}

BOOL BrowseForPresetFile(CWnd* owner, const char* folder, CString& path)
{
    CString title;
    title.LoadString(IDS_PRESET_FILE_TITLE);
    return BrowseForFile(owner, FALSE, title, title, folder, "*.Prst", path);
}

// --- The application's preset commands ---

void CTessaroApp::RemoveAllPresets()
{
    CLightLockHolder hold(m_PresetsLock);
    for (CWinPlacementFile* preset : m_Presets)
        delete preset;
    m_Presets.clear();
}

int CTessaroApp::LoadPresetList()
{
    RemoveAllPresets();
    const std::string folder = WinPresetsFolder();
    FileEntryObjList files;
    files.ScanFolder(HostToStoredPath(folder).c_str(), "*.prst", SCAN_FILES, 0);
    files.SortByName();
    // Taken only now, since RemoveAllPresets takes and releases the same lock itself and the
    // folder scan does not touch the list.
    CLightLockHolder hold(m_PresetsLock);
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const FileEntryObj* entry = files.GetAt(i);
        const std::string name = entry ? std::string(entry->m_Name, strnlen(entry->m_Name, sizeof entry->m_Name)) : "";
        if (!IsSafePresetName(name))
            continue;
        auto* record = new CWinPlacementFile{};
        // Only -1 drops the entry. A file of the wrong size (-2) stays in the list, so that
        // choosing it can report the damage.
        if (ReadPresetFile(PresetPath(name.c_str()), record) == -1) {
            delete record;
            continue;
        }
        // The name on disk replaces any name in the record, because restoring and deleting build
        // the path from it.
        std::strncpy(record->name, name.c_str(), sizeof record->name - 1);
        m_Presets.push_back(record);
    }
    return 0;
}

void CTessaroApp::OnWindowPresets()
{
    CMenu menu;
    if (!menu.LoadMenu(IDR_PRESETS_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    LoadPresetList();
    CMenu* load = popup->GetSubMenu(kLoadPresetPosition);
    CMenu* remove = popup->GetSubMenu(kRemovePresetPosition);
    if (load)
        load->DeleteMenu(ID_PRESETS_LOAD_PLACEHOLDER, MF_BYCOMMAND);
    if (remove)
        remove->DeleteMenu(ID_PRESETS_REMOVE_PLACEHOLDER, MF_BYCOMMAND);
    {
        // The lock ends with this block, before TrackPopupMenu, which keeps running until the menu
        // is closed.
        CLightLockHolder hold(m_PresetsLock);
        const int shown = std::min<int>(int(m_Presets.size()), kPresetsInMenu);
        for (int i = 0; i < shown; ++i) {
            const std::string text = PresetMenuText(m_Presets[size_t(i)]->name);
            if (load)
                load->AppendMenu(MF_STRING, ID_RESTORE_PRESET_FIRST + i, text.c_str());
            if (remove)
                remove->AppendMenu(MF_STRING, ID_DELETE_PRESET_FIRST + i, text.c_str());
        }
    }
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y - 2, m_pMainWnd);
    menu.DestroyMenu();
}

// In the order VU meters, previews, timeline; a frame that is missing is made first.
void CTessaroApp::OnRestoreCurrentPreset()
{
    auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
    if (!frame)
        return;
    // The pointer is tested again after the creation, so a frame that could not be made is
    // skipped; the other frames follow the same pattern.
    if (!g_pVUMeterFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CVUMeterFrame), IDR_CHILDFRAME);
    if (g_pVUMeterFrame) {
        g_pVUMeterFrame->RestoreLayout(0);
        RefreshView(g_pVUMeterView);
    }
    if (!g_pPreviewTrimFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CPreviewTrimFrame), IDR_CHILDFRAME);
    if (g_pPreviewTrimFrame)
        g_pPreviewTrimFrame->RestoreLayout(0);
    if (!g_pPreviewMulticamFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CPreviewMulticamFrame), IDR_CHILDFRAME);
    if (g_pPreviewMulticamFrame)
        g_pPreviewMulticamFrame->RestoreLayout(0);
    if (!g_pTimelineFrame)
        frame->CreateNewChild(RUNTIME_CLASS(CTimelineFrame), IDR_CHILDFRAME);
    if (g_pTimelineFrame) {
        g_pTimelineFrame->RestorePlacement(0);
        RefreshView(g_pTimelineFrame->GetTimelinesView());
    }
}

void CTessaroApp::OnRestorePreset(UINT id)
{
    // An ID below the base wraps to a huge unsigned index, which the size check then turns away.
    const size_t index = size_t(id - ID_RESTORE_PRESET_FIRST);
    std::string damaged;
    {
        CLightLockHolder hold(m_PresetsLock);
        if (index < m_Presets.size() && m_Presets[index]) {
            const std::string name(m_Presets[index]->name, strnlen(m_Presets[index]->name, sizeof m_Presets[index]->name));
            const std::string path = PresetPath(name.c_str());
            CWinPlacementFile record{};
            // The file is read again, so what is on disk now counts and not what the list loaded.
            const int read = IsSafePresetName(name) ? ReadPresetFile(path, &record) : -1;
            if (read == 0)
                std::memcpy(m_pProject->m_Header.placements, record.placements, sizeof record.placements);
            else if (read == -2)
                damaged = name;
        }
    }
    // Shown after the lock is released, since the message box waits for the user.
    if (!damaged.empty()) {
        CString text;
        text.LoadString(IDS_PRESET_DAMAGED);
        text += "\n";
        text += damaged.c_str();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
    // Runs even when no preset was read; the frames then return to the placements already in the
    // header.
    OnRestoreCurrentPreset();
}

void CTessaroApp::OnDeletePreset(UINT id)
{
    const size_t index = size_t(id - ID_DELETE_PRESET_FIRST);
    {
        CLightLockHolder hold(m_PresetsLock);
        if (index < m_Presets.size() && m_Presets[index]) {
            const std::string name(m_Presets[index]->name, strnlen(m_Presets[index]->name, sizeof m_Presets[index]->name));
            std::error_code error;
            if (IsSafePresetName(name))
                fs::remove(PresetPath(name.c_str()), error);
        }
    }
    // The list is read again whether or not the removal worked, so it follows what the folder
    // really holds.
    LoadPresetList();
}

void CTessaroApp::OnSavePresetAs()
{
    char savedDir[MAX_PATH] = {};
    int32_t savedDrive = 0;
    // The current folder and drive are put back at the end, whether the user chose a file or
    // cancelled.
    SaveCurrentDir(savedDir, &savedDrive);
    CString chosen;
    const std::string folder = HostToStoredPath(WinPresetsFolder());
    if (BrowseForPresetFile(m_pMainWnd, folder.c_str(), chosen)) {
        const std::string path = PresetSavePath(chosen.GetString());
        // The header must take the frames' present places first, because the header is what gets
        // written.
        StoreLayouts();
        if (WritePresetFile(MapToHostPath(path.c_str()), m_pProject->m_Header.placements) != 0)
            AfxMessageBox(IDS_PRESET_NOT_SAVED, MB_OK | MB_ICONSTOP);
    }
    RestoreCurrentDir(savedDir, savedDrive);
}

void CTessaroApp::OnSetDefaultPreset()
{
    char savedDir[MAX_PATH] = {};
    int32_t savedDrive = 0;
    SaveCurrentDir(savedDir, &savedDrive);
    // This has to come before the write, which takes its placements from the project header.
    StoreLayouts();
    WriteDefaultPreset();
    RestoreCurrentDir(savedDir, savedDrive);
}
