// The settings dialog on a started program: F5 shows it, the tree picks its
// pages, every page shows the settings in their ranges whatever the
// registry store holds and writes each change back at once; number fields
// clamp when they lose the focus, the overlay keeper's switch is answered
// at once, and the key list names the keys of the accelerator table.

#include "app/MainFrm.h"
#include "app/SetupMainDialog.h"
#include "app/SetupPages.h"
#include "model/AppConfig.h"
#include "model/RegistryHelper.h"
#include "model/SystemUtils.h"
#include "platform/ui/ScreenSaverInhibit.h"
#include "res/SetupIds.h"
#include "res/resource.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

int32_t Stored(const char* part, const char* name)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return registry.GetDword(CString("Qor\\Tessaro\\Configuration\\") + part, name, -12345);
}

void Store(const char* part, const char* name, int32_t value)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    registry.SetDword(CString("Qor\\Tessaro\\Configuration\\") + part, name, value);
}

struct OpenProgram {
    ProgramSession* session = nullptr;
    explicit OpenProgram(const std::string& name)
    {
        session = new ProgramSession(WriteTestProject(WorkFolder(name), "Settings", 2));
        EXPECT_TRUE(session->started);
        UiTestHooks::Reset();
        UiTestHooks::SetUnattended(true);
    }
    ~OpenProgram() { delete session; }
    CMainFrame& Frame() { return *static_cast<CMainFrame*>(session->Frame()); }
    // Shows the dialog as F5 does, on the page of that number.
    CChildDialog& ShowPage(int page)
    {
        Frame().SendMessage(WM_COMMAND, ID_PREFERENCES);
        g_pSetupMainDialog->SelectPage(page);
        session->ui.Pump();
        return *g_pSetupMainDialog->GetPage(page);
    }
    std::string Text(CWnd& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return text.GetString();
    }
    int Choice(CWnd& page, int id) { return int(page.GetDlgItem(id)->SendMessage(CB_GETCURSEL)); }
    // The focus leaves the field, as a click elsewhere does.
    void Leave(CWnd& page, int id)
    {
        page.GetDlgItem(id)->SetFocus();
        page.GetDlgItem(IDOK) ? page.GetDlgItem(IDOK)->SetFocus() : g_pSetupMainDialog->GetDlgItem(IDOK)->SetFocus();
        session->ui.Pump();
    }
};

}  // namespace

TEST(SettingsDialog, F5ShowsItAndTheTreePicksThePages)
{
    OpenProgram p("f5");
    ASSERT_NE(g_pSetupMainDialog, nullptr);
    EXPECT_FALSE(g_pSetupMainDialog->IsWindowVisible());
    p.session->ui.KeyPress(p.Frame().m_hWnd, VK_F5);
    p.session->ui.Pump();
    ASSERT_TRUE(g_pSetupMainDialog->IsWindowVisible());
    CString caption;
    g_pSetupMainDialog->GetWindowText(caption);
    EXPECT_STREQ(caption, "Program Configuration");
    EXPECT_TRUE(g_pSetupMainDialog->GetPage(SetupMainDialog::kProgramPage)->IsWindowVisible());

    auto* tree = static_cast<CTreeCtrl*>(g_pSetupMainDialog->GetDlgItem(IDC_SETUP_TREE));
    std::vector<std::string> items;
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
        items.push_back(tree->GetItemText(item).GetString());
    EXPECT_EQ(items, (std::vector<std::string>{"Program configuration", "Timeline configuration",
                                               "HotKey configuration", "VU-Meter configuration",
                                               "Multicam configuration"}));
    // Choosing an item shows its page alone.
    HTREEITEM multicam = tree->GetRootItem();
    for (int i = 0; i < 4; ++i)
        multicam = tree->GetNextSiblingItem(multicam);
    tree->SelectItem(multicam);
    p.session->ui.Pump();
    EXPECT_EQ(g_pSetupMainDialog->GetCurrentPage(), SetupMainDialog::kMulticamPage);
    EXPECT_TRUE(g_pSetupMainDialog->GetPage(SetupMainDialog::kMulticamPage)->IsWindowVisible());
    EXPECT_FALSE(g_pSetupMainDialog->GetPage(SetupMainDialog::kProgramPage)->IsWindowVisible());
    p.session->ui.SavePng(*g_pSetupMainDialog, "settings-multicam.png");

    // The folders command picks a page the dialog does not have: the right side stays empty.
    p.Frame().SendMessage(WM_COMMAND, ID_CUSTOMIZED_FOLDERS);
    for (int page : {0, 1, 4, 5, 8})
        EXPECT_FALSE(g_pSetupMainDialog->GetPage(page)->IsWindowVisible()) << page;
    // Cancel only hides it; shown again it keeps its page.
    g_pSetupMainDialog->SendMessage(WM_COMMAND, IDCANCEL);
    EXPECT_FALSE(g_pSetupMainDialog->IsWindowVisible());
}

