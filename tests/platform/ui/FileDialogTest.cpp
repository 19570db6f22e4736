/*
 * Runs the file dialog modally over a small folder tree made afresh on disk, and checks the names,
 * paths and error codes it gives back. The tests fill m_ofn, register a hook for UI_IDD_FILEDIALOG
 * and then call DoModal; the hook has to be in place first, because DoModal does not return until
 * the dialog ends. Inside the open dialog the hook types names, clicks or presses OK. With
 * AnswerDialogWhen, returning false leaves the dialog open for another call, and returning true
 * ends it with the result written. Expected paths are built in the form that HostToStoredPath
 * returns.
 */
#include "tests/platform/ui/ControlHost.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Pairs of label and pattern split by bars, with a double bar at the end. Filters are numbered
// from 1, so *.Qdt is 1 and *.* is 2.
const char* kTimelineFilter = "Timeline Files (.Qdt)|*.Qdt;|All Files (*.*)|*.*||";

// A folder with two timelines, a text file, a hidden file and a sub-folder.
struct Folder {
    fs::path root;
    // Removes what an earlier run left, because the tests compare whole listings. The sub-folder
    // has to exist before the loop, as ofstream creates files but not folders.
    Folder()
    {
        const char* work = getenv("TESSARO_TEST_WORK");
        root = fs::path(work ? work : "/tmp") / "filedialog";
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        for (const char* name : {"a.qdt", "B.Qdt", "notes.txt", ".hidden.qdt", "sub/inner.qdt"})
            std::ofstream(root / name) << "x";
    }
    // An empty name gives the folder itself with a separator at its end, which the tests use as
    // the start folder.
    std::string Stored(const std::string& name) const { return HostToStoredPath((root / name).string()); }
};

// The cast is unchecked, so d must really be a CFileDialog, as it is in hooks registered under
// UI_IDD_FILEDIALOG.
CFileDialog& AsFile(CDialog& d) { return static_cast<CFileDialog&>(d); }

// Types a name and presses OK once the dialog is up; answers when the dialog has ended.
void AnswerWithName(const std::string& name)
{
    // The hook runs after this function has returned, so it holds its own copy of the name. The
    // typed flag lives inside the mutable lambda and carries over from call to call, so the name
    // is entered once however often the hook is asked.
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [name, typed = false](CDialog& d, int* result) mutable {
        if (!typed) {
            AsFile(d).SetFileNameText(name.c_str());
            d.SendMessage(WM_COMMAND, IDOK);
            typed = true;
        }
        if (d.IsWindowVisible())
            return false;   // still open: a name was refused
        *result = d.ModalResult();
        return true;
    });
}

TEST(FileDialog, OpensAFileOfTheFilterFromAHookAnswer)
{
    UiTestApp app;
    Folder folder;
    CFileDialog dialog(TRUE, "qdt", nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, kTimelineFilter);
    const std::string start = folder.Stored("");
    // m_ofn holds a bare pointer, so the string behind it has to live until DoModal returns.
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    std::vector<std::string> listed;
    CString caption;
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&](CDialog& d, int* result) {
        // Listing and caption are read before OK is sent, while the dialog still has its windows.
        listed = AsFile(d).ListedNames();
        d.GetWindowText(caption);
        AsFile(d).SetFileNameText("b");   // the default extension finds B.Qdt
        d.SendMessage(WM_COMMAND, IDOK);
        *result = d.ModalResult();
        return true;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(listed, (std::vector<std::string>{"sub", "a.qdt", "B.Qdt"})) << "folders first, the filter's files, no hidden ones";
    EXPECT_STREQ(caption, "Open");
    EXPECT_STREQ(dialog.GetPathName(), folder.Stored("B.Qdt").c_str());
    EXPECT_STREQ(dialog.GetFileName(), "B.Qdt");
    EXPECT_STREQ(dialog.GetFileExt(), "Qdt");
    EXPECT_STREQ(dialog.GetFileTitle(), "B");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1u);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST(FileDialog, SeveralFilesComeBackOneByOne)
{
    UiTestApp app;
    Folder folder;
    // The caller owns the buffer for a multiple selection, and m_ofn gets only its address and
    // size. It must stay alive while GetNextPathName is used, not just during DoModal.
    std::vector<char> names(16000, '\0');
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, kTimelineFilter);
    dialog.m_ofn.lpstrFile = names.data();
    dialog.m_ofn.nMaxFile = (DWORD)names.size();
    const std::string start = folder.Stored("");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    // Several names are typed in quotes with a space between them, the way the dialog takes more
    // than one file.
    AnswerWithName("\"a.qdt\" \"B.Qdt\"");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    std::vector<std::string> got;
    // GetNextPathName moves pos on and sets it to null after the last file, which ends the loop.
    for (POSITION pos = dialog.GetStartPosition(); pos;)
        got.push_back((const char*)dialog.GetNextPathName(pos));
    EXPECT_EQ(got, (std::vector<std::string>{folder.Stored("a.qdt"), folder.Stored("B.Qdt")}));

    // One file from a multi-select dialog is a plain path.
    AnswerWithName("a.qdt");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    POSITION pos = dialog.GetStartPosition();
    EXPECT_STREQ(dialog.GetNextPathName(pos), folder.Stored("a.qdt").c_str());
    EXPECT_EQ(pos, nullptr);
}

