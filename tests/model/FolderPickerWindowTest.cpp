// BrowseForFolder through the window layer's folder picker, as the
// application installs it.
#include "app/FolderPickerHook.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

// Runs the real dialog three ways: with no picker installed, confirmed, and cancelled.
TEST(FolderPickerWindow, ChoosesTheInitialFolderAndShowsItAsStatus)
{
    UiTestApp app;
    const char* work = getenv("TESSARO_TEST_WORK");
    // Under a hidden folder, as the user's data folder with the demo project is.
    const fs::path root = fs::path(work != nullptr ? work : "/tmp") / ".hidden" / "picker";
    // Clears what an earlier run left, so the tree holds just the two camera folders.
    fs::remove_all(root);
    fs::create_directories(root / "Media" / "Cam1");
    fs::create_directories(root / "Media" / "Cam2");
    // The picker answers in the stored path form, so the initial folder is converted once and both
    // the result and the status are compared with that text.
    const std::string initial = HostToStoredPath((root / "Media" / "Cam2").string());

    CString chosen = "untouched";
    EXPECT_EQ(BrowseForFolder(&chosen, "Object Directory", nullptr, "\\", initial.c_str(), 69), 0)
        << "no picker before the application installs one";
    EXPECT_TRUE(chosen.IsEmpty());

    InstallFolderPickerHook();
    CString title, status;
    // The answer has to be queued before BrowseForFolder, which does not return until the dialog
    // closes. The texts are read inside the callback, while the controls still exist.
    UiTestHooks::AnswerDialog(UI_IDD_FOLDERBROWSER, IDOK, [&](CDialog& d) {
        d.GetDlgItemText(UI_IDC_BROWSE_TITLE, title);
        d.GetDlgItemText(UI_IDC_BROWSE_STATUS, status);
        app.SavePng(d, "folderpicker.png");
        // Sends the command of the OK button, which ends the dialog with the initial folder still
        // selected.
        d.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(BrowseForFolder(&chosen, "Object Directory", nullptr, "\\", initial.c_str(), 69), 1);
    EXPECT_STREQ(chosen, initial.c_str());
    EXPECT_STREQ(title, "Object Directory");
    EXPECT_STREQ(status, initial.c_str()) << "the callback shows the selection";

    UiTestHooks::AnswerDialog(UI_IDD_FOLDERBROWSER, IDCANCEL);
    EXPECT_EQ(BrowseForFolder(&chosen, "Object Directory", nullptr, "\\", initial.c_str(), 69), 0);
    EXPECT_TRUE(chosen.IsEmpty()) << "a cancel empties the result";
    // Removes the picker again, since other tests expect none at their start.
    SetFolderPickerHook(nullptr);
}
