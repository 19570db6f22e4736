#pragma once
// What the clip and timeline dialogs share: their remembered values in the
// registry, timecode text at the default frame rate, and the skinned
// check and radio buttons of their templates.

#include "app/SkinnedControls.h"
#include "model/RegistryHelper.h"
#include "platform/ui/DataExchange.h"

#include <cstdint>

// The subkey of a dialog's remembered values: "Qor\Tessaro\Configuration"
// followed by the dialog's own part ("\SpeedDialog").
CString ClipDialogSubkey(const char* dialogPart);
// A remembered DWORD below HKEY_CURRENT_USER "Software"; the default when it
// is missing or unreadable.
int32_t ReadClipDialogValue(const char* dialogPart, const char* valueName, int32_t defaultValue);
bool WriteClipDialogValue(const char* dialogPart, const char* valueName, int32_t value);

// Milliseconds as clock timecode text, and back (truncated to whole ms).
CString ClockTextOf(double ms);
int32_t ClockTextMilliseconds(const CString& text);

// Attaches each button of the template to its skinned object.
void DDX_SkinnedButtons(CDataExchange* pDX, const int* ids, CCustomCheckButton* buttons, int count);
