// Print to tape on the null output's simulated deck, with the real kernel
// playing in real time: a range lands on the tape at the IN point, Cancel
// stops at every stage, and a frozen, hanging or failing deck leaves the
// window usable.

#include "MonitorTestSupport.h"
#include "kernel/DeckControl.h"
#include "kernel/DeviceManager.h"
#include "kernel/MultiGraphManager.h"
#include "model/AppConfig.h"
#include "model/Component.h"
#include "model/Track.h"
#include "monitor/DevConfTapeDialog.h"
#include "monitor/PrintToTapeDialog.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "plugins/devices/Null/NullDeck.h"
#include "res/MonitorIds.h"
#include "res/Resources.h"
#include "tests/kernel/KernelTestSupport.h"
#include "tests/kernel/NumberedSource.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Drives the print-to-tape dialog, with a real kernel, against the deck simulated inside the null
// plugin. A test first sets capabilities, properties or faults through Deck, then opens the dialog
// with Run, whose callback clicks buttons and waits on the link's printState; afterwards it reads
// the plugin's frame log and call counters. The deck state lives in the plugin library and the
// kernel, project and configuration are globals, so SetUp and TearDown must install and remove
// them in matching order. A second fixture tests the tape settings dialog alone, with
// pseudo-terminals standing as serial ports. Times are milliseconds, 40 to a frame.
constexpr int64_t kFrameMs = 40;
constexpr int64_t kTapeIn = 10 * 60 * 1000;   // the tape IN point: 00:10:00:00

// Owns the kernel and the device manager through raw pointers freed in TearDown, while the project
// is a plain member that outlives both. The globals point at these objects only between SetUp and
// TearDown.
struct PrintToTape : ::testing::Test {
    UiTestApp ui;
    PluginFolder folder{"print-to-tape", {NULL_PLUGIN}};
    CMainConfig saved;
    CDeviceMode mode;   // 720 x 576 at 25 frames per second
    CProject project;
    AppPlayKernel* kernel = nullptr;
    CTimeline* timeline = nullptr;
    void* plugin = nullptr;

