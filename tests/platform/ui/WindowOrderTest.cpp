// Z order: a template's controls run first to last, and owned windows stay
// above their owner, active or not.

#include "platform/ui/Compositor.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include <vector>

void RegisterUiTestResources();

namespace {

class CSpeedDialog : public CDialog {
public:
    CSpeedDialog() : CDialog(IDD_DEMO_FORM) {}
    int speed = 1;   // 0 fast, 1 slow
    void DoDataExchange(CDataExchange* pDX) override { DDX_Radio(pDX, IDC_FAST, speed); }
};

struct OrderFixture {
    UiTestApp ui;
    OrderFixture()
    {
        RegisterProgramResources();
        RegisterUiTestResources();
    }
};

TEST(WindowOrder, TemplateControlsRunInTemplateOrder)
{
    OrderFixture f;
    CFrameWnd host;
    ASSERT_TRUE(host.Create(nullptr, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 500, 300}));
    CSpeedDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_DEMO_FORM, &host));
    std::vector<int> ids;
    for (CWnd* c = dialog.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        ids.push_back(c->GetDlgCtrlID());
    EXPECT_EQ(ids, (std::vector<int>{IDC_STATIC, IDC_NAME, IDC_LOOP, IDC_STATIC, IDC_FAST, IDC_SLOW, IDC_APPLY}));
    EXPECT_EQ(dialog.GetDlgItem(IDC_SLOW)->GetWindow(GW_HWNDPREV), dialog.GetDlgItem(IDC_FAST));
    EXPECT_EQ(dialog.GetDlgItem(IDC_FAST)->GetWindow(GW_HWNDFIRST)->GetDlgCtrlID(), IDC_STATIC);
    EXPECT_EQ(dialog.GetDlgItem(IDC_FAST)->GetWindow(GW_HWNDLAST), dialog.GetDlgItem(IDC_APPLY));

    // The radios show over the group box around them, which comes first in the template.
    dialog.ShowWindow(SW_SHOW);
    f.ui.SavePng(dialog, "radios-in-group.png");
    const QImage shot = UiComposeWindow(dialog.m_hWnd);
    ASSERT_FALSE(shot.isNull());
    RECT fast;
    dialog.GetDlgItem(IDC_FAST)->GetWindowRect(&fast);
    dialog.ScreenToClient(&fast);
    int dark = 0;
    for (int y = fast.top; y < fast.bottom; ++y)
        for (int x = fast.left; x < fast.right; ++x)
            dark += qGray(shot.pixel(x, y)) < 100;
    EXPECT_GT(dark, 10) << "the radio and its text are drawn";

    // DDX_Radio walks the group from its first button.
    dialog.UpdateData(FALSE);
    EXPECT_EQ(((CButton*)dialog.GetDlgItem(IDC_FAST))->GetCheck(), 0);
    EXPECT_EQ(((CButton*)dialog.GetDlgItem(IDC_SLOW))->GetCheck(), 1) << "loading 1 checks the second radio";
    dialog.ShowWindow(SW_SHOW);
    f.ui.Click(dialog.GetDlgItem(IDC_FAST)->m_hWnd);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.speed, 0) << "a click on the first radio reads 0";

    // Checked boxes after the radios, with no group style between, are no
    // choices of the group: the second radio still reads 1.
    CButton boxes[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(boxes[i].Create("Box", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 200 + 20 * i, 90, 216 + 20 * i},
                                    &dialog, 3001 + i));
        boxes[i].SetCheck(BST_CHECKED);
    }
    dialog.speed = 1;
    dialog.UpdateData(FALSE);
    EXPECT_EQ(boxes[0].GetCheck(), BST_CHECKED) << "loading leaves the boxes alone";
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.speed, 1);
    dialog.DestroyWindow();
    host.DestroyWindow();
}

TEST(WindowOrder, OwnedWindowsStayAboveTheirActiveOwner)
{
    OrderFixture f;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 400}));
    CDialog panel;   // a modeless dialog owned by the frame, over part of it
    ASSERT_TRUE(panel.Create(IDD_DEMO_SETTINGS, &frame));
    panel.MoveWindow(100, 100, 300, 160);
    panel.ShowWindow(SW_SHOW);
    f.ui.Pump();
    const POINT inside{150, 150};
    auto topAt = [](POINT p) { return GetAncestorTopLevel(WindowFromPoint(p)); };
    EXPECT_EQ(topAt(inside), panel.m_hWnd);

    // A click makes the frame active (Qt's own activation of the panel's
    // widget, shown a moment before, does not take it back): the panel stays above it.
    f.ui.Click(frame.m_hWnd, POINT{20, 300});
    EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
    EXPECT_EQ(topAt(inside), panel.m_hWnd) << "an owned window is above its owner even when the owner is active";
    frame.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(topAt(inside), panel.m_hWnd);
    EXPECT_EQ(frame.GetWindow(GW_HWNDFIRST)->m_hWnd, panel.m_hWnd);

    // A window nobody owns goes above the frame when it is raised, and below again when the frame is.
    CFrameWnd other;
    ASSERT_TRUE(other.Create(nullptr, "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{120, 120, 420, 320}));
    EXPECT_EQ(topAt(inside), other.m_hWnd);
    frame.SetActiveWindow();
    EXPECT_EQ(topAt(inside), panel.m_hWnd) << "raising the owner raises what it owns";
    EXPECT_EQ(topAt(POINT{410, 300}), frame.m_hWnd) << "outside the panel the frame is above the other window";
    other.DestroyWindow();
    panel.DestroyWindow();
    frame.DestroyWindow();
}

}  // namespace
