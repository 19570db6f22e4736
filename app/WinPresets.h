#pragma once
// Window presets: files of one preset record each (a name and the ten
// layout slots of the project), kept in the user's own "WinPresets" folder,
// listed in the presets popup, restored into the project and deleted.

#include "model/ProjectWinPlacementFile.h"
#include "platform/ui/Mfc.h"

#include <string>

// The user's presets folder (host path), made when missing. The program's
// own folder may not be writable, so presets live with the user's data.
std::string WinPresetsFolder();

// The menu text of a preset file: its name up to its last ".", with every
// "&" doubled so that it shows and underlines nothing.
std::string PresetMenuText(const char* fileName);
// A file name that stays inside the presets folder when joined to it.
bool IsSafePresetName(const std::string& name);
// The path chosen in the save dialog with the file name's extension, when it
// has one, replaced by ".Prst"; a dot in a folder name is left alone.
std::string PresetSavePath(const std::string& chosen);

// Writes a record with a zero name and the block beside the file, then puts
// it in place; 0, or -1 with the old file untouched.
int WritePresetFile(const std::string& hostPath, const CWinPlacementEntry* block);
// Reads the record of a preset file, opened for reading only; the bytes a
// short file lacks stay zero. 0; -1 when it cannot be read, -2 when it is
// no preset (empty or longer than a record).
int ReadPresetFile(const std::string& hostPath, CWinPlacementFile* record);

// A saved slot as a place inside the client area of the given size: the
// coordinates are taken in 64 bits, so no stored value can overflow them.
// FALSE (the window takes its default place) for an empty slot; a place
// outside the area (saved on a larger screen, say) is moved, and cut where
// it must be, to lie inside.
BOOL SavedPlaceInArea(const CWinPlacementEntry& slot, SIZE area, RECT* place);

// How "Save Current As.." asks for the file: the standard save dialog over
// the owner; TRUE with the stored path chosen.
BOOL BrowseForPresetFile(CWnd* owner, const char* folder, CString& path);