    // The order matters: the source factory and the device manager exist before the kernel, the
    // project holds its device mode before Init, and the plugin handle is taken last, when the
    // library is already loaded.
    void SetUp() override
    {
        RegisterProgramResources();
        UiSetResourceLanguage(UiLanguage_English);
        saved = g_AppConfig.m_MainConfig;
        // This is a reference to the global configuration, so the assignments below take effect at
        // once; TearDown puts back the copy taken in saved.
        auto& config = g_AppConfig.m_MainConfig;
        config.iPlayMovieRange = 0;
        config.iStopPlayerOnFrameLost = 0;
        config.iTCOverlay = 0;
        config.iUseMultiThreadMixer = 0;
        const std::string media = folder.MixDevices() + "/../tape.media";
        std::ofstream(media) << "media";
        // The factory ignores its argument and gives a new NumberedSource for each request.
        MultiGraphManager::SetSourceFactory([](int) { return new NumberedSource; });
        g_pDeviceManager = new DeviceManager;
        g_pDeviceManager->Initialize();
        kernel = new AppPlayKernel;
        g_pPlayKernel = kernel;
        g_pProject = &project;
        std::snprintf(mode.deviceName, sizeof mode.deviceName, "Null Output");
        *project.GetDeviceMode(0) = mode;

        timeline = AddTimelineOfTracks(project, {TRACK_VIDEO});
        // 20000 ms is 500 frames, so the printed range of 3000 to 4000 lies well inside the
        // timeline and its single clip.
        timeline->length = 20000;
        auto* clip = new CComponent;
        clip->type = COMPONENT_VIDEO;
        clip->start = 0;
        clip->stop = clip->duration = 20000;
        clip->speed = 1.0f;
        clip->videoStreams = 1;
        clip->sourceDuration = 60000;
        std::snprintf(clip->mediaPath, sizeof clip->mediaPath, "%s", media.c_str());
        timeline->m_Tracks.GetAt(0)->m_Components.Add(clip);
        ASSERT_EQ(kernel->Init(&mode, nullptr, nullptr, nullptr, nullptr), 0);
        kernel->SetTimeline(timeline);
        // RTLD_NOLOAD gives a handle only if the library is already in the process. The switches
        // and counters reached through it therefore belong to the same instance the kernel uses; a
        // null handle means the plugin was never loaded. The call still adds a reference, which
        // TearDown releases.
        plugin = dlopen(folder.LinkOf(NULL_PLUGIN).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(plugin, nullptr);
        Deck(0, 0, 0);
        Deck(4, 0, kTapeIn - 1500);   // the tape stands shortly before the IN point
    }
    // Runs even when an ASSERT in SetUp fails, so the plugin handle may still be null here.
    void TearDown() override
    {
        if (plugin)
            dlclose(plugin);
        // The global is cleared before the delete so that nothing finds a dying kernel through it.
        // The kernel goes before the device manager, the reverse of their creation.
        g_pPlayKernel = nullptr;
        delete kernel;
        delete g_pDeviceManager;
        g_pDeviceManager = nullptr;
        g_pProject = nullptr;
        // The factory is static and would otherwise serve later tests in the same process.
        MultiGraphManager::SetSourceFactory(nullptr);
        g_AppConfig.m_MainConfig = saved;
    }

    // Passes one setting to the simulated deck. As the tests use it, what = 1 goes with a
    // DECK_CAP_ id, 2 with a DECK_PROP_ id, 3 with a NULL_DECK_FAULT_ id, and 4 takes the tape
    // position in milliseconds. It answers -1 when the plugin does not export the function.
    int Deck(int what, int id, int64_t value)
    {
        auto call = reinterpret_cast<int (*)(int, int, int64_t)>(dlsym(plugin, "NullDeck_Switch"));
        return call ? call(what, id, value) : -1;
    }
    // Counts are looked up by operation name. A missing export gives -1, which fails the "at least
    // 1" checks instead of passing as no calls.
    int Calls(const char* operation)
    {
        auto call = reinterpret_cast<int (*)(const char*)>(dlsym(plugin, "NullDeck_CountCalls"));
        return call ? call(operation) : -1;
    }
    // Asks twice: with a null buffer for the number of entries, then with a buffer of that size
    // for the entries themselves. A missing export yields an empty vector.
    std::vector<NullDeckLogEntry> Log()
    {
        auto call = reinterpret_cast<int (*)(NullDeckLogEntry*, int)>(dlsym(plugin, "NullDeck_CopyLog"));
        std::vector<NullDeckLogEntry> log(size_t(call ? call(nullptr, 0) : 0));
        if (call)
            call(log.data(), int(log.size()));
        return log;
    }

    // Runs the dialog on the movie range 3 s..4 s; act drives it while it is up.
    void Run(const std::function<void(PrintToTapeDialog&)>& act)
    {
        UiTestHooks::Reset();
        UiTestHooks::SetUnattended(true);
        PrintToTapeDialog dialog;
        // Both marks at 0 leave no marked range, so the movie range counts: 1000 ms, or 25 frames.
        dialog.m_MarkIn = 0;
        dialog.m_MarkOut = 0;
        dialog.m_MovieIn = 3000;
        dialog.m_MovieOut = 4000;
        // The handler runs inside DoModal below, so the references it captures stay valid. The
        // cast holds because the dialog opened here under this id is the PrintToTapeDialog above.
        UiTestHooks::AnswerDialogWhen(IDD_PRINT_TO_TAPE, [&](CDialog& d, int* result) {
            act(static_cast<PrintToTapeDialog&>(d));
            // A failed ASSERT inside act returns from act alone, so the window is still closed
            // here. It is skipped when the dialog has already closed itself, as it does when the
            // deck cannot be opened.
            if (d.IsWindowVisible())
                ui.Click(d, IDC_PTT_EXIT);
            ui.Pump();
            *result = IDCANCEL;
            return true;
        });
        dialog.DoModal();
    }
    // The timecode typed here is the same moment as kTapeIn, ten minutes or 600000 ms; the two
    // must change together.
    void StartPrint(PrintToTapeDialog& d)
    {
        d.SetDlgItemText(IDC_PTT_IN_TIMECODE, "00:10:00:00");
        ui.Click(d, IDC_PTT_PRINT);
    }
    // Keeps the message loop running while it polls, and answers false on timeout. A cancelled
    // print also returns to TAPE_PRINT_IDLE, so a test that wants a completed print waits for
    // TAPE_PRINT_PRINTING first.
    bool WaitForState(PrintToTapeDialog& d, int state, int ms)
    {
        return ui.PumpUntil([&] { return d.Link()->printState == state; }, ms);
    }
};

// A frame is "within one" of a time when at most one frame lies between them.
void ExpectNear(int64_t actual, int64_t expected, const char* what)
{
    // The limit is inclusive: 3040 passes against 3000, 3041 does not.
    EXPECT_LE(std::llabs(actual - expected), kFrameMs) << what << ": " << actual << " against " << expected;
}

// Compares each entry with the one before it: 3000, 3040, 3080 passes, while a dropped frame
// (3000, 3080) or a repeated one (3000, 3000) fails. A log of one entry or none passes without a
// comparison, so callers check the size first.
void ExpectContiguous(const std::vector<NullDeckLogEntry>& log)
{
    for (size_t i = 1; i < log.size(); ++i)
        ASSERT_EQ(log[i].timelineMs - log[i - 1].timelineMs, kFrameMs) << "frame " << i << " of the recording";
}

TEST_F(PrintToTape, StandbyPrintRecordsTheRangeAtTheInPoint)
{
    Run([&](PrintToTapeDialog& d) {
        StartPrint(d);
        ASSERT_TRUE(WaitForState(d, TAPE_PRINT_PRINTING, 15000)) << "the deck reaches the IN point";
        ASSERT_TRUE(WaitForState(d, TAPE_PRINT_IDLE, 15000)) << "the out point ends the print";
    });
    const auto log = Log();
    // Guards front() and back() against an empty log. The checks below are tighter: a gapless run
    // from at latest 3040 to at least 3960 already needs 24 entries.
    ASSERT_GE(log.size(), 20u);
    ExpectContiguous(log);
    ExpectNear(log.front().timelineMs, 3000, "the first frame recorded");
    ExpectNear(log.front().tapeMs, kTapeIn, "where it lands on the tape");
    ExpectNear(log.back().timelineMs, 4000, "the last frame recorded");
    EXPECT_GE(Calls("RecordStandby"), 1);
    EXPECT_GE(Calls("RecordStart"), 1);
}

TEST_F(PrintToTape, EditPrintCuesPrerollsAndRecordsFromTheInPoint)
{
    // Set before Run, so the dialog finds an editing deck when it opens.
    Deck(1, DECK_CAP_EDITS, 1);
    Run([&](PrintToTapeDialog& d) {
        StartPrint(d);
        ASSERT_TRUE(WaitForState(d, TAPE_PRINT_PRINTING, 15000));
        ASSERT_TRUE(WaitForState(d, TAPE_PRINT_IDLE, 20000));
    });
    const auto log = Log();
    // The timeline starts its lead of eight frames before the IN point, so
    // the deck's input may still show the frames just before the range.
    ASSERT_GE(log.size(), 15u);
    ExpectContiguous(log);
    ExpectNear(log.front().tapeMs, kTapeIn, "the edit starts at the IN point");
    EXPECT_GE(log.front().timelineMs, 3000);
    // A lead of eight frames is 320 ms, so the timeline stands near 3320 when the tape reaches the
    // IN point. The limit of 3400 leaves two frames of slack, and from there to 4000 are the 15
    // frames asked for above.
    EXPECT_LE(log.front().timelineMs, 3000 + 10 * kFrameMs) << "the timeline started its lead before the IN point";
    for (const char* call : {"EditPrepare", "Cue", "EditStart", "EditEnd"})
        EXPECT_GE(Calls(call), 1) << call;
    EXPECT_EQ(Calls("RecordStart"), 0) << "an editing deck records through its edit";
}

TEST_F(PrintToTape, CancelAtEachStageStopsTheDeckAndRecordsNothingMore)
{
    struct Stage {
        const char* name;
        int waitFor;   // the print state to cancel in
    };
    for (const Stage stage : {Stage{"while locating", TAPE_PRINT_LOCATING}, Stage{"while printing", TAPE_PRINT_PRINTING}}) {
        Deck(0, 0, 0);
        // The locating stage starts a full minute before the IN point, so the locate is still
        // under way when Cancel is clicked; 1500 ms lets the printing stage begin soon.
        Deck(4, 0, kTapeIn - (stage.waitFor == TAPE_PRINT_LOCATING ? 60000 : 1500));
        size_t recordedAtCancel = 0;
        Run([&](PrintToTapeDialog& d) {
            StartPrint(d);
            ASSERT_TRUE(WaitForState(d, stage.waitFor, 15000)) << stage.name;
            // Waits for three logged frames so that Cancel falls in the middle of a recording and
            // not at its first moment.
            if (stage.waitFor == TAPE_PRINT_PRINTING)
                ui.PumpUntil([&] { return Log().size() >= 3; }, 8000);
            ui.Click(d, IDC_PTT_CANCEL);
            recordedAtCancel = Log().size();
            // Read straight after the click with no pumping between, so Cancel has to reach idle
            // before its handler returns.
            EXPECT_EQ(d.Link()->printState.load(), TAPE_PRINT_IDLE) << stage.name;
            // A condition that is never true just runs the message loop for the full 1500 ms, time
            // for a late locate answer to arrive.
            ui.PumpUntil([] { return false; }, 1500);
            EXPECT_EQ(d.Link()->printState.load(), TAPE_PRINT_IDLE) << stage.name << ": a late arrival prints nothing";
        });
        // One frame more is allowed, for the one already on its way to the deck when Cancel was
        // clicked.
        EXPECT_LE(Log().size(), recordedAtCancel + 1) << stage.name;
        if (stage.waitFor == TAPE_PRINT_LOCATING)
            EXPECT_EQ(Calls("RecordStart") + Calls("RecordStandby"), 0) << stage.name;
        EXPECT_GE(Calls("SetEditMode"), 1) << stage.name << ": the edit mode is cleared";
        ExpectNear(int64_t(kernel->GetCurrentTime()), 3000, "the timeline waits at the range in");
    }
}

TEST_F(PrintToTape, FrozenTapeEndsTheLocateWithAMessage)
{
    Deck(3, NULL_DECK_FAULT_FREEZE, 1);
    Run([&](PrintToTapeDialog& d) {
        StartPrint(d);
        EXPECT_TRUE(WaitForState(d, TAPE_PRINT_IDLE, 16000)) << "the locate gives up";
        // The state can turn idle before the message box is up, so the box gets a wait of its own.
        ui.PumpUntil([] { return !UiTestHooks::MessageBoxesShown().empty(); }, 2000);
    });
    bool told = false;
    for (const auto& box : UiTestHooks::MessageBoxesShown())
        told = told || box.text.find("did not reach") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_TRUE(Log().empty());
}

TEST_F(PrintToTape, HangingCallIsGivenUpAndTheNextCommandGetsItsOwnAnswer)
{
    Run([&](PrintToTapeDialog& d) {
        // Lets the dialog finish its opening traffic with the deck before the fault is set, so
        // that the hang meets the Play command below.
        ui.PumpUntil([] { return false; }, 300);
        Deck(3, NULL_DECK_FAULT_HANG, 4500);
        const int stopsBefore = Calls("Stop");
        EXPECT_FALSE(d.Link()->Post(TAPE_CMD_PLAY)) << "no answer within the acknowledge wait";
        // The hung call ends later; its late answer must not stand for this one.
        EXPECT_TRUE(d.Link()->Post(TAPE_CMD_STOP));
        // Exactly one more Stop shows that the second Post was answered by its own command; had
        // the late Play answer been taken for it, the true result alone would not tell.
        EXPECT_EQ(Calls("Stop"), stopsBefore + 1);
    });
}

TEST_F(PrintToTape, DeckThatFailsToOpenIsReportedAndTheWindowCloses)
{
    Deck(3, NULL_DECK_FAULT_OPEN, 1);
    // The window may close itself before the test's hand reaches it.
    bool stayedOpen = false;
    // PumpUntil answers true once the window is hidden, so the negation records a window still
    // open after three seconds. Run then skips its Exit click.
    Run([&](PrintToTapeDialog& d) { stayedOpen = !ui.PumpUntil([&] { return !d.IsWindowVisible(); }, 3000); });
    EXPECT_FALSE(stayedOpen);
    ASSERT_FALSE(UiTestHooks::MessageBoxesShown().empty());
    EXPECT_EQ(UiTestHooks::MessageBoxesShown().back().text, "Tape Device ERROR!");
}

TEST_F(PrintToTape, SetupWritesBackOnlyWhatTheDeckSuppliesAndIsOffWhilePrinting)
{
    Deck(2, DECK_PROP_PORT, 0);
    Deck(2, DECK_PROP_BAUD, 0);
    Run([&](PrintToTapeDialog& d) {
        ui.PumpUntil([] { return false; }, 300);
        // Registered before the Setup click because the settings dialog is modal: it opens, is
        // answered and closes inside that click.
        UiTestHooks::AnswerDialogWhen(IDD_DEV_CONF_TAPE, [&](CDialog& settings, int* result) {
            EXPECT_FALSE(::IsWindowEnabled(settings.GetDlgItem(IDC_TAPE_COM_PORT)->m_hWnd));
            settings.SetDlgItemText(IDC_TAPE_VIDEO_DELAY, "3");
            ui.Click(settings, IDOK);
            *result = settings.ModalResult();
            return true;
        });
        ui.Click(d, IDC_PTT_SETUP);
        EXPECT_TRUE(d.Link()->DeviceRunning()) << "the threads run again after Setup";
        // The new delay shows up in the link some time after Setup returns, so it is polled and
        // not read once.
        EXPECT_TRUE(ui.PumpUntil([&] { return d.Link()->videoDelayFrames == 3; }, 2000)) << "the deck took the delay";

        StartPrint(d);
        ASSERT_TRUE(WaitForState(d, TAPE_PRINT_PRINTING, 15000));
        // Counted before and after the click, since the first Setup has already raised the
        // counter.
        const int settingsBefore = Calls("BeginSettings");
        ui.Click(d, IDC_PTT_SETUP);
        EXPECT_EQ(Calls("BeginSettings"), settingsBefore) << "Setup is off while printing";
        ui.Click(d, IDC_PTT_CANCEL);
    });
    EXPECT_EQ(Calls("ApplySettings"), 1);
    EXPECT_EQ(Calls("SetProperty"), 7) << "port and baud rate are not the deck's";
}

TEST_F(PrintToTape, WithoutAProjectThereIsNoTapeControl)
{
    // Cleared after SetUp, so the kernel is running and the missing project is the one difference
    // from the other tests.
    g_pProject = nullptr;
    Run([&](PrintToTapeDialog&) {});
    ASSERT_FALSE(UiTestHooks::MessageBoxesShown().empty());
    EXPECT_NE(UiTestHooks::MessageBoxesShown().front().text.find("No Tape Control"), std::string::npos);
}

}  // namespace

