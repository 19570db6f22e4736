#pragma once
// Inside the layer: the registry tree in memory and its text file.
//
// File format, one item a line:
//   [HKEY_CURRENT_USER\Software\Tessaro]      a key (percent-escaped names)
//   @class="Lattora Data"                       the key's class string
//   "name"=dword:0000002a                       REG_DWORD
//   "name"="text"                               REG_SZ ending in one zero byte
//   "name"=hex(3):05,00,ff                      any other type or data
//   @="..."                                     the unnamed value
// Quoted texts escape \\ \" and bytes outside printable ASCII as \xHH.

#include "platform/win32/Types.h"

#include <map>
#include <string>
#include <vector>

namespace win32 {

// As on Windows: at most 512 levels of keys, names of at most 255 characters.
// The tree is walked recursively, so a hostile file must not nest deeper.
constexpr size_t kMaxKeyDepth = 512;
constexpr size_t kMaxKeyNameLength = 255;

struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKey {
    std::string className;
    std::map<std::string, RegistryKey, NoCaseLess> subkeys;
    std::map<std::string, RegistryValue, NoCaseLess> values;
};

// The text form of a whole tree and back. Parse answers false on any damage.
std::string SerializeRegistry(const RegistryKey& root);
bool ParseRegistry(const std::string& text, RegistryKey& root);

}  // namespace win32
