/*
 * Tests up-down controls paired with edits: one that stops at the ends of its range and one that
 * wraps. The fixture creates the dialog, attaches a CSpinButtonCtrl to each spin window and sets
 * ranges and positions; tests then click the arrows through Press. Results are read from the
 * control's position, from the buddy edit's text and from the messages counted by the host. The
 * position and the buddy's text belong together, so a test can change either one and look at the
 * other.
 */
#include "tests/platform/ui/ControlHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDialog = 31006;
constexpr int kEdit = 600, kSpin = 601, kWrap = 603;
// The order matters: UDS_AUTOBUDDY takes the window just before the spin as its buddy, so each
// spin must directly follow its edit.
const UiDialogItemRes kItems[] = {
    {"Edit", "", kEdit, 8, 8, 60, 13, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0},
    {"msctls_updown32", "", kSpin, 0, 0, 10, 13,
     WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0},
    {"Edit", "", 602, 8, 30, 60, 13, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, 0},
    {"msctls_updown32", "", kWrap, 0, 0, 10, 13,
     WS_CHILD | WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_WRAP, 0},
};
const TestTemplate kTemplate(kDialog, 90, 50, kItems, 4, "Spin");

struct Fixture {
    UiTestApp app;
    ControlHost host{kDialog};
    CSpinButtonCtrl spin, wrap;
    Fixture()
    {
        EXPECT_TRUE(host.Create(kDialog, nullptr));
        host.ShowWindow(SW_SHOW);
        spin.SubclassDlgItem(kSpin, &host);
        wrap.SubclassDlgItem(kWrap, &host);
        spin.SetRange32(0, 10);
        spin.SetPos32(5);
        wrap.SetRange32(1, 3);
        // 3 is the top of the range 1 to 3, so one press upwards already has to wrap.
        wrap.SetPos32(3);
        app.Pump();
    }
    ~Fixture()
    {
        // The wrappers let go of their windows while these still exist; destroying the host then
        // takes the child windows with it.
        spin.UnsubclassWindow();
        wrap.UnsubclassWindow();
        host.DestroyWindow();
    }
    void Press(CSpinButtonCtrl& s, bool up)
    {
        RECT r;
        s.GetClientRect(&r);
        // The arrows lie one above the other, so a point 2 pixels from the top hits the up arrow
        // and one 2 pixels from the bottom the down arrow. x is the middle of the control.
        app.Click(s.m_hWnd, POINT{r.right / 2, up ? 2 : r.bottom - 2});
        app.Pump();
    }
    CString Text(int id)
    {
        CString s;
        host.GetDlgItemText(id, s);
        return s;
    }
};

TEST(SpinButtonCtrl, TheBuddyShowsThePosition)
{
    Fixture f;
    EXPECT_EQ(f.spin.GetBuddy()->m_hWnd, f.host.GetDlgItem(kEdit)->m_hWnd) << "the window before it";
    EXPECT_STREQ(f.Text(kEdit), "5");
    RECT edit, spin;
    f.host.GetDlgItem(kEdit)->GetWindowRect(&edit);
    f.spin.GetWindowRect(&spin);
    EXPECT_EQ(edit.right, spin.left) << "the spin sits at the buddy's right edge";
    EXPECT_EQ(spin.top, edit.top);

    f.Press(f.spin, true);
    EXPECT_EQ(f.spin.GetPos32(), 6);
    EXPECT_STREQ(f.Text(kEdit), "6");
    // One click must give one notification before the change and one scroll message with it. The
    // counts are exact, so a repeated step would fail.
    EXPECT_EQ(f.host.Count(WM_NOTIFY, kSpin, UDN_DELTAPOS), 1);
    EXPECT_EQ(f.host.Count(WM_VSCROLL, kSpin, SB_THUMBPOSITION), 1);
    f.Press(f.spin, false);
    EXPECT_EQ(f.spin.GetPos32(), 5);

    // The user's typing is the position when it is a number.
    f.host.SetDlgItemText(kEdit, "9");
    // Nothing is sent to the spin here; GetPos32 has to pick the 9 up from the buddy's text.
    EXPECT_EQ(f.spin.GetPos32(), 9);
    f.Press(f.spin, true);
    f.Press(f.spin, true);
    // The first press goes from 9 to 10, and the second finds the top of the range and changes
    // nothing.
    EXPECT_EQ(f.spin.GetPos32(), 10) << "stops at the end without UDS_WRAP";
    f.host.SetDlgItemText(kEdit, "ten");
    BOOL error = FALSE;
    // "ten" is no number, so the last valid position is returned and the flag tells the caller
    // that the text was not usable.
    EXPECT_EQ(f.spin.GetPos32(&error), 10);
    EXPECT_TRUE(error);
}

TEST(SpinButtonCtrl, WrapsAndCanBeRefused)
{
    Fixture f;
    f.Press(f.wrap, true);
    EXPECT_EQ(f.wrap.GetPos32(), 1) << "past the top it starts again";
    f.Press(f.wrap, false);
    EXPECT_EQ(f.wrap.GetPos32(), 3);
    // A nonzero answer to UDN_DELTAPOS refuses the step. The position stays at 5 and no scroll
    // message follows.
    f.host.answer = [](NMHDR* nm) -> LRESULT { return nm->code == UDN_DELTAPOS; };
    f.Press(f.spin, true);
    EXPECT_EQ(f.spin.GetPos32(), 5);
    // Earlier presses in this test went to the other spin, so any scroll message counted for kSpin
    // would come from the refused step.
    EXPECT_EQ(f.host.Count(WM_VSCROLL, kSpin, SB_THUMBPOSITION), 0);
    int lo = 0, hi = 0;
    f.spin.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    // Setting a position clamps it to the range, so 99 becomes 10.
    f.spin.SetPos32(99);
    EXPECT_EQ(f.spin.GetPos32(), 10);
    EXPECT_FALSE(f.app.SavePng(f.host, "spin.png").empty());
}

}  // namespace
