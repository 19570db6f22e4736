#pragma once

#include <string>

// The program names the type faces of its home platform; this maps each to the
// face installed here that stands in for it. Arial, Courier New and Times New
// Roman map to faces of the same widths, so fixed boxes fit their text.
std::string UiHostFace(const std::string& face);

// True when the face is one this machine always has.
bool UiIsBundledFace(const std::string& hostFace);
