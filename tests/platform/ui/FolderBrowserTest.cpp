/*
 * Runs the folder picker over a small tree on disk and checks that the chosen folder comes back as
 * an item list for the right path. A BROWSEINFO carries the root and, in the first test, a title
 * and a callback; a hook registered before SHBrowseForFolder reads or clicks in the open dialog
 * and then answers it. Item lists are turned into paths by SHGetPathFromIDList and released with
 * ILFree. The callback is a plain function without captures, so it shares its start folder and its
 * record of selections with the first test through globals.
 */
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct Folders {
    fs::path root;
    // Starts from an empty folder, so "Media" and "Projects" are the root's only children. The
    // pointer test relies on that when it takes the second child for "Projects".
    Folders()
    {
        const char* work = getenv("TESSARO_TEST_WORK");
        root = fs::path(work ? work : "/tmp") / "browse";
        fs::remove_all(root);
        fs::create_directories(root / "Media" / "Cam1");
        fs::create_directories(root / "Media" / "Cam2");
        fs::create_directories(root / "Projects");
    }
};

// What the program's picker callback does: select the initial folder, show the selection as status text.
std::string g_initial;
// Selected paths in the order they were reported. The list outlives a test, so it is cleared
// before use.
std::vector<std::string> g_changes;
int Callback(HWND hwnd, UINT message, LPARAM lParam, LPARAM data)
{
    // data is the lParam of BROWSEINFO; any nonzero value turns on the initial selection. TRUE in
    // BFFM_SETSELECTION says that a path string follows, not an item list.
    if (message == BFFM_INITIALIZED && data)
        ::SendMessageA(hwnd, BFFM_SETSELECTION, TRUE, (LPARAM)g_initial.c_str());
    if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH];
        if (SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(lParam), path)) {
            g_changes.push_back(path);
            ::SendMessageA(hwnd, BFFM_SETSTATUSTEXT, 0, (LPARAM)path);
        }
    }
    return 0;
}

TEST(FolderBrowser, StartsAtTheInitialFolderAndReturnsTheChoice)
{
    UiTestApp app;
    Folders f;
    g_changes.clear();
    g_initial = HostToStoredPath((f.root / "Media" / "Cam2").string());
    LPITEMIDLIST root = UiPathToIDList(HostToStoredPath(f.root.string()).c_str());
    ASSERT_NE(root, nullptr);
    // pszDisplayName comes without a length, so the buffer must have room for MAX_PATH characters.
    char name[MAX_PATH] = "";
    BROWSEINFO info{};
    info.pidlRoot = root;
    info.pszDisplayName = name;
    info.lpszTitle = "Object Directory";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE;
    info.lpfn = Callback;
    info.lParam = 1;
    CString title, status;
    UiTestHooks::AnswerDialog(UI_IDD_FOLDERBROWSER, IDOK, [&](CDialog& d) {
        d.GetDlgItemText(UI_IDC_BROWSE_TITLE, title);
        // The status line is filled by now, because the selection made at BFFM_INITIALIZED has
        // already come back as BFFM_SELCHANGED.
        d.GetDlgItemText(UI_IDC_BROWSE_STATUS, status);
        app.SavePng(d, "folderbrowser.png");
        d.SendMessage(WM_COMMAND, IDOK);
    });
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    ASSERT_NE(chosen, nullptr);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(std::string(path), g_initial);
    EXPECT_STREQ(name, "Cam2");
    EXPECT_STREQ(title, "Object Directory");
    EXPECT_STREQ(status, g_initial.c_str()) << "the callback's status text";
    ASSERT_FALSE(g_changes.empty());
    EXPECT_EQ(g_changes.back(), g_initial);
    ILFree(chosen);
    ILFree(root);
}

TEST(FolderBrowser, ChoosingWithThePointerAndCancelling)
{
    UiTestApp app;
    Folders f;
    LPITEMIDLIST root = UiPathToIDList(f.root.string().c_str());
    BROWSEINFO info{};
    info.pidlRoot = root;
    UiTestHooks::AnswerDialog(UI_IDD_FOLDERBROWSER, IDOK, [&](CDialog& d) {
        CTreeCtrl view;
        // Attaches a tree object to the dialog's existing control to use its item methods. It is
        // detached again before OK closes the dialog.
        view.SubclassDlgItem(UI_IDC_BROWSE_TREE, &d);
        CTreeCtrl* tree = &view;
        // The root is open; its first child is "Media", then "Projects".
        HTREEITEM projects = tree->GetNextSiblingItem(tree->GetChildItem(tree->GetRootItem()));
        EXPECT_NE(projects, nullptr);
        RECT r{0, 0, 0, 0};
        // TRUE asks for the rectangle of the label alone, so a click 4 pixels in lands on the text
        // and not on the expand button.
        tree->GetItemRect(projects, &r, TRUE);
        app.Click(tree->m_hWnd, POINT{r.left + 4, (r.top + r.bottom) / 2});
        view.UnsubclassWindow();
        d.SendMessage(WM_COMMAND, IDOK);
    });
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    char path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(chosen, path));
    EXPECT_EQ(std::string(path), HostToStoredPath((f.root / "Projects").string()));
    ILFree(chosen);

    UiTestHooks::AnswerDialog(UI_IDD_FOLDERBROWSER, IDCANCEL);
    EXPECT_EQ(SHBrowseForFolder(&info), nullptr);
    // path still holds "Projects" from above, so the empty string checked next shows that a failed
    // call clears the buffer.
    EXPECT_FALSE(SHGetPathFromIDList(nullptr, path));
    EXPECT_EQ(path[0], '\0');
    EXPECT_EQ(UiPathToIDList((f.root / "nothing-here").string().c_str()), nullptr);
    // The root of the program's one picker is "\\", the top of the disk.
    LPITEMIDLIST top = nullptr;
    EXPECT_EQ(SHParseDisplayName(L"\\", nullptr, &top, 0, nullptr), S_OK);
    ASSERT_TRUE(SHGetPathFromIDList(top, path));
    EXPECT_EQ(MapToHostPath(path), "/");
    ILFree(top);
    // top still holds the freed pointer, so finding null afterwards shows that the failed call
    // resets it.
    EXPECT_EQ(SHParseDisplayName(L"\\no\\such\\folder", nullptr, &top, 0, nullptr), E_FAIL);
    EXPECT_EQ(top, nullptr);
    ILFree(root);
}

}  // namespace
