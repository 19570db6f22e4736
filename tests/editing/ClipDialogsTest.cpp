// The clip and timeline dialogs, each run modally through the window layer
// with a person's answer: texts typed into the edits, buttons clicked, OK or
// Cancel pressed. What the caller reads afterwards, what the dialog
// remembers in the registry, and what it refuses.

#include "app/FolderPickerHook.h"
#include "editing/ClipAspectRatioDialog.h"
#include "editing/ClipFadeDialog.h"
#include "editing/ClipFieldModeDialog.h"
#include "editing/ClipInfoDialog.h"
#include "editing/ClipLevelLinkDialog.h"
#include "editing/ClipMuteDialog.h"
#include "editing/ClipPanningDialog.h"
#include "editing/ClipReplaceDialog.h"
#include "editing/ClipRestoreDialog.h"
#include "editing/ClipReverseDialog.h"
#include "editing/ClipScaleDialog.h"
#include "editing/ClipSpeedDialog.h"
#include "editing/ClipTransitionDurDialog.h"
#include "editing/ClipVolumeDialog.h"
#include "editing/DmxSetChDialog.h"
#include "editing/DmxSetValDialog.h"
#include "editing/GotoSelTcDialog.h"
#include "editing/MovieEditDialog.h"
#include "editing/NewTimelineDialog.h"
#include "model/AppConfig.h"
#include "model/FolderPicker.h"
#include "model/RegistryHelper.h"
#include "model/Timecode.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"
#include "platform/win32/Process.h"
#include "res/ClipDialogIds.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The test's scratch folder (CTest gives each program its own).
fs::path WorkFolder()
{
    // An unset or empty TESSARO_TEST_WORK means the current directory. The result is made absolute
    // because it also goes into a shell script that another process runs.
    const char* work = std::getenv("TESSARO_TEST_WORK");
    return fs::absolute(work && *work ? work : ".");
}

// The registry keys under which the dialogs tested here remember their defaults. SetUp deletes
// each one, so a dialog that starts to use a further key needs it added here, or the values of one
// test show up in the next.
const char* const kDialogKeys[] = {"SpeedDialog", "FadeDialog", "FadeDialogVid", "TransitionDialog",
                                   "ClipReplaceDialog"};

// Reads back what a dialog stored. The default of -12345 is a value no test writes, so an entry
// that is absent can be told from one stored as 0.
int32_t Remembered(const char* dialogKey, const char* name, int32_t missing = -12345)
{
    CRegistryHelper registry;
    // The helper takes the path below Software, while the RegDeleteKeyA in SetUp spells out the
    // whole path. Both must name the same key, or the clean-up misses what the tests store.
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return registry.GetDword(CString("Qor\\Tessaro\\Configuration\\") + dialogKey, name, missing);
}

// Plants a value before a dialog is made, as an earlier run or a hand-edited store would have left
// it. It uses the same path as Remembered.
void Remember(const char* dialogKey, const char* name, int32_t value)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    registry.SetDword(CString("Qor\\Tessaro\\Configuration\\") + dialogKey, name, value);
}

// Copies the text out of the control, because the expectations mostly run after DoModal has
// returned, when the window can no longer be asked.
std::string TextOf(CDialog& d, int id)
{
    CString text;
    d.GetDlgItemText(id, text);
    return text.GetString();
}

// Replaces the whole text of the edit in one go; it does not append to what stands there.
void Type(CDialog& d, int id, const char* text) { d.SetDlgItemText(id, text); }
// A missing button is recorded as a test failure and the run goes on, so the dialog is still
// closed and the other expectations still report.
void ClickButton(CDialog& d, int id)
{
    if (CWnd* button = d.GetDlgItem(id))
        button->SendMessage(BM_CLICK);
    else
        ADD_FAILURE() << "no button " << id;
}
// Unlike ClickButton, this and Enabled expect the control to exist in the dialog.
bool Checked(CDialog& d, int id) { return d.GetDlgItem(id)->SendMessage(BM_GETCHECK) == BST_CHECKED; }
bool Enabled(CDialog& d, int id) { return ::IsWindowEnabled(d.GetDlgItem(id)->m_hWnd); }

// What one modal run left behind. A refused OK and a real Cancel both give IDCANCEL as the result;
// stayedOpen is what tells them apart.
struct ModalRun {
    // Neither IDOK nor IDCANCEL, so a run that never got its answer cannot pass for one that did.
    INT_PTR result = -1;
    bool stayedOpen = false;                 // the press did not end it: its input was refused
    std::vector<std::string> messages;       // message boxes shown meanwhile
};

// Runs the dialog modally. Once it is up, act gives it a person's input and
// press is the button then clicked (0: none). A dialog still open after the
// press is cancelled, as the person would after reading the message.
ModalRun RunModal(CDialog& dialog, const std::function<void(CDialog&)>& act, int press = IDOK)
{
    // Each run starts from reset hooks: the tests count the message boxes of a single run, and the
    // loops expect none right after a refused row. Answers for a dialog opened from inside this
    // one are therefore set within act, which runs after this reset.
    UiTestHooks::Reset();
    UiTestHooks::SetUnattended(true);
    ModalRun run;
    // The dialog is recognised by its template id, so a sub-dialog with a template of its own,
    // such as the aspect ratio dialog opened from clip info, is left to the answer set for it.
    // Capturing by reference works because DoModal returns before these locals go away.
    UiTestHooks::AnswerDialogWhen(static_cast<int>(dialog.m_lpszTemplateName), [&](CDialog& d, int* result) {
        // A null act stands for a person who presses the button without touching anything else.
        if (act)
            act(d);
        // Cancel without a button of its own is the window's close box.
        if (press == IDCANCEL && d.GetDlgItem(IDCANCEL) == nullptr)
            d.SendMessage(WM_CLOSE);
        else if (press != 0)
            ClickButton(d, press);
        // A dialog that accepted the press has hidden itself by now, so one still visible has
        // refused it. With a press of 0 nothing is clicked, and act has to close the dialog itself
        // or the run counts as stayed open.
        if (d.IsWindowVisible()) {
            run.stayedOpen = true;
            *result = IDCANCEL;
        } else {
            *result = d.ModalResult();
        }
        return true;
    });
    run.result = dialog.DoModal();
    // Collected after DoModal, so boxes raised while the dialog was closing are included, and
    // copied into the run so that the caller keeps them when the hooks are reset for the next one.
    for (const auto& box : UiTestHooks::MessageBoxesShown())
        run.messages.push_back(box.text);
    return run;
}

// Gives each test the same start: English texts, 25 frames a second and no remembered defaults.
struct ClipDialogs : ::testing::Test {
    // As a member it is built before SetUp and destroyed after TearDown, so it is there for each
    // window the test opens.
    UiTestApp ui;
    void SetUp() override
    {
        RegisterProgramResources();
        UiSetResourceLanguage(UiLanguage_English);
        // The expected numbers rest on this rate. One frame is 40 ms, so "00:00:00:12" is 12 x 40
        // = 480 ms; another rate would change the stored milliseconds as well as the timecodes
        // shown.
        g_DefaultFrameRate = 25.0;
        // Values from an earlier test, or an earlier run of the program, would otherwise appear as
        // the defaults the dialogs start with.
        for (const char* key : kDialogKeys)
            RegDeleteKeyA(HKEY_CURRENT_USER, CString("Software\\Qor\\Tessaro\\Configuration\\") + key);
    }
    void TearDown() override
    {
        // The rendering test ends with Italian selected, and a test that stops early could leave
        // Ctrl held down, so both are put back here and not in the tests.
        UiSetResourceLanguage(UiLanguage_English);
        SetInputKeyState(VK_CONTROL, false);
        UiTestHooks::Reset();
        UiTestHooks::SetUnattended(true);
    }
};

}  // namespace

// ---- Typed values: each value dialog hands back what was typed.

