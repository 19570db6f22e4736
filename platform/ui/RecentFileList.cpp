/*
 * Keeps a list of paths in memory, newest first and without duplicates, and copies it to and from
 * the application's profile. Add and Remove change the memory only, so WriteList must follow for a
 * change to last.
 */
#include "platform/ui/RecentFileList.h"
#include "platform/ui/WinApp.h"

#include <algorithm>

CRecentFileList::CRecentFileList(UINT start, const char* section, const char* entryFormat, int size)
    : m_nStart(start), m_section(section), m_format(entryFormat), m_max(std::clamp(size, 0, 16))
{
}

void CRecentFileList::Add(const char* path)
{
    if (!path || !*path || m_max == 0)
        return;
    // Copied before the erase, as path may point into an entry of this list.
    const CString p(path);
    // The same file named with other letter case is the same entry, as on the system's home platform.
    m_files.erase(std::remove_if(m_files.begin(), m_files.end(), [&](const CString& f) { return f.CompareNoCase(p) == 0; }),
                  m_files.end());
    m_files.insert(m_files.begin(), p);
    if ((int)m_files.size() > m_max)
        m_files.resize((size_t)m_max);
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < (int)m_files.size())
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    m_files.clear();
    for (int i = 0; i < m_max; ++i) {
        CString entry;
        entry.Format(m_format, i + 1);
        CString value = app->GetProfileString(m_section, entry, "");
        // Empty slots are skipped, so gaps close up: values in 1 and 3 become entries 0 and 1.
        if (!value.IsEmpty())
            m_files.push_back(value);
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_max; ++i) {
        CString entry;
        entry.Format(m_format, i + 1);
        // Slots beyond the list are overwritten with empty text; otherwise removed files would
        // return at the next ReadList.
        app->WriteProfileString(m_section, entry, i < (int)m_files.size() ? (const char*)m_files[(size_t)i] : "");
    }
}
