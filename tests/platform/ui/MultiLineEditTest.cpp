/*
 * Drives Edit controls in a test dialog that holds a single-line, a multi-line and a read-only
 * multi-line edit, and compares the text that comes back. Each test builds its own Fixture, which
 * creates and shows the dialog and pumps once, so the controls exist before any input is sent.
 * Simulated keys go to the window that has the focus, so a test sets the focus first and then
 * types. Text is read back by control id, while the host's message count shows which notifications
 * the edits sent to their parent.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31008;
constexpr int kNote = 1084, kInfo = 1085, kTitle = 1082;
const UiDialogItemRes kItems[] = {
    {"Edit", "", kTitle, 6, 6, 150, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0},
    {"Edit", "", kNote, 6, 22, 150, 40,
     WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 0},
    {"Edit", "", kInfo, 6, 66, 150, 30, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, 0},
};
// The 3 must match the number of entries in kItems. As a namespace-scope object it is constructed
// before the tests run, so kDialog is there when a host asks for it.
const TestTemplate kTemplate(kDialog, 162, 102, kItems, 3, "Note");

struct Fixture {
    UiTestApp app;
    // Declared after app, so it is constructed later and destroyed earlier than the application it
    // depends on.
    ControlHost host{kDialog};
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        app.Pump();
    }
    ~Fixture() { host.DestroyWindow(); }
    CString Text(int id)
    {
        CString s;
        host.GetDlgItemText(id, s);
        return s;
    }
};

TEST(MultiLineEdit, TypingReturnAndCaretKeys)
{
    Fixture f;
    HWND note = f.host.GetDlgItem(kNote)->m_hWnd;
    ::SetFocus(note);
    f.app.TypeText("one");
    f.app.KeyPress(VK_RETURN);
    f.app.TypeText("two");
    f.app.Pump();
    EXPECT_STREQ(f.Text(kNote), "one\r\ntwo");
    // Three letters, the Return and three letters make seven edits, each of which must report a
    // change. The check is a lower bound, so extra notifications are accepted.
    EXPECT_GE(f.host.Count(WM_COMMAND, kNote, EN_CHANGE), 7);
    EXPECT_TRUE(::IsWindowVisible(f.host.m_hWnd)) << "Return stayed in the edit";

    f.app.KeyPress(VK_UP);      // to the end of "one"
    f.app.TypeText("s");
    // The text is now "ones\r\ntwo". Home makes the column Down lands in irrelevant, so Delete has
    // to hit the "t".
    f.app.KeyPress(VK_DOWN);
    f.app.KeyPress(VK_HOME);
    f.app.KeyPress(VK_DELETE);  // the "t"
    f.app.KeyPress(VK_LEFT);    // over the line break
    f.app.KeyPress(VK_BACK);    // the "s" again
    f.app.Pump();
    // Left must cross \r\n as one step. If it stopped between the two characters, Backspace would
    // remove the \r instead of the "s".
    EXPECT_STREQ(f.Text(kNote), "one\r\nwo");

    // Setting the text puts the caret at the start; a selection is replaced.
    f.host.SetDlgItemText(kNote, "first\r\nsecond");
    // The end position is exclusive, so 0 to 5 covers exactly "first" and the line break survives
    // the replacement.
    f.host.GetDlgItem(kNote)->SendMessage(EM_SETSEL, 0, 5);
    f.app.TypeText("1");
    EXPECT_STREQ(f.Text(kNote), "1\r\nsecond");
}

TEST(MultiLineEdit, LimitAndReadOnly)
{
    Fixture f;
    f.host.GetDlgItem(kNote)->SendMessage(EM_LIMITTEXT, 5);
    f.host.GetDlgItem(kNote)->SetFocus();
    f.app.TypeText("abcd");
    f.app.KeyPress(VK_RETURN);   // a line break needs two characters: only one is left
    f.app.TypeText("e");
    EXPECT_STREQ(f.Text(kNote), "abcde");
    // The refused Return has to notify, because "e" still fits as the fifth character.
    EXPECT_GE(f.host.Count(WM_COMMAND, kNote, EN_MAXTEXT), 1);

    // ES_READONLY blocks the user's keys only. The program can still set the text, which gives the
    // keys below something to fail to change.
    f.host.SetDlgItemText(kInfo, "Read only");
    ::SetFocus(f.host.GetDlgItem(kInfo)->m_hWnd);
    f.app.TypeText("x");
    f.app.KeyPress(VK_DELETE);
    EXPECT_STREQ(f.Text(kInfo), "Read only");

    // A single-line edit keeps its own behaviour.
    f.host.GetDlgItem(kTitle)->SetFocus();
    f.app.TypeText("Main");
    EXPECT_STREQ(f.Text(kTitle), "Main");
}

TEST(MultiLineEdit, WrapsLongLinesWhenDrawn)
{
    Fixture f;
    f.host.SetDlgItemText(kNote, "A long note about the timeline that does not fit on one line of the edit\r\nand a second line");
    f.host.SetDlgItemText(kInfo, "Clip: Camera 1\r\nDuration: 00:01:00:00");
    f.host.SetDlgItemText(kTitle, "Main timeline");
    EXPECT_FALSE(f.app.SavePng(f.host, "multilineedit.png").empty());
}

}  // namespace

namespace {

TEST(MultiLineEdit, LettersClipboardAndUndo)
{
    Fixture f;
    HWND note = f.host.GetDlgItem(kNote)->m_hWnd;
    ::SetFocus(note);
    f.app.TypeText("pi");
    InjectChar(0x00F9);   // "ù"
    f.app.KeyPress(VK_RETURN);
    InjectChar(0x20AC);   // "€"
    f.app.Pump();
    // The edit hands its text back as UTF-8: one injected character becomes two bytes for "ù" and
    // three for "€".
    EXPECT_STREQ(f.Text(kNote), "pi\xC3\xB9\r\n\xE2\x82\xAC");
    f.app.KeyPress(VK_BACK);
    f.app.KeyPress(VK_BACK);
    EXPECT_STREQ(f.Text(kNote), "pi\xC3\xB9") << "Backspace takes the euro sign, then the line break";
    f.app.KeyPress(VK_LEFT);
    f.app.KeyPress(VK_DELETE);
    EXPECT_STREQ(f.Text(kNote), "pi") << "Left steps over the whole letter";
    // Ctrl+A and Ctrl+C copy "pi". End then drops the selection, so the paste appends and gives
    // "pipi"; with "pi" still selected, the paste would replace it and the text would not change.
    f.app.KeyPress('A', true);
    f.app.KeyPress('C', true);
    f.app.KeyPress(VK_END);
    f.app.KeyPress('V', true);
    EXPECT_STREQ(f.Text(kNote), "pipi");
    f.app.KeyPress('Z', true);
    EXPECT_STREQ(f.Text(kNote), "pi") << "undo";
    EXPECT_EQ(f.host.Count(WM_COMMAND, kNote, EN_CHANGE) > 0, true);
}

}  // namespace
