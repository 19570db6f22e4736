// A small window tree as the program builds one: an MDI main frame with a
// menu and accelerators, a child frame with a form view, and a panel with
// skinned owner-drawn buttons.

#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>
#include <vector>

// Called by the Demo constructor before the frame is loaded, since windows here are built from
// resource ids.
void RegisterUiTestResources();

namespace {

// Command ids in the order the frame received them. All tests share it; Demo empties it at the
// start, and a test clears it again before each step it wants to check alone.
std::vector<UINT> g_commands;

// A button drawn with a vertical gradient, darker when pressed.
class CSkinButton : public CButton {
public:
    // Lets a test tell that drawing really reached this class and not a plain button.
    int draws = 0;
    // Reached when the parent passes its draw request on to the button. The device context belongs
    // to the caller and is only wrapped here.
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        CDC* dc = CDC::FromHandle(dis->hDC);
        const RECT r = dis->rcItem;
        const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
        // Grey levels for the top and bottom edges: 219 down to 106 when up, and the reverse when
        // pressed.
        const int top = pressed ? 106 : 219, bottom = pressed ? 219 : 106;
        // Gradient colours are 16 bits per channel, with the usual 8-bit value in the high byte:
        // 219 becomes 56064. That does not fit a signed 16-bit number, hence the unsigned casts.
        TRIVERTEX v[2] = {{r.left, r.top, (uint16_t)(top << 8), (uint16_t)(top << 8), (uint16_t)(top << 8), 0},
                          {r.right, r.bottom, (uint16_t)(bottom << 8), (uint16_t)(bottom << 8), (uint16_t)(bottom << 8), 0}};
        // Indexes into the vertex array: vertex 0 is the upper left corner and vertex 1 the lower
        // right.
        GRADIENT_RECT g{0, 1};
        dc->GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_V);
        dc->Draw3dRect(&r, RGB(240, 240, 240), RGB(40, 40, 40));
        CString text;
        GetWindowText(text);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(0, 0, 0));
        RECT t = r;
        dc->DrawText(text, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    }
};

class CDemoPanel : public CDialogBar {
public:
    CSkinButton play, stop;
    // The base call creates the bar and its buttons from the dialog template. Only then can the
    // two members attach to the existing buttons, so the order cannot be changed.
    BOOL Create(CWnd* parent)
    {
        if (!CDialogBar::Create(parent, IDD_DEMO_PANEL, CBRS_BOTTOM | WS_VISIBLE, 0xE800))
            return FALSE;
        play.SubclassDlgItem(IDC_PLAY, this);
        stop.SubclassDlgItem(IDC_STOP, this);
        return TRUE;
    }
    // Dialog background and labels get the dark brush; other kinds fall back to the default
    // handling. The brush is a member because it must outlive this call.
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd*, UINT kind)
    {
        dc->SetTextColor(RGB(230, 230, 230));
        dc->SetBkColor(RGB(64, 64, 64));
        return kind == CTLCOLOR_DLG || kind == CTLCOLOR_STATIC ? (HBRUSH)m_dark.m_hObject : (HBRUSH)Default();
    }
    // Hands the request back to the control that sent it, which ends in CSkinButton::DrawItem.
    afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT dis) { CWnd::OnDrawItem(id, dis); }
    CBrush m_dark{RGB(64, 64, 64)};
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoPanel, CDialogBar)
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
END_MESSAGE_MAP()

class CDemoForm : public CFormView {
    DECLARE_DYNCREATE(CDemoForm)
public:
    CDemoForm() : CFormView(IDD_DEMO_FORM) {}
    CString name = "Camera A";
    int loop = 0;
    // Grows with each change notice from the name field, whatever caused it, so a test compares
    // two readings and does not rely on the absolute value.
    int changes = 0;
    bool swallowF5 = false;
    // Works in both directions: the initial update copies the members into the controls, and
    // UpdateData(TRUE) copies the controls into the members.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_NAME, name);
        DDX_Check(pDX, IDC_LOOP, loop);
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (swallowF5 && msg->message == WM_KEYDOWN && msg->wParam == VK_F5)
            return TRUE;   // taken before the frame's accelerators see it
        return CFormView::PreTranslateMessage(msg);
    }
    afx_msg void OnApply() { UpdateData(TRUE); }
    afx_msg void OnNameChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoForm, CFormView)
BEGIN_MESSAGE_MAP(CDemoForm, CFormView)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
    ON_EN_CHANGE(IDC_NAME, OnNameChange)
END_MESSAGE_MAP()

class CDemoChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CDemoChild)
public:
    // The view is made from its runtime class, which is why CDemoForm has to be declared for
    // dynamic creation. Returning -1 makes the creation of the window fail.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIChildWnd::OnCreate(cs) == -1)
            return -1;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CDemoForm);
        return CreateView(&ctx) ? 0 : -1;
    }
    // Null when there is no active view, which the tests check. The cast is not checked at run
    // time; it holds because OnCreate makes only a CDemoForm.
    CDemoForm* Form() { return static_cast<CDemoForm*>(GetActiveView()); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CDemoChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CDemoChild, CMDIChildWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

class CDemoFrame : public CMDIFrameWnd {
public:
    CDemoPanel panel;
    bool panelShown = true;
    // The panel can be created only after the base class has set up the frame; if it fails, the
    // frame fails with it.
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CMDIFrameWnd::OnCreate(cs) == -1)
            return -1;
        return panel.Create(this) ? 0 : -1;
    }
    afx_msg void OnNew() { CreateNewChild(RUNTIME_CLASS(CDemoChild), IDR_DEMO_CHILD); }
    // A bar's buttons stand for the frame's commands: the frame handles them
    // (a button nobody in the frame's route handles is disabled at idle time).
    afx_msg void OnPlayButton() { PostMessage(WM_COMMAND, ID_DEMO_PLAY); }
    afx_msg void OnStopButton() {}
    // Takes the whole range of ids from ID_DEMO_PLAY to ID_DEMO_ZOOMIN. A click on the play button
    // gets here by a detour: OnPlayButton posts the command, so it is recorded only once messages
    // are pumped.
    afx_msg void OnCommandSeen(UINT id) { g_commands.push_back(id); }
    // Disabling the command here also stops its accelerator, as the key "2" shows in the
    // accelerator test.
    afx_msg void OnUpdateCam2(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnUpdatePanel(CCmdUI* ui) { ui->SetCheck(panelShown); }
    afx_msg void OnContextMenu(CWnd*, CPoint pt)
    {
        // A fresh copy of the menu, which lives until the tracking call has returned. Positions
        // count from 0, so 1 is the second popup of the bar.
        CMenu menu;
        menu.LoadMenu(IDR_DEMO);
        menu.GetSubMenu(1)->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, this);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDemoFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_CONTEXTMENU()
    ON_COMMAND(ID_DEMO_NEW, OnNew)
    ON_BN_CLICKED(IDC_PLAY, OnPlayButton)
    ON_BN_CLICKED(IDC_STOP, OnStopButton)
    ON_COMMAND_RANGE(ID_DEMO_PLAY, ID_DEMO_ZOOMIN, OnCommandSeen)
    ON_UPDATE_COMMAND_UI(ID_DEMO_CAM2, OnUpdateCam2)
    ON_UPDATE_COMMAND_UI(ID_DEMO_PANEL, OnUpdatePanel)
END_MESSAGE_MAP()

class CDemoApp : public CWinApp {
public:
    CDemoApp() : CWinApp("Demo") {}
};

// Sets up the complete window tree for one test and takes it down again.
struct Demo {
    UiTestApp ui;
    CDemoApp app;
    CDemoFrame* frame = new CDemoFrame;
    Demo()
    {
        // Both sets are registered before LoadFrame, which looks up its menu, accelerators and
        // title by id.
        RegisterProgramResources();
        RegisterUiTestResources();
        g_commands.clear();
        EXPECT_TRUE(frame->LoadFrame(IDR_DEMO, WS_OVERLAPPEDWINDOW));
        app.m_pMainWnd = frame;
        // A fixed size, so that the saved picture has a known width of 720.
        frame->MoveWindow(20, 20, 720, 480);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        ui.Pump();
    }
    ~Demo()
    {
        // Window first, then the pump, then the object: messages still waiting after the
        // destruction are handled while the frame object exists.
        frame->DestroyWindow();
        ui.Pump();
        delete frame;
    }
};

TEST(DemoWindowTree, BuildsFromResourcesAndRendersHeadless)
{
    Demo d;
    CString title;
    d.frame->GetWindowText(title);
    EXPECT_STREQ(title, "Demo Editor");
    ASSERT_NE(d.frame->GetMenu(), nullptr);
    ASSERT_NE(d.frame->m_hAccelTable, nullptr);

    d.ui.KeyPress('N', /*ctrl*/ true);   // the accelerator opens a child frame with its form
    CDemoChild* child = static_cast<CDemoChild*>(d.frame->MDIGetActive());
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->Form(), nullptr);
    CString name;
    child->Form()->GetDlgItem(IDC_NAME)->GetWindowText(name);
    EXPECT_STREQ(name, "Camera A") << "the form's initial update filled its controls";

    EXPECT_GT(d.frame->panel.play.draws, 0) << "the owner-drawn button was drawn by its own class";
    d.ui.Click(d.frame->panel.play);
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_DEMO_PLAY});

    // Update handlers run at idle time, so the check mark on the panel command appears only after
    // this call.
    d.app.OnIdle(0);
    d.ui.Pump();
    EXPECT_TRUE(d.frame->GetMenu()->GetMenuState(ID_DEMO_PANEL, MF_BYCOMMAND) & MF_CHECKED);

    const std::string path = d.ui.SavePng(*d.frame, "demo-window-tree.png");
    ASSERT_FALSE(path.empty());
    QImage shot(QString::fromStdString(path));
    ASSERT_EQ(shot.width(), 720);
    // The skinned button is light at its top and dark at its bottom.
    RECT b;
    d.frame->panel.play.GetWindowRect(&b);
    RECT f;
    d.frame->GetWindowRect(&f);
    // Both rectangles are in screen coordinates; subtracting the frame's corner gives positions in
    // the picture. The samples lie 2 and 3 pixels inside the edges, clear of the button's border
    // line.
    const QRgb upper = shot.pixel(b.left - f.left + 5, b.top - f.top + 2);
    const QRgb lower = shot.pixel(b.left - f.left + 5, b.bottom - f.top - 3);
    EXPECT_GT(qRed(upper), qRed(lower));
    // The menu bar shows its items.
    EXPECT_NE(shot.pixel(10, 5), shot.pixel(10, 30));

    // On a real display (xvfb-run with QT_QPA_PLATFORM=xcb) the frame also shows in its Qt window.
    if (const char* wait = getenv("TESSARO_UI_SHOW_MS")) {
        // The condition is never met, so this simply keeps the window alive and pumping for the
        // given time.
        d.ui.PumpUntil([] { return false; }, atoi(wait));
        d.ui.SaveScreenPng("demo-screen.png");
    }
}

