/*
 * Turns a kind number into the file types of a Windows open or save dialog, runs the dialog and
 * keeps the last chosen type in the registry. DoModal directs it: it points m_ofn at buffers
 * inside the object, has BuildFilter fill m_Filter from one of the tables, and holds the
 * remembered index to that table's length. While the dialog is accepting a choice, OnFileNameOK
 * stores the folder in m_InitialFolder, where the next DoModal of the same object starts. Kind,
 * caption and folder must therefore be set before DoModal.
 */
#include "app/XFileDialog.h"

#include "model/RegistryHelper.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CXFileDialog, CFileDialog)

namespace {

// One line of the file type list. The pattern may end in ";" because PatternList drops empty
// members before the text reaches the dialog.
struct FilterEntry {
    const char* description;
    const char* pattern;
};

// The order of a table matters: the registry keeps only a 1-based position, so moving or inserting
// a line makes a remembered number select another type. The first line gathers many types and is
// what an index of 1 shows.
const FilterEntry kMedia[] = {
    {"All Multimedia Files",
     "*.Dps;*.Dv;*.Avi;*.M2t;*.M2v;*.M2ts;*.Mts;*.Mkv;*.Mpg;*.Mpgi;*.Mxf;*.Mpeg;*.Mp4;*.Ts;*.Mov;*.Vob;*.Wmv;*.264;"
     "*.Wav;*.mp3;*.m4a;*.Bmp;*.Png;*.Tif;*.Psd;*.Jpg;*.Tga;*.Dib;*.Flv;*.Blt;"},
    {"DPS Video Files (.dps)", "*.Dps;"},
    {"DVA Audio/Video Files (.dva)", "*.Dva;"},
    {"DV Audio/Video Files (.dv)", "*.Dv;"},
    {"AVI Audio/Video Files (.avi)", "*.Avi;"},
    {"MXF Audio/Video Files (.mxf)", "*.Mxf;"},
    {"MPEG Audio/Video Files (.mpg,.mpeg,.mp4,.m2t,.m2v,.m2ts,.mts,.mkv,.ts,.mpgi)",
     "*.Mpg;*.Mpeg;*.Mp4;*.M2t;*.M2v;*.M2ts;*.Mts;*.Mkv;*.Ts;*.Mpgi;"},
    {"264 Audio/Video Files (.264)", "*.264;"},
    {"Flash Video Files (.Flv)", "*.Flv;"},
    {"BLT Audio/Video Files (.Blt)", "*.Blt;"},
    {"Video OBject Files (.Vob)", "*.vob;"},
    {"QuickTime Files (.mov)", "*.Mov;"},
    {"Windows Media Files (.Wmv)", "*.Wmv;"},
    {"Wave Audio Files (.wav)", "*.Wav;"},
    {"Title Pages (.Pag)", "*.Pag;"},
    {"Bitmap Image Files (.bmp)", "*.Bmp;"},
    {"PhotoShop Document (.Psd)", "*.Psd;"},
    {"Portable Network Graphic (.Png)", "*.Png;"},
    {"Tagged Image File Format (.Tif)", "*.Tif;"},
    {"TGA Image Files (.tga)", "*.tga;"},
    {"DIB Image Files (.Dib)", "*.Dib;"},
    {"Jpeg Image Files (.jpg)", "*.Jpg;"},
    {"Mp3 Audio Files (.mp3)", "*.mp3;"},
    {"M4a Audio Files (.m4a)", "*.m4a;"},
};

const FilterEntry kVideo[] = {
    {"Multimedia Video Files",
     "*.Dps;*.Dv;*.Avi;*.M2t;*.M2v;*.M2ts;*.Mts;*.Mkv;*.Ts;*.Mpg;*.Mpgi;*.Mxf;*.Mpeg;*.Wmv;*.Mp4;*.Mov;*.Vob;*.Flv;"
     "*.264;*.Blt;"},
    {"DPS Video Files (.dps)", "*.Dps;"},
    {"AVI Audio/Video Files (.avi)", "*.Avi;"},
    {"MPEG Audio/Video Files (.mpg,.mpeg,.mp4,.m2t,.m2v,.m2ts,.mts,.mkv,.ts,.mpgi;)",
     "*.Mpg;*.Mpeg;*.Mp4;*.M2t;*.M2v;*.M2ts;*.Mts;*.Mkv;*.Ts;*.Mpgi;"},
    {"264 Audio/Video Files (.264)", "*.264;"},
    {"Flash Video Files (.Flv)", "*.Flv;"},
    {"BLT Audio/Video Files (.Blt)", "*.Blt;"},
    {"Video OBject Files (.Vob)", "*.vob;"},
    {"QuickTime Files (.mov)", "*.Mov;"},
    {"Windows Media Files (.Wmv)", "*.Wmv;"},
};

const FilterEntry kAudio[] = {
    {"Multimedia Audio Files", "*.Dva;*.Wav;"},
    {"DVA Audio/Video Files (.dva)", "*.Dva;"},
    {"AVI Audio/Video Files (.avi)", "*.Avi;"},
    {"Wave Audio Files (.wav)", "*.Wav;"},
    {"Mp3 Audio Files (.mp3)", "*.mp3;"},
    {"M4a Audio Files (.m4a)", "*.m4a;"},
};

const FilterEntry kImages[] = {
    {"Multimedia Image Files", "*.Bmp;*.Png;*.Tif;*.Psd;*.tga;*.Jpg;*.Dib;"},
    {"Bitmap Image Files (.bmp)", "*.Bmp;"},
    {"PhotoShop Document (.Psd)", "*.Psd;"},
    {"Portable Network Graphic (.Png)", "*.Png;"},
    {"Tagged Image File Format (.Tif)", "*.Tif;"},
    {"DIB Image Files (.Dib)", "*.Dib;"},
    {"Jpeg Image Files (.jpg)", "*.Jpg;"},
    {"Tga Image Files (.tga)", "*.Tga;"},
};

// Single entries are still arrays, so that AddAll takes them like the longer tables.
const FilterEntry kDmxPresets[] = {{"DMX Preset Files", "*.Dmx;"}};
const FilterEntry kImageSequence[] = {{"Sequence Image Files", "*.Bmp;*.tga;*.jpg;"}};
const FilterEntry kTimelines[] = {{"Timeline Files (.Qdt)", "*.Qdt;"}};
const FilterEntry kRepositories[] = {{"Repository Files (.Qdr)", "*.Qdr;"}};

// The array is taken by reference so that its length N is deduced; a table can grow without a
// count to keep in step.
template <size_t N>
void AddAll(ExtManager& manager, const FilterEntry (&entries)[N])
{
    for (const FilterEntry& entry : entries)
        manager.AddFilter(entry.description, entry.pattern);
}

// The window layer reads a pattern list without empty members: "*.a;*.b;"
// becomes "*.a;*.b".
std::string PatternList(const char* pattern)
{
    // The closing NUL is handled like a ";", so the last member is added even without one after
    // it. Each member loses its outer spaces; one of spaces only becomes empty and is skipped. "
    // *.a; ;*.b;" gives "*.a;*.b".
    std::string list;
    std::string part;
    for (const char* p = pattern;; ++p) {
        if (*p == ';' || *p == 0) {
            part.erase(0, part.find_first_not_of(' '));
            part.erase(part.find_last_not_of(' ') + 1);
            if (!part.empty())
                list += (list.empty() ? "" : ";") + part;
            part.clear();
            if (*p == 0)
                break;
        } else {
            part += *p;
        }
    }
    return list;
}

// One helper serves all calls, and its base is set again each time, so the key below is relative
// to "Software" of the current user.
CRegistryHelper& DialogRegistry()
{
    static CRegistryHelper helper;
    helper.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return helper;
}

constexpr const char* kXFileDialogKey = "Qor\\Tessaro\\Configuration\\XFileDialog";
constexpr const char* kTypeIndexValue = "iCurTypeIndex";

}  // namespace

