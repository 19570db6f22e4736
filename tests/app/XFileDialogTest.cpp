// The program's file dialog: file types by kind, the remembered type, and
// the chosen files, through the window layer's own dialog.

#include "app/XFileDialog.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/TestHooks.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the filter list that ExtManager packs into one buffer, then runs CXFileDialog modally
// over a real folder. Entries unpacks that buffer so a test can compare it pair by pair, and
// MakeFolder lays out the files the dialogs list. A hook registered before DoModal reads the open
// dialog, answers it and sets its result. The remembered type index outlives a single dialog, so
// each dialog test writes its own starting value before it constructs one.
struct Entry {
    std::string description;
    std::string pattern;
};

// The buffer holds zero-terminated strings, a description and then its pattern, and an empty
// string where the next description would start ends it. "A", "*.a", "" therefore gives one entry.
// An entry with an empty description would end the walk early.
std::vector<Entry> Entries(const ExtManager& m)
{
    std::vector<Entry> out;
    for (const char* p = m.m_Filter; *p;) {
        Entry e{p, ""};
        // The extra 1 steps over the terminator: after description "A" the pattern starts two
        // bytes on.
        p += e.description.size() + 1;
        e.pattern = p;
        p += e.pattern.size() + 1;
        out.push_back(e);
    }
    return out;
}

// Wipes the folder first, so the listings hold exactly these four files whatever an earlier run
// left. The extensions differ in case on purpose: "*.Qdt" has to find both "a.Qdt" and "B.QDT", an
// image pattern finds none, and no pattern finds all four.
fs::path MakeFolder()
{
    const char* work = getenv("TESSARO_TEST_WORK");
    const fs::path root = fs::path(work ? work : "/tmp") / "xfiledialog";
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* name : {"a.Qdt", "B.QDT", "c.qdr", "notes.txt"})
        std::ofstream(root / name) << "x";
    return root;
}

// The cast is not checked at run time, so pass only a dialog that arrived through the
// UI_IDD_FILEDIALOG hook.
CFileDialog& AsFile(CDialog& d) { return static_cast<CFileDialog&>(d); }

}  // namespace