TEST(DemoWindowTree, AcceleratorsAfterPreTranslationAndCharacterKeys)
{
    Demo d;
    d.ui.KeyPress('N', true);
    CDemoChild* child = static_cast<CDemoChild*>(d.frame->MDIGetActive());
    ASSERT_TRUE(child && child->Form());
    CDemoForm* form = child->Form();
    // Focus goes to the form and not to its name field, since an edit would keep the digit keys
    // for itself.
    form->SetFocus();

    struct Case { UINT vk; bool shift; std::vector<UINT> expected; const char* what; };
    // F5 is matched by key code, while "1" and the shifted plus key are matched by the character
    // they produce. For "2" the expected list is empty because OnUpdateCam2 disables the command.
    const Case cases[] = {
        {VK_F5, false, {ID_DEMO_PLAY}, "a virtual-key entry"},
        {'1', false, {ID_DEMO_CAM1}, "a character entry matches the WM_CHAR"},
        {'2', false, {}, "a command its update handler disables does not run"},
        {VK_OEM_PLUS, true, {ID_DEMO_ZOOMIN}, "shifted characters match by character"},
    };
    for (const auto& c : cases) {
        g_commands.clear();
        d.ui.KeyPress(c.vk, false, c.shift);
        EXPECT_EQ(g_commands, c.expected) << c.what;
    }

    form->swallowF5 = true;
    g_commands.clear();
    d.ui.KeyPress(VK_F5);
    EXPECT_TRUE(g_commands.empty()) << "the focus window's pre-translation comes first";
    form->swallowF5 = false;

    // While a modal dialog is up its owner is disabled and takes no accelerators.
    UiTestHooks::AnswerDialogWhen(IDD_DEMO_SETTINGS, [&](CDialog& dlg, int* result) {
        // The hook is asked again until it returns true. The first call presses F5 with the dialog
        // still up and returns false; a later one cancels the dialog. The flag is set before the
        // key press, so a nested call would not press again.
        static bool pressed = false;
        if (!pressed) {
            pressed = true;
            d.ui.KeyPress(VK_F5);
            return false;
        }
        *result = IDCANCEL;
        return true;
    });
    g_commands.clear();
    CDialog settings(IDD_DEMO_SETTINGS, d.frame);
    EXPECT_EQ(settings.DoModal(), IDCANCEL);
    // Still empty, so the F5 sent during the dialog did not reach the frame's commands.
    EXPECT_TRUE(g_commands.empty());
    EXPECT_TRUE(d.frame->IsWindowEnabled()) << "the owner is enabled again afterwards";
}