ExtManager::ExtManager()
{
    memset(m_InitialFolder, 0, sizeof m_InitialFolder);
    memset(m_Filter, 0, sizeof m_Filter);
    memset(m_FileNames, 0, sizeof m_FileNames);
}

void ExtManager::ClearFilter()
{
    // The whole buffer is zeroed, so even a filter without entries reads as a closed, empty list.
    memset(m_Filter, 0, sizeof m_Filter);
    m_FilterUsed = 0;
    m_FilterCount = 0;
}

void ExtManager::AddFilter(const char* description, const char* pattern)
{
    if (description == nullptr || pattern == nullptr)
        return;
    const std::string patterns = PatternList(pattern);
    const size_t d = strlen(description);
    // Description, NUL, pattern, NUL, and room left for the closing empty string.
    const size_t need = d + 1 + (patterns.empty() ? 0 : patterns.size() + 1);
    // The size is checked before anything is copied, so an entry that does not fit leaves the
    // earlier pairs whole. "Wave Audio Files (.wav)" with "*.Wav;" needs 24 + 6 = 30 bytes, and
    // one more for the closing NUL.
    if (m_FilterUsed + need + 1 > sizeof m_Filter)
        return;
    memcpy(m_Filter + m_FilterUsed, description, d + 1);
    m_FilterUsed += static_cast<int>(d + 1);
    if (patterns.empty())
        return;
    memcpy(m_Filter + m_FilterUsed, patterns.c_str(), patterns.size() + 1);
    m_FilterUsed += static_cast<int>(patterns.size() + 1);
    // The closing empty string is not counted in m_FilterUsed, so the next entry overwrites it and
    // the list stays closed after each pair.
    m_Filter[m_FilterUsed] = 0;
    ++m_FilterCount;
}

