/*
 * Lists the files or folders that match a pattern, and sorts, copies and hands out the entries. A
 * scan replaces the former content, filters what the system finds by attributes and, if asked, by
 * a trial opening, and appends one owned entry for each match. The methods guard the entries with
 * the inner lock, and some release it before calling another that takes it.
 */
#include "model/FileEntryObjList.h"

#include "model/FileUtils.h"
#include "model/RecordText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

void FormatDate(const FILETIME& written, char* out, size_t size)
{
    FILETIME local;
    SYSTEMTIME t;
    if (FileTimeToLocalFileTime(&written, &local) && FileTimeToSystemTime(&local, &t)) {
        snprintf(out, size, "%02d/%02d/%04d  %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour,
                 t.wMinute, t.wSecond);
    } else {
        // A time that cannot be converted gives "00/00/0000  -1:-1:-1", which no real date can
        // produce.
        snprintf(out, size, "%02d/%02d/%04d  %02d:%02d:%02d", 0, 0, 0, -1, -1, -1);
    }
}

bool Accepts(const WIN32_FIND_DATAA& found, uint8_t mode)
{
    const DWORD attributes = found.dwFileAttributes;
    if (mode == SCAN_FILES)
        return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY)) == 0;
    // The test for a leading dot drops "." and ".." along with folders named that way. Hidden and
    // system folders are accepted, unlike hidden and system files.
    if (mode == SCAN_FOLDERS)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && found.cFileName[0] != '.';
    // An unknown mode accepts nothing, so the scan succeeds with an empty list.
    return false;
}

// Attributes do not tell whether access is denied, so the file is really opened and closed again.
bool CanOpenForReading(const char* path)
{
    FILE* stream = nullptr;
    if (fopen_s(&stream, path, "rb") != 0 || stream == nullptr)
        return false;
    fclose(stream);
    return true;
}

} // namespace

FileEntryObjList::~FileEntryObjList()
{
    RemoveAll();
}

int FileEntryObjList::ScanFolder(const char* folder, const char* pattern, uint8_t mode, uint8_t checkOpen)
{
    // Runs before the arguments are checked, so a failed call also leaves the list empty.
    RemoveAll();
    if (folder == nullptr)
        return -1;
    const char* wildcard = pattern != nullptr ? pattern : "*.*";
    // The folder is searched by its full path: the process's current
    // directory, shared by every thread, stays where it was.
    char search[MAX_PATH];
    if (JoinPath(search, sizeof search, folder, "\\", wildcard) != 0)
        return -1;
    CLightLockHolder hold(m_InnerLock);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(search, &found);
    // No match is not an error: the result is 0 with an empty list.
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    int32_t index = 0;
    int result = 0;
    do {
        // In a do-while loop, continue goes to the condition, so skipping an entry still fetches
        // the next one.
        if (!Accepts(found, mode))
            continue;
        const std::string name = RECORD_TEXT(found.cFileName);
        char fullPath[MAX_PATH];
        if (JoinPath(fullPath, sizeof fullPath, folder, "\\", name.c_str()) != 0)
            continue;   // a name that makes the path too long cannot be opened anyway
        if (checkOpen != 0 && !CanOpenForReading(fullPath))
            continue;
        FileEntryObj* entry = new (std::nothrow) FileEntryObj;
        if (entry == nullptr) {
            // Entries found so far stay in the list; leaving by break still reaches FindClose.
            result = -1;
            break;
        }
        SetRecordText(entry->m_Name, sizeof entry->m_Name, name.c_str());
        SetRecordText(entry->m_FullPath, sizeof entry->m_FullPath, fullPath);
        // Only accepted entries are numbered, so positions run from 0 without gaps. Sorting does
        // not renumber them.
        entry->m_Index = index++;
        FormatDate(found.ftLastWriteTime, entry->m_DateText, sizeof entry->m_DateText);
        m_Items.push_back(entry);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return result;
}

int FileEntryObjList::ScanFiles(const char* folder, const char* pattern, uint8_t checkOpen)
{
    return ScanFolder(folder, pattern, SCAN_FILES, checkOpen);
}

// Sorts the pointers, moves them to a local list and copies them back. The entries are therefore
// new objects afterwards, and pointers obtained earlier from GetAt are no longer valid.
int FileEntryObjList::SortByName()
{
    FileEntryObjList sorted;
    {
        // The inner block releases the lock before CopyFrom takes it again.
        CLightLockHolder hold(m_InnerLock);
        // Ascending by name, byte by byte.
        std::stable_sort(m_Items.begin(), m_Items.end(), [](const FileEntryObj* a, const FileEntryObj* b) {
            // Bytes are compared with case, so "Zebra" comes before "apple". Equal names keep
            // their order.
            return strcmp(a->m_Name, b->m_Name) < 0;
        });
        sorted.m_Items.swap(m_Items);
    }
    CopyFrom(sorted);
    return 0;
}

void FileEntryObjList::CopyFrom(const FileEntryObjList& other)
{
    // Without this test RemoveAll would delete the entries about to be copied.
    if (&other == this)
        return;
    RemoveAll();
    CLightLockHolder hold(m_InnerLock);
    for (const FileEntryObj* entry : other.m_Items) {
        if (entry == nullptr)
            continue;
        FileEntryObj* copy = new FileEntryObj;
        // A deep copy, so each list can delete its own entries.
        copy->CopyFrom(*entry);
        m_Items.push_back(copy);
    }
}

// The list keeps ownership; the pointer lasts until the next scan, sort, CopyFrom into this list
// or RemoveAll. An index out of range gives null.
FileEntryObj* FileEntryObjList::GetAt(int32_t index) const
{
    CLightLockHolder hold(m_InnerLock);
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
        return nullptr;
    return m_Items[static_cast<size_t>(index)];
}

int32_t FileEntryObjList::GetCount() const
{
    CLightLockHolder hold(m_InnerLock);
    return static_cast<int32_t>(m_Items.size());
}

void FileEntryObjList::RemoveAll()
{
    CLightLockHolder hold(m_InnerLock);
    for (FileEntryObj* entry : m_Items)
        delete entry;
    m_Items.clear();
}