TEST_F(ClipDialogs, ValueDialogsHandBackWhatWasTyped)
{
    // One row per dialog. The rows share the base class CCustomDialog, so check casts back to the
    // type that make created in the same row; the two must be changed together.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCustomDialog>()> make;
        std::function<void(CDialog&)> type;
        std::function<void(CCustomDialog&)> check;
    };
    const Case cases[] = {
        {"speed", [] { return std::make_unique<ClipSpeedDialog>(); },
         [](CDialog& d) {
             // The three inputs are of different kinds, a number, a check box and a radio button,
             // so one OK has to carry each of them into the members.
             Type(d, IDC_SPEED_NEW, "250");
             ClickButton(d, IDC_SPEED_KEEP_DUR);
             ClickButton(d, IDC_SPEED_PROGRESSIVE);
         },
         [](CCustomDialog& dlg) {
             auto& d = static_cast<ClipSpeedDialog&>(dlg);
             EXPECT_FLOAT_EQ(d.m_NewSpeed, 250.0f);
             EXPECT_EQ(d.m_KeepDur, 1);
             // The speed modes are indexes into the radio group: both fields is 0, the second
             // field 2 and progressive 3, as this and the later speed tests show.
             EXPECT_EQ(d.m_VarSpeedMode, 3);
         }},
        {"fade", [] { return std::make_unique<ClipFadeDialog>(); },
         [](CDialog& d) {
             Type(d, IDC_FADE_IN, "00:00:02:00");
             Type(d, IDC_FADE_OUT, "00:00:00:12");
         },
         [](CCustomDialog& dlg) {
             auto& d = static_cast<ClipFadeDialog&>(dlg);
             // Fades come back as the text that was typed. The conversion to milliseconds shows
             // only in the remembered defaults, which the fade test looks at.
             EXPECT_STREQ(d.m_FadeIn, "00:00:02:00");
             EXPECT_STREQ(d.m_FadeOut, "00:00:00:12");
         }},
        {"transition", [] { return std::make_unique<ClipTransitionDurDialog>(); },
         [](CDialog& d) { Type(d, IDC_TRANSITION_DURATION, "00:00:03:05"); },
         [](CCustomDialog& dlg) {
             EXPECT_STREQ(static_cast<ClipTransitionDurDialog&>(dlg).m_Duration, "00:00:03:05");
         }},
        {"aspect ratio", [] { return std::make_unique<ClipAspectRatioDialog>(); },
         [](CDialog& d) {
             Type(d, IDC_ASPECT_X, "16");
             Type(d, IDC_ASPECT_Y, "9");
         },
         [](CCustomDialog& dlg) {
             auto& d = static_cast<ClipAspectRatioDialog&>(dlg);
             EXPECT_EQ(d.m_RatioX, 16);
             EXPECT_EQ(d.m_RatioY, 9);
         }},
        {"dmx channel", [] { return std::make_unique<DmxSetChDialog>(); },
         [](CDialog& d) { Type(d, IDC_DMX_CHANNEL, "512"); },
         [](CCustomDialog& dlg) { EXPECT_EQ(static_cast<DmxSetChDialog&>(dlg).m_Channel, 512); }},
        {"dmx value", [] { return std::make_unique<DmxSetValDialog>(); },
         [](CDialog& d) { Type(d, IDC_DMX_VALUE, "127.5"); },
         [](CCustomDialog& dlg) { EXPECT_FLOAT_EQ(static_cast<DmxSetValDialog&>(dlg).m_Value, 127.5f); }},
        {"go to", [] { return std::make_unique<GotoSelTcDialog>(); },
         [](CDialog& d) { Type(d, IDC_GOTO_TIMECODE, "01:02:03:04"); },
         [](CCustomDialog& dlg) { EXPECT_STREQ(static_cast<GotoSelTcDialog&>(dlg).m_Timecode, "01:02:03:04"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog for each row, so nothing typed in one can answer for another.
        auto dialog = c.make();
        const ModalRun run = RunModal(*dialog, c.type);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_TRUE(run.messages.empty());
        // The window is gone by now; the members are what the caller has left to read, so that is
        // what is checked.
        c.check(*dialog);
    }
}

// ---- Bad input: refused with the framework's message, the dialog stays open.

TEST_F(ClipDialogs, OutOfRangeAndNonNumericInputIsRefusedWithAMessage)
{
    // A row types one text into one edit and presses OK. The other fields keep what the dialog
    // opened with, so a refusal can come only from the text typed.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCustomDialog>()> make;
        int edit;
        const char* typed;
        const char* message;   // empty: accepted
    };
    auto speed = [] { return std::make_unique<ClipSpeedDialog>(); };
    auto channel = [] { return std::make_unique<DmxSetChDialog>(); };
    auto aspect = [] { return std::make_unique<ClipAspectRatioDialog>(); };
    auto goTo = [] { return std::make_unique<GotoSelTcDialog>(); };
    // The rows stand on both sides of the limits: speed 0 and 1, then 20000 and 20001, and channel
    // 0 and 1, then 513. The 512 that is still accepted is covered by the test above.
    const Case cases[] = {
        {"speed 0", speed, IDC_SPEED_NEW, "0", "Please enter a number between 1 and 20000."},
        {"speed 20001", speed, IDC_SPEED_NEW, "20001", "Please enter a number between 1 and 20000."},
        {"speed text", speed, IDC_SPEED_NEW, "fast", "Please enter a number."},
        {"speed 1", speed, IDC_SPEED_NEW, "1", ""},
        {"speed 20000", speed, IDC_SPEED_NEW, "20000", ""},
        {"channel 0", channel, IDC_DMX_CHANNEL, "0", "Please enter an integer between 1 and 512."},
        {"channel 513", channel, IDC_DMX_CHANNEL, "513", "Please enter an integer between 1 and 512."},
        {"channel text", channel, IDC_DMX_CHANNEL, "one", "Please enter an integer."},
        {"channel 1", channel, IDC_DMX_CHANNEL, "1", ""},
        {"dmx value text", [] { return std::make_unique<DmxSetValDialog>(); }, IDC_DMX_VALUE, "bright",
         "Please enter a number."},
        {"aspect text", aspect, IDC_ASPECT_X, "4:3", "Please enter an integer."},
        // The clip keeps the ratio in bytes: 300 would come back as 44.
        {"aspect 300", aspect, IDC_ASPECT_Y, "300", "Please enter an integer between 0 and 255."},
        // The timecode parser reads anything; only timecode text may go to the kernel.
        {"go to text", goTo, IDC_GOTO_TIMECODE, "abc", "\"abc\" is not a timecode. Please enter one as hh:mm:ss:ff."},
        {"go to empty", goTo, IDC_GOTO_TIMECODE, "  ", "\"  \" is not a timecode. Please enter one as hh:mm:ss:ff."},
        {"go to trailing text", goTo, IDC_GOTO_TIMECODE, "00:00:01:00x", "\"00:00:01:00x\" is not a timecode. Please enter one as hh:mm:ss:ff."},
        {"go to five groups", goTo, IDC_GOTO_TIMECODE, "1:00:00:00:00", "\"1:00:00:00:00\" is not a timecode. Please enter one as hh:mm:ss:ff."},
        {"go to wide minutes", goTo, IDC_GOTO_TIMECODE, "00:123:00", "\"00:123:00\" is not a timecode. Please enter one as hh:mm:ss:ff."},
        {"go to full", goTo, IDC_GOTO_TIMECODE, " 01:02:03:04 ", ""},
        {"go to seconds and frames", goTo, IDC_GOTO_TIMECODE, "12.05", ""},
        {"go to frames", goTo, IDC_GOTO_TIMECODE, "7", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = c.make();
        const ModalRun run = RunModal(*dialog, [&](CDialog& d) { Type(d, c.edit, c.typed); });
        // An empty message marks a row that must be accepted: OK closes the dialog and no box
        // appears.
        if (*c.message == 0) {
            EXPECT_EQ(run.result, IDOK);
            EXPECT_TRUE(run.messages.empty());
        } else {
            EXPECT_TRUE(run.stayedOpen);
            // This IDCANCEL comes from RunModal, which cancels a dialog it finds still open.
            // Without the check of stayedOpen above, a dialog that closed on bad input could go
            // unnoticed.
            EXPECT_EQ(run.result, IDCANCEL);
            // An ASSERT because the next line reads the first message. It ends the whole test, so
            // the rows after a failing one are not run.
            ASSERT_EQ(run.messages.size(), 1u);
            EXPECT_EQ(run.messages[0], c.message);
        }
    }
}

// ---- Speed.

TEST_F(ClipDialogs, SpeedDialogRemembersItsDefaultsOnlyAtNormalSpeed)
{
    {
        // In its own block, so the first dialog is destroyed before the next one is made and the
        // registry is the only way a value can pass between them.
        ClipSpeedDialog first;
        std::string shown;
        RunModal(first, [&](CDialog& d) {
            shown = TextOf(d, IDC_SPEED_NEW);
            // The default is stored as a whole number of hundredths, so a third decimal is lost:
            // 33.333 is kept as 3333 and comes back as 33.33 in the next dialog.
            Type(d, IDC_SPEED_NEW, "33.333");
            ClickButton(d, IDC_SPEED_FIELD2);
            ClickButton(d, IDC_SPEED_KEEP_DUR);
            // Saving happens on OK and only with this box checked; the last expectation of this
            // test covers the unchecked case.
            ClickButton(d, IDC_SPEED_SAVE_DEFAULT);
        });
        EXPECT_EQ(shown, "100") << "nothing remembered yet";
    }
    EXPECT_EQ(Remembered("SpeedDialog", "iDefaultSpeedChange"), 3333);
    EXPECT_EQ(Remembered("SpeedDialog", "m_VarSpeedMode"), 2);
    EXPECT_EQ(Remembered("SpeedDialog", "m_KeepDur"), 1);
    // The trim value is stored with the rest even though nobody moved the trimmer.
    EXPECT_EQ(Remembered("SpeedDialog", "m_CurTrimVal"), 0);

    // m_CurrentSpeed stays as constructed, which the dialog treats as normal speed, so the
    // remembered values apply. The run is cancelled, since it only looks at what is shown.
    ClipSpeedDialog normal;
    std::string shown, trim;
    bool field2 = false, keep = false;
    RunModal(normal, [&](CDialog& d) {
        shown = TextOf(d, IDC_SPEED_NEW);
        field2 = Checked(d, IDC_SPEED_FIELD2);
        keep = Checked(d, IDC_SPEED_KEEP_DUR);
    }, IDCANCEL);
    EXPECT_EQ(shown, "33.33");
    EXPECT_TRUE(field2);
    EXPECT_TRUE(keep);

    ClipSpeedDialog slow;
    // Half speed is off normal, so the dialog passes over the remembered 33.33 and starts from the
    // clip.
    slow.m_CurrentSpeed = 50.0f;
    RunModal(slow, [&](CDialog& d) {
        shown = TextOf(d, IDC_SPEED_NEW);
        field2 = Checked(d, IDC_SPEED_FIELD2);
        trim = TextOf(d, IDC_SPEED_TRIM_VALUE);
    });
    EXPECT_EQ(shown, "50") << "a clip off normal speed starts from its own speed";
    EXPECT_FALSE(field2) << "and ignores the remembered mode";
    // The trimmer's figure is padded to three digits, as "037" is in the next test.
    EXPECT_EQ(trim, "000");
    EXPECT_FLOAT_EQ(slow.m_NewSpeed, 50.0f);
    // This run ended with OK at a speed of 50, so an unconditional save would have left 5000 here.
    EXPECT_EQ(Remembered("SpeedDialog", "iDefaultSpeedChange"), 3333) << "not saved without the check";
}

TEST_F(ClipDialogs, SpeedDialogButtonsSpinAndTrimmer)
{
    ClipSpeedDialog dialog;
    // 80 is neither the 120 typed below nor the 100 that Reset gives, so the text after each
    // button shows which of them acted.
    dialog.m_CurrentSpeed = 80.0f;
    std::string afterSpin, afterCurrent, trimShown, afterReset;
    RunModal(dialog, [&](CDialog& d) {
        Type(d, IDC_SPEED_NEW, "120");
        // The spin's upper arrow, as the control reports it.
        auto* spin = d.GetDlgItem(IDC_SPEED_SPIN);
        // A press two pixels below the top, halfway across, lands on the upper arrow. Press and
        // release together make one step, from 120 to 121.
        RECT r;
        spin->GetClientRect(&r);
        spin->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r.right / 2, 2));
        spin->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.right / 2, 2));
        afterSpin = TextOf(d, IDC_SPEED_NEW);
        ClickButton(d, IDC_BUTTON_CURRENT);
        afterCurrent = TextOf(d, IDC_SPEED_NEW);
        // The trimmer reports a drag's end with its position.
        auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(IDC_VALUE_SLIDER));
        slider->SetPos(37);
        // Setting a slider's position from code does not notify its parent, so the scroll message
        // is sent by hand. Its last parameter is the slider's window, which tells the dialog which
        // control moved.
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 37), (LPARAM)slider->m_hWnd);
        trimShown = TextOf(d, IDC_SPEED_TRIM_VALUE);
        // Turned on first, so that Reset has something to clear. The expectation would otherwise
        // hold even if Reset left the box alone.
        ClickButton(d, IDC_SPEED_KEEP_DUR);
        ClickButton(d, IDC_BUTTON_RESET);
        afterReset = TextOf(d, IDC_SPEED_NEW);
        // Typed after Reset, so the speed handed back is the later text while Keep Duration and
        // the trimmer still show the effect of Reset.
        Type(d, IDC_SPEED_NEW, "75");
    });
    EXPECT_EQ(afterSpin, "121");
    EXPECT_EQ(afterCurrent, "80");
    EXPECT_EQ(trimShown, "037");
    EXPECT_EQ(afterReset, "100");
    EXPECT_FLOAT_EQ(dialog.m_NewSpeed, 75.0f);
    EXPECT_EQ(dialog.m_KeepDur, 0) << "Reset clears Keep Duration";
    EXPECT_EQ(dialog.m_CurTrimVal, 0) << "and the trimmer";
}

