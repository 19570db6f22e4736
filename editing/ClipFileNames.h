#pragma once
// File names the clip commands make.

#include <string>

// `path` with the extension of its file name (never a dotted folder's part)
// replaced by `extension` (with its dot), or `extension` appended when the
// file name has none.
std::string ReplaceFileNameExtension(const std::string& path, const char* extension);
