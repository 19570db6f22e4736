/*
 * Turns the registry tree into its text form and back. SerializeRegistry walks the tree depth
 * first through SerializeKey, with Quote, EscapeKeyName and ValueText shaping each item;
 * ParseRegistry goes line by line and undoes that with Unquote, UnescapeKeyName and ParseValue.
 * Each writer and its reader must change together, since a form only one of them knows makes the
 * whole text count as damaged. Escaping keeps line breaks out of names and texts, which is what
 * lets the parser split at newlines first.
 */
#include "platform/win32/Registry.h"
#include "platform/win32/RegistryStore.h"

#include <cstdio>
#include <strings.h>

namespace win32 {

// Orders names without regard to case, so "Software" and "SOFTWARE" reach the same map entry,
// which keeps the spelling it was first inserted with.
bool NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

const char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The loop variable is unsigned so that bytes from 0x80 up give table indexes 0 to 15; a newline
// comes out as \x0a.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Reads a quoted text starting at pos (at the opening quote); pos ends after the closing one.
bool Unquote(const std::string& line, size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) return false;
        char e = line[pos];
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x') {
            // Both digits must lie inside the line before they are read.
            if (pos + 2 >= line.size()) return false;
            int hi = HexDigit(line[pos + 1]), lo = HexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

// Brackets are escaped because they frame the header line, and '%' because it starts an escape:
// "a]b" becomes "a%5db".
std::string EscapeKeyName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c == '%' || c == ']' || c == '[' || c < 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool UnescapeKeyName(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    // An empty name is refused, so a path with a doubled, leading or trailing backslash counts as
    // damage.
    return !out.empty();
}

// True only for a REG_SZ whose single zero byte is its last. Other string data goes out as hex,
// because ParseValue adds exactly one zero to a quoted text and would alter data stored without
// one.
bool IsPlainString(const RegistryValue& v) {
    if (v.type != REG_SZ || v.data.empty() || v.data.back() != 0) return false;
    for (size_t i = 0; i + 1 < v.data.size(); ++i)
        if (v.data[i] == 0) return false;
    return true;
}

std::string ValueText(const RegistryValue& v) {
    if (v.type == REG_DWORD && v.data.size() == 4) {
        // The bytes are stored lowest first: 2a 00 00 00 is written as dword:0000002a. A REG_DWORD
        // of any other length falls through to the hex form, which keeps its size.
        DWORD d = static_cast<DWORD>(v.data[0]) | static_cast<DWORD>(v.data[1]) << 8 |
                  static_cast<DWORD>(v.data[2]) << 16 | static_cast<DWORD>(v.data[3]) << 24;
        char buf[24];
        std::snprintf(buf, sizeof buf, "dword:%08x", d);
        return buf;
    }
    if (IsPlainString(v)) return Quote(std::string(v.data.begin(), v.data.end() - 1));
    char head[24];
    std::snprintf(head, sizeof head, "hex(%x):", static_cast<unsigned>(v.type));
    std::string out = head;
    for (size_t i = 0; i < v.data.size(); ++i) {
        if (i) out += ',';
        out += kHex[v.data[i] >> 4];
        out += kHex[v.data[i] & 15];
    }
    return out;
}

// Reads the text after the '='. pos may equal the line's length but not exceed it, as compare
// throws beyond the end. The value must fill the rest of the line; anything trailing makes it
// fail.
bool ParseValue(const std::string& line, size_t pos, RegistryValue& v) {
    if (pos < line.size() && line[pos] == '"') {
        std::string text;
        if (!Unquote(line, pos, text) || pos != line.size()) return false;
        v.type = REG_SZ;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        return true;
    }
    if (line.compare(pos, 6, "dword:") == 0) {
        std::string digits = line.substr(pos + 6);
        if (digits.size() != 8) return false;
        DWORD d = 0;
        for (char c : digits) {
            int h = HexDigit(c);
            if (h < 0) return false;
            d = d << 4 | static_cast<DWORD>(h);
        }
        v.type = REG_DWORD;
        v.data = {static_cast<BYTE>(d), static_cast<BYTE>(d >> 8), static_cast<BYTE>(d >> 16),
                  static_cast<BYTE>(d >> 24)};
        return true;
    }
    if (line.compare(pos, 4, "hex(") != 0) return false;
    pos += 4;
    DWORD type = 0;
    size_t digits = 0;
    // Eight digits are the most a 32-bit type can hold; a ninth is left for the "):" check to
    // reject.
    for (; pos < line.size() && HexDigit(line[pos]) >= 0 && digits < 8; ++pos, ++digits)
        type = type << 4 | static_cast<DWORD>(HexDigit(line[pos]));
    if (digits == 0 || line.compare(pos, 2, "):") != 0) return false;
    pos += 2;
    v.type = type;
    v.data.clear();
    // An empty list is valid and gives a value without data. For "05,00,ff" each round takes two
    // digits and then a comma, which must be followed by more text, so "05," fails.
    while (pos < line.size()) {
        if (pos + 1 >= line.size()) return false;
        int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
        if (hi < 0 || lo < 0) return false;
        v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
        pos += 2;
        if (pos < line.size()) {
            if (line[pos] != ',' || pos + 1 == line.size()) return false;
            ++pos;
        }
    }
    return true;
}

// The header is written even for a key without values, so empty keys survive. Values come before
// subkeys because the parser gives each value line to the latest header.
void SerializeKey(const RegistryKey& key, const std::string& path, std::string& out) {
    out += "[" + path + "]\n";
    if (!key.className.empty()) out += "@class=" + Quote(key.className) + "\n";
    for (const auto& [name, value] : key.values)
        out += (name.empty() ? std::string("@") : Quote(name)) + "=" + ValueText(value) + "\n";
    out += "\n";
    for (const auto& [name, sub] : key.subkeys) SerializeKey(sub, path + "\\" + EscapeKeyName(name), out);
}

}  // namespace