TEST(FileDialog, ABufferTooSmallReturnsNoFile)
{
    UiTestApp app;
    Folder folder;
    // Two files cannot fit here: "/tmp/filedialog" has 15 characters and the two names have 5
    // each, which makes 25 before any separator. The starting text makes the later check for an
    // empty string show that the dialog cleared the buffer.
    char small[24] = "untouched";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, kTimelineFilter);
    dialog.m_ofn.lpstrFile = small;
    dialog.m_ofn.nMaxFile = sizeof small;
    const std::string start = folder.Stored("");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    AnswerWithName("\"a.qdt\" \"B.Qdt\"");
    // OK was pressed, yet the result is IDCANCEL. The extended error tells this failure from a
    // user's cancel, which leaves 0.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(dialog.GetStartPosition(), nullptr);
}

// Refuses the first name it is given, as a caller's check would.
class CPickyFileDialog : public CFileDialog {
public:
    CPickyFileDialog() : CFileDialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kTimelineFilter) {}
    int asked = 0;
    std::vector<UINT> notices;
    BOOL OnNotify(WPARAM w, LPARAM l, LRESULT* result) override
    {
        // The code is noted before the base class handles the notice, so it is on record whatever
        // that handling does.
        notices.push_back(reinterpret_cast<NMHDR*>(l)->code);
        return CFileDialog::OnNotify(w, l, result);
    }
    // A nonzero answer refuses the name. The first call compares 1 == 1 and refuses; the second
    // compares 2 == 1 and accepts.
    BOOL OnFileNameOK() override { return ++asked == 1; }
};

TEST(FileDialog, ChecksAndRefusalsKeepTheDialogOpen)
{
    UiTestApp app;
    Folder folder;
    CPickyFileDialog dialog;
    const std::string start = folder.Stored("");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    int step = 0;
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&](CDialog& d, int* result) {
        // One name is tried per call. "missing.qdt" fails OFN_FILEMUSTEXIST, the first "a.qdt" is
        // refused by OnFileNameOK, and the second is accepted and closes the dialog.
        const char* names[] = {"missing.qdt", "a.qdt", "a.qdt"};
        if (step < 3) {
            AsFile(d).SetFileNameText(names[step++]);
            d.SendMessage(WM_COMMAND, IDOK);
        }
        if (d.IsWindowVisible())
            return false;
        *result = d.ModalResult();
        return true;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(dialog.asked, 2) << "the missing file never reached OnFileNameOK";
    const auto boxes = UiTestHooks::MessageBoxesShown();
    ASSERT_FALSE(boxes.empty());
    // The last box is still the one about the missing file, so the refusal by OnFileNameOK brought
    // up no box after it.
    EXPECT_NE(boxes.back().text.find("File not found"), std::string::npos);
    EXPECT_NE(boxes.back().text.find("missing.qdt"), std::string::npos);
    EXPECT_EQ(std::count(dialog.notices.begin(), dialog.notices.end(), CDN_INITDONE), 1);
    // One notice for each try of "a.qdt", in step with asked.
    EXPECT_EQ(std::count(dialog.notices.begin(), dialog.notices.end(), CDN_FILEOK), 2);
}

