#pragma once
// A string of the resources with its one "%s" filled in.

#include "platform/ui/Mfc.h"

#include <string>

inline CString LoadStringWith(UINT id, const char* value)
{
    CString text;
    text.LoadString(id);
    const std::string pattern = static_cast<const char*>(text);
    const size_t at = pattern.find("%s");
    if (at == std::string::npos)
        return text;
    const std::string filled = pattern.substr(0, at) + (value != nullptr ? value : "") + pattern.substr(at + 2);
    return CString(filled.c_str());
}
