#pragma once
// Wide file names of the interfaces to the host's UTF-8 paths.

#include "platform/com/WideText.h"

#include <functional>
#include <string>

namespace dshow {

// The host path of a file name the system passes: mapped by the hook when one is
// installed, else through the Win32 layer's drive table and case-blind lookup.
std::string HostPath(LPCOLESTR path);
// Installs the mapping of stored (Windows-style) paths to host paths.
void SetHostPathMapper(std::function<std::string(const std::string&)> mapper);

} // namespace dshow