// ---- Fades and transitions.

TEST_F(ClipDialogs, FadeDefaultsAreKeptApartForVideoAndSharedByDmx)
{
    // Neither m_Video nor m_Dmx is set, which makes this the audio dialog.
    ClipFadeDialog audio;
    std::string caption, shownIn;
    RunModal(audio, [&](CDialog& d) {
        CString text;
        d.GetWindowText(text);
        caption = text.GetString();
        shownIn = TextOf(d, IDC_FADE_IN);
        Type(d, IDC_FADE_IN, "00:00:02:00");
        Type(d, IDC_FADE_OUT, "00:00:00:12");
        ClickButton(d, IDC_SAVE_DEFAULT);
    });
    EXPECT_EQ(caption, "Audio Fade In/Out");
    EXPECT_EQ(shownIn, "00:00:01:00") << "1000 ms when nothing is remembered";
    // Defaults are stored in milliseconds: two seconds give 2000, and 12 frames at 40 ms each give
    // 480.
    EXPECT_EQ(Remembered("FadeDialog", "iDefaultFadeInValue"), 2000);
    EXPECT_EQ(Remembered("FadeDialog", "iDefaultFadeOutValue"), 480);
    // The marker for an absent entry: saving the audio fade wrote nothing under the video key.
    EXPECT_EQ(Remembered("FadeDialogVid", "iDefaultFadeInValue"), -12345);

    ClipFadeDialog video;
    video.m_Video = 1;
    RunModal(video, [&](CDialog& d) {
        CString text;
        d.GetWindowText(text);
        caption = text.GetString();
        shownIn = TextOf(d, IDC_FADE_IN);
        // Reset and then save, so zero lengths are stored as the video default. A stored 0 is a
        // value of its own and must differ from nothing remembered, which would give one second.
        ClickButton(d, IDC_BUTTON_RESET);
        ClickButton(d, IDC_SAVE_DEFAULT);
    });
    EXPECT_EQ(caption, "Video Fade In/Out");
    // Still the one second of an empty store, although the audio dialog has just remembered two.
    EXPECT_EQ(shownIn, "00:00:01:00");
    EXPECT_STREQ(video.m_FadeIn, "00:00:00:00") << "Reset";
    EXPECT_EQ(Remembered("FadeDialogVid", "iDefaultFadeOutValue"), 0);
    EXPECT_EQ(Remembered("FadeDialog", "iDefaultFadeOutValue"), 480) << "the audio defaults stay";

    ClipFadeDialog dmx;
    // The DMX dialog has its own caption but reads the audio defaults: the 480 ms saved above come
    // back as 12 frames.
    dmx.m_Dmx = 1;
    std::string shownOut;
    RunModal(dmx, [&](CDialog& d) {
        CString text;
        d.GetWindowText(text);
        caption = text.GetString();
        shownOut = TextOf(d, IDC_FADE_OUT);
    }, IDCANCEL);
    EXPECT_EQ(caption, "Dmx Fade In/Out");
    EXPECT_EQ(shownOut, "00:00:00:12");

    // The commands that fade without asking never show the dialog.
    ClipFadeDialog silent;
    // A text no default could produce, so the check below proves that LoadDefaults overwrites the
    // field.
    silent.m_FadeIn = "typed by the caller";
    silent.LoadDefaults();
    EXPECT_STREQ(silent.m_FadeIn, "00:00:02:00");
    // LoadDefaults works on the members alone, so it can be called with no window, before or
    // instead of DoModal.
    EXPECT_EQ(silent.m_hWnd, nullptr);
}

TEST_F(ClipDialogs, TransitionDurationIsRememberedWhenAsked)
{
    // Planted in milliseconds; the dialog shows it as two seconds.
    Remember("TransitionDialog", "iDefaultTransitionDurValue", 2000);
    ClipTransitionDurDialog dialog;
    std::string shown;
    RunModal(dialog, [&](CDialog& d) {
        shown = TextOf(d, IDC_TRANSITION_DURATION);
        Type(d, IDC_TRANSITION_DURATION, "00:00:00:05");
    });
    EXPECT_EQ(shown, "00:00:02:00");
    EXPECT_STREQ(dialog.m_Duration, "00:00:00:05");
    // OK was pressed with five frames typed, but without the save box the stored default must stay
    // as planted.
    EXPECT_EQ(Remembered("TransitionDialog", "iDefaultTransitionDurValue"), 2000) << "not saved unchecked";

    ClipTransitionDurDialog saving;
    RunModal(saving, [&](CDialog& d) {
        Type(d, IDC_TRANSITION_DURATION, "00:00:00:05");
        ClickButton(d, IDC_SAVE_DEFAULT);
    });
    // Five frames at 40 ms are 200 ms.
    EXPECT_EQ(Remembered("TransitionDialog", "iDefaultTransitionDurValue"), 200);
}

// ---- Gain and panning sliders.

