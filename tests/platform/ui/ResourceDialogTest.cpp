/*
 * Checks that dialogs, strings, menus, accelerators and pictures can be loaded by id after the
 * program's and the tests' resources are registered. Each test creates the application and then a
 * Resources object, which registers the tables and puts the language back to English at the end.
 * The current language decides which script a later lookup uses, so tests set it before they
 * create a dialog or load a string. The dialog tests also follow values between members and
 * controls, both with and without a data exchange.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QImage>

void RegisterUiTestResources();

namespace {

struct Resources {
    Resources()
    {
        RegisterProgramResources();
        RegisterUiTestResources();
    }
    // The language is shared state that outlives a test. Without this reset a test that ends in
    // Italian would change what the next one loads.
    ~Resources() { UiSetResourceLanguage(UiLanguage_English); }
};

// Binds three members to controls of the demo dialog. Creating the dialog copies the members into
// the controls, and UpdateData(TRUE) copies them back.
class CSettingsDialog : public CDialog {
public:
    CSettingsDialog() : CDialog(IDD_DEMO_SETTINGS) {}
    int fps = 25;
    CString title = "Main";
    int ruler = 1;
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_FRAMES, fps);
        // Must directly follow the DDX_Text of the same control, because a failed range check
        // refers to the control exchanged last.
        DDV_MinMaxInt(pDX, fps, 1, 120);
        DDX_Text(pDX, IDC_CAPTION, title);
        DDX_Check(pDX, IDC_LOOP, ruler);
    }
};

// A null window gives an empty string, so a missing control shows up as a failed comparison and
// not as a crash.
CString TextOf(CWnd* w)
{
    CString s;
    if (w)
        w->GetWindowText(s);
    return s;
}

TEST(ResourceDialogs, BuiltFromTheScriptInBothLanguages)
{
    UiTestApp app;
    Resources res;
    struct Case { int language; const char* caption; const char* cancel; const char* png; };
    const Case cases[] = {
        {UiLanguage_English, "Timeline Settings", "Cancel", "settings-en.png"},
        {UiLanguage_Italian, "Impostazioni della timeline", "Annulla", "settings-it.png"},
    };
    for (const auto& c : cases) {
        // The language is set before the dialog is built, and each case uses a new dialog, so
        // caption and item texts come from one script.
        UiSetResourceLanguage(c.language);
        CSettingsDialog dialog;
        ASSERT_TRUE(dialog.Create(IDD_DEMO_SETTINGS, nullptr)) << c.png;
        dialog.ShowWindow(SW_SHOW);
        EXPECT_STREQ(TextOf(&dialog), c.caption);
        EXPECT_STREQ(TextOf(dialog.GetDlgItem(IDCANCEL)), c.cancel);
        EXPECT_STREQ(TextOf(dialog.GetDlgItem(IDC_FRAMES)), "25") << "OnInitDialog moved the members in";
        EXPECT_EQ(((CButton*)dialog.GetDlgItem(IDC_LOOP))->GetCheck(), 1);

        // 190 x 80 dialog units at the fixed base units.
        RECT r;
        dialog.GetClientRect(&r);
        EXPECT_EQ(r.right, UiDialogUnitsToPixelsX(190));
        EXPECT_EQ(r.bottom, UiDialogUnitsToPixelsY(80));
        RECT ok;
        dialog.GetDlgItem(IDOK)->GetWindowRect(&ok);
        // GetWindowRect gives screen coordinates. They are converted so that ok.left can be
        // compared with the template's x of 76 units; the height is the same either way.
        dialog.ScreenToClient(&ok);
        EXPECT_EQ(ok.left, UiDialogUnitsToPixelsX(76));
        EXPECT_EQ(ok.bottom - ok.top, UiDialogUnitsToPixelsY(14));

        const std::string path = app.SavePng(dialog, c.png);
        ASSERT_FALSE(path.empty());
        QImage shot(QString::fromStdString(path));
        // The saved picture covers the client area's width, so a picture of another size fails
        // here.
        EXPECT_EQ(shot.width(), r.right);
        dialog.DestroyWindow();
    }
}

TEST(ResourceDialogs, ModalDialogAnsweredByItsCaption)
{
    UiTestApp app;
    Resources res;
    // Registered before DoModal, which does not return until the dialog is answered. The hook
    // changes only the control's text, so the member keeps its 25.
    UiTestHooks::AnswerDialogTitled("Timeline Settings", IDOK, [](CDialog& d) { d.SetDlgItemText(IDC_FRAMES, "30"); });
    CSettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.fps, 25) << "a hook's answer ends the dialog as given: OK's data exchange did not run";
    // The same answer, but UpdateData(TRUE) reads "30" into fps before the dialog ends.
    UiTestHooks::AnswerDialogTitled("Timeline Settings", IDOK, [](CDialog& d) {
        d.SetDlgItemText(IDC_FRAMES, "30");
        d.UpdateData(TRUE);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.fps, 30);
}

TEST(ResourceDialogs, ItalianFallsBackToEnglishForWhatItLacks)
{
    UiTestApp app;
    Resources res;
    UiSetResourceLanguage(UiLanguage_Italian);
    EXPECT_NE(UiFindDialogResource(IDD_DEMO_PANEL), nullptr) << "only the English script has the panel";
    CString hello;
    hello.LoadString(IDS_DEMO_HELLO);
    EXPECT_STREQ(hello, "Ciao dalla tabella delle stringhe");
    CString ready;
    ready.LoadString(0xE001);
    EXPECT_STREQ(ready, "Pronto");
    UiSetResourceLanguage(UiLanguage_English);
    // The same id is loaded into the same string under the other language, so the lookup has to
    // follow the language at the time of the call.
    ready.LoadString(0xE001);
    EXPECT_STREQ(ready, "Ready");
    // Accented letters of the script survive, as UTF-8.
    const UiDialogRes* form = nullptr;
    UiSetResourceLanguage(UiLanguage_Italian);
    form = UiFindDialogResource(IDD_DEMO_FORM);
    ASSERT_TRUE(form);
    // All items are searched, so the test does not depend on where the label stands in the form.
    // \xC3\xA0 is "à" in UTF-8.
    bool found = false;
    for (int i = 0; i < form->itemCount; ++i)
        found |= std::string(form->items[i].text) == "Velocit\xC3\xA0";
    EXPECT_TRUE(found);
}

TEST(ResourceDialogs, MenusAcceleratorsAndPicturesComeFromTheScripts)
{
    UiTestApp app;
    Resources res;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_DEMO));
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetMenuItemID(0), (UINT)ID_DEMO_NEW);
    EXPECT_EQ(file->GetMenuItemID(1), 0u) << "separator";
    CString text;
    menu.GetSubMenu(1)->GetMenuString(ID_DEMO_PLAY, text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Play\tF5");
    // GetMenuState returns several flags in one value, so the one of interest is masked out.
    EXPECT_TRUE(menu.GetMenuState(ID_DEMO_CAM2, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(ID_DEMO_PANEL, MF_BYCOMMAND) & MF_CHECKED);

    HACCEL table = LoadAcceleratorsById(IDR_DEMO);
    ASSERT_TRUE(table);
    ACCEL entries[8];
    // The buffer has room for 8 entries, more than the 6 expected, so one or two surplus entries
    // would show in the count.
    const int n = CopyAcceleratorTable(table, entries, 8);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(entries[0].key, 'N');
    // Both flags must be set; other bits, such as Shift or Alt, are masked off and not checked.
    EXPECT_EQ(entries[0].fVirt & (FVIRTKEY | FCONTROL), FVIRTKEY | FCONTROL);
    EXPECT_EQ(entries[2].key, '1');
    // Without FVIRTKEY the key field holds a character code, here '1', and not a virtual key.
    EXPECT_EQ(entries[2].fVirt & FVIRTKEY, 0) << "a character entry";
    DestroyAcceleratorTable(table);

    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(300));
    BITMAP bm{};
    strip.GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 96);
    EXPECT_EQ(bm.bmHeight, 24);
    EXPECT_FALSE(CBitmap().LoadBitmap(9999)) << "an unknown picture";
    EXPECT_NE(LoadCursor(AfxGetInstanceHandle() ? AfxGetInstanceHandle() : (HINSTANCE)1, MAKEINTRESOURCE(301)), nullptr);
}

}  // namespace