TEST(FileDialog, SaveAddsTheExtensionAndAsksBeforeReplacing)
{
    UiTestApp app;
    Folder folder;
    CFileDialog dialog(FALSE, "qdt", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, kTimelineFilter);
    const std::string start = folder.Stored("");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    // Registered before DoModal, since the question comes up while the hook's OK is being handled.
    UiTestHooks::AnswerMessageBox("already exists", IDNO);
    int step = 0;
    CString caption;
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&](CDialog& d, int* result) {
        // "a" becomes a.qdt, which exists, so the prompt comes up and No keeps the dialog open.
        // "new" becomes new.qdt, which does not exist, so it is taken without a question.
        const char* names[] = {"a", "new"};
        d.GetWindowText(caption);
        if (step < 2) {
            AsFile(d).SetFileNameText(names[step++]);
            d.SendMessage(WM_COMMAND, IDOK);
        }
        if (d.IsWindowVisible())
            return false;
        *result = d.ModalResult();
        return true;
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(caption, "Save As");
    EXPECT_EQ(step, 2) << "answering No to replacing a.qdt kept the dialog";
    EXPECT_STREQ(dialog.GetPathName(), folder.Stored("new.qdt").c_str());
    EXPECT_FALSE(fs::exists(folder.root / "new.qdt")) << "the dialog only names the file";
}

TEST(FileDialog, DrivenWithThePointer)
{
    UiTestApp app;
    Folder folder;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kTimelineFilter);
    const std::string start = folder.Stored("");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    int step = 0;
    std::string png;
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&](CDialog& d, int* result) {
        HWND list = d.GetDlgItem(UI_IDC_FILELIST)->m_hWnd;
        // Asks the list where the row is and aims 20 pixels in from its left, halfway down: a row
        // from 16 to 32 gives y = 24.
        auto rowPoint = [&](int item) {
            RECT r;
            ::SendMessageA(list, LVM_GETITEMRECT, (WPARAM)item, (LPARAM)&r);
            return POINT{r.left + 20, (r.top + r.bottom) / 2};
        };
        // One input per call, so the dialog can act on it before the next step looks at the
        // outcome.
        switch (step++) {
        case 0:
            png = app.SavePng(d, "filedialog.png");
            app.DoubleClick(list, rowPoint(0));   // "sub"
            return false;
        case 1:
            EXPECT_EQ(AsFile(d).ListedNames(), std::vector<std::string>{"inner.qdt"});
            // Row 0 is now "inner.qdt", because the double click has opened "sub" and refilled the
            // list.
            app.Click(list, rowPoint(0));
            return false;
        case 2: {
            CString name;
            d.GetDlgItemText(UI_IDC_FILENAME, name);
            EXPECT_STREQ(name, "inner.qdt") << "choosing in the list names the file";
            app.Click(d, IDOK);
            return false;
        }
        default:
            // step is already counted up here, so it is 4 on the first visit. If the dialog is
            // still open once step passes 20, it is ended with IDCANCEL, so a stuck dialog fails
            // the check on DoModal instead of hanging the run.
            if (d.IsWindowVisible())
                return step > 20 ? (*result = IDCANCEL, true) : false;
            *result = d.ModalResult();
            return true;
        }
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_STREQ(dialog.GetPathName(), folder.Stored("sub/inner.qdt").c_str());
    EXPECT_FALSE(png.empty());
}

TEST(FileDialog, TheCallersTemplateGoesUnderTheStandardControls)
{
    UiTestApp app;
    Folder folder;
    static const UiDialogItemRes extra[] = {
        {"Static", "Recent &folders:", 1001, 7, 4, 60, 10, WS_CHILD | WS_VISIBLE, 0},
        {"ComboBox", "", 1002, 70, 2, 150, 80, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0},
    };
    // The id 31050 must match the one put in lpTemplateName below, and the last argument is the
    // number of entries in extra.
    static const TestTemplate added(31050, 281, 20, extra, 2);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ENABLETEMPLATE, nullptr);
    dialog.m_ofn.lpTemplateName = MAKEINTRESOURCE(31050);
    const std::string start = folder.Stored("");
    dialog.m_ofn.lpstrInitialDir = start.c_str();
    RECT combo{}, cancel{};
    std::vector<std::string> listed;
    UiTestHooks::AnswerDialog(UI_IDD_FILEDIALOG, IDCANCEL, [&](CDialog& d) {
        // A fatal assertion returns without a value, so it fits in this void callback but not in
        // the hooks above that return bool.
        ASSERT_NE(d.GetDlgItem(1002), nullptr);
        d.GetDlgItem(1002)->GetWindowRect(&combo);
        d.GetDlgItem(IDCANCEL)->GetWindowRect(&cancel);
        listed = AsFile(d).ListedNames();
        app.SavePng(d, "filedialog-template.png");
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Both rectangles are in screen coordinates, so they compare directly: the added combo box
    // starts below the bottom of Cancel.
    EXPECT_GT(combo.top, cancel.bottom);
    EXPECT_EQ(listed, (std::vector<std::string>{"sub", "a.qdt", "B.Qdt", "notes.txt"})) << "without a filter every file";
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "cancelled by the user";
}

}  // namespace
