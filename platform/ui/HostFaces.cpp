/*
 * Translates a requested type face name to a substitute through a fixed table, ignoring case and
 * outer blanks, and tells by prefix whether a face belongs to the two substitute families.
 */
#include "platform/ui/HostFaces.h"

#include <algorithm>
#include <cctype>

std::string UiHostFace(const std::string& face)
{
    std::string lower = face;
    lower.erase(0, lower.find_first_not_of(" \t"));
    lower.erase(lower.find_last_not_of(" \t") + 1);
    // Kept before lowering, so a face that the table lacks goes back in its own spelling.
    const std::string trimmed = lower;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const struct { const char* face; const char* host; } kFaces[] = {
        {"", "DejaVu Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"microsoft sans serif", "DejaVu Sans"},
        {"ms sans serif", "DejaVu Sans"},
        {"ms shell dlg", "DejaVu Sans"},
        {"ms shell dlg 2", "DejaVu Sans"},
        {"segoe ui", "DejaVu Sans"},
        {"tahoma", "DejaVu Sans"},
        {"verdana", "DejaVu Sans"},
        {"small fonts", "DejaVu Sans"},
        {"system", "DejaVu Sans"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"fixedsys", "DejaVu Sans Mono"},
        {"consolas", "DejaVu Sans Mono"},
        {"lucida console", "DejaVu Sans Mono"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"georgia", "DejaVu Serif"},
    };
    // Compares whole names: " Arial " gives Liberation Sans, while "Arial Black" finds no entry
    // and comes back unchanged.
    for (const auto& f : kFaces)
        if (lower == f.face)
            return f.host;
    return trimmed;
}

// The prefix test minds case, so pass a name as UiHostFace returns it.
bool UiIsBundledFace(const std::string& hostFace)
{
    return hostFace.rfind("DejaVu", 0) == 0 || hostFace.rfind("Liberation", 0) == 0;
}