TEST_F(ClipDialogs, GainSliderDraggedToItsEndsAndCleared)
{
    // The gain is the slider's position, from 0 at the top to 100 at the bottom, and the figure
    // shown is 20 minus it. Position 100 reads "-80", position 0 reads "020" and position 20 reads
    // "000".
    struct Case { int toY; const char* text; float gain; };
    for (const Case c : {Case{10000, "-80", 100.0f}, Case{-10000, "020", 0.0f}}) {
        ClipVolumeDialog dialog;
        std::string before, shown;
        RunModal(dialog, [&](CDialog& d) {
            before = TextOf(d, IDC_GAIN_VALUE);
            // The thumb of position 20, dragged with the mouse far past the end.
            auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(IDC_VALUE_SLIDER));
            RECT r;
            slider->GetClientRect(&r);
            // The thumb's centre is taken to travel from 5 pixels below the top to 5 above the
            // bottom, in 100 steps. In a slider 110 pixels high, position 20 lies at 5 + 20 x 100
            // / 100 = 25. The press has to land on the thumb for the moves to drag it.
            const int x = r.right / 2, y = 5 + 20 * (r.bottom - 10) / 100;
            slider->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            // Mouse coordinates travel as signed 16-bit halves of one parameter. The clamp keeps
            // the value within that range, and the casts let -10000 arrive as a negative number,
            // far above the slider, without spilling into the x half.
            slider->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, (WORD)(short)std::clamp(c.toY, -30000, 30000)));
            slider->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, (WORD)(short)std::clamp(c.toY, -30000, 30000)));
            shown = TextOf(d, IDC_GAIN_VALUE);
        });
        EXPECT_EQ(before, "000") << "unity at 20";
        EXPECT_EQ(shown, c.text);
        EXPECT_FLOAT_EQ(dialog.m_Gain, c.gain);
    }
    ClipVolumeDialog cleared;
    // Away from 20, so that Clear has to change something for the test to pass.
    cleared.m_Gain = 70.0f;
    std::string shown;
    RunModal(cleared, [&](CDialog& d) {
        ClickButton(d, IDC_BUTTON_CLEAR);
        shown = TextOf(d, IDC_GAIN_VALUE);
    });
    EXPECT_EQ(shown, "000");
    EXPECT_FLOAT_EQ(cleared.m_Gain, 20.0f);
    // No Cancel button: closing the window cancels.
    ClipVolumeDialog closed;
    // The press is 0 because act closes the window itself; RunModal then finds it hidden and
    // returns the dialog's own result.
    const ModalRun run = RunModal(closed, [](CDialog& d) { d.SendMessage(WM_CLOSE); }, 0);
    EXPECT_EQ(run.result, IDCANCEL);
}

TEST_F(ClipDialogs, PanningSnapsToTheMiddleUnlessCtrlIsHeld)
{
    // The position the slider is dragged to, whether Ctrl is down, and what should follow. The
    // right figure is the pan and the left one is 100 minus it, so 47 reads "053" and "047".
    struct Case { int pos; bool ctrl; float pan; const char* left; const char* right; };
    // The snap takes in 48 to 52, so 47 and 53 are the nearest positions that stay as they are.
    // With Ctrl held, 48 stays 48.
    const Case cases[] = {
        {47, false, 47, "053", "047"}, {48, false, 50, "050", "050"}, {52, false, 50, "050", "050"},
        {53, false, 53, "047", "053"}, {48, true, 48, "052", "048"},  {0, false, 0, "100", "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        ClipPanningDialog dialog;
        // Starts muted, so the click at the end of the run must bring it to 0.
        dialog.m_Mute = 1;
        std::string left, right, initialRight;
        int sliderPos = -1;
        RunModal(dialog, [&](CDialog& d) {
            initialRight = TextOf(d, IDC_PAN_RIGHT);
            // Held only around the scroll message, so that the key affects the snap and not the
            // click on Mute that follows.
            SetInputKeyState(VK_CONTROL, c.ctrl);
            auto* slider = static_cast<CSliderCtrl*>(d.GetDlgItem(IDC_VALUE_SLIDER));
            slider->SetPos(c.pos);
            // Reports a thumb still being dragged, since moving it from code tells the dialog
            // nothing.
            d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, c.pos), (LPARAM)slider->m_hWnd);
            SetInputKeyState(VK_CONTROL, false);
            left = TextOf(d, IDC_PAN_LEFT);
            right = TextOf(d, IDC_PAN_RIGHT);
            sliderPos = slider->GetPos();
            ClickButton(d, IDC_PAN_MUTE);
        });
        EXPECT_EQ(initialRight, "050");
        EXPECT_FLOAT_EQ(dialog.m_Pan, c.pan);
        // The thumb itself must jump to the middle too; otherwise it would stand at 48 while the
        // figures say 50.
        EXPECT_EQ(sliderPos, (int)c.pan);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(dialog.m_Mute, 0);
    }
}

// The arrow keys on a focused slider move the gain and the pan, a step a
// press, with no snap to the middle on the way.
TEST_F(ClipDialogs, GainAndPanSlidersFollowTheArrowKeys)
{
    ClipVolumeDialog volume;
    RunModal(volume, [&](CDialog& d) {
        CWnd* slider = d.GetDlgItem(IDC_VALUE_SLIDER);
        slider->SetFocus();
        slider->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
        slider->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    });
    // The gain starts at position 20 and two presses move the thumb two steps down, to 22. A
    // higher position means a lower gain, so this would read two below zero.
    EXPECT_FLOAT_EQ(volume.m_Gain, 22.0f);

    ClipPanningDialog pan;
    RunModal(pan, [&](CDialog& d) {
        CWnd* slider = d.GetDlgItem(IDC_VALUE_SLIDER);
        slider->SetFocus();
        slider->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    });
    // One step left of the middle is 49. That lies inside the range where a drag snaps back to 50,
    // so with the snap applied the keys could never leave the middle.
    EXPECT_FLOAT_EQ(pan.m_Pan, 49.0f);
}

// ---- Choice dialogs.

TEST_F(ClipDialogs, ChoiceDialogsShowTheCurrentValueAndHandBackTheChosenOne)
{
    // Each row is run twice, once ending with OK and once with Cancel, with the same preset and
    // the same click.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCustomDialog>()> make;
        // Returns a reference, so one function both presets the member and reads it back. The
        // lambdas in the rows spell out int& because a lambda would otherwise return a copy.
        std::function<int&(CCustomDialog&)> value;
        int preset;
        int shownChecked;   // the button that shows the preset
        int click;          // the button the person clicks
        int chosen;
    };
    // The value is the index of the button within its group. The scale dialog has two rows because
    // it has two groups: IDC_OPTION_4 is scale mode 3, while the aspect group starts at
    // IDC_OPTION_6, which makes IDC_OPTION_8 correction 2.
    const Case cases[] = {
        {"mute", [] { return std::make_unique<ClipMuteDialog>(); },
         [](CCustomDialog& d) -> int& { return static_cast<ClipMuteDialog&>(d).m_State; }, 1, IDC_OPTION_2,
         IDC_OPTION_1, 0},
        {"level link", [] { return std::make_unique<ClipLevelLinkDialog>(); },
         [](CCustomDialog& d) -> int& { return static_cast<ClipLevelLinkDialog&>(d).m_Mode; }, 1, IDC_OPTION_2,
         IDC_OPTION_1, 0},   // 0 is unlink
        {"reverse", [] { return std::make_unique<ClipReverseDialog>(); },
         [](CCustomDialog& d) -> int& { return static_cast<ClipReverseDialog&>(d).m_PlayMode; }, 1, IDC_OPTION_2,
         IDC_BUTTON_CLEAR, 0},
        {"field mode", [] { return std::make_unique<ClipFieldModeDialog>(); },
         [](CCustomDialog& d) -> int& { return static_cast<ClipFieldModeDialog&>(d).m_FieldMode; }, 0, IDC_OPTION_1,
         IDC_OPTION_3, 2},
        {"scale mode", [] { return std::make_unique<ClipScaleDialog>(); },
         [](CCustomDialog& d) -> int& { return static_cast<ClipScaleDialog&>(d).m_ScaleMode; }, 3, IDC_OPTION_4,
         IDC_OPTION_2, 1},
        {"aspect correction", [] { return std::make_unique<ClipScaleDialog>(); },
         [](CCustomDialog& d) -> int& { return static_cast<ClipScaleDialog&>(d).m_AspectCorrection; }, 2,
         IDC_OPTION_8, IDC_OPTION_7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = c.make();
        // Set before the dialog opens, as a caller does, so that the right button is already
        // checked when act looks.
        c.value(*dialog) = c.preset;
        bool shown = false;
        EXPECT_EQ(RunModal(*dialog, [&](CDialog& d) {
                      // Read before the click, which moves the check to another button.
                      shown = Checked(d, c.shownChecked);
                      ClickButton(d, c.click);
                  }).result,
                  IDOK);
        EXPECT_TRUE(shown);
        EXPECT_EQ(c.value(*dialog), c.chosen);

        // A second dialog, because the first one now holds the chosen value.
        auto cancelled = c.make();
        c.value(*cancelled) = c.preset;
        EXPECT_EQ(RunModal(*cancelled, [&](CDialog& d) { ClickButton(d, c.click); }, IDCANCEL).result, IDCANCEL);
        // Clear sets the value at once; the caller reads it after OK only.
        if (c.click != IDC_BUTTON_CLEAR) {
            EXPECT_EQ(c.value(*cancelled), c.preset) << "Cancel leaves the caller's value";
        }
    }
    // The two groups of the scale dialog are apart: one click changes one.
    ClipScaleDialog scale;
    // Both presets differ from 0, the value the click on IDC_OPTION_6 gives to its own group, so a
    // click that reached the wrong group would show.
    scale.m_ScaleMode = 2;
    scale.m_AspectCorrection = 1;
    RunModal(scale, [](CDialog& d) { ClickButton(d, IDC_OPTION_6); });
    EXPECT_EQ(scale.m_ScaleMode, 2);
    EXPECT_EQ(scale.m_AspectCorrection, 0);
}

