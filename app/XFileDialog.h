#pragma once
// The program's open and save dialog for media, timeline and repository
// files: the file types come from a kind number, several files may be
// chosen (one for image sequences), the last chosen type is remembered in
// the registry and the dialog starts in a given folder.

#include "platform/ui/FileDialog.h"

enum : int {
    XFILE_KIND_MEDIA = 0,
    XFILE_KIND_VIDEO = 1,
    XFILE_KIND_AUDIO = 2,
    XFILE_KIND_IMAGES = 4,
    XFILE_KIND_DMX_PRESETS = 5,
    XFILE_KIND_IMAGE_SEQUENCE = 6,
    XFILE_KIND_TIMELINES = 7,
    XFILE_KIND_REPOSITORIES = 8,
};

constexpr int kExtFilterSize = 9000;
constexpr int kExtFileNamesSize = 16000;

// The filter text, the kind and the buffer the chosen names come back in.
class ExtManager {
public:
    ExtManager();

    // Appends description and pattern (a "*.a;*.b;" list) and counts the
    // entry; an entry that does not fit is left out.
    void AddFilter(const char* description, const char* pattern);
    // The entries of the current kind, from an empty filter.
    void BuildFilter();
    void ClearFilter();
    // The path up to its last backslash (the whole text when it has none).
    static CString GetFolderOfPath(const char* path);

    char m_InitialFolder[260];
    int m_Kind = 0;
    int m_Reserved = 0;
    int m_FilterUsed = 0;
    int m_FilterCount = 0;
    char m_Filter[kExtFilterSize];
    char m_FileNames[kExtFileNamesSize];
};

class CXFileDialog : public CFileDialog, public ExtManager {
    DECLARE_DYNAMIC(CXFileDialog)
public:
    // The filter argument is not used: the kind decides the file types.
    CXFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                 DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                 CWnd* parent = nullptr);

    INT_PTR DoModal() override;

    // The remembered file type ("iCurTypeIndex"), as the 1-based filter index.
    static int ReadTypeIndex();
    static void WriteTypeIndex(int index);

    CString m_Caption;
    int m_PlainMode = 1;
    DWORD m_CreateFlags;
    int m_TypeIndex = 0;

protected:
    BOOL OnFileNameOK() override;
};