std::string SerializeRegistry(const RegistryKey& root) {
    std::string out = "; Tessaro settings store. Keys in [brackets], one value a line.\n\n";
    for (const auto& [name, top] : root.subkeys) SerializeKey(top, EscapeKeyName(name), out);
    return out;
}

// Replaces root at once and fills it while reading, so after false it may hold part of the tree
// and should not be used.
bool ParseRegistry(const std::string& text, RegistryKey& root) {
    root = RegistryKey();
    RegistryKey* current = nullptr;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) return false;
            std::string path = line.substr(1, line.size() - 2);
            current = &root;
            size_t p = 0;
            size_t depth = 0;
            // The test is <= so that a path ending in a backslash gets one more round with an
            // empty name, which is refused. After the last name p is one past the size and the
            // loop ends.
            while (p <= path.size()) {
                size_t q = path.find('\\', p);
                if (q == std::string::npos) q = path.size();
                std::string name;
                // The extra level allows for the top name: in HKEY_CURRENT_USER\Software\Tessaro
                // depth reaches 3, two levels below the top key.
                if (!UnescapeKeyName(path.substr(p, q - p), name) || name.size() > kMaxKeyNameLength ||
                    ++depth > kMaxKeyDepth + 1)
                    return false;
                // Creates the missing levels on the way, and a repeated header continues the same
                // key. The pointer stays valid as more keys are added, because std::map does not
                // move its elements.
                current = &current->subkeys[name];
                p = q + 1;
            }
            continue;
        }
        if (!current) return false;
        // Must be tested before the unnamed value, which also starts with '@' but needs '=' right
        // after it.
        if (line.compare(0, 7, "@class=") == 0) {
            size_t pos = 7;
            if (!Unquote(line, pos, current->className) || pos != line.size()) return false;
            continue;
        }
        std::string name;
        size_t pos = 0;
        if (line[0] == '@') {
            pos = 1;
        } else if (!Unquote(line, pos, name)) {
            return false;
        }
        if (pos >= line.size() || line[pos] != '=') return false;
        RegistryValue value;
        if (!ParseValue(line, pos + 1, value)) return false;
        // When a name occurs twice in a key, the later line wins.
        current->values[name] = std::move(value);
    }
    return true;
}

}  // namespace win32
