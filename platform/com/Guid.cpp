/*
 * Converts GUIDs to and from dashed hex text. ReadHex moves the cursor past each group, while
 * GuidFromString checks the separators between them and collects the fields. GuidToString prints
 * the same fields in the same order, so its text parses back to an equal GUID.
 */
#include "platform/com/Guid.h"

#include <cstdio>

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at p; false on any non-hex character.
bool ReadHex(const char*& p, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int v = HexValue(p[i]);
        // The terminator is not a hex digit, so a short text stops here before anything past its
        // end is read.
        if (v < 0) return false;
        value = (value << 4) | uint64_t(v);
    }
    p += digits;
    return true;
}

} // namespace

bool GuidFromString(const char* text, GUID* out) {
    if (!text || !out) return false;
    const char* p = text;
    bool braced = *p == '{';
    if (braced) ++p;
    uint64_t d1, d2, d3, d4, d5;
    if (!ReadHex(p, 8, d1) || *p++ != '-') return false;
    if (!ReadHex(p, 4, d2) || *p++ != '-') return false;
    if (!ReadHex(p, 4, d3) || *p++ != '-') return false;
    if (!ReadHex(p, 4, d4) || *p++ != '-') return false;
    if (!ReadHex(p, 12, d5)) return false;
    if (braced && *p++ != '}') return false;
    if (*p != '\0') return false;
    GUID g;
    g.Data1 = uint32_t(d1);
    g.Data2 = uint16_t(d2);
    g.Data3 = uint16_t(d3);
    g.Data4[0] = uint8_t(d4 >> 8);
    g.Data4[1] = uint8_t(d4);
    // The last group holds 48 bits with its first byte on top: i = 0 shifts by 40, i = 5 by 0.
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = uint8_t(d5 >> (40 - 8 * i));
    *out = g;
    return true;
}

std::string GuidToString(REFGUID g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}
