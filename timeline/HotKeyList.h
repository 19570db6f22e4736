#pragma once
// The text listing of the program's key table: one line per binding, the
// command's status text, its modifiers and its key.

#include "platform/ui/UiTypes.h"

#include <functional>
#include <string>

// One line, "\r\n" included: the command text cut at its first control or
// non-ASCII character, dots made spaces, padded to 40 characters; " \t\t";
// the modifiers ("None", "Alt", "Shift", "Ctrl" joined with "+"); "  \t\t";
// the key's name.
std::string HotKeyLine(const std::string& commandText, const ACCEL& entry);

// Every entry of the table with a command, in order.
std::string HotKeyList(const ACCEL* entries, int count, const std::function<std::string(UINT)>& commandText);
