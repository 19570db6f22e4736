// Prints "minutes M cuts K rss_start_mb A rss_end_mb B rss_growth_mb_per_hour G lost L":
// the program, in this process on the offscreen platform, opens a copy of the
// demo project on the null output in real time, plays it with the loop
// switched on and cuts to another angle once a second for the given seconds
// (default 600). A is the resident memory once it plays, B at the end, G the
// growth per hour over the last two thirds of the run (the slope of a line
// fitted through one sample a second, so a single trim or burst does not
// decide it). Then it waits past the
// autosave's bound and reads the project back from disk: L is the cuts still
// standing on the program's timeline that the file does not hold.
//
// usage: AppSoakBench [seconds] [demo project file]
#include "app/AutoSave.h"
#include "app/ChildFrames.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"
#include "res/Resources.h"
#include "res/TimelineToolIds.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinePanels.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double RssMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

// A copy of the demo project (its folder; the media stay where they are) on the null output.
std::string CopyDemo(const std::string& demoFile, const std::string& work)
{
    const fs::path source = fs::path(demoFile).parent_path();
    const fs::path target = fs::path(work) / "copy" / source.filename();
    fs::remove_all(fs::path(work) / "copy");
    fs::create_directories(target.parent_path());
    fs::copy(source, target, fs::copy_options::recursive);
    const std::string file = (target / fs::path(demoFile).filename()).string();
    CProject project;
    if (project.LoadProject(HostToStoredPath(file).c_str(), 1) != 0)
        return "";
    SetRecordText(project.m_DeviceModes[0].deviceName, sizeof project.m_DeviceModes[0].deviceName, "Null Output");
    char path[MAX_PATH] = {};
    if (project.GetProjectFilePath(path) != 0 || project.SaveProject(path, 0) != 0)
        return "";
    return file;
}

CTimelineView* EditorView()
{
    CTimelinesView* tabs = g_pTimelineFrame ? g_pTimelineFrame->GetTimelinesView() : nullptr;
    TimelineDialog* dialog = tabs ? tabs->GetActiveDialog() : nullptr;
    return dialog ? dialog->GetView() : nullptr;
}

// Whether the on-air piece of camera track `track` starts at `ms`.
bool CutStands(const CTimeline& timeline, int track, double ms)
{
    const CTrack* t = timeline.m_Tracks.GetAt(track);
    for (int32_t i = 0; t && i < t->m_Components.GetCount(); ++i) {
        const CComponent* c = t->m_Components.GetAt(i);
        if (c->videoDisabled == 0 && std::fabs(c->start - ms) < 1)
            return true;
    }
    return false;
}

struct Cut {
    int angle;
    double ms;
};

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string demo = argc > 2 ? argv[2]
                                      : std::string(data ? data : std::string(std::getenv("HOME")) + "/.local/share")
                                            + "/tessaro/demo/Demo/Demo.mul";
    if (seconds <= 0 || !fs::exists(demo)) {
        std::fprintf(stderr, "usage: %s [seconds] [demo project file]; no demo at %s (scripts/run makes it)\n", argv[0],
                     demo.c_str());
        return 2;
    }
    // A room of its own: registry, lock and program folder, whatever runs beside it.
    const std::string work = (fs::temp_directory_path() / ("tessaro-soak-" + std::to_string(getpid()))).string();
    for (const char* folder : {"/config", "/data", "/run"})
        fs::create_directories(work + folder);
    fs::permissions(work + "/run", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (work + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (work + "/run").c_str(), 1);
    setenv("TESSARO_PROGRAM_DIR", PROGRAM_DIR, 1);
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    const std::string file = CopyDemo(demo, work);
    if (file.empty()) {
        std::fprintf(stderr, "the demo project could not be copied\n");
        return 1;
    }

    std::vector<Cut> cuts;
    double rssStart = 0, rssEnd = 0;
    std::vector<std::pair<double, double>> samples;   // seconds, MB
    int lost = 0;
    {
        UiTestApp ui;
        RegisterProgramResources();
        CTessaroApp app;
        static std::string line;
        line = HostToStoredPath(file);
        app.m_lpCmdLine = line.c_str();
        app.SetRegistryKey("Tessaro");
        if (!app.InitInstance() || !EditorView() || !g_pTimelineTool || !g_pPlayKernel) {
            std::fprintf(stderr, "the program did not start on %s\n", file.c_str());
            return 1;
        }
        ui.Pump(2000);
        CTimelineView* view = EditorView();
        g_pTimelineTool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TT_LOOP, BN_CLICKED), 0);
        g_pTimelineTool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TT_PLAY, BN_CLICKED), 0);
        using clock = std::chrono::steady_clock;
        auto pumpFor = [&](double ms) {
            const auto until = clock::now() + std::chrono::microseconds(int64_t(ms * 1000));
            while (clock::now() < until)
                ui.Pump(10);
        };
        pumpFor(5000);
        rssStart = RssMb();
        const int angles = g_pProject->CountVideoTracks(0);
        for (int second = 0; second < seconds; ++second) {
            const int angle = 1 + (second + 1) % std::max(angles, 1);
            view->SetFocus();
            const double ms = std::round(g_pPlayKernel->GetCurrentFrame()) * 40.0;
            ui.KeyPress(view->m_hWnd, UINT('0' + angle));
            cuts.push_back({angle, ms});
            pumpFor(1000);
            if (second + 1 >= seconds / 3)
                samples.emplace_back(second, RssMb());
        }
        rssEnd = RssMb();
        pumpFor(kAutoSaveBoundMs + 2000);

        CTimeline own;
        own.id = view->m_Timeline.id;
        g_pProject->GetTimeline(&own);
        CProject reopened;
        const bool read = reopened.LoadProject(line.c_str(), 1) == 0 && reopened.m_Timelines.GetCount() > 0;
        for (const Cut& cut : cuts)
            if (CutStands(own, cut.angle - 1, cut.ms)
                && (!read || !CutStands(*reopened.m_Timelines.GetAt(0), cut.angle - 1, cut.ms)))
                ++lost;
        app.ExitInstance();
    }
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : samples) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = double(samples.size());
    const double spread = n * sxx - sx * sx;
    const double growth = samples.size() > 1 && spread > 0 ? (n * sxy - sx * sy) / spread * 3600.0 : 0;
    std::printf("minutes %.1f cuts %zu rss_start_mb %.0f rss_end_mb %.0f rss_growth_mb_per_hour %.0f lost %d\n",
                seconds / 60.0, cuts.size(), rssStart, rssEnd, growth, lost);
    fs::remove_all(work);
    return 0;
}