TEST_F(ClipDialogs, ReplaceDialogStartsOnAnAllowedDurationAndRefusesOkWithoutOne)
{
    // Which of the two lengths the caller allows, the choice it asks for, the choice the dialog
    // should settle on, and which buttons can be used.
    struct Case { int source, target, preset; int shown; bool sourceEnabled, targetEnabled; };
    const Case cases[] = {
        {1, 1, 0, 0, true, true},
        {0, 1, 0, 1, false, true},
        {1, 0, 1, 0, true, false},
        {0, 0, 0, 0, false, false},   // stays on the source's length, shown disabled, OK refused
    };
    for (const Case& c : cases) {
        // Labels a failing row by its two flags: 11 for both allowed, 10 for the source only, 1
        // for the target only and 0 for neither.
        SCOPED_TRACE(c.source * 10 + c.target);
        ClipReplaceDialog dialog;
        dialog.m_SourceDurationAllowed = c.source;
        dialog.m_TargetDurationAllowed = c.target;
        dialog.m_DurationChoice = c.preset;
        bool sourceEnabled = false, targetEnabled = false, effectShown = false;
        // Cancelled, yet the corrected choice is read afterwards, so the move to an allowed length
        // has to happen when the dialog opens and not on OK.
        RunModal(dialog, [&](CDialog& d) {
            sourceEnabled = Enabled(d, IDC_OPTION_1);
            targetEnabled = Enabled(d, IDC_OPTION_2);
            // The effect group starts at IDC_OPTION_3 with index 0, so this button is option 1 and
            // IDC_OPTION_5 is option 2.
            effectShown = Checked(d, IDC_OPTION_4);
        }, IDCANCEL);
        EXPECT_EQ(sourceEnabled, c.sourceEnabled);
        EXPECT_EQ(targetEnabled, c.targetEnabled);
        EXPECT_EQ(dialog.m_DurationChoice, c.shown);
        EXPECT_TRUE(effectShown) << "copy effects (1) when nothing is remembered";
    }
    ClipReplaceDialog neither;
    neither.m_SourceDurationAllowed = neither.m_TargetDurationAllowed = 0;
    bool okEnabled = true;
    const ModalRun refused = RunModal(neither, [&](CDialog& d) {
        okEnabled = Enabled(d, IDOK);
        // A disabled button takes no click, so the OK command is sent straight to the dialog. The
        // refusal has to be in the handler as well as in the greyed button.
        d.SendMessage(WM_COMMAND, IDOK);
    }, IDCANCEL);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(refused.result, IDCANCEL) << "no OK on a choice that is not allowed";
    ClipReplaceDialog first;
    // This dialog has no box for saving: the option is stored with a plain OK, which the next
    // dialog then starts from.
    RunModal(first, [](CDialog& d) { ClickButton(d, IDC_OPTION_5); });
    EXPECT_EQ(first.m_EffectOption, 2);
    EXPECT_EQ(Remembered("ClipReplaceDialog", "iEffectOption"), 2);
    ClipReplaceDialog second;
    bool noEffects = false;
    RunModal(second, [&](CDialog& d) { noEffects = Checked(d, IDC_OPTION_5); });
    EXPECT_TRUE(noEffects) << "the second run starts with the first run's choice";
    ClipReplaceDialog preset;
    // Set before the dialog opens, while the store holds 2. The caller's 0 must win, so 0 counts
    // as a real choice and not as nothing chosen.
    preset.m_EffectOption = 0;
    RunModal(preset, nullptr);
    EXPECT_EQ(preset.m_EffectOption, 0) << "a caller's option wins";
    EXPECT_EQ(Remembered("ClipReplaceDialog", "iEffectOption"), 0) << "written on every OK";
}

// A store edited by hand: an index no button stands for gives the default,
// never a choice of -1.
TEST_F(ClipDialogs, RememberedChoicesOutOfRangeGiveTheDefault)
{
    // 9 lies past the last speed mode and -3 before the first effect option, so both ends of the
    // range check are tried.
    Remember("SpeedDialog", "m_VarSpeedMode", 9);
    Remember("ClipReplaceDialog", "iEffectOption", -3);
    ClipSpeedDialog speed;
    bool bothFields = false;
    RunModal(speed, [&](CDialog& d) { bothFields = Checked(d, IDC_SPEED_BOTH_FIELDS); });
    EXPECT_TRUE(bothFields);
    // The repaired value must reach the member and not only the buttons, since the member is what
    // the caller applies.
    EXPECT_EQ(speed.m_VarSpeedMode, 0);
    ClipReplaceDialog replace;
    RunModal(replace, nullptr);
    EXPECT_EQ(replace.m_EffectOption, 1);

    // Remembered values out of range are held to it.
    Remember("SpeedDialog", "m_CurTrimVal", 500);
    ClipSpeedDialog trimmed;
    RunModal(trimmed, nullptr, IDCANCEL);
    // The run was cancelled, so 500 was brought down to the trimmer's end of 100 on loading,
    // before the user could do anything.
    EXPECT_EQ(trimmed.m_CurTrimVal, 100);
    Remember("FadeDialog", "iDefaultFadeInValue", -5000);
    ClipFadeDialog fade;
    fade.LoadDefaults();
    // A negative length is held at zero instead of being turned into a timecode. LoadDefaults does
    // this with no window, so callers that fade without asking get it too.
    EXPECT_STREQ(fade.m_FadeIn, "00:00:00:00");
}

namespace {
// What PickFolder was last asked. It is a plain function that captures nothing, so its input and
// output go through these globals.
std::string g_PickerInitial;
UINT g_PickerFlags = 0;
// The folder the next pick returns; an empty string means the person cancels the picker.
CString g_PickerAnswer;
// Answers in place of the folder browser. It returns 1 with the folder in result, or 0 with result
// emptied, so the dialog must look at the return value before it takes the text.
int PickFolder(CString* result, const char* title, HWND, const char* root, const char* initial, UINT flags)
{
    // Title, root and starting folder are joined with bars, so one expectation covers the three.
    g_PickerInitial = std::string(title) + "|" + root + "|" + initial;
    g_PickerFlags = flags;
    if (g_PickerAnswer.IsEmpty()) {
        result->Empty();
        return 0;
    }
    *result = g_PickerAnswer;
    return 1;
}
}  // namespace

TEST_F(ClipDialogs, RestoreDialogTakesTheChosenFolderAndTheAction)
{
    // The hook is shared by the whole program, so the previous one is put back at the end. Only
    // EXPECTs stand in between; an ASSERT that failed would return early and leave PickFolder
    // installed.
    const FolderPickerHook previous = SetFolderPickerHook(PickFolder);
    ClipRestoreDialog dialog;
    dialog.m_CurrentPath = "D:\\Shoot\\cam1.avi";
    dialog.m_FileName = "cam1.avi";
    dialog.m_RetryDirectory = "D:\\Shoot\\";
    g_PickerAnswer = "E:\\Backup";
    std::string shownFile, shownPath, afterPick;
    RunModal(dialog, [&](CDialog& d) {
        shownFile = TextOf(d, IDC_RESTORE_FILENAME);
        shownPath = TextOf(d, IDC_RESTORE_CURRENT_PATH);
        // Different from the folder the caller set, to show that Browse starts from the text in
        // the edit and not from the member.
        Type(d, IDC_RESTORE_RETRY_DIR, "D:\\Typed\\");
        ClickButton(d, IDC_RESTORE_BROWSE);
        afterPick = TextOf(d, IDC_RESTORE_RETRY_DIR);
        ClickButton(d, IDC_OPTION_3);
    });
    EXPECT_EQ(shownFile, "cam1.avi");
    EXPECT_EQ(shownPath, "D:\\Shoot\\cam1.avi");
    EXPECT_EQ(g_PickerInitial, "Object Directory|\\|D:\\Typed\\") << "the typed folder is where the picker starts";
    EXPECT_EQ(g_PickerFlags, 0x45u);
    // The picker answered without a closing backslash; the dialog adds it, so the retry folder has
    // the same form as the one the caller passed in.
    EXPECT_EQ(afterPick, "E:\\Backup\\");
    EXPECT_STREQ(dialog.m_RetryDirectory, "E:\\Backup\\");
    // The actions count from 0, so the third button gives 2.
    EXPECT_EQ(dialog.m_Action, 2);

    ClipRestoreDialog cancelled;
    cancelled.m_RetryDirectory = "D:\\Shoot\\";
    // The picker is cancelled but the dialog itself ends with OK, so an emptied result copied into
    // the edit would reach the caller.
    g_PickerAnswer.Empty();
    RunModal(cancelled, [&](CDialog& d) { ClickButton(d, IDC_RESTORE_BROWSE); });
    EXPECT_STREQ(cancelled.m_RetryDirectory, "D:\\Shoot\\") << "a cancelled picker changes nothing";
    SetFolderPickerHook(previous);
}