// Stored values outside their ranges (a damaged or hand-edited store) show
// inside them; each change writes the page back to the store at once.
TEST(SettingsDialog, PagesShowStoredValuesInRangeAndSaveEveryChange)
{
    OpenProgram p("roundtrip");
    Store("Player", "iOverlayPosX", 500);
    Store("Player", "iOverlayPosY", -7);
    Store("Player", "iPreviewAR", 99);
    Store("Player", "iTCOverlay", 2);
    Store("Timeline", "iDefTrackVideoSizeY", 1);
    Store("Timeline", "iDefTrackAudioSizeY", 5000);
    Store("Timeline", "iNumVidTraks", 1);
    Store("Timeline", "iMarkoutOffsetSec", 40);
    Store("Timeline", "iMulticamMode", 1);
    Store("Player", "iShowSafeArea", 0);

    CChildDialog& program = p.ShowPage(SetupMainDialog::kProgramPage);
    EXPECT_EQ(p.Text(program, IDC_PROG_OVERLAY_X), "100");
    EXPECT_EQ(p.Text(program, IDC_PROG_OVERLAY_Y), "0");
    EXPECT_EQ(p.Choice(program, IDC_PROG_ASPECT), 6);
    EXPECT_EQ(p.Choice(program, IDC_PROG_TC_OVERLAY), 2);
    p.session->ui.SavePng(*g_pSetupMainDialog, "settings-program.png");
    // A click stores the whole page, its clamped values with it.
    p.session->ui.Click(program, IDC_PROG_SAFE_AREA);
    EXPECT_EQ(program.IsDlgButtonChecked(IDC_PROG_SAFE_AREA), (UINT)BST_CHECKED);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iShowSafeArea, 1);
    EXPECT_EQ(Stored("Player", "iShowSafeArea"), 1);
    EXPECT_EQ(Stored("Player", "iOverlayPosX"), 100);
    EXPECT_EQ(Stored("Player", "iPreviewAR"), 6);
    program.GetDlgItem(IDC_PROG_TC_OVERLAY)->SendMessage(CB_SETCURSEL, 1);
    program.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PROG_TC_OVERLAY, CBN_SELCHANGE),
                        (LPARAM)program.GetDlgItem(IDC_PROG_TC_OVERLAY)->m_hWnd);
    EXPECT_EQ(Stored("Player", "iTCOverlay"), 1);

    CChildDialog& timeline = p.ShowPage(SetupMainDialog::kTimelinePage);
    EXPECT_EQ(p.Text(timeline, IDC_TL_VIDEO_SIZE), "2");
    EXPECT_EQ(p.Text(timeline, IDC_TL_AUDIO_SIZE), "200");
    EXPECT_EQ(p.Text(timeline, IDC_TL_NUM_VIDEO), "2");
    EXPECT_EQ(p.Choice(timeline, IDC_TL_MARKOUT_OFFSET), 10);
    CString markout;
    timeline.GetDlgItem(IDC_TL_MARKOUT_OFFSET)->GetWindowText(markout);
    EXPECT_STREQ(markout, "10 Sec");

    CChildDialog& multicam = p.ShowPage(SetupMainDialog::kMulticamPage);
    EXPECT_EQ(multicam.IsDlgButtonChecked(IDC_MC_MERGE_LINES), (UINT)BST_CHECKED);
    p.session->ui.Click(multicam, IDC_MC_MERGE_LINES);
    EXPECT_EQ(Stored("Timeline", "iMulticamMode"), 0);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iMulticamMode, 0);
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty());
}

