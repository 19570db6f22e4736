// Cutting live, end to end: the demo project on the null output in stepping
// mode, played with Space, cut with the keys 1 to 4 through the window
// layer's input (accelerators, the camera command, the timeline view, the
// live cut); the pictures that reach the output switch angle at the cut
// frame, within the frames the kernel had mixed ahead.

#include "app/AutoSave.h"
#include "app/ChildFrames.h"
#include "app/MainFrm.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/OutputQueue.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/win32/Path.h"
#include "tests/app/AppTestSupport.h"
#include "tests/platform/dshow/TestMedia.h"
#include "tests/timeline/TimelineTestSupport.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/FileDialog.h"
#include "platform/win32/File.h"
#include "res/resource.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdio>
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
// The frames the output may still show from before a cut: those the kernel
// had mixed ahead when the key came, and the one it was mixing.
constexpr int kMixedAhead = QUEUE_RUN_AHEAD + 1;

// Angle n: its left half grey 40n, its right half 16 + 2 x the frame number,
// lossless, with a tone, four seconds at 25 frames per second.
std::string MakeAngle(int angle)
{
    const std::string name = "angle" + std::to_string(angle) + ".mp4";
    return testmedia::Ffmpeg(name, "-f lavfi -i \"nullsrc=s=320x180:r=25,geq=lum='if(lt(X,W/2)," +
                                       std::to_string(40 * angle) +
                                       ",16+2*N)':cb=128:cr=128,scale=1280:720:flags=neighbor\" "
                                       "-f lavfi -i sine=frequency=440:sample_rate=48000 -ac 2 -t 4 "
                                       "-c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p -c:a aac");
}

// The demo project on the angles, played on the null output.
std::string MakeDemoProject()
{
    for (int angle = 1; angle <= 4; ++angle)
        if (!testmedia::Exists(MakeAngle(angle)))
            return "";
    const std::string root = WorkFolder("livecut");
    const std::string command = "'" + std::string(DEMO_TOOL) + "' '" + root + "' '" + testmedia::WorkFolder() + "' 4";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return "";
    std::array<char, 512> line{};
    std::string path = fgets(line.data(), line.size(), out) ? line.data() : "";
    if (pclose(out) != 0)
        return "";
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    CProject project;
    if (project.LoadProject(HostToStoredPath(path).c_str(), 1) != 0)
        return "";
    SetRecordText(project.m_DeviceModes[0].deviceName, sizeof project.m_DeviceModes[0].deviceName, "Null Output");
    char file[MAX_PATH] = {};
    if (project.GetProjectFilePath(file) != 0 || project.SaveProject(file, 0) != 0)
        return "";
    return path;
}

// What one output picture shows: its angle and its frame.
struct Shown {
    int angle = 0;
    int frame = -1;
};

Shown LastOutputPicture()
{
    const fs::path link = fs::path(GetProgramFolderHostPath()) / "MixDevices" / "Device_Null.so";
    void* module = dlopen(link.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return {};
    auto copyLast = reinterpret_cast<int (*)(int, void*, int)>(dlsym(module, "NullDevice_CopyLast"));
    static std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
    const int bytes = copyLast ? copyLast(1, picture.data(), int(picture.size())) : 0;
    dlclose(module);
    if (bytes != int(picture.size()))
        return {};
    // The middle row of the left and the right half (rows run bottom-up; grey: B = G = R).
    const uint8_t* row = picture.data() + size_t(kHeight / 2) * kWidth * 4;
    const double left = row[(kWidth / 4) * 4 + 1] * 219.0 / 255.0 + 16;
    const double right = row[(3 * kWidth / 4) * 4 + 1] * 219.0 / 255.0 + 16;
    return {int(std::lround(left / 40)), int(std::lround((right - 16) / 2))};
}

// Each clip has a binding with an open source.
bool AnglesOpen(const std::vector<int64_t>& clips)
{
    const std::vector<CompPlayerBind> bindings = g_pPlayKernel->CopyBindings();
    for (int64_t id : clips) {
        bool open = false;
        for (const CompPlayerBind& binding : bindings)
            open |= binding.clipId == id && binding.sourceObject != nullptr;
        if (!open)
            return false;
    }
    return true;
}

CTimelineView* EditorView()
{
    CTimelinesView* tabs = g_pTimelineFrame ? g_pTimelineFrame->GetTimelinesView() : nullptr;
    TimelineDialog* dialog = tabs ? tabs->GetActiveDialog() : nullptr;
    return dialog ? dialog->GetView() : nullptr;
}

// The ms where the on-air piece of camera `track` starts at `ms`; -1 for none.
double OnAirPieceStart(const CTimeline& timeline, int track, double ms)
{
    const CTrack* t = timeline.m_Tracks.GetAt(track);
    for (int32_t i = 0; const CComponent* c = t->m_Components.GetAt(i); ++i)
        if (c->videoDisabled == 0 && c->start <= ms + 1 && ms + 1 < c->stop)
            return c->start;
    return -1;
}

}  // namespace

