#pragma once
// The settings dialog of the system output: the ALSA device, chosen from the
// devices the sound system lists or typed, and the sound buffer in frames.

#include "platform/win32/Win32.h"

constexpr int IDD_SYSTEM_OUTPUT_SETTINGS = 0x7F40;
constexpr int IDC_SYSTEM_DEVICE = 1001;
constexpr int IDC_SYSTEM_BUFFER = 1003;

// Shows the dialog modally over parent; a confirmed choice is saved and used
// from the next start of the output. 0 when confirmed, 1 when cancelled.
int ShowSystemSettingsDialog(HWND parent);
