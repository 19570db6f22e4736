// Keys reach the control that takes them before the frame's accelerators;
// dialogs answer their "&" letters; the rest goes on to the accelerators.

#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <vector>

void RegisterUiTestResources();

namespace {

// Command ids in the order the frame received them. The list is global and outlasts a test, so
// each fixture clears it.
std::vector<UINT> g_commands;

class CKeysFrame : public CFrameWnd {
public:
    afx_msg void OnCommandSeen(UINT id) { g_commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
// The range has to cover the commands behind the accelerators the tests press. A command outside
// it would go unseen, and the checks for an empty list would pass wrongly.
BEGIN_MESSAGE_MAP(CKeysFrame, CFrameWnd)
    ON_COMMAND_RANGE(ID_DEMO_NEW, ID_DEMO_PANEL, OnCommandSeen)
END_MESSAGE_MAP()

class CKeysDialog : public CDialog {
public:
    int applied = 0;
    afx_msg void OnApply() { ++applied; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CKeysDialog, CDialog)
    ON_BN_CLICKED(IDC_APPLY, OnApply)
END_MESSAGE_MAP()

struct KeysFixture {
    UiTestApp ui;
    CWinApp app{"Keys"};
    CKeysFrame* frame = new CKeysFrame;
    CKeysDialog panel;     // a modeless child dialog of the frame
    CDialogBar bar;        // a docked panel of the frame
    KeysFixture()
    {
        // Both sets of resources are registered before LoadFrame and the Create calls look up
        // their ids.
        RegisterProgramResources();
        RegisterUiTestResources();
        g_commands.clear();
        EXPECT_TRUE(frame->LoadFrame(IDR_DEMO, WS_OVERLAPPEDWINDOW));
        app.m_pMainWnd = frame;
        frame->MoveWindow(20, 20, 640, 420);
        EXPECT_TRUE(panel.Create(IDD_DEMO_KEYS, frame));
        panel.MoveWindow(0, 0, 400, 120);
        panel.ShowWindow(SW_SHOW);
        // Made from the same template as the panel, so both parents have an IDC_SPEED edit and one
        // loop can test them alike.
        EXPECT_TRUE(bar.Create(frame, IDD_DEMO_KEYS, CBRS_BOTTOM | WS_VISIBLE, 0xE805));
        CComboBox* mode = (CComboBox*)panel.GetDlgItem(IDC_MODE);
        mode->AddString("Cut");
        mode->AddString("Mix");
        frame->ShowWindow(SW_SHOW);
        ui.Pump();
    }
    ~KeysFixture()
    {
        // The fixture owns the frame. Its window is destroyed first, then the waiting messages are
        // worked off, and only then is the object deleted.
        frame->DestroyWindow();
        ui.Pump();
        delete frame;
    }
    CString Text(CWnd& parent, int id)
    {
        CString s;
        parent.GetDlgItem(id)->GetWindowText(s);
        return s;
    }
};

TEST(KeyRouting, ControlsThatTakeAKeyGetItBeforeTheAccelerators)
{
    KeysFixture f;
    // A number typed into the edit of a child dialog and of a docked panel.
    for (CWnd* parent : {(CWnd*)&f.panel, (CWnd*)&f.bar}) {
        // Starts the list afresh for each parent, so a command that is seen belongs to the edit
        // being tested.
        g_commands.clear();
        f.ui.Click(parent->GetDlgItem(IDC_SPEED)->m_hWnd);
        // The text holds a '1', which is also the accelerator for ID_DEMO_CAM1 further down. If
        // the accelerators came first, the digit would be lost and a command recorded.
        f.ui.TypeText("12.05");
        EXPECT_STREQ(f.Text(*parent, IDC_SPEED), "12.05");
        f.ui.KeyPress(VK_HOME);
        // Home puts the caret before the first character, so Delete removes the '1' and leaves
        // 2.05.
        f.ui.KeyPress(VK_DELETE);
        EXPECT_STREQ(f.Text(*parent, IDC_SPEED), "2.05") << "Delete and Home are the edit's";
        EXPECT_TRUE(g_commands.empty()) << "no camera command ran";
    }

    // F4 in a combo box drops its list; F4 is a menu command elsewhere.
    CWnd* mode = f.panel.GetDlgItem(IDC_MODE);
    // The list has to open without recording ID_DEMO_PANEL, the command F4 runs when the focus is
    // in the frame.
    f.ui.KeyPress(mode->m_hWnd, VK_F4);
    EXPECT_TRUE(mode->SendMessage(CB_GETDROPPEDSTATE));
    EXPECT_TRUE(g_commands.empty());
    f.ui.KeyPress(VK_ESCAPE);
    EXPECT_FALSE(mode->SendMessage(CB_GETDROPPEDSTATE));

    // Where the focus takes no characters, the accelerators still run.
    f.ui.KeyPress(f.panel.GetDlgItem(IDC_APPLY)->m_hWnd, '1');
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_DEMO_CAM1}) << "a button takes no characters";
    g_commands.clear();
    // The key presses below name no window and go to the one with the focus, which is now the
    // frame.
    f.frame->SetFocus();
    f.ui.KeyPress('1');
    f.ui.KeyPress(VK_F4);
    EXPECT_EQ(g_commands, (std::vector<UINT>{ID_DEMO_CAM1, ID_DEMO_PANEL})) << "focus in the frame itself";
}

TEST(KeyRouting, EditsTakeClipboardAndUndoKeys)
{
    KeysFixture f;
    CEdit* edit = (CEdit*)f.panel.GetDlgItem(IDC_SPEED);
    f.ui.Click(edit->m_hWnd);
    f.ui.TypeText("12.05");
    // text is what the edit must hold after the key was pressed.
    struct Step { UINT key; const char* text; const char* what; };
    // The steps form one sequence and cannot be reordered. End drops the selection made by Ctrl+A;
    // without it the paste would replace the text and leave 12.05 in place of 12.0512.05.
    const Step steps[] = {
        {'A', "12.05", "Ctrl+A selects all"},
        {'C', "12.05", "Ctrl+C copies"},
        {VK_END, "12.05", "the caret to the end"},
        {'V', "12.0512.05", "Ctrl+V pastes"},
        {'Z', "12.05", "Ctrl+Z takes the paste back"},
        {'Z', "12.0512.05", "a second Ctrl+Z takes the undo back"},
        {'A', "12.0512.05", ""},
        {'X', "", "Ctrl+X cuts"},
        {'V', "12.0512.05", "what was cut is pasted"},
    };
    for (const auto& s : steps) {
        // End is the one key pressed without Ctrl.
        f.ui.KeyPress(s.key, /*ctrl*/ s.key != VK_END);
        EXPECT_STREQ(f.Text(f.panel, IDC_SPEED), s.text) << s.what;
    }
    f.ui.TypeText("7");
    f.ui.TypeText("8");
    // The two digits made the text 12.0512.0578, and a single undo takes both away.
    f.ui.KeyPress('Z', true);
    EXPECT_STREQ(f.Text(f.panel, IDC_SPEED), "12.0512.05") << "characters typed in a row undo together";
    EXPECT_TRUE(edit->CanUndo());
    edit->SetWindowText("1");
    EXPECT_FALSE(edit->CanUndo()) << "a text set by the program is not undone";
    EXPECT_TRUE(g_commands.empty());
}

TEST(KeyRouting, AltAndALetterPressTheDialogsButton)
{
    KeysFixture f;
    // The focus starts in the edit, where a letter that was not taken as a dialog key would show
    // up as text.
    f.ui.Click(f.panel.GetDlgItem(IDC_SPEED)->m_hWnd);
    f.ui.KeyPress('A', false, false, /*alt*/ true);
    EXPECT_EQ(f.panel.applied, 1) << "Alt+A presses \"&Apply\"";
    EXPECT_STREQ(f.Text(f.panel, IDC_SPEED), "") << "the letter was not typed";

    f.ui.KeyPress('L', false, false, true);
    EXPECT_EQ(((CButton*)f.panel.GetDlgItem(IDC_LOOP))->GetCheck(), 1) << "Alt+L checks \"&Loop\"";
    f.ui.KeyPress('S', false, false, true);
    EXPECT_EQ(CWnd::GetFocus(), f.panel.GetDlgItem(IDC_SPEED)) << "a label's letter focuses the control after it";
    EXPECT_TRUE(g_commands.empty());
}

}  // namespace