TEST_F(ClipDialogs, RestoreDialogPicksAFolderThroughTheFolderBrowser)
{
    // Brings in the program's own hook, so Browse opens the folder browser as a second modal
    // dialog inside the first.
    InstallFolderPickerHook();
    const fs::path folder = WorkFolder() / "found";
    // The browser is to open on this folder and return it, so it has to exist on disk first.
    fs::create_directories(folder);
    // The dialogs keep paths in the stored form, not the host's, so the folder is converted once
    // and the same text serves as input and as expectation.
    const std::string stored = HostToStoredPath(folder.string());
    ClipRestoreDialog dialog;
    dialog.m_RetryDirectory = stored.c_str();
    std::string title;
    RunModal(dialog, [&](CDialog& d) {
        // The browser opens on the retry folder; the person takes it.
        UiTestHooks::AnswerDialog(UI_IDD_FOLDERBROWSER, IDOK, [&](CDialog& browser) {
            CString text;
            browser.GetDlgItemText(UI_IDC_BROWSE_TITLE, text);
            title = text.GetString();
            browser.SendMessage(WM_COMMAND, IDOK);
        });
        // The click returns only when the browser has closed, which is why its answer is set
        // beforehand.
        ClickButton(d, IDC_RESTORE_BROWSE);
    });
    EXPECT_EQ(title, "Object Directory");
    // The folder went in without a closing backslash and comes back with one, although the person
    // changed nothing.
    EXPECT_EQ(std::string(dialog.m_RetryDirectory), stored + "\\");
}

// ---- Clip information.

namespace {
// Fills a fixed-width text field of the clip. Clearing it first removes an older, longer text, and
// copying at most width - 1 characters leaves a zero at the end.
void SetText(char* field, size_t width, const char* text)
{
    memset(field, 0, width);
    strncpy(field, text, width - 1);
}

// A clip whose values differ enough that a field shown in the wrong place would be noticed. Times
// are in milliseconds, apart from frameDuration.
void MakeClip(CComponent& clip)
{
    SetText(clip.mediaPath, sizeof clip.mediaPath, "D:\\Shoot\\cam1.take2.avi");
    SetText(clip.title, sizeof clip.title, "Interview");
    SetText(clip.note, sizeof clip.note, "wide shot");
    SetText(clip.tapeName, sizeof clip.tapeName, "TAPE7");
    clip.frameDuration = 400000.0;   // 25 fps
    // One hour, so the source starts at 01:00:00:00 and its timecodes cannot be mistaken for the
    // trim times, which count from zero.
    clip.mediaStartTimecode = 3600000.0;
    clip.sourceIn = 0;
    clip.sourceDuration = 60000.0;
    // Two seconds in and four long, so the trim ends at six seconds.
    clip.trimIn = 2000.0;
    clip.duration = 4000.0;
    clip.start = 10000.0;
    clip.stop = 14000.0;
    // Shown as "50.00 %".
    clip.speed = 0.5f;
    clip.width = 720;
    clip.height = 576;
    clip.videoBitDepth = 24;
    clip.audioSampleRate = 48000;
    clip.audioChannels = 2;
    clip.audioBitsPerSample = 16;
    clip.fieldMode = 1;
    clip.aspectX = 16;
    clip.aspectY = 9;
}
}  // namespace

TEST_F(ClipDialogs, ClipInfoShowsTheClip)
{
    CComponent clip;
    MakeClip(clip);
    ClipInfoDialog dialog(nullptr, &clip);
    // One hour, added to the positions on the timeline but not to lengths: the start at 10 s shows
    // as 01:00:10:00, while the duration stays 00:00:04:00.
    dialog.m_TimecodeOffset = 3600000;
    std::map<int, std::string> shown;
    const int ids[] = {IDC_INFO_FILE_NAME, IDC_INFO_FILE_TYPE, IDC_INFO_BITS, IDC_INFO_DIM, IDC_INFO_AUDIO,
                       IDC_INFO_TITLE, IDC_INFO_NOTE, IDC_INFO_TAPE, IDC_INFO_INITIAL_TC, IDC_INFO_FPS,
                       IDC_INFO_SOURCE_IN, IDC_INFO_SOURCE_OUT, IDC_INFO_SOURCE_DURATION, IDC_INFO_SOURCE_FRAMES,
                       IDC_INFO_TRIM_IN, IDC_INFO_TRIM_OUT, IDC_INFO_REL_IN, IDC_INFO_REL_OUT, IDC_INFO_DURATION,
                       IDC_INFO_FRAMES, IDC_INFO_SPEED, IDC_INFO_TL_START, IDC_INFO_TL_STOP, IDC_INFO_TL_DURATION,
                       IDC_INFO_TL_FRAMES, IDC_INFO_INTERLACE, IDC_INFO_AR, IDC_INFO_QUALITY, IDC_INFO_EFFECTS};
    // The texts are gathered while the window is up and compared after it has closed.
    RunModal(dialog, [&](CDialog& d) {
        for (int id : ids)
            shown[id] = TextOf(d, id);
    }, IDCANCEL);
    // Source times add the media's own start: 1 h + 60 s gives the out point 01:01:00:00, and the
    // trim of 2 s gives 01:00:02:00. Frame counts are seconds times 25, so 60 s are 1500 frames
    // and 4 s are 100. The file type comes from the last dot, since the name holds two.
    const std::pair<int, const char*> expected[] = {
        {IDC_INFO_FILE_NAME, "D:\\Shoot\\cam1.take2.avi"}, {IDC_INFO_FILE_TYPE, "AVI"}, {IDC_INFO_BITS, "24"},
        {IDC_INFO_DIM, "720 x 576"}, {IDC_INFO_AUDIO, "48.0 kHz,Channel 2,Bits 16"}, {IDC_INFO_TITLE, "Interview"},
        {IDC_INFO_NOTE, "wide shot"}, {IDC_INFO_TAPE, "TAPE7"}, {IDC_INFO_INITIAL_TC, "01:00:00:00"},
        {IDC_INFO_FPS, "25.00"}, {IDC_INFO_SOURCE_IN, "01:00:00:00"}, {IDC_INFO_SOURCE_OUT, "01:01:00:00"},
        {IDC_INFO_SOURCE_DURATION, "00:01:00:00"}, {IDC_INFO_SOURCE_FRAMES, "1500"}, {IDC_INFO_TRIM_IN, "00:00:02:00"},
        {IDC_INFO_TRIM_OUT, "00:00:06:00"}, {IDC_INFO_REL_IN, "01:00:02:00"}, {IDC_INFO_REL_OUT, "01:00:06:00"},
        {IDC_INFO_DURATION, "00:00:04:00"}, {IDC_INFO_FRAMES, "100"}, {IDC_INFO_SPEED, "50.00 %"},
        {IDC_INFO_TL_START, "01:00:10:00"}, {IDC_INFO_TL_STOP, "01:00:14:00"}, {IDC_INFO_TL_DURATION, "00:00:04:00"},
        {IDC_INFO_TL_FRAMES, "100"}, {IDC_INFO_INTERLACE, "Field1"}, {IDC_INFO_AR, "16/9"}, {IDC_INFO_QUALITY, ""},
        {IDC_INFO_EFFECTS, ""},
    };
    for (const auto& [id, text] : expected)
        EXPECT_EQ(shown[id], text) << "control " << id;
    EXPECT_STREQ(clip.title, "Interview") << "Cancel changes nothing";
}

