/*
 * Builds the listing of a key table as text. HotKeyList walks the entries and asks the caller's
 * function for the command text; HotKeyLine joins that text with the entry's modifiers and key
 * name. Nothing is kept between calls.
 */
#include "timeline/HotKeyList.h"

#include <cstdio>

namespace {

std::string KeyName(const ACCEL& e)
{
    const unsigned key = e.key;
    // Without FVIRTKEY the key is a character code, not a virtual key, and must not go through the
    // names below.
    if (!(e.fVirt & FVIRTKEY))
        return std::string(1, static_cast<char>(key));
    // Virtual key 112 gives F1 and 135 gives F24.
    if (key >= 112 && key <= 135)
        return "F" + std::to_string(key - 111);
    if (key >= 96 && key <= 105)
        return "NUMPAD" + std::to_string(key - 96);
    switch (key) {
    case 8: return "BACKSPACE";
    case 13: return "RETURN";
    case 27: return "ESCAPE";
    case 28: return "CONVERT";
    case 31: return "MODECHANGE";
    case 32: return "SPACE";
    case 33: return "PRIOR";
    case 34: return "NEXT";
    case 35: return "END";
    case 36: return "HOME";
    case 37: return "LEFT";
    case 38: return "UP";
    case 39: return "RIGHT";
    case 40: return "DOWN";
    case 41: return "SELECT";
    case 42: return "PRINT";
    case 43: return "EXECUTE";
    case 44: return "SNAPSHOT";
    case 45: return "INSERT";
    case 46: return "DELETE";
    case 47: return "HELP";
    case 106: return "MULTIPLY";
    case 107: return "ADD";
    case 108: return "SEPARATOR";
    case 109: return "SUBTRACT";
    case 110: return "DECIMAL";
    case 111: return "DIVIDE";
    case 187: return "+";
    case 189: return "-";
    default: return std::string(1, static_cast<char>(key));
    }
}

std::string Modifiers(BYTE flags)
{
    std::string text;
    // The order here is the order in the text: FSHIFT with FCONTROL gives "Shift+Ctrl".
    for (auto [flag, name] : {std::pair<BYTE, const char*>{FALT, "Alt"}, {FSHIFT, "Shift"}, {FCONTROL, "Ctrl"}})
        if (flags & flag)
            text += (text.empty() ? "" : "+") + std::string(name);
    return text.empty() ? "None" : text;
}

} // namespace

std::string HotKeyLine(const std::string& commandText, const ACCEL& entry)
{
    std::string name;
    for (char c : commandText) {
        const auto u = static_cast<unsigned char>(c);
        // A tab or line feed ends the name, so a text of two lines yields its first.
        if (u < 24 || u > 126)
            break;
        name += c == '.' ? ' ' : c;
    }
    // Longer names are kept whole and push their columns to the right.
    if (name.size() < 40)
        name.append(40 - name.size(), ' ');
    return name + " \t\t" + Modifiers(entry.fVirt) + "  \t\t" + KeyName(entry) + "\r\n";
}

std::string HotKeyList(const ACCEL* entries, int count, const std::function<std::string(UINT)>& commandText)
{
    std::string text;
    // A null table gives an empty text.
    for (int i = 0; entries != nullptr && i < count; ++i)
        if (entries[i].cmd != 0)
            text += HotKeyLine(commandText(entries[i].cmd), entries[i]);
    return text;
}
