// The program's resources in both languages: every message in English and
// Italian, the menus, the warning box's template and its localized text.

#include "app/WarningDialog.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "res/resource.h"

#include <gtest/gtest.h>

namespace {

// Checks the program's texts by loading them once per language and comparing the results. The
// tests share a fixture that registers the resources first, and they switch one global language
// setting between loads, so the order of switch and load decides which text comes back. This table
// feeds the message test; the others load the menus and create a real warning box.
const UINT kStrings[] = {
    IDR_MAINFRAME, AFX_IDS_APP_TITLE, AFX_IDP_FAILED_TO_OPEN_DOC, IDS_CONFIRM_CLOSE, IDS_OLE_INIT_FAILED,
    IDS_SOCKETS_INIT_FAILED, IDS_PROJECT_SAVED_AT, IDS_VIRTUAL_CLIPS_FOUND, IDS_FRAME_LOST, IDS_PROJECT_NOT_SAVED,
    IDS_PROJECT_FILE_MISSING, IDS_ALREADY_STARTED, IDS_WARNING_CAPTION, IDS_DISCARD_CHANGES, IDS_TITLE_TIMELINE,
    IDS_TITLE_PREVIEW, IDS_TITLE_MULTICAM, IDS_TITLE_VUMETER, ID_INDICATOR_BACKUP, ID_INDICATOR_SAVE,
    ID_INDICATOR_DEVICE, IDS_STILL_NOT_WRITTEN, IDS_OPEN_PROJECT_BACKUP,
    IDS_REASON_FOLDER, IDS_REASON_NOT_A_PROJECT, IDS_REASON_NOT_WRITTEN,
};

struct Languages : ::testing::Test {
    UiTestApp ui;
    void SetUp() override { RegisterProgramResources(); }
    // The language outlives a test, so it is put back here even when an ASSERT leaves the test
    // body early, as it could while Italian is set.
    void TearDown() override { UiSetResourceLanguage(UiLanguage_English); }
};

}  // namespace

TEST_F(Languages, EveryMessageExistsInEnglishAndItalian)
{
    for (UINT id : kStrings) {
        CString english, italian;
        UiSetResourceLanguage(UiLanguage_English);
        EXPECT_TRUE(english.LoadString(id)) << id;
        UiSetResourceLanguage(UiLanguage_Italian);
        EXPECT_TRUE(italian.LoadString(id)) << id;
        // These five must load in both languages but may read the same in each, such as a program
        // name. For the other ids an equal pair means a missing translation.
        if (id != IDR_MAINFRAME && id != AFX_IDS_APP_TITLE && id != IDS_TITLE_TIMELINE && id != IDS_TITLE_MULTICAM &&
            id != IDS_TITLE_VUMETER)
            EXPECT_STRNE(english, italian) << "translated: " << id;
    }
    // The loop ends in Italian, and the exact texts below are the English ones.
    UiSetResourceLanguage(UiLanguage_English);
    CString text;
    text.LoadString(IDS_FRAME_LOST);
    EXPECT_STREQ(text, "Play Stopped on Frame Lost.");
    text.LoadString(AFX_IDS_APP_TITLE);
    EXPECT_STREQ(text, "Lumetra") << "the caption of the message boxes";
}

TEST_F(Languages, MenusAndTheHiddenCommandMenuLoad)
{
    CMenu english;
    ASSERT_TRUE(english.LoadMenu(IDR_MAINFRAME));
    CString item;
    english.GetSubMenu(0)->GetMenuString(ID_APP_EXIT, item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "&Exit");
    UiSetResourceLanguage(UiLanguage_Italian);
    CMenu italian;
    ASSERT_TRUE(italian.LoadMenu(IDR_MAINFRAME));
    italian.GetSubMenu(0)->GetMenuString(ID_APP_EXIT, item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "&Esci");
    UiSetResourceLanguage(UiLanguage_English);
    CMenu commands;
    ASSERT_TRUE(commands.LoadMenu(IDR_INTERNAL_COMMANDS));
    EXPECT_EQ(commands.GetMenuItemCount(), 14) << "one popup per group";
    int items = 0;
    // Adds up the items of the 14 popups. Adding or removing a command in the resource changes the
    // sum, so 184 has to be changed with it.
    for (int g = 0; g < commands.GetMenuItemCount(); ++g)
        items += commands.GetSubMenu(g)->GetMenuItemCount();
    EXPECT_EQ(items, 184);
    // A lookup by command searches the popups too, so the item is found from the top menu without
    // knowing its group.
    commands.GetMenuString(ID_MULTICAM_SEL_CAM1, item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "SEL_CAM1");
}

TEST_F(Languages, WarningBoxShowsTheMessageInTheUsersLanguage)
{
    UiSetResourceLanguage(UiLanguage_Italian);
    CFrameWnd owner;
    ASSERT_TRUE(owner.Create(nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 400, 300}));
    WarningDialog box(&owner);
    ASSERT_TRUE(box.CreateHidden(&owner));
    CString caption;
    box.GetWindowText(caption);
    EXPECT_STREQ(caption, " Attenzione...");
    // The caller passes the English text whatever the language. The box recognises it and stores
    // the Italian one, with the line end kept.
    box.SetMessageText("Play Stopped on Frame Lost.\r\n");
    EXPECT_STREQ(box.m_Message, "Riproduzione fermata per fotogrammi persi.\r\n");
    box.SetMessageText("Something else");
    EXPECT_STREQ(box.m_Message, "Something else") << "other texts are shown as given";
    box.DestroyWindow();
    owner.DestroyWindow();
}