TEST_F(ClipDialogs, ClipInfoGivesOnlyItsEditsToTheCallersClipOnOk)
{
    CComponent clip;
    MakeClip(clip);
    // The dialog shows negative times as 0. These two check that the displayed figure is not
    // written back over the real one on OK.
    clip.trimIn = -40.0;
    clip.start = -5.0;
    // The field mode and aspect ratio dialogs answer inside.
    std::string arShown, titleAfterSubDialog, interlaceShown;
    // Made before the volume changes, on purpose: a dialog that kept a copy of the whole clip and
    // wrote it all back on OK would undo that change.
    ClipInfoDialog dialog(nullptr, &clip);
    clip.volume = 0.5f;    // an edit made while the dialog is open
    const ModalRun run = RunModal(dialog, [&](CDialog& d) {
        Type(d, IDC_INFO_TITLE, "Retitled");
        // Set before the click, which does not return until the sub-dialog has closed.
        UiTestHooks::AnswerDialogWhen(IDD_CLIP_ASPECT_RATIO, [](CDialog& ar, int* result) {
            Type(ar, IDC_ASPECT_X, "4");
            Type(ar, IDC_ASPECT_Y, "0");
            ClickButton(ar, IDOK);
            *result = ar.ModalResult();
            return true;
        });
        ClickButton(d, IDC_INFO_ASPECT);
        // Read as soon as the sub-dialog has closed, so the shown ratio must be refreshed at once
        // and not on OK.
        arShown = TextOf(d, IDC_INFO_AR);
        titleAfterSubDialog = TextOf(d, IDC_INFO_TITLE);
        UiTestHooks::AnswerDialogWhen(IDD_CLIP_FIELD_MODE, [](CDialog& fm, int* result) {
            ClickButton(fm, IDC_OPTION_1);
            ClickButton(fm, IDOK);
            *result = fm.ModalResult();
            return true;
        });
        ClickButton(d, IDC_INFO_FIELD_MODE);
        interlaceShown = TextOf(d, IDC_INFO_INTERLACE);
        // Longer than the note field. OK must cut it to 199 characters and a closing zero and
        // leave the fields behind it alone.
        Type(d, IDC_INFO_NOTE, std::string(300, 'n').c_str());
    });
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(arShown, "--") << "4 and 0 give no ratio";
    EXPECT_EQ(titleAfterSubDialog, "Retitled") << "typed text survives a sub-dialog";
    EXPECT_EQ(interlaceShown, "Progr.");
    EXPECT_STREQ(clip.title, "Retitled");
    EXPECT_EQ(std::string(clip.note), std::string(199, 'n')) << "cut to the field";
    // One zero makes the ratio meaningless, so the 4 is dropped as well and the clip holds 0 and
    // 0.
    EXPECT_EQ(clip.aspectX, 0);
    EXPECT_EQ(clip.aspectY, 0);
    // EXPECT_EQ takes its arguments by reference, which cannot bind to a member of a packed
    // struct, so the value is copied first.
    const int32_t fieldMode = clip.fieldMode;
    EXPECT_EQ(fieldMode, 0);
    const double trimIn = clip.trimIn, start = clip.start;   // packed: copied out
    EXPECT_EQ(trimIn, -40.0) << "a negative trim in shows as 0 but is kept";
    EXPECT_EQ(start, -5.0);
    EXPECT_FLOAT_EQ(clip.volume, 0.5f) << "OK writes only what the dialog edits";

    // A long title is cut to its field between characters, not inside one.
    std::string accents = "x";
    // Each turn adds one two-byte character. The single "x" in front puts the characters at odd
    // offsets, so a cut at 126 bytes falls inside one. The whole characters that fit make 1 + 62 x
    // 2 = 125 bytes.
    for (int i = 0; i < 100; ++i)
        accents += "\xC3\xA8";
    ClipInfoDialog retitled(nullptr, &clip);
    RunModal(retitled, [&](CDialog& d) { Type(d, IDC_INFO_TITLE, accents.c_str()); });
    EXPECT_EQ(std::string(clip.title), accents.substr(0, 125)) << "126 bytes would split the last one";
}

TEST_F(ClipDialogs, ClipInfoOfALiveClipAndTheFolderOfAFile)
{
    CComponent live;
    MakeClip(live);
    live.live = 1;
    // Inputs count from 0 here and from 1 in the name shown, hence "LIVE CLIP 2".
    live.liveInput = 1;
    live.frameDuration = 0;   // the default rate then
    const fs::path work = WorkFolder();
    const fs::path record = work / "opened.txt";
    // A small script that writes the path it is given into a file, so the test can read which
    // folder would have been opened without starting a file manager.
    const fs::path opener = work / "opener.sh";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\necho \"$1\" > '" << record.string() << "'\n";
    }
    // Without the execute right the script could not be started.
    fs::permissions(opener, fs::perms::owner_all);
    SetShellOpenerForTests(opener.c_str());
    // A record left by an earlier run would make the live clip seem to have opened something.
    fs::remove(record);

    ClipInfoDialog liveDialog(nullptr, &live);
    std::string name, fps;
    RunModal(liveDialog, [&](CDialog& d) {
        name = TextOf(d, IDC_INFO_FILE_NAME);
        fps = TextOf(d, IDC_INFO_FPS);
        ClickButton(d, IDC_INFO_EXPLORE);
    }, IDCANCEL);
    EXPECT_EQ(name, "LIVE CLIP 2");
    EXPECT_EQ(fps, "");
    // The opener is a separate process, so its absence can only be judged after a wait. Running
    // out of time is the expected outcome here, so the return value is not looked at.
    ui.PumpUntil([&] { return fs::exists(record); }, 300);
    EXPECT_FALSE(fs::exists(record)) << "a live clip has no file to show";

    const fs::path media = work / "media";
    fs::create_directories(media);
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // dialog looks for its folder.
    std::ofstream(media / "cam1.avi") << "x";
    CComponent file;
    MakeClip(file);
    SetText(file.mediaPath, sizeof file.mediaPath, (media / "cam1.avi").c_str());
    ClipInfoDialog fileDialog(nullptr, &file);
    RunModal(fileDialog, [](CDialog& d) { ClickButton(d, IDC_INFO_EXPLORE); }, IDCANCEL);
    // The shell creates the record before it writes the path, so the wait is for a file with
    // something in it. It is an ASSERT because the lines below read that file.
    ASSERT_TRUE(ui.PumpUntil([&] { return fs::exists(record) && fs::file_size(record) > 0; }, 5000));
    std::ifstream opened(record);
    std::string line;
    std::getline(opened, line);
    EXPECT_EQ(fs::path(line), media) << "the folder that holds the file";
    // Takes the script out again, so later tests do not start it.
    SetShellOpenerForTests(nullptr);
}

// ---- Timeline, movie and go-to dialogs.

TEST_F(ClipDialogs, NewTimelineRefusesANameThatExistsOrLeavesTheFolder)
{
    const fs::path work = WorkFolder() / "tl";
    fs::create_directories(work);
    // The file that "Main" collides with. The name is typed without an extension, so the dialog
    // has to add .Qdt before it looks.
    std::ofstream(work / "Main.Qdt") << "x";
    const CString folder = (work.string() + "/").c_str();

    // In mode 0 the person types the name, in mode 1 the name is read-only, and in mode 2 the
    // duration is.
    struct Case { int mode; const char* name; const char* message; };
    const Case cases[] = {
        {0, "Main", "File already Exist!"},
        {0, "..\\Other", "Please enter a file name without folders (no \\, / or ..)."},
        {0, "", "Please enter a file name without folders (no \\, / or ..)."},
        {0, "Second", ""},
        {1, "Main", ""},   // the name is fixed: its file is this timeline's own
        {2, "Main", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.name);
        NewTimelineDialog dialog(c.mode);
        dialog.m_Folder = folder;
        // Modes 1 and 2 get their name from the caller, and in mode 0 it starts empty and is typed
        // below.
        dialog.m_FileName = c.mode == 0 ? "" : c.name;
        bool nameReadOnly = false, durationReadOnly = false;
        std::string caption;
        const ModalRun run = RunModal(dialog, [&](CDialog& d) {
            if (c.mode == 0)
                Type(d, IDC_TL_FILE_NAME, c.name);
            Type(d, IDC_TL_TITLE, "A title");
            // The styles are read while the window exists, since they belong to the edit control
            // and not to the dialog's members.
            nameReadOnly = (GetWindowLongStyle(d.GetDlgItem(IDC_TL_FILE_NAME)->m_hWnd) & ES_READONLY) != 0;
            durationReadOnly = (GetWindowLongStyle(d.GetDlgItem(IDC_DURATION_TIME)->m_hWnd) & ES_READONLY) != 0;
            CString text;
            d.GetWindowText(text);
            caption = text.GetString();
        });
        EXPECT_EQ(nameReadOnly, c.mode == 1);
        EXPECT_EQ(durationReadOnly, c.mode == 2);
        EXPECT_EQ(caption, c.mode == 2 ? "Timeline Recapture" : "Timeline Edit/Info");
        if (*c.message == 0) {
            EXPECT_EQ(run.result, IDOK);
            EXPECT_TRUE(run.messages.empty());
            EXPECT_STREQ(dialog.m_FileName, c.name);
            EXPECT_STREQ(dialog.m_Title, "A title");
        } else {
            EXPECT_TRUE(run.stayedOpen);
            ASSERT_EQ(run.messages.size(), 1u);
            EXPECT_EQ(run.messages[0], c.message);
        }
    }
    // "Second" was accepted above, yet no such file may appear: making the timeline is left to
    // whoever opened the dialog.
    EXPECT_FALSE(fs::exists(work / "Second.Qdt")) << "the dialog creates nothing";
}

TEST_F(ClipDialogs, NewTimelineStartsWithTheDefaultLengthAndLeavesTheSettingsAlone)
{
    // Set in memory only. The constructor must take the length from here, so the dialog needs no
    // modal run in this test.
    strcpy(g_AppConfig.m_MainConfig.sDefaultTimelineLen, "00:05:00:00");
    const int32_t shift = g_AppConfig.m_MainConfig.iUseShiftToUnlock;
    // Flipped in memory and not saved, so a dialog that loaded the settings again would put the
    // old value back and fail the check below.
    g_AppConfig.m_MainConfig.iUseShiftToUnlock = shift == 0 ? 1 : 0;   // as another page set it
    NewTimelineDialog dialog(0);
    EXPECT_STREQ(dialog.m_StartTime, "00:00:00:00");
    EXPECT_STREQ(dialog.m_Duration, "00:05:00:00") << "the length the program holds";
    EXPECT_EQ(g_AppConfig.m_MainConfig.iUseShiftToUnlock, shift == 0 ? 1 : 0) << "no reload of the settings";
    // The configuration is one object shared by the whole program, so the changes are not left for
    // the tests that follow.
    g_AppConfig.m_MainConfig.iUseShiftToUnlock = shift;
    strcpy(g_AppConfig.m_MainConfig.sDefaultTimelineLen, "00:10:00:00");
}

