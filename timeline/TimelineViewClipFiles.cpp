// The current clip's file commands: the export of a DMX clip as a preset or
// of an effect curve as an effect file, and the reveal of the clip's media
// in the desktop's file manager, and the list of the program's keys.

#include "timeline/TimelineView.h"

#include "editing/ClipFileNames.h"
#include "editing/EffectFile.h"
#include "editing/FileReveal.h"
#include "app/TessaroApp.h"
#include "model/ProjectBackups.h"
#include "platform/ui/Menu.h"
#include "timeline/HotKeyList.h"
#include "model/RecordText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/win32/Path.h"
#include "timeline/ClipFileDialog.h"

#include <string>
#include <vector>

void CTimelineView::OnExportDmx()
{
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    // The command of both menus says what it writes by the clip's type.
    const bool dmx = current.type == COMPONENT_DMX;
    if (!dmx && current.type != COMPONENT_EFFECTEDIT)
        return;
    const std::string folder = dmx ? std::string() : EffectFileFolder(EFFECT_FILE_TRANSITION);
    std::string path;
    if (!AskClipFileName(this, true, dmx ? "Export DMX File" : "Export to EFX File", dmx ? "DMX Preset file" : "Efx file",
                         dmx ? "*.DMX" : "*.Efx", folder.empty() ? nullptr : folder.c_str(), &path))
        return;
    path = ReplaceFileNameExtension(path, dmx ? ".DMX" : ".Efx");
    std::string why;
    if (WriteClipFile(path.c_str(), current, false, &why) != 0)
        AfxMessageBox(("The file could not be written.\n" + path + "\n" + why).c_str(), MB_OK | MB_ICONSTOP);
}

void CTimelineView::OnFindTarget()
{
    CComponent current;
    if (!GetFocusedComponent(&current))
        return;
    BeginWaitCursor();
    const bool shown = RevealInFileManager(MapToHostPath(current.mediaPath));
    EndWaitCursor();
    if (!shown)
        AfxMessageBox("No file manager could be asked to show the file.", MB_OK | MB_ICONSTOP);
    // The camera keys go on reaching the cut.
    SetFocus();
}

void CTimelineView::OnExportHotKeys()
{
    if (g_hMainAccel == nullptr)
        return;
    std::string path;
    if (!AskClipFileName(this, true, "Export HotKey Config to Txt File", "Txt file", "*.Txt", nullptr, &path))
        return;
    // Only the file name's extension goes: a dotted folder keeps its name.
    path = ReplaceFileNameExtension(path, ".Txt");
    const int count = CopyAcceleratorTable(g_hMainAccel, nullptr, 0);
    std::vector<ACCEL> entries(static_cast<size_t>(count > 0 ? count : 0));
    if (count > 0)
        CopyAcceleratorTable(g_hMainAccel, entries.data(), count);
    const std::string text = HotKeyList(entries.data(), static_cast<int>(entries.size()), [](UINT id) {
        CString s;
        s.LoadString(id);
        return std::string(s.GetString());
    });
    const int written = ReplaceFileSafely(path.c_str(), false, [&text](FILE* stream) {
        return fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : -1;
    });
    if (written != 0)
        AfxMessageBox(("The key list could not be written.\n" + path).c_str(), MB_OK | MB_ICONSTOP);
}