// The program on the demo project, played on the null output.
class LiveCutOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallNullOutput();
        const std::string file = MakeDemoProject();
        ASSERT_FALSE(file.empty()) << "ffmpeg or the demo tool made no project";
        session = std::make_unique<ProgramSession>(file);
        ASSERT_TRUE(session->started);
        session->ui.Pump(500);
    }
    std::unique_ptr<ProgramSession> session;
};

TEST_F(LiveCutOutput, KeysSwitchTheOutputAtTheCutFrame)
{
    ProgramSession& program = *session;
    CMainFrame& frame = *static_cast<CMainFrame*>(program.Frame());
    CTimelineView* view = EditorView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(g_pProject->CountVideoTracks(0), 4);

    // Paused, the output runs on until every angle's source is open and the
    // first angle is on show.
    std::vector<int64_t> angleClips;
    for (int32_t i = 0; const CTrack* track = view->m_Timeline.m_Tracks.GetAt(i); ++i)
        if (track->type == TRACK_VIDEO) {
            const int64_t id = track->m_Components.GetAt(0)->id;   // a packed field, copied out
            angleClips.push_back(id);
        }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < deadline) {
        StepOutput(1);
        program.ui.Pump(10);
        ready = AnglesOpen(angleClips) && LastOutputPicture().angle == 1;
        if (!ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ready) << "the angles' sources did not open";
    view->SetFocus();
    program.ui.KeyPress(view->m_hWnd, VK_SPACE);
    program.ui.Pump();

    // The key and the window that has the focus when it comes: the timeline
    // view takes it itself; from the multicam preview or the VU meters it
    // reaches the application, which sends it to the timeline frame.
    struct Cut {
        int atFrame;
        int angle;
        CWnd* focus;
        int64_t frame = -1;
    };
    std::vector<Cut> cuts = {
        {12, 2, nullptr}, {24, 3, g_pPreviewMulticamFrame}, {36, 4, g_pVUMeterFrame}, {48, 1, nullptr}};
    std::vector<Shown> shown;
    size_t next = 0;
    for (int step = 0; step < 90 && (shown.empty() || shown.back().frame < 62); ++step) {
        ASSERT_EQ(StepOutput(1), 1);
        program.ui.Pump(0);
        shown.push_back(LastOutputPicture());
        ASSERT_GT(shown.back().angle, 0) << "no picture at step " << step;
        if (next < cuts.size() && shown.back().frame >= cuts[next].atFrame) {
            Cut& cut = cuts[next++];
            if (cut.focus) {
                frame.MDIActivate(cut.focus);
                cut.focus->SetFocus();
            } else {
                frame.MDIActivate(g_pTimelineFrame);
                view->SetFocus();
            }
            cut.frame = std::llround(g_pPlayKernel->GetCurrentFrame());
            program.ui.KeyPress(::GetFocus(), static_cast<UINT>('0' + cut.angle));
        }
    }
    ASSERT_EQ(next, cuts.size());
    EXPECT_EQ(g_pProject->GetUndoCount(), 4);

    // Each cut is on the project's timeline at the frame the key came.
    CTimeline cut;
    cut.id = view->m_Timeline.id;
    ASSERT_EQ(g_pProject->GetTimeline(&cut), 0);
    for (const Cut& c : cuts)
        EXPECT_DOUBLE_EQ(OnAirPieceStart(cut, c.angle - 1, c.frame * 40.0), c.frame * 40.0) << "cut to " << c.angle;

    // Before a cut frame the old angle; from it on, after at most the frames
    // mixed ahead, the new one, and never the old one again.
    int previousFrame = shown.front().frame;
    for (size_t i = 0; i < shown.size(); ++i) {
        const Shown& s = shown[i];
        EXPECT_TRUE(s.frame == previousFrame || s.frame == previousFrame + 1)
            << "picture " << s.frame << " after " << previousFrame << ": a frame was skipped or shown twice";
        // The new angle takes up the picture count where the old one left it.
        if (i > 0 && s.angle != shown[i - 1].angle)
            EXPECT_EQ(s.frame, previousFrame + 1) << "switch to angle " << s.angle;
        previousFrame = s.frame;
        int expected = 1, before = 1;
        int64_t from = 0;
        for (const Cut& c : cuts)
            if (c.frame >= 0 && s.frame >= c.frame) {
                before = expected;
                expected = c.angle;
                from = c.frame;
            }
        const bool mixedAhead = s.frame < from + kMixedAhead;
        const bool switched = i > 0 && shown[i - 1].angle == expected;
        if (s.angle != expected)
            EXPECT_TRUE(mixedAhead && s.angle == before && !switched)
                << "frame " << s.frame << " shows angle " << s.angle << ", expected " << expected;
    }
}

