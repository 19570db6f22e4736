#pragma once
#include "platform/afx/Afx.h"
#include "platform/win32/Win32.h"

#include <cstdint>

// The class string of every key the program creates.
constexpr const char* kRegistryKeyClass = "Lattora Data";

// Single DWORD and string values below a base key. A module keeps one shared
// instance, so the base last set holds for every later call through it.
class CRegistryHelper {
public:
    CRegistryHelper();

    // Appends a backslash to the base unless it already ends with one.
    void SetBaseKey(HKEY root, const char* basePath);

    // The value's 32 bits, or the default when the key or value cannot be
    // read; a shorter value replaces only the low bytes of the default.
    int32_t GetDword(const CString& subKey, const CString& valueName, int32_t defaultValue,
                     const char* basePath = nullptr, HKEY root = nullptr) const;
    // Creates the key when missing; true when the value was set.
    bool SetDword(const CString& subKey, const CString& valueName, int32_t value,
                  const char* basePath = nullptr, HKEY root = nullptr) const;
    // result := default, replaced by the stored text when it can be read.
    void GetString(const CString& subKey, const CString& valueName, const CString& defaultText,
                   CString& result, const char* basePath = nullptr, HKEY root = nullptr) const;
    bool SetString(const CString& subKey, const CString& valueName, const CString& text,
                   const char* basePath = nullptr, HKEY root = nullptr) const;

    const CString& GetBasePath() const { return m_BasePath; }
    HKEY GetRoot() const { return m_Root; }

private:
    CString KeyPath(const CString& subKey, const char* basePath) const;
    HKEY RootFor(HKEY root) const { return root != nullptr ? root : m_Root; }

    CString m_BasePath;
    HKEY m_Root;
};
