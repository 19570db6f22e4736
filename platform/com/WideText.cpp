/*
 * Converts between wide strings and UTF-8 one code point at a time, taking each wchar_t as a whole
 * code point.
 */
#include "platform/com/WideText.h"

#include <cstdint>

std::string NarrowText(LPCOLESTR text) {
    std::string out;
    if (!text) return out;
    for (const wchar_t* p = text; *p; ++p) {
        uint32_t c = uint32_t(*p);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring WideText(const std::string& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        uint32_t cp = c;
        // The lead byte tells how many continuation bytes follow: 0xE2 gives 2, and the mask 0x3F
        // >> 2 = 0x0F then keeps its low four bits.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) cp = c & (0x3F >> extra);
        ++i;
        // A sequence cut short by the end of the text stops here.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) cp = (cp << 6) | (uint8_t(text[i]) & 0x3F);
        out += wchar_t(cp);
    }
    return out;
}
