#pragma once
#include "model/FileEntryObj.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

enum : uint8_t {
    SCAN_FILES = 0,      // plain files: not hidden, system or folders
    SCAN_FOLDERS = 1,    // folders whose names do not begin with "."
};

// The files or sub-folders of one folder that match a wildcard pattern.
class FileEntryObjList : public CObject {
public:
    FileEntryObjList() = default;
    ~FileEntryObjList() override;
    FileEntryObjList(const FileEntryObjList&) = delete;
    FileEntryObjList& operator=(const FileEntryObjList&) = delete;

    // folder without a trailing backslash; pattern null means "*.*".
    int ScanFolder(const char* folder, const char* pattern, uint8_t mode, uint8_t checkOpen);
    int ScanFiles(const char* folder, const char* pattern, uint8_t checkOpen);
    int SortByName();
    void CopyFrom(const FileEntryObjList& other);
    FileEntryObj* GetAt(int32_t index) const;
    int32_t GetCount() const;
    void RemoveAll();

    mutable CLightLock m_OuterLock;
    mutable CLightLock m_InnerLock;
private:
    std::vector<FileEntryObj*> m_Items;
};