TEST(DemoWindowTree, FormControlsTakeTypingTabsAndClicks)
{
    Demo d;
    d.ui.KeyPress('N', true);
    CDemoChild* child = static_cast<CDemoChild*>(d.frame->MDIGetActive());
    ASSERT_TRUE(child && child->Form());
    CDemoForm* form = child->Form();
    CWnd* edit = form->GetDlgItem(IDC_NAME);
    d.ui.Click(*edit);
    ASSERT_EQ(CWnd::GetFocus(), edit);
    // Filling the field may already have raised the count, so only the difference is tested.
    const int before = form->changes;
    // The caret goes to the end first, so typing appends. Space and b make two changes, the
    // backspace a third and c a fourth, which turns "Camera A" into "Camera A c".
    d.ui.KeyPress(VK_END);
    d.ui.TypeText(" b");
    d.ui.KeyPress(VK_BACK);
    d.ui.TypeText("c");
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "Camera A c");
    EXPECT_EQ(form->changes - before, 4) << "one EN_CHANGE per change";
    g_commands.clear();
    d.ui.TypeText("1");
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "Camera A c1") << "a digit typed into an edit is the edit's, not a camera key";
    EXPECT_TRUE(g_commands.empty());

    d.ui.KeyPress(VK_TAB);
    CButton* loop = static_cast<CButton*>(form->GetDlgItem(IDC_LOOP));
    EXPECT_EQ(CWnd::GetFocus(), loop);
    d.ui.KeyPress(VK_SPACE);
    EXPECT_EQ(loop->GetCheck(), 1);

    d.ui.Click(form->GetDlgItem(IDC_SLOW)->m_hWnd);
    EXPECT_EQ(((CButton*)form->GetDlgItem(IDC_SLOW))->GetCheck(), 1);
    d.ui.Click(form->GetDlgItem(IDC_FAST)->m_hWnd);
    EXPECT_EQ(((CButton*)form->GetDlgItem(IDC_SLOW))->GetCheck(), 0) << "radio buttons of a group exclude each other";

    // The button runs OnApply, which copies the controls into the members; the typed name and the
    // ticked box are read from the form only after this.
    d.ui.Click(*form, IDC_APPLY);
    EXPECT_STREQ(form->name, "Camera A c1");
    EXPECT_EQ(form->loop, 1);
    d.ui.SavePng(*d.frame, "demo-form.png");
}

TEST(DemoWindowTree, PopupMenuAndMessageBoxAnsweredByHooks)
{
    Demo d;
    // The answer has to be in place beforehand, because the menu is tracked inside the SendMessage
    // call below.
    UiTestHooks::AnswerPopupMenuText("Camera 1");
    RECT r;
    d.frame->GetWindowRect(&r);
    // The position travels in screen coordinates, hence the frame's own corner is added.
    d.frame->SendMessage(WM_CONTEXTMENU, (WPARAM)d.frame->m_hWnd, MAKELPARAM(r.left + 100, r.top + 100));
    // The chosen command is posted, not sent, so it is recorded only after this pump.
    d.ui.Pump();
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_DEMO_CAM1}) << "the chosen command is posted to the window";
    const auto shown = UiTestHooks::PopupMenusShown();
    ASSERT_GE(shown.size(), 1u);
    // The text is kept raw, with the mnemonic mark and the tab before the shortcut.
    EXPECT_EQ(shown[0].front(), "&Play\tF5");

    // A right click on the frame's empty area opens the same menu through the default handling.
    UiTestHooks::AnswerPopupMenu(ID_DEMO_PLAY);
    g_commands.clear();
    d.ui.Click(d.frame->m_hWndMDIClient, POINT{600, 300}, /*right*/ true);
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_DEMO_PLAY});

    // The answer is matched by a part of the message text, not the whole of it.
    UiTestHooks::AnswerMessageBox("unsaved changes", IDNO);
    EXPECT_EQ(AfxMessageBox("The project has unsaved changes. Save them?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    // The second of Yes, No and Cancel is No, so that is the result when no answer was prepared.
    EXPECT_EQ(AfxMessageBox("Nobody answers this one", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO) << "the default button";
    // The win32 layer's message box goes through ours too.
    EXPECT_EQ(MessageBoxA(nullptr, "Plain", "Caption", MB_OKCANCEL), IDOK);
    const auto boxes = UiTestHooks::MessageBoxesShown();
    // Boxes are listed in the order shown. The second was recorded too, but as unanswered.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_TRUE(boxes[0].answered);
    EXPECT_FALSE(boxes[1].answered);
    EXPECT_EQ(boxes[2].caption, "Caption");
}

}  // namespace