TEST_F(ClipDialogs, MovieRangeFieldsFollowEachOther)
{
    // The field typed into, the text, and the three fields expected once the focus has moved on.
    struct Case { int edit; const char* typed; const char* start; const char* stop; const char* duration; };
    // A new start or duration moves the stop; a new stop moves the start and keeps the duration,
    // so 20 s less 5 s gives 15 s. The 99 frames are 3 s and 24 frames, which turns second 10 into
    // 13:24 and the stop into 18:24. A stop at 2 s is less than the 5 s length, so the start stays
    // at 0 and the duration shrinks to 2 s.
    const Case cases[] = {
        {IDC_START_TIME, "00:00:10:00", "00:00:10:00", "00:00:15:00", "00:00:05:00"},
        {IDC_DURATION_TIME, "00:00:05:00", "00:00:10:00", "00:00:15:00", "00:00:05:00"},
        {IDC_STOP_TIME, "00:00:20:00", "00:00:15:00", "00:00:20:00", "00:00:05:00"},
        {IDC_START_TIME, "00:00:10:99", "00:00:13:24", "00:00:18:24", "00:00:05:00"},   // frames carry over
        // A stop before the duration's length keeps the start at 0.
        {IDC_STOP_TIME, "00:00:02:00", "00:00:00:00", "00:00:02:00", "00:00:02:00"},
        // 25 hours is refused: the fields stay as they were.
        {IDC_START_TIME, "25:00:00:00", "00:00:10:00", "00:00:00:00", "00:00:05:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MovieEditDialog dialog;
        dialog.m_Start = "00:00:10:00";
        dialog.m_Duration = "00:00:05:00";
        // Deliberately not start plus duration, so a stop of 00:00:15:00 proves that it was worked
        // out, and the refused row can show that nothing was.
        dialog.m_Stop = "00:00:00:00";
        RunModal(dialog, [&](CDialog& d) {
            // Typed into one field, then the focus moves on to the next.
            d.GetDlgItem(c.edit)->SetFocus();
            Type(d, c.edit, c.typed);
            // The fields follow when the edited one loses the focus, so without this step the
            // typed text would not yet have moved the others.
            d.GetDlgItem(IDOK)->SetFocus();
        });
        EXPECT_STREQ(dialog.m_Start, c.start);
        EXPECT_STREQ(dialog.m_Stop, c.stop);
        EXPECT_STREQ(dialog.m_Duration, c.duration);
    }
}

TEST_F(ClipDialogs, GoToInReferenceModeShowsAndReturnsTheTime)
{
    GotoSelTcDialog dialog;
    dialog.m_Mode = 1;
    // Milliseconds: 3600000 + 2 x 60000 + 3 x 1000 + 4 frames x 40.
    dialog.m_Time = 3723160;   // 01:02:03:04 at 25 fps
    std::string caption, shown;
    RunModal(dialog, [&](CDialog& d) {
        CString text;
        d.GetWindowText(text);
        caption = text.GetString();
        shown = TextOf(d, IDC_GOTO_TIMECODE);
        Type(d, IDC_GOTO_TIMECODE, "00:00:01:12");
    });
    EXPECT_EQ(caption, "Set Ref. Time");
    EXPECT_EQ(shown, "01:02:03:04");
    // In this mode the caller gets the time as a number too: 1000 ms for the second and 12 x 40 =
    // 480 for the frames.
    EXPECT_EQ(dialog.m_Time, 1480);
}

namespace {
// The labels, buttons and group titles whose text is wider than the room
// the control gives it, in the font it is drawn with.
std::vector<std::string> TextsThatDoNotFit(CDialog& d)
{
    std::vector<std::string> cut;
    // Walks the dialog's direct children only; the controls looked at here are created straight on
    // it.
    for (HWND h = ::GetWindow(d.m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        CWnd* control = CWnd::FromHandle(h);
        const bool button = dynamic_cast<CButton*>(control) != nullptr;
        // Edits, sliders and the like are passed over, since their contents are not fixed labels.
        if (!button && dynamic_cast<CStatic*>(control) == nullptr)
            continue;
        CString text;
        control->GetWindowText(text);
        if (text.IsEmpty())
            continue;
        // The low four bits of a button's style hold its kind, push button, check box or group
        // box; the other bits are separate flags.
        const UINT kind = GetWindowLongStyle(h) & 0x0F;
        CClientDC dc(control);
        CFont* font = CFont::FromHandle((HFONT)control->SendMessage(WM_GETFONT));
        int room = 0;
        RECT r;
        control->GetClientRect(&r);
        room = r.right;
        // Asked before the general button cases, because this kind needs its own font as well as
        // its own allowance. The room taken off is 15, 16 or 4 pixels by kind, while a plain label
        // gets its full width.
        if (auto* skinned = dynamic_cast<CCustomCheckButton*>(control)) {
            font = &skinned->m_Font;   // the skinned box draws its text in its own font
            room -= 15;
        } else if (button && (kind == BS_GROUPBOX)) {
            room -= 16;
        } else if (button) {
            room -= 4;
        }
        // A fresh device context measures with its default font, so the control's font has to be
        // selected first or the widths would be wrong. The old one goes back before the context is
        // released.
        CFont* old = dc.SelectObject(font);
        const int width = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        if (width > room)
            cut.push_back(std::string(text.GetString()) + " (" + std::to_string(width) + " > " + std::to_string(room) + ")");
    }
    return cut;
}
}  // namespace

// ---- Pictures for a person to look at, in English and Italian.

TEST_F(ClipDialogs, EveryDialogRendersInBothLanguages)
{
    // Captured by reference in the clip info row, so it has to live as long as the table does.
    CComponent clip;
    MakeClip(clip);
    struct Shot { const char* name; std::function<std::unique_ptr<CDialog>()> make; };
    const Shot shots[] = {
        {"speed", [] { return std::make_unique<ClipSpeedDialog>(); }},
        {"fade", [] { return std::make_unique<ClipFadeDialog>(); }},
        {"volume", [] { return std::make_unique<ClipVolumeDialog>(); }},
        {"panning", [] { return std::make_unique<ClipPanningDialog>(); }},
        {"transition", [] { return std::make_unique<ClipTransitionDurDialog>(); }},
        {"replace", [] { return std::make_unique<ClipReplaceDialog>(); }},
        {"restore", [] { return std::make_unique<ClipRestoreDialog>(); }},
        {"mute", [] { return std::make_unique<ClipMuteDialog>(); }},
        {"level-link", [] { return std::make_unique<ClipLevelLinkDialog>(); }},
        {"reverse", [] { return std::make_unique<ClipReverseDialog>(); }},
        {"scale", [] { return std::make_unique<ClipScaleDialog>(); }},
        {"aspect", [] { return std::make_unique<ClipAspectRatioDialog>(); }},
        {"field-mode", [] { return std::make_unique<ClipFieldModeDialog>(); }},
        {"info", [&] { return std::make_unique<ClipInfoDialog>(nullptr, &clip); }},
        {"new-timeline", [] { return std::make_unique<NewTimelineDialog>(0); }},
        {"movie", [] { return std::make_unique<MovieEditDialog>(); }},
        {"goto", [] { return std::make_unique<GotoSelTcDialog>(); }},
        {"dmx-channel", [] { return std::make_unique<DmxSetChDialog>(); }},
        {"dmx-value", [] { return std::make_unique<DmxSetValDialog>(); }},
    };
    for (int language : {UiLanguage_English, UiLanguage_Italian}) {
        // Set before the dialogs are made, so that their templates and captions are loaded in this
        // language.
        UiSetResourceLanguage(language);
        // Texts that the code loads by itself and that do not stand in a template, so the pictures
        // alone would not show one missing from a language.
        for (UINT id : {IDS_TIMELINE_RECAPTURE, IDS_FILE_ALREADY_EXISTS, IDS_WARNING_TITLE, IDS_BAD_TIMELINE_NAME,
                        IDS_FADE_CAPTION_AUDIO, IDS_FADE_CAPTION_VIDEO, IDS_FADE_CAPTION_DMX, IDS_SET_REF_TIME,
                        IDS_OBJECT_DIRECTORY}) {
            CString text;
            EXPECT_TRUE(text.LoadString(id)) << id;
        }
        for (const Shot& s : shots) {
            auto dialog = s.make();
            std::string png;
            std::vector<std::string> cut;
            // Measured and drawn while the dialog is up, then cancelled, so no run stores a
            // default that would change the next picture.
            RunModal(*dialog, [&](CDialog& d) {
                cut = TextsThatDoNotFit(d);
                // Gives names such as clip-dialog-speed.png and clip-dialog-speed-it.png, so the
                // two languages do not overwrite each other.
                png = ui.SavePng(d, std::string("clip-dialog-") + s.name + (language == UiLanguage_Italian ? "-it" : "") +
                                        ".png");
            }, IDCANCEL);
            EXPECT_FALSE(png.empty()) << s.name;
            // One failure for each text, so a single run lists every label that is too wide, with
            // its width and the room it has.
            for (const std::string& text : cut)
                ADD_FAILURE() << s.name << (language == UiLanguage_Italian ? " (it)" : "") << ": " << text;
        }
    }
}