TEST(XFileDialog, KindsBuildTheirFileTypes)
{
    struct Case {
        int kind;
        size_t count;
        const char* firstDescription;
        const char* firstPattern;
    };
    // A null firstPattern leaves the text of the first pattern uncompared, though the form of
    // every pattern is still checked. Kinds 3 and 42 have no types and must give an empty list.
    const Case cases[] = {
        {XFILE_KIND_MEDIA, 24, "All Multimedia Files", nullptr},
        {XFILE_KIND_VIDEO, 10, "Multimedia Video Files", nullptr},
        {XFILE_KIND_AUDIO, 6, "Multimedia Audio Files", "*.Dva;*.Wav"},
        {XFILE_KIND_IMAGES, 8, "Multimedia Image Files", "*.Bmp;*.Png;*.Tif;*.Psd;*.tga;*.Jpg;*.Dib"},
        {XFILE_KIND_DMX_PRESETS, 1, "DMX Preset Files", "*.Dmx"},
        {XFILE_KIND_IMAGE_SEQUENCE, 1, "Sequence Image Files", "*.Bmp;*.tga;*.jpg"},
        {XFILE_KIND_TIMELINES, 1, "Timeline Files (.Qdt)", "*.Qdt"},
        {XFILE_KIND_REPOSITORIES, 1, "Repository Files (.Qdr)", "*.Qdr"},
        {3, 0, nullptr, nullptr},
        {42, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        ExtManager m;
        m.m_Kind = c.kind;
        m.BuildFilter();
        m.BuildFilter();   // built again from empty, not appended
        const std::vector<Entry> entries = Entries(m);
        // Stops the test on a wrong count, because entries[0] below would otherwise be read from a
        // vector that may be empty.
        ASSERT_EQ(entries.size(), c.count) << "kind " << c.kind;
        EXPECT_EQ(m.m_FilterCount, static_cast<int>(c.count)) << "kind " << c.kind;
        if (c.firstDescription) {
            EXPECT_EQ(entries[0].description, c.firstDescription) << "kind " << c.kind;
        }
        if (c.firstPattern) {
            EXPECT_EQ(entries[0].pattern, c.firstPattern) << "kind " << c.kind;
        }
        // Patterns are joined with semicolons, so a trailing or doubled one would leave an empty
        // pattern in the list.
        for (const Entry& e : entries)
            EXPECT_TRUE(!e.pattern.empty() && e.pattern.back() != ';' && e.pattern.find(";;") == std::string::npos)
                << "kind " << c.kind << ": " << e.pattern;
    }
}

TEST(XFileDialog, AddFilterSkipsNullsAndWhatDoesNotFit)
{
    ExtManager m;
    m.AddFilter(nullptr, "*.a;");
    m.AddFilter("A", nullptr);
    EXPECT_EQ(m.m_FilterCount, 0);
    // One description takes 5001 bytes with its terminator, so the first entry fits, while two
    // descriptions alone need 10002.
    const std::string big(5000, 'x');
    m.AddFilter(big.c_str(), "*.a;");
    m.AddFilter(big.c_str(), "*.b;");   // would pass the 9000 bytes
    EXPECT_EQ(m.m_FilterCount, 1);
    EXPECT_LT(m.m_FilterUsed, kExtFilterSize);
    // m_FilterUsed is the offset just past the last entry, where the closing empty string must
    // stand even after an entry was turned away.
    EXPECT_EQ(m.m_Filter[m.m_FilterUsed], 0) << "the list still ends with an empty string";
    EXPECT_STREQ(ExtManager::GetFolderOfPath("C:\\Media\\a.avi"), "C:\\Media");
    // Without a folder part the path comes back as it was, not empty.
    EXPECT_STREQ(ExtManager::GetFolderOfPath("a.avi"), "a.avi");
}

TEST(XFileDialog, ChoosesSeveralTimelinesThroughTheWindowLayer)
{
    UiTestApp app;
    const fs::path root = MakeFolder();
    const std::string folder = HostToStoredPath(root.string());
    // A type remembered from a media dialog lies past this list's one entry.
    CXFileDialog::WriteTypeIndex(12);
    CXFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY);
    dialog.m_Kind = XFILE_KIND_TIMELINES;
    strcpy(dialog.m_InitialFolder, folder.c_str());
    dialog.m_Caption = "Open existing timeline from file";
    std::vector<std::string> listed;
    CString caption;
    DWORD filterIndex = 0;
    // The hook runs inside DoModal and writes to the locals above through references, so they must
    // be declared first and outlive the call.
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&](CDialog& d, int* result) {
        listed = AsFile(d).ListedNames();
        d.GetWindowText(caption);
        filterIndex = AsFile(d).m_ofn.nFilterIndex;
        // Several names are typed as quoted strings parted by spaces, which is how a multiple
        // selection reads in the name field.
        AsFile(d).SetFileNameText("\"a.Qdt\" \"B.QDT\"");
        // SendMessage returns only after the OK command was handled, so the modal result can be
        // read straight after it.
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(listed, (std::vector<std::string>{"a.Qdt", "B.QDT"})) << "the pattern matches without regard to case";
    EXPECT_STREQ(caption, "Open existing timeline from file");
    EXPECT_EQ(filterIndex, 1u) << "the remembered type is held to the list";
    std::vector<std::string> chosen;
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        chosen.push_back((const char*)dialog.GetNextPathName(pos));
    // The files come back in the order typed, each joined to the stored form of the folder with a
    // backslash.
    EXPECT_EQ(chosen, (std::vector<std::string>{folder + "\\a.Qdt", folder + "\\B.QDT"}));
    EXPECT_STREQ(dialog.m_InitialFolder, folder.c_str()) << "the next run starts where this one ended";
    EXPECT_EQ(CXFileDialog::ReadTypeIndex(), 1) << "the chosen type is remembered";
}

TEST(XFileDialog, ImageSequencesTakeOneFileAndUnknownKindsShowEverything)
{
    UiTestApp app;
    const fs::path root = MakeFolder();
    // A negative index must not keep either dialog below from opening.
    CXFileDialog::WriteTypeIndex(-3);
    // Kind 3 builds no file types, as the kinds table shows, so it stands for an unknown kind
    // here.
    for (int kind : {static_cast<int>(XFILE_KIND_IMAGE_SEQUENCE), 3}) {
        CXFileDialog dialog(TRUE);
        dialog.m_Kind = kind;
        strcpy(dialog.m_InitialFolder, HostToStoredPath(root.string()).c_str());
        std::vector<std::string> listed;
        DWORD flags = 0;
        // Registered anew on each pass, since the lambda refers to variables that live for one
        // pass only.
        UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&](CDialog& d, int* result) {
            listed = AsFile(d).ListedNames();
            flags = AsFile(d).m_ofn.Flags;
            *result = IDCANCEL;
            return true;
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        if (kind == XFILE_KIND_IMAGE_SEQUENCE) {
            EXPECT_EQ(flags & OFN_ALLOWMULTISELECT, 0u);
            // The folder has no bmp, tga or jpg file, so the sequence pattern lists nothing.
            EXPECT_TRUE(listed.empty());
        } else {
            EXPECT_NE(flags & OFN_ALLOWMULTISELECT, 0u);
            EXPECT_EQ(listed.size(), 4u) << "an empty filter shows every file";
        }
    }
}