namespace {

// Gives the settings dialog three serial ports made from pseudo-terminals. The master ends stay
// open for the whole test because their slave names are valid only as long as they are.
struct TapeSettings : ::testing::Test {
    UiTestApp ui;
    std::vector<int> masters;
    void SetUp() override
    {
        RegisterProgramResources();
        UiSetResourceLanguage(UiLanguage_English);
        std::string list;
        for (int i = 0; i < 3; ++i) {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            grantpt(master);
            unlockpt(master);
            masters.push_back(master);
            // ptsname returns a buffer that the next call may overwrite, so the name is copied
            // into a string at once. The names are joined by colons, with none before the first.
            list += (list.empty() ? "" : ":") + std::string(ptsname(master));
        }
        setenv("TESSARO_SERIAL_PORTS", list.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("TESSARO_SERIAL_PORTS");
        for (int m : masters)
            close(m);
    }
    // Runs the dialog; act gives the input, then "Ok" is pressed. Answers
    // whether it closed, with the boxes shown.
    bool Run(DevConfTapeDialog& dialog, const std::function<void(CDialog&)>& act)
    {
        UiTestHooks::Reset();
        UiTestHooks::SetUnattended(true);
        bool closed = false;
        UiTestHooks::AnswerDialogWhen(IDD_DEV_CONF_TAPE, [&](CDialog& d, int* result) {
            act(d);
            ui.Click(d, IDOK);
            // A dialog that refuses its input stays visible after OK. The handler then answers
            // IDCANCEL so that DoModal still returns.
            closed = !d.IsWindowVisible();
            *result = closed ? d.ModalResult() : IDCANCEL;
            return true;
        });
        dialog.DoModal();
        return closed;
    }
    static std::string Text(CDialog& d, int id)
    {
        CString text;
        d.GetDlgItemText(id, text);
        return text.GetString();
    }
};

// Turns on all the fields and picks COM2 and edit mode 1. Delays and preroll are left as the
// dialog's constructor set them, which is where the 8, 5 and 100 expected below come from.
void FullDeck(DevConfTapeDialog& dialog)
{
    dialog.m_HasComPort = dialog.m_HasBaudRate = dialog.m_HasVideoDelay = 1;
    dialog.m_HasCommandDelay = dialog.m_HasPreroll = dialog.m_HasInsert = 1;
    dialog.m_ComPort = 2;
    dialog.m_EditMode = 1;
}

TEST_F(TapeSettings, ABusyConfiguredPortStaysListedAndOkKeepsIt)
{
    // A share mode of 0 opens the port exclusively, and the handle is held until the dialog has
    // closed, so COM2 is busy while the list is filled.
    HANDLE held = CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    DevConfTapeDialog dialog;
        FullDeck(dialog);
    std::vector<std::string> listed;
    ASSERT_TRUE(Run(dialog, [&](CDialog& d) {
        auto* list = static_cast<CComboBox*>(d.GetDlgItem(IDC_TAPE_COM_PORT));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString text;
            list->GetLBText(i, text);
            listed.push_back(text.GetString());
        }
    }));
    CloseHandle(held);
    EXPECT_EQ(listed, (std::vector<std::string>{"COM1", "COM2", "COM3"}));
    EXPECT_EQ(dialog.m_ComPort, 2) << "OK writes the port shown";
}

TEST_F(TapeSettings, TextThatIsNoNumberIsRefusedAndNothingChanges)
{
    const int fields[] = {IDC_TAPE_VIDEO_DELAY, IDC_TAPE_COMMAND_DELAY, IDC_TAPE_PREROLL};
    for (int field : fields) {
        // A fresh dialog for each field, so that the refusal is caused by that field alone.
        DevConfTapeDialog dialog;
        FullDeck(dialog);
        const bool closed = Run(dialog, [&](CDialog& d) { d.SetDlgItemText(field, "abc"); });
        EXPECT_FALSE(closed) << field;
        EXPECT_FALSE(UiTestHooks::MessageBoxesShown().empty()) << field;
        EXPECT_EQ(dialog.m_VideoDelay, 8);
        EXPECT_EQ(dialog.m_CommandDelay, 5);
        EXPECT_EQ(dialog.m_Preroll, 100);
    }
    DevConfTapeDialog dialog;
        FullDeck(dialog);
    EXPECT_FALSE(Run(dialog, [&](CDialog& d) { d.SetDlgItemText(IDC_TAPE_VIDEO_DELAY, "1000"); })) << "out of range";
}

TEST_F(TapeSettings, EscapeLoadsTheDefaultsAndADeckWithoutInsertShowsOnlyTheVideoDelay)
{
    DevConfTapeDialog full;
    FullDeck(full);
    std::string delay, preroll;
    ASSERT_TRUE(Run(full, [&](CDialog& d) {
        // Sends the command that the Esc key produces in a dialog.
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_TRUE(d.IsWindowVisible()) << "Esc does not close";
        delay = Text(d, IDC_TAPE_VIDEO_DELAY);
        preroll = Text(d, IDC_TAPE_PREROLL);
    }));
    EXPECT_EQ(delay, "17");
    EXPECT_EQ(preroll, "250");
    // FullDeck had set the mode to 1, so 0 can only come from the defaults loaded by Esc and then
    // written by OK.
    EXPECT_EQ(full.m_EditMode, 0) << "the defaults assemble";
    EXPECT_EQ(full.m_VideoDelay, 17);

    DevConfTapeDialog plain;
    FullDeck(plain);
    // The other five flags stay at 1, so the hidden controls follow from the missing insert alone.
    plain.m_HasInsert = 0;
    std::vector<bool> shown;
    ASSERT_TRUE(Run(plain, [&](CDialog& d) {
        for (int id : {IDC_TAPE_VIDEO_DELAY, IDC_TAPE_PREROLL, IDC_TAPE_COMMAND_DELAY, IDC_TAPE_COM_PORT, IDC_TAPE_INSERT})
            shown.push_back(d.GetDlgItem(id)->IsWindowVisible());
        ui.SavePng(d, "tape-settings-without-insert.png");
    }));
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false, false, false}));
}

}  // namespace
