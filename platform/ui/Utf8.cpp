/*
 * Validates byte ranges as UTF-8, encodes single code points and moves byte positions from one
 * character boundary to a neighbouring one. The functions share no state and can be called in any
 * order. The two position functions look just at the top two bits of the bytes they pass, so they
 * expect text that UiIsUtf8 would accept.
 */
#include "platform/ui/Utf8.h"

#include <algorithm>
#include <cstring>

bool UiIsUtf8(const char* text, size_t count)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < count;) {
        const unsigned char c = s[i];
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // 0xC0 and 0xC1 are left out of this range because they could only start overlong
            // forms of ASCII.
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The last byte needed sits at i + extra: a three-byte lead at 0 with count 2 gives 2 >= 2
        // and fails before reading past the end.
        if (i + extra >= count)
            return false;   // cut short
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Gives an empty string above 0x10FFFF. 0x20AC takes the three-byte branch and becomes E2 82 AC.
std::string UiUtf8Of(uint32_t cp)
{
    std::string out;
    if (cp < 0x80) {
        out += (char)cp;
    } else if (cp < 0x800) {
        out += (char)(0xC0 | (cp >> 6));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += (char)(0xE0 | (cp >> 12));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += (char)(0xF0 | (cp >> 18));
        out += (char)(0x80 | ((cp >> 12) & 0x3F));
        out += (char)(0x80 | ((cp >> 6) & 0x3F));
        out += (char)(0x80 | (cp & 0x3F));
    }
    return out;
}

int UiNextCharPos(const std::string& text, int pos)
{
    const int n = (int)text.size();
    if (pos >= n)
        return n;
    ++pos;
    // Skips continuation bytes (10xxxxxx): from 0 in E2 82 AC 41 it stops at 3.
    while (pos < n && ((unsigned char)text[(size_t)pos] & 0xC0) == 0x80)
        ++pos;
    return pos;
}

int UiPrevCharPos(const std::string& text, int pos)
{
    if (pos <= 0)
        return 0;
    pos = std::min(pos, (int)text.size()) - 1;
    while (pos > 0 && ((unsigned char)text[(size_t)pos] & 0xC0) == 0x80)
        --pos;
    return pos;
}
