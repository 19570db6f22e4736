/*
 * Swaps a path's extension by cutting at its last dot.
 */
#include "editing/ClipFileNames.h"

std::string ReplaceFileNameExtension(const std::string& path, const char* extension)
{
    const size_t slash = path.find_last_of("\\/");
    const size_t dot = path.find_last_of('.');
    // In "a.b\clip" the dot precedes the slash, so nothing is cut.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}