namespace {

std::string FileStart(const fs::path& path, size_t bytes)
{
    std::string start(bytes, '\0');
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "";
    start.resize(std::fread(start.data(), 1, bytes, f));
    std::fclose(f);
    return start;
}

}  // namespace

// The frame on show, written where the user names it: a name without an
// extension is a BMP beside the others in the graphics folder; in a folder
// whose name holds ".JPG" it is a JPEG, in that folder.
TEST_F(LiveCutOutput, StillExportWritesTheFrameOnShow)
{
    ProgramSession& program = *session;
    StepOutput(3);
    char stored[MAX_PATH] = {};
    g_pProject->GetGraphicsFolder(stored);
    const fs::path graphics = MapToHostPath(stored);
    fs::create_directories(graphics / "Stills.JPG");
    char before[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof before, before);

    struct Case { std::string typed; fs::path written; std::string magic; };
    const Case cases[] = {
        {"shot", graphics / "SHOT.bmp", "BM"},
        {HostToStoredPath((graphics / "Stills.JPG").string()) + "\\shot", graphics / "Stills.JPG" / "SHOT.jpg",
         "\xFF\xD8"},
        // A folder that is not there: the user is told, nothing is written.
        {HostToStoredPath((graphics / "Missing").string()) + "\\shot", graphics / "Missing", ""},
    };
    for (const Case& c : cases) {
        std::string caption, proposed;
        UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [&, typed = false](CDialog& d, int* result) mutable {
            if (!typed) {
                CString text;
                d.GetWindowText(text);
                caption = text.GetString();
                proposed = static_cast<CFileDialog&>(d).m_ofn.lpstrFile;
                static_cast<CFileDialog&>(d).SetFileNameText(c.typed.c_str());
                d.SendMessage(WM_COMMAND, IDOK);
                typed = true;
            }
            if (d.IsWindowVisible())
                return false;
            *result = d.ModalResult();
            return true;
        });
        // The grab takes the next picture mixed: the output runs on meanwhile.
        std::atomic<bool> exporting{true};
        std::thread output([&] {
            while (exporting) {
                StepOutput(1);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        program.Frame()->SendMessage(WM_COMMAND, ID_STILL_EXPORT_JPG);
        exporting = false;
        output.join();
        EXPECT_EQ(caption, "Export to Image File");
        EXPECT_EQ(proposed.rfind("IMG_", 0), 0u) << proposed;
        EXPECT_EQ(proposed.size(), std::string("IMG_20261226_193000.jpg").size()) << proposed;
        const auto shown = UiTestHooks::MessageBoxesShown();
        if (c.magic.empty()) {
            EXPECT_FALSE(fs::exists(c.written));
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.rfind("The image could not be written:\n", 0), 0u) << shown[0].text;
        } else {
            EXPECT_EQ(FileStart(c.written, c.magic.size()), c.magic) << c.written;
            EXPECT_TRUE(shown.empty());
        }
    }
    char after[MAX_PATH] = {};
    ::GetCurrentDirectoryA(sizeof after, after);
    EXPECT_STREQ(after, before);
}

// A session killed at any moment keeps every cut older than the autosave's
// bound: the program runs in a process of its own (this test program again,
// in the child test below), cuts while it plays, plays on past the bound and
// is killed with SIGKILL; the project it leaves opens with every cut.
namespace {

const char kChildProgress[] = "TESSARO_AUTOSAVE_CHILD";
const char kChildProject[] = "TESSARO_AUTOSAVE_PROJECT";

struct LoggedCut {
    int angle = 0;
    int64_t frame = 0;
};

std::vector<LoggedCut> ReadCuts(const std::string& progress, bool* done)
{
    std::vector<LoggedCut> cuts;
    *done = false;
    FILE* in = std::fopen(progress.c_str(), "r");
    if (!in)
        return cuts;
    char line[64];
    while (std::fgets(line, sizeof line, in)) {
        LoggedCut cut;
        long long frame = 0;
        if (std::sscanf(line, "cut %d %lld", &cut.angle, &frame) == 2) {
            cut.frame = frame;
            cuts.push_back(cut);
        } else if (std::string(line).rfind("done", 0) == 0) {
            *done = true;
        }
    }
    std::fclose(in);
    return cuts;
}

}  // namespace

TEST(AutoSave, ChildSession)
{
    const char* progress = std::getenv(kChildProgress);
    const char* project = std::getenv(kChildProject);
    if (!progress || !project)
        GTEST_SKIP() << "run by KilledSessionKeepsEveryCutOlderThanTheBound";
    InstallNullOutput();
    ProgramSession program(project);
    ASSERT_TRUE(program.started);
    CTimelineView* view = EditorView();
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 200 && LastOutputPicture().angle != 1; ++i) {
        StepOutput(1);
        program.ui.Pump(10);
    }
    view->SetFocus();
    program.ui.KeyPress(view->m_hWnd, VK_SPACE);
    program.ui.Pump();
    // The keys cut only while it plays: a slow machine may take a while to start.
    for (int i = 0; i < 500 && g_pPlayKernel->GetState() != KERNEL_PLAYING; ++i) {
        StepOutput(1);
        program.ui.Pump(10);
    }
    ASSERT_EQ(g_pPlayKernel->GetState(), KERNEL_PLAYING);
    FILE* out = std::fopen(progress, "w");
    ASSERT_NE(out, nullptr);
    // A cut every 10 frames while it plays, each noted the moment it is made.
    for (int cut = 0; cut < 8; ++cut) {
        StepOutput(10);
        program.ui.Pump(50);
        const int angle = 2 + cut % 3;
        view->SetFocus();
        const int64_t frame = std::llround(g_pPlayKernel->GetCurrentFrame());
        program.ui.KeyPress(::GetFocus(), static_cast<UINT>('0' + angle));
        program.ui.Pump(0);
        std::fprintf(out, "cut %d %lld\n", angle, static_cast<long long>(frame));
        std::fflush(out);
    }
    std::fprintf(out, "done\n");
    std::fclose(out);
    for (;;) {   // plays on until it is killed
        StepOutput(1);
        program.ui.Pump(40);
    }
}

