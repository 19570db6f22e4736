#pragma once
// The open and save dialogs, drawn in the layer's own windows: a folder with
// its files in a list, a file-name field, the file types of the filter
// ("Name|*.ext;*.other|...||" or the NUL-separated form), several files at
// once (OFN_ALLOWMULTISELECT), the OFN_* checks, an added template of the
// caller's below the standard controls (OFN_ENABLETEMPLATE), and the CDN_*
// notifications through OnNotify with OnFileNameOK, OnInitDone,
// OnFileNameChange, OnFolderChange and OnTypeChange. Paths go in and come
// back in stored form ("C:\dir\name.ext").

#include "platform/afx/List.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_NODEREFERENCELINKS 0x00100000
#define OFN_ENABLESIZING 0x00800000

#define CDN_FIRST (0u - 601u)
#define CDN_INITDONE (CDN_FIRST - 0)
#define CDN_SELCHANGE (CDN_FIRST - 1)
#define CDN_FOLDERCHANGE (CDN_FIRST - 2)
#define CDN_SHAREVIOLATION (CDN_FIRST - 3)
#define CDN_HELP (CDN_FIRST - 4)
#define CDN_FILEOK (CDN_FIRST - 5)
#define CDN_TYPECHANGE (CDN_FIRST - 6)
#define CDN_LAST (0u - 699u)

#define FNERR_SUBCLASSFAILURE 0x3001
#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HUIINSTANCE hInstance;
    const char* lpstrFilter;       // pairs of description and pattern, each ending with a NUL, then an empty string
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;            // 1-based
    char* lpstrFile;               // in: the initial name; out: the chosen path(s)
    DWORD nMaxFile;
    char* lpstrFileTitle;
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    const char* lpstrDefExt;
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;    // MAKEINTRESOURCE(dialog id) with OFN_ENABLETEMPLATE
};
typedef OPENFILENAME* LPOPENFILENAME;

struct OFNOTIFY {
    NMHDR hdr;
    OPENFILENAME* lpOFN;
    char* pszFile;
};

// The reason the last file dialog ended without a file (0: the user cancelled).
DWORD CommDlgExtendedError();

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL openFileDialog, const char* defExt = nullptr, const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);
    ~CFileDialog() override;

    OPENFILENAME& m_ofn;
    BOOL m_bOpenFileDialog;

    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    BOOL GetReadOnlyPref() const { return (m_ofn.Flags & OFN_READONLY) != 0; }
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The folder shown (stored form) and the names listed in it, folders first.
    CString GetCurrentFolder() const;
    std::vector<std::string> ListedNames() const;
    // Goes to a folder (stored or host form); FALSE when it does not exist.
    BOOL SetCurrentFolder(const char* folder);
    // What the file-name field says; and the OK button's work, as a click does it.
    void SetFileNameText(const char* text);

protected:
    // TRUE keeps the dialog open (the name was refused).
    virtual BOOL OnFileNameOK();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();

private:
    OPENFILENAME m_ofnStorage{};
    std::string m_filterStorage;   // the '|' form turned into NULs
    std::string m_fileStorage;     // the buffer lpstrFile points at when the caller gives none
    std::string m_folder;          // host path of the folder shown
    std::vector<std::pair<std::string, std::string>> m_types;   // description, patterns
    std::vector<std::string> m_listed;
    std::vector<bool> m_listedIsFolder;
    CListCtrl m_list;   // the dialog's own controls, subclassed
    CComboBox m_type;
    bool m_filling = false;

    void ReadFilter();
    std::string CurrentPatterns() const;
    void Fill();
    void OnListChanged();
    void OpenListed(int index);
    LRESULT SendNotify(UINT code);
    bool Accept(const std::vector<std::string>& names);
};
