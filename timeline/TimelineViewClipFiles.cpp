// The current clip's file commands: the export of a DMX clip as a preset or
// of an effect curve as an effect file, and the reveal of the clip's media
// in the desktop's file manager.

#include "timeline/TimelineView.h"

#include "editing/ClipFileNames.h"
#include "editing/EffectFile.h"
#include "editing/FileReveal.h"
#include "model/RecordText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/win32/Path.h"
#include "timeline/ClipFileDialog.h"

#include <string>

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
