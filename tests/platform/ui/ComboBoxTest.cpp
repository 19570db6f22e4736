/*
 * Checks three combo boxes on one dialog: a plain drop-down list, one with an edit field and one
 * that sorts. The fixture fills them with the same four strings, so an index means the same string
 * in list and editable but not in sorted. Tests act through the CComboBox calls or through
 * simulated input, then compare the selection and text with the WM_COMMAND codes that ControlHost
 * recorded. Input is pumped before its results are read.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31001;
constexpr int kList = 100, kEditable = 101, kSorted = 102;
const UiDialogItemRes kItems[] = {
    {"ComboBox", "", kList, 8, 8, 120, 80, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0},
    {"ComboBox", "", kEditable, 8, 30, 120, 80, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 0},
    {"ComboBox", "", kSorted, 8, 52, 120, 80, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 0},
};
const TestTemplate kTemplate(kDialog, 140, 90, kItems, 3);

struct Fixture {
    UiTestApp app;
    ControlHost host{kDialog};
    CComboBox list, editable, sorted;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        list.SubclassDlgItem(kList, &host);
        editable.SubclassDlgItem(kEditable, &host);
        sorted.SubclassDlgItem(kSorted, &host);
        // Unsorted, these keep the indexes 0 to 3. Sorted without regard to case they become
        // Monitor, Preview, program, Timeline; a case-sensitive sort would put the lower-case
        // program last.
        for (const char* s : {"Timeline", "Preview", "program", "Monitor"}) {
            list.AddString(s);
            editable.AddString(s);
            sorted.AddString(s);
        }
        app.Pump();
    }
    ~Fixture()
    {
        // The three wrappers detach before the dialog destroys the windows they are attached to.
        list.UnsubclassWindow();
        editable.UnsubclassWindow();
        sorted.UnsubclassWindow();
        host.DestroyWindow();
    }
};

TEST(ComboBox, StringsDataAndSearch)
{
    Fixture f;
    EXPECT_EQ(f.list.GetCount(), 4);
    CString text;
    f.list.GetLBText(1, text);
    EXPECT_STREQ(text, "Preview");
    f.sorted.GetLBText(0, text);
    EXPECT_STREQ(text, "Monitor") << "sorted without regard to case";
    f.sorted.GetLBText(2, text);
    EXPECT_STREQ(text, "program");

    struct Case { int start; const char* text; bool exact; int found; };
    // The search begins at the item after start and comes back to start last. From 2, "pr" is
    // tried on items 3 and 0 and found at 1; from 1 it is found at 2 straight away.
    const Case cases[] = {
        {-1, "pr", false, 1},       // prefix, case-insensitive
        {1, "pr", false, 2},        // searching goes on after start
        {2, "pr", false, 1},        // and wraps round
        {-1, "PROGRAM", true, 2},
        {-1, "Prog", true, -1},     // exact wants the whole text
        {-1, "x", false, -1},
        {99, "Mon", false, 3},      // a start past the end searches everything
    };
    for (const Case& c : cases) {
        const int got = c.exact ? f.list.FindStringExact(c.start, c.text) : f.list.FindString(c.start, c.text);
        EXPECT_EQ(got, c.found) << c.text << " from " << c.start;
    }

    f.list.SetItemData(3, 77);
    EXPECT_EQ(f.list.GetItemData(3), 77u);
    EXPECT_EQ(f.list.SetCurSel(2), 2);
    // Every later item moves up by one: the selection goes from 2 to 1, and the data 77 set on
    // item 3 is now read at 2.
    f.list.DeleteString(0);
    EXPECT_EQ(f.list.GetCurSel(), 1) << "the selection follows its item";
    EXPECT_EQ(f.list.GetItemData(2), 77u);
    // An index past the end is refused with CB_ERR and also clears the selection.
    EXPECT_EQ(f.list.SetCurSel(10), CB_ERR);
    EXPECT_EQ(f.list.GetCurSel(), -1);
    EXPECT_EQ(f.list.GetLBTextLen(10), CB_ERR);
}

TEST(ComboBox, KeysChangeTheSelectionAndNotify)
{
    Fixture f;
    f.list.SetCurSel(0);
    // KeyPress names no window, so the combo must have the focus to get the keys.
    f.list.SetFocus();
    f.app.KeyPress(VK_DOWN);
    f.app.KeyPress(VK_DOWN);
    f.app.Pump();
    EXPECT_EQ(f.list.GetCurSel(), 2);
    EXPECT_EQ(f.host.Count(WM_COMMAND, kList, CBN_SELCHANGE), 2);
    f.app.KeyPress(VK_DOWN);
    f.app.KeyPress(VK_DOWN);
    f.app.Pump();
    EXPECT_EQ(f.list.GetCurSel(), 3) << "stops at the last item";
    // Of the four presses, three change the selection (0 to 1, 2 and 3) and the fourth finds it at
    // the end.
    EXPECT_EQ(f.host.Count(WM_COMMAND, kList, CBN_SELCHANGE), 3) << "no notice when nothing changed";
    CString shown;
    f.list.GetWindowText(shown);
    EXPECT_STREQ(shown, "Monitor");
}

TEST(ComboBox, ChoosingFromTheDroppedList)
{
    Fixture f;
    f.app.Click(f.list.m_hWnd);
    f.app.Pump();
    ASSERT_TRUE(f.list.GetDroppedState());
    RECT r;
    // The list opens at the bottom edge of the field. With rows 18 pixels high, an offset of 18 *
    // 2 + 9 = 45 is the middle of the row with index 2.
    f.list.GetWindowRect(&r);
    // The third row of the list below the field.
    POINT at{r.left + 20, r.bottom + 18 * 2 + 9};
    // The list holds the capture, so the press reaches it wherever the pointer is.
    ::ScreenToClient(f.host.m_hWnd, &at);
    f.app.MouseMove(f.host.m_hWnd, at);
    f.app.Click(f.host.m_hWnd, at);
    f.app.Pump();
    EXPECT_FALSE(f.list.GetDroppedState());
    EXPECT_EQ(f.list.GetCurSel(), 2);
    // The first click gives CBN_SETFOCUS and CBN_DROPDOWN, the click on the row gives the other
    // three. The whole sequence is compared, so a change of order fails too.
    EXPECT_EQ(f.host.Codes(WM_COMMAND, kList),
              (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));

    // A press outside the list closes it without a choice.
    f.list.ShowDropDown(TRUE);
    f.app.Click(f.host.m_hWnd, POINT{300, 5});
    f.app.Pump();
    EXPECT_FALSE(f.list.GetDroppedState());
    EXPECT_EQ(f.list.GetCurSel(), 2);
    EXPECT_EQ(f.host.Count(WM_COMMAND, kList, CBN_SELENDCANCEL), 1);
}

TEST(ComboBox, EditableComboKeepsItsTextInAnEdit)
{
    Fixture f;
    f.editable.SetCurSel(1);
    CString text;
    f.editable.GetWindowText(text);
    EXPECT_STREQ(text, "Preview");
    // A CBS_DROPDOWN combo holds its text in an edit control, which is its child window.
    CWnd* edit = f.editable.GetWindow(GW_CHILD);
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    f.app.TypeText("X");
    f.app.Pump();
    f.editable.GetWindowText(text);
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_GE(f.host.Count(WM_COMMAND, kEditable, CBN_EDITCHANGE), 1);
    // The text need not match a string of the list.
    f.editable.SetWindowText("typed");
    f.editable.GetWindowText(text);
    EXPECT_STREQ(text, "typed");
}

TEST(ComboBox, LooksLikeACombo)
{
    Fixture f;
    f.list.SetCurSel(0);
    f.editable.SetCurSel(3);
    f.sorted.SetCurSel(2);
    RECT r;
    f.list.GetWindowRect(&r);
    // The template asks for a height of 80, but that does not set the height of the closed
    // control.
    EXPECT_EQ(r.bottom - r.top, 22) << "the window is the field; the list drops in its own window";
    f.app.Pump();
    EXPECT_FALSE(f.app.SavePng(f.host, "combobox.png").empty());
    f.list.ShowDropDown(TRUE);
    f.app.Pump();
    EXPECT_FALSE(f.app.SavePng(f.host, "combobox-dropped.png").empty());
}

}  // namespace
