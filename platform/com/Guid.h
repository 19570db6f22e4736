#pragma once
// GUIDs: the 16-byte identifiers of classes and interfaces, with text conversion.

#include "platform/com/ComTypes.h"

#include <cstring>
#include <functional>
#include <string>

#pragma pack(push, 1)
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
#pragma pack(pop)
static_assert(sizeof(GUID) == 16);

typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }
inline bool operator<(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

// Defines a named GUID constant; one definition per program (inline).
#define DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    inline constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, either letter case).
// Returns false and leaves *out untouched for anything else.
bool GuidFromString(const char* text, GUID* out);
// Upper-case text with braces, as the registry and graph dumps show it.
std::string GuidToString(REFGUID guid);

// The four-letter subtypes: the letters then -0000-0010-8000-00AA00389B71.
constexpr GUID FourCCGuid(uint32_t fourcc) {
    return GUID{fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

template <>
struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept {
        uint64_t a, b;
        std::memcpy(&a, &g, 8);
        std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
        return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ull ^ b);
    }
};

// A GUID from its text at compile time: GuidLiteral("{E436EB7E-524F-11CE-9F53-0020AF0BA770}").
namespace guid_detail {
constexpr int Hex(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                                                   : throw "bad hex";
}
constexpr uint64_t Read(const char* s, int from, int digits) {
    uint64_t v = 0;
    for (int i = 0; i < digits; ++i) v = (v << 4) | uint64_t(Hex(s[from + i]));
    return v;
}
} // namespace guid_detail

constexpr GUID GuidLiteral(const char (&s)[39]) {
    using namespace guid_detail;
    return GUID{uint32_t(Read(s, 1, 8)),
                uint16_t(Read(s, 10, 4)),
                uint16_t(Read(s, 15, 4)),
                {uint8_t(Read(s, 20, 2)), uint8_t(Read(s, 22, 2)), uint8_t(Read(s, 25, 2)), uint8_t(Read(s, 27, 2)),
                 uint8_t(Read(s, 29, 2)), uint8_t(Read(s, 31, 2)), uint8_t(Read(s, 33, 2)), uint8_t(Read(s, 35, 2))}};
}
