/*
 * Reads and writes single settings in the registry below a base path that is set once and can be
 * overridden per call. Each access opens or creates its key, transfers one value and closes the
 * key again, so no handle is kept between calls. Readers fall back to the caller's default on
 * failure, and writers report it as false.
 */
#include "model/RegistryHelper.h"

#include <cstring>
#include <vector>

namespace {
// The store is ours, but a hand-edited value could be huge; nothing the
// program writes comes near this.
constexpr DWORD kMaxStringValueBytes = 64 * 1024;
}

// Until SetBaseKey is called the base path is empty, and sub keys are taken directly below the
// root.
CRegistryHelper::CRegistryHelper() : m_Root(HKEY_CURRENT_USER) {}

void CRegistryHelper::SetBaseKey(HKEY root, const char* basePath)
{
    m_Root = root != nullptr ? root : HKEY_CURRENT_USER;
    m_BasePath = basePath != nullptr ? basePath : "";
    // KeyPath joins base and sub key without a separator, so the stored base has to end in a
    // backslash.
    if (m_BasePath.IsEmpty() || m_BasePath[m_BasePath.GetLength() - 1] != '\\')
        m_BasePath += '\\';
}

CString CRegistryHelper::KeyPath(const CString& subKey, const char* basePath) const
{
    // A basePath given for one call replaces the stored one and is used as it stands, so it must
    // bring its own final backslash.
    CString path = basePath != nullptr ? CString(basePath) : m_BasePath;
    path += subKey;
    return path;
}

int32_t CRegistryHelper::GetDword(const CString& subKey, const CString& valueName, int32_t defaultValue,
                                  const char* basePath, HKEY root) const
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(RootFor(root), KeyPath(subKey, basePath), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return defaultValue;
    uint8_t buffer[4];
    // The buffer starts with the default, so a value shorter than four bytes overwrites only its
    // first bytes. A longer one makes the query fail, and the default is returned.
    memcpy(buffer, &defaultValue, sizeof buffer);
    DWORD type = 0;
    DWORD size = sizeof buffer;
    LONG result = RegQueryValueExA(key, valueName, nullptr, &type, buffer, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return defaultValue;
    int32_t value = 0;
    memcpy(&value, buffer, sizeof value);
    return value;
}

bool CRegistryHelper::SetDword(const CString& subKey, const CString& valueName, int32_t value,
                               const char* basePath, HKEY root) const
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creates the key if it is missing and opens it otherwise, so a first write needs no
    // preparation. Full access is requested, and without the rights for it the write returns
    // false.
    if (RegCreateKeyExA(RootFor(root), KeyPath(subKey, basePath), 0, const_cast<LPSTR>(kRegistryKeyClass),
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    DWORD data = static_cast<DWORD>(value);
    LONG result = RegSetValueExA(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void CRegistryHelper::GetString(const CString& subKey, const CString& valueName, const CString& defaultText,
                                CString& result, const char* basePath, HKEY root) const
{
    // The default is stored first, so every early return below leaves a valid result.
    result = defaultText;
    HKEY key = nullptr;
    if (RegOpenKeyExA(RootFor(root), KeyPath(subKey, basePath), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return;
    DWORD type = 0;
    DWORD size = 0;
    // The first query has no buffer and only asks for the size. A value above the limit is treated
    // like a missing one, before memory is taken for it.
    if (RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS
        || size > kMaxStringValueBytes) {
        RegCloseKey(key);
        return;
    }
    // One byte more than the value, always zero: a value stored without its
    // terminator still reads as a bounded text.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    DWORD got = size;
    // The value may have grown since its size was asked for. The query then fails instead of
    // overrunning the buffer, and the default stays.
    if (RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &got)
            == ERROR_SUCCESS
        && got <= size)
        result = CString(buffer.data(), static_cast<int>(strnlen(buffer.data(), got)));
    RegCloseKey(key);
}

bool CRegistryHelper::SetString(const CString& subKey, const CString& valueName, const CString& text,
                                const char* basePath, HKEY root) const
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(RootFor(root), KeyPath(subKey, basePath), 0, const_cast<LPSTR>(kRegistryKeyClass),
                        REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes the terminator, hence the one added to the length.
    LONG result = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.GetString()),
                                 static_cast<DWORD>(text.GetLength() + 1));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}