// A number typed out of its range is brought into it when the field loses
// the focus, saved once, with no message to bounce the focus back.
TEST(SettingsDialog, NumberFieldsClampOnLeavingAndOnSpinSteps)
{
    OpenProgram p("clamp");
    Store("Player", "iOverlayPosX", 50);
    CChildDialog& timeline = p.ShowPage(SetupMainDialog::kTimelinePage);
    struct Case { int field; const char* typed; const char* shown; const char* value; int32_t stored; };
    const Case cases[] = {
        {IDC_TL_VIDEO_SIZE, "1", "2", "iDefTrackVideoSizeY", 2},
        {IDC_TL_VIDEO_SIZE, "999", "200", "iDefTrackVideoSizeY", 200},
        {IDC_TL_AUDIO_SIZE, "abc", "2", "iDefTrackAudioSizeY", 2},
        {IDC_TL_AUDIO_SIZE, "45", "45", "iDefTrackAudioSizeY", 45},
    };
    for (const Case& c : cases) {
        timeline.SetDlgItemText(c.field, c.typed);
        p.Leave(timeline, c.field);
        EXPECT_EQ(p.Text(timeline, c.field), c.shown) << c.typed;
        EXPECT_EQ(Stored("Timeline", c.value), c.stored) << c.typed;
    }
    CChildDialog& program = p.ShowPage(SetupMainDialog::kProgramPage);
    program.SetDlgItemText(IDC_PROG_OVERLAY_X, "250");
    p.Leave(program, IDC_PROG_OVERLAY_X);
    EXPECT_EQ(Stored("Player", "iOverlayPosX"), 100);
    // The spin steps within the range and saves each step.
    NMUPDOWN step{};
    step.hdr.hwndFrom = program.GetDlgItem(IDC_PROG_OVERLAY_X_SPIN)->m_hWnd;
    step.hdr.idFrom = IDC_PROG_OVERLAY_X_SPIN;
    step.hdr.code = UDN_DELTAPOS;
    for (int delta : {1, -3}) {
        step.iDelta = delta;
        program.SendMessage(WM_NOTIFY, IDC_PROG_OVERLAY_X_SPIN, (LPARAM)&step);
    }
    EXPECT_EQ(p.Text(program, IDC_PROG_OVERLAY_X), "97");
    EXPECT_EQ(Stored("Player", "iOverlayPosX"), 97);
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty());
}

// The page asks the application and reads the keeper's flag right after:
// the switch has happened by then.
TEST(SettingsDialog, OverlayKeeperSwitchIsAnsweredAtOnce)
{
    OpenProgram p("keeper");
    CChildDialog& program = p.ShowPage(SetupMainDialog::kProgramPage);
    CWnd* keeper = program.GetDlgItem(IDC_PROG_OVERLAY_KEEPER);
    keeper->EnableWindow(TRUE);
    keeper->ShowWindow(SW_SHOW);
    p.session->ui.Click(program, IDC_PROG_OVERLAY_KEEPER);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 1);
    EXPECT_EQ(program.IsDlgButtonChecked(IDC_PROG_OVERLAY_KEEPER), (UINT)BST_CHECKED);
    // Rereading the store on the next showing keeps the flag.
    p.ShowPage(SetupMainDialog::kProgramPage);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 1);
    p.session->ui.Click(program, IDC_PROG_OVERLAY_KEEPER);
    EXPECT_EQ(g_AppConfig.m_MainConfig.iOverlayKeeperActive, 0);
    EXPECT_EQ(program.IsDlgButtonChecked(IDC_PROG_OVERLAY_KEEPER), (UINT)BST_UNCHECKED);
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty()) << MessageTexts().front();
}