TEST(AutoSave, KilledSessionKeepsEveryCutOlderThanTheBound)
{
    const std::string file = MakeDemoProject();
    ASSERT_FALSE(file.empty()) << "ffmpeg or the demo tool made no project";
    const std::string progress = WorkFolder("autosave-kill") + "/progress.txt";
    const std::string progressEnv = std::string(kChildProgress) + "=" + progress;
    const std::string projectEnv = std::string(kChildProject) + "=" + file;
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(const_cast<char*>(progressEnv.c_str()));
    environment.push_back(const_cast<char*>(projectEnv.c_str()));
    environment.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char filter[] = "--gtest_filter=AutoSave.ChildSession";
    char* argv[] = {self, filter, nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environment.data()), 0);

    bool done = false;
    std::vector<LoggedCut> cuts;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        cuts = ReadCuts(progress, &done);
    }
    // Past the bound after the last cut, the session dies without a word.
    if (done)
        std::this_thread::sleep_for(std::chrono::milliseconds(kAutoSaveBoundMs + 1000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(done) << "the session made no cuts";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the session ended by itself";
    ASSERT_EQ(cuts.size(), 8u);

    CProject reopened;
    ASSERT_EQ(reopened.LoadProject(HostToStoredPath(file).c_str(), 1), 0);
    ASSERT_EQ(reopened.m_Timelines.GetCount(), 1);
    const CTimeline& timeline = *reopened.m_Timelines.GetAt(0);
    for (const LoggedCut& cut : cuts)
        EXPECT_DOUBLE_EQ(OnAirPieceStart(timeline, cut.angle - 1, cut.frame * 40.0), cut.frame * 40.0)
            << "cut to " << cut.angle << " at frame " << cut.frame;
}
