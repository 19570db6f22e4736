// Text is UTF-8 from the resource scripts (code page 1252 scripts converted)
// and the program's sources to the screen, edits included.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTestApp.h"
#include "platform/ui/UiText.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <cstring>
#include <string>

void RegisterUiTestResources();

namespace {

// Registers the resources and switches to Italian for the length of a test. The destructor
// restores English because the language setting is shared with the tests that follow.
struct TextFixture {
    UiTestApp ui;
    TextFixture()
    {
        RegisterProgramResources();
        RegisterUiTestResources();
        UiSetResourceLanguage(UiLanguage_Italian);
    }
    ~TextFixture() { UiSetResourceLanguage(UiLanguage_English); }
};

std::string ItemText(const UiDialogRes* res, int index) { return res->items[index].text; }

TEST(TextEncoding, ScriptsInCodePage1252AndUtf8BothGiveUtf8)
{
    TextFixture f;
    const UiDialogRes* price = UiFindDialogResource(IDD_DEMO_PRICE);   // a code page 1252 script
    ASSERT_NE(price, nullptr);
    // The literal is split after \x99 because a hex escape takes in every hex digit that follows,
    // and the "a" of "angolo" would count as one.
    EXPECT_EQ(std::string(price->caption), "Propriet\xC3\xA0 dell\xE2\x80\x99" "angolo");
    EXPECT_EQ(ItemText(price, 0), "Prezzo della licenza: 49 \xE2\x82\xAC") << "the euro sign, 0x80 in 1252";
    // Shows that 1252 bytes with no equivalent in Latin-1 are converted properly, while the plain
    // apostrophe in "dell'angolo" stays a single byte.
    EXPECT_EQ(ItemText(price, 1), "L\xE2\x80\x99" "anteprima \xE2\x80\x93 dell'angolo pi\xC3\xB9 veloce")
        << "typographic apostrophe, en dash, plain apostrophe, accented letter";
    const UiDialogRes* form = UiFindDialogResource(IDD_DEMO_FORM);   // a UTF-8 script
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ItemText(form, 3), "Velocit\xC3\xA0");
    EXPECT_TRUE(UiIsUtf8(price->caption, strlen(price->caption)));
}

TEST(TextEncoding, TextFromSourcesIsMeasuredAndDrawnAsUnicode)
{
    TextFixture f;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(GetStockObject(DEFAULT_GUI_FONT));
    // Takes the metrics from the very font selected into the DC, so both sides of the comparison
    // measure with the same glyph widths.
    const QFontMetrics fm(uigdi::Lookup(GetStockObject(DEFAULT_GUI_FONT))->font);
    struct Case { const char* utf8; const char16_t* unicode; };
    const Case cases[] = {
        {"Velocit\xC3\xA0 pi\xC3\xB9", u"Velocit\u00E0 pi\u00F9"},
        {"49 \xE2\x82\xAC", u"49 \u20AC"},
        {"L\xE2\x80\x99" "angolo \xE2\x80\x93 1", u"L\u2019angolo \u2013 1"},
    };
    for (const auto& c : cases) {
        const int expected = fm.horizontalAdvance(QString::fromUtf16(c.unicode));
        EXPECT_EQ(dc.GetTextExtent(c.utf8).cx, expected) << c.utf8;
        // Guards against reading each byte as a letter. "49 €" has 4 characters but 6 bytes, so a
        // Latin-1 reading would measure two letters too many.
        EXPECT_NE(dc.GetTextExtent(c.utf8).cx, fm.horizontalAdvance(QString::fromLatin1(c.utf8))) << c.utf8;
    }
    // Bytes that are not UTF-8 (an older file's Latin-1 name) still show as their letters.
    EXPECT_EQ(UiToQString("pi\xF9"), QString::fromUtf16(u"pi\u00F9"));
}

TEST(TextEncoding, EditsKeepWholeCharacters)
{
    TextFixture f;
    CFrameWnd host;
    ASSERT_TRUE(host.Create(nullptr, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 100}));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, RECT{10, 10, 200, 30}, &host, 100));
    edit.SetWindowText("pi\xC3\xB9");
    edit.SetFocus();
    edit.SetSel(-1, -1);   // caret stays at the end
    // Positions count bytes here: "p", "i" and the two bytes of "ù" put the end of the text at 4.
    edit.SetSel(4, 4);
    // Both bytes of "ù" must go at once. Removing one would leave half a character, which is not
    // valid UTF-8.
    f.ui.KeyPress(VK_BACK);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "pi") << "Backspace removes the whole letter";
    InjectChar(0x00E8);   // "è", typed on an Italian keyboard
    InjectChar(0x20AC);
    // Lets the injected characters arrive before the text is read.
    f.ui.Pump();
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "pi\xC3\xA8\xE2\x82\xAC");
    f.ui.KeyPress(VK_LEFT);
    // The caret stands before the "€", and Delete takes its three bytes together.
    f.ui.KeyPress(VK_DELETE);
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "pi\xC3\xA8") << "Left steps over the euro sign as one character";
    // The edit is a child of the host, so its window is destroyed along with it.
    host.DestroyWindow();
}

TEST(TextEncoding, ItalianDialogRendersItsLetters)
{
    TextFixture f;
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_DEMO_PRICE));
    dialog.ShowWindow(SW_SHOW);
    const std::string path = f.ui.SavePng(dialog, "dialog-italian.png");
    ASSERT_FALSE(path.empty());
    // Loads the file again, so the test fails if what was written cannot be read as an image.
    QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_STREQ(caption, "Propriet\xC3\xA0 dell\xE2\x80\x99" "angolo");
    dialog.DestroyWindow();
}

}  // namespace