TEST(SettingsDialog, KeyListNamesEveryKeyOfTheTable)
{
    OpenProgram p("keys");
    CChildDialog& keys = p.ShowPage(SetupMainDialog::kKeyboardPage);
    auto* list = static_cast<CListCtrl*>(keys.GetDlgItem(IDC_KEY_LIST));
    ASSERT_NE(list, nullptr);
    const int entries = CopyAcceleratorTable(g_hMainAccel, nullptr, 0);
    EXPECT_EQ(list->GetItemCount(), entries);
    bool preferences = false, liveSettings = false;
    for (int row = 0; row < list->GetItemCount(); ++row) {
        const std::string description = list->GetItemText(row, 0).GetString();
        if (description == "Change the settings" && list->GetItemText(row, 1) == "None" && list->GetItemText(row, 2) == "F5")
            preferences = true;
        if (list->GetItemText(row, 1) == "Shift" && list->GetItemText(row, 2) == "G")
            liveSettings = true;
    }
    EXPECT_TRUE(preferences);
    EXPECT_TRUE(liveSettings);
    p.session->ui.SavePng(*g_pSetupMainDialog, "settings-keys.png");
}

TEST(SettingsDialog, KeyTextsCutAtTheLineBreakAndNameTheKeys)
{
    struct Case { const char* command; const char* description; };
    const Case descriptions[] = {
        {"Change the settings\nPreferences", "Change the settings"},
        {"Modifica le impostazioni\xE2\x80\xA6 più\nPreferenze", "Modifica le impostazioni\xE2\x80\xA6 più"},
        {"Go to 1.5 s", "Go to 1 5 s"},
        {"", ""},
    };
    for (const Case& c : descriptions)
        EXPECT_EQ(KeyDescription(c.command), c.description) << c.command;
    EXPECT_EQ(KeyModifierText(FVIRTKEY, "None"), "None");
    EXPECT_EQ(KeyModifierText(FVIRTKEY | FALT | FSHIFT | FCONTROL, "None"), "Alt+Shift+Ctrl");
    EXPECT_EQ(KeyModifierText(FVIRTKEY | FCONTROL, "None"), "Ctrl");
    struct Key { BYTE flags; WORD key; const char* name; };
    const Key keys[] = {
        {FVIRTKEY, VK_F5, "F5"}, {FVIRTKEY, VK_F1 + 23, "F24"}, {FVIRTKEY, 98, "NUMPAD2"}, {FVIRTKEY, 32, "SPACE"},
        {FVIRTKEY, 187, "+"}, {FVIRTKEY, 'Z', "Z"}, {0, ':', ":"},
    };
    for (const Key& k : keys)
        EXPECT_EQ(KeyNameText(k.flags, k.key), k.name) << k.key;
}

namespace {
std::vector<BOOL> g_screenSaverSwitches;
void NoteScreenSaverSwitch(BOOL active) { g_screenSaverSwitches.push_back(active); }
}  // namespace

// "Disable Screen Saver" reaches the screen-saver switch at once; the
// desktop's inhibit service, when there is no session bus, fails nothing.
TEST(SettingsDialog, ScreenSaverFollowsItsCheckBox)
{
    OpenProgram p("screensaver");
    Store("Player", "iDisableScreenSaver", 1);
    CChildDialog& program = p.ShowPage(SetupMainDialog::kProgramPage);
    g_screenSaverSwitches.clear();
    const ScreenSaverHook before = SetScreenSaverHook(NoteScreenSaverSwitch);
    p.session->ui.Click(program, IDC_PROG_NO_SCREEN_SAVER);
    EXPECT_EQ(IsScreenSaverActive(), 1);
    p.session->ui.Click(program, IDC_PROG_NO_SCREEN_SAVER);
    EXPECT_EQ(IsScreenSaverActive(), 0);
    EXPECT_EQ(g_screenSaverSwitches, (std::vector<BOOL>{TRUE, FALSE}));

    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    InstallScreenSaverInhibitor();
    p.session->ui.Click(program, IDC_PROG_NO_SCREEN_SAVER);
    p.session->ui.Click(program, IDC_PROG_NO_SCREEN_SAVER);
    EXPECT_FALSE(ScreenSaverInhibited());
    EXPECT_EQ(IsScreenSaverActive(), 0);
    SetScreenSaverHook(before);
    EXPECT_TRUE(UiTestHooks::MessageBoxesShown().empty());
}
