#pragma once
// The one way the editor view's file commands ask for a file name.

#include <string>

class CWnd;

// Shows the open (`save` false) or save dialog with `title`, the filter
// "description|pattern||" made of `description` and `pattern` (the name
// field's preset too), starting in `folder`; a save asks before replacing a
// file. The current directory is kept. False on Cancel; else `chosen` holds
// the path (stored form).
bool AskClipFileName(CWnd* owner, bool save, const char* title, const char* description, const char* pattern,
                     const char* folder, std::string* chosen, const char* initialName = nullptr);