void ExtManager::BuildFilter()
{
    ClearFilter();
    // The kind numbers have a gap: 3 has no case and ends in the default, with m_FilterCount 0.
    switch (m_Kind) {
    case XFILE_KIND_MEDIA: AddAll(*this, kMedia); break;
    case XFILE_KIND_VIDEO: AddAll(*this, kVideo); break;
    case XFILE_KIND_AUDIO: AddAll(*this, kAudio); break;
    case XFILE_KIND_IMAGES: AddAll(*this, kImages); break;
    case XFILE_KIND_DMX_PRESETS: AddAll(*this, kDmxPresets); break;
    case XFILE_KIND_IMAGE_SEQUENCE: AddAll(*this, kImageSequence); break;
    case XFILE_KIND_TIMELINES: AddAll(*this, kTimelines); break;
    case XFILE_KIND_REPOSITORIES: AddAll(*this, kRepositories); break;
    default: break;   // no types: every file is shown
    }
}

CString ExtManager::GetFolderOfPath(const char* path)
{
    if (path == nullptr)
        return CString("");
    // Only a backslash separates folders here, and the cut drops it: "D:\clips\a.avi" gives
    // "D:\clips".
    const char* cut = strrchr(path, '\\');
    return cut == nullptr ? CString(path) : CString(std::string(path, static_cast<size_t>(cut - path)).c_str());
}

// The base class gets no filter because DoModal sets it from the kind. m_CreateFlags keeps the
// flags as passed, while DoModal changes only those in m_ofn.
CXFileDialog::CXFileDialog(BOOL openFileDialog, const char* defExt, const char* fileName, DWORD flags,
                           const char* /*filter*/, CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, nullptr, parent), m_CreateFlags(flags)
{
}

int CXFileDialog::ReadTypeIndex()
{
    return DialogRegistry().GetDword(kXFileDialogKey, kTypeIndexValue, 0);
}

void CXFileDialog::WriteTypeIndex(int index) { DialogRegistry().SetDword(kXFileDialogKey, kTypeIndexValue, index); }

INT_PTR CXFileDialog::DoModal()
{
    // Names from an earlier run are wiped, since this buffer is both what the dialog starts with
    // and where it answers.
    memset(m_FileNames, 0, sizeof m_FileNames);
    m_ofn.lpstrFile = m_FileNames;
    m_ofn.nMaxFile = sizeof m_FileNames;
    if (m_Kind == XFILE_KIND_IMAGE_SEQUENCE)
        m_ofn.Flags &= ~static_cast<DWORD>(OFN_ALLOWMULTISELECT);
    else
        m_ofn.Flags |= OFN_ALLOWMULTISELECT;
    // This has to come before m_FilterCount is read below: the count decides on the filter pointer
    // and on the range of the type index.
    BuildFilter();
    m_ofn.lpstrFilter = m_FilterCount > 0 ? m_Filter : nullptr;
    m_ofn.lpstrInitialDir = m_InitialFolder[0] != 0 ? m_InitialFolder : nullptr;
    if (!m_Caption.IsEmpty())
        m_ofn.lpstrTitle = m_Caption;
    // The remembered type was chosen in a dialog of any kind: it is held to
    // this dialog's list.
    const int remembered = ReadTypeIndex();
    // Filter indexes start at 1, and 0 is used only when there is no list. A remembered 20 from
    // the media list becomes 6 in the audio list, which has six entries; a remembered 0 becomes 1.
    m_TypeIndex = std::clamp(remembered, m_FilterCount > 0 ? 1 : 0, m_FilterCount);
    m_ofn.nFilterIndex = static_cast<DWORD>(m_TypeIndex);
    // With this flag several names come back separated by NULs, the form OnFileNameOK takes apart.
    m_ofn.Flags |= OFN_EXPLORER;
    const INT_PTR result = CFileDialog::DoModal();
    // The comparison is with the stored number, not the clamped one: if 20 was held to 6 and the
    // user accepts, 6 is written. Cancelling leaves the registry as it was.
    if (result == IDOK && m_FilterCount > 0 && static_cast<int>(m_ofn.nFilterIndex) != remembered) {
        m_TypeIndex = static_cast<int>(m_ofn.nFilterIndex);
        WriteTypeIndex(m_TypeIndex);
    }
    return result;
}

BOOL CXFileDialog::OnFileNameOK()
{
    // Several files come back as the folder followed by their names.
    const char* first = m_ofn.lpstrFile;
    const size_t n = strnlen(first, m_ofn.nMaxFile);
    // A single path is followed by a second NUL, several files by the first name. "D:\clips", NUL,
    // "a.avi" already has the folder in front, while "D:\clips\a.avi" must still be cut. The
    // bounds keep both looks inside the buffer.
    const bool several = n + 1 < m_ofn.nMaxFile && first[n + 1] != 0;
    const CString folder = several ? CString(first) : GetFolderOfPath(first);
    strncpy(m_InitialFolder, folder, sizeof m_InitialFolder - 1);
    // strncpy writes no NUL when the folder fills the space, so the last byte is set by hand.
    m_InitialFolder[sizeof m_InitialFolder - 1] = 0;
    return CFileDialog::OnFileNameOK();
}
