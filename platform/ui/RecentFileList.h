#pragma once
// The most recently used files, newest first, kept in the profile section
// "Recent File List" as "File1".."FileN".

#include "platform/afx/Afx.h"

#include <vector>

class CRecentFileList {
public:
    CRecentFileList(UINT start, const char* section, const char* entryFormat, int size);
    void Add(const char* path);
    void Remove(int index);
    int GetSize() const { return (int)m_files.size(); }
    const CString& operator[](int index) const { return m_files[(size_t)index]; }
    void ReadList();
    void WriteList();
    UINT m_nStart;
private:
    CString m_section;
    CString m_format;
    int m_max;
    std::vector<CString> m_files;
};
