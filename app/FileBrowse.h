#pragma once
// How the settings page and the presets ask for a file: the one place that
// shows a file dialog for them.

#include "platform/ui/Mfc.h"

// The open (open TRUE) or save dialog over the owner, with the title, the
// filter text, the initial folder and name, and names of at most 200
// characters; TRUE with the path the person chose (stored form).
BOOL BrowseForFile(CWnd* owner, BOOL open, const char* title, const char* filter, const char* folder,
                   const char* initialName, CString& path);
