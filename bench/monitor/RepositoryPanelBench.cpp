// Starts the program headless, hands the repository panel a repository of
// 2,000 clips over four media files with an empty thumbnail cache, and
// measures the first paint of the tiles and every step of scrolling
// through them, while the thumbnail server builds in the background.
// Prints: clips N first_paint_ms F scroll_ms_p99 S

#include "app/TessaroApp.h"
#include "bench/timeline/HeadlessProgram.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "monitor/RepositoryPanel.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"
#include "res/Resources.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Measures how quickly the repository panel paints and scrolls inside the running program. The
// media files and a saved project with one empty track are made first, because the program opens
// that project from its command line. The clips are not in the saved file: main adds them to the
// live project once the program is up, then shows the panel, times one reload and a series of
// scroll steps, and shuts down. The exit code is 0 only if the measurement was made.
constexpr int kClips = 2000;
constexpr int kMedia = 4;

// Four short camera files; a file ffmpeg could not make leaves its clips offline.
std::vector<std::string> MakeMedia(const fs::path& folder)
{
    fs::create_directories(folder);
    std::vector<std::string> paths;
    const char* colours[kMedia] = {"red", "green", "blue", "yellow"};
    for (int i = 0; i < kMedia; ++i) {
        const fs::path file = folder / ("angle" + std::to_string(i + 1) + ".mp4");
        // Ten seconds at 25 frames a second, which matches the sourceDuration of 10000 given to
        // the clips. The single quotes keep a path with spaces as one shell word.
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=" +
                                    std::string(colours[i]) + ":s=640x360:r=25:d=10 -c:v libx264 -preset ultrafast " +
                                    "-pix_fmt yuv420p '" + file.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "could not make %s\n", file.c_str());
        // Added even when ffmpeg failed, so the list keeps kMedia entries and media[i % kMedia]
        // stays in range.
        paths.push_back(HostToStoredPath(file.string()));
    }
    return paths;
}

std::string WriteProject(const fs::path& root)
{
    CProject project;
    // The only place root reaches the project, so it comes before the file path is asked for.
    SetBenchProjectHeader(project, root);
    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, "Bench");
    timeline->length = 60000;
    auto* track = new CTrack;
    track->type = TRACK_VIDEO;
    timeline->m_Tracks.Add(track);
    project.AddTimeline(timeline);
    char path[MAX_PATH] = {};
    project.GetProjectFilePath(path);
    project.SaveProject(path, 0);
    return MapToHostPath(path);
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main()
{
    const fs::path work = PrepareHeadlessWork("tessaro-repository");
    const std::vector<std::string> media = MakeMedia(work / "media");
    const std::string file = WriteProject(work / "project");
    // Stays 1 if the program does not start or no panel is active.
    int result = 1;
    {
        // This inner scope destroys the program object and then the test UI before the work folder
        // is removed.
        UiTestApp ui;
        RegisterProgramResources();
        CTessaroApp app;
        // Static because the program keeps a bare pointer to the text; a plain local would be
        // destroyed before app, which is declared earlier.
        static std::string line;
        line = file;
        app.m_lpCmdLine = line.c_str();
        if (app.InitInstance()) {
            // Lets start-up messages run now, so they don't fall into the first paint.
            ui.Pump(500);
            {
                auto* repository = new CRepository;
                SetRecordText(repository->name, sizeof repository->name, "Bench");
                for (int i = 0; i < kClips; ++i) {
                    auto* clip = new CComponent;
                    clip->type = COMPONENT_VIDEO;
                    // Each group of four clips starts 40 ms later than the last, wrapping after
                    // 200 groups: clip 799 starts at 7960 and ends at 9960, still inside the file,
                    // and clip 800 starts at 0 again. The 2,000 clips thus show 800 different
                    // pairs of file and start.
                    clip->trimIn = (i / kMedia % 200) * 40.0;
                    clip->duration = 2000;
                    clip->stop = 2000;
                    clip->sourceDuration = 10000;
                    clip->frameDuration = 400000;
                    clip->speed = 1.0f;
                    SetRecordText(clip->mediaPath, sizeof clip->mediaPath, media[i % kMedia].c_str());
                    char title[32];
                    std::snprintf(title, sizeof title, "Clip %d", i);
                    SetRecordText(clip->title, sizeof clip->title, title);
                    repository->m_Components.Add(clip);
                }
                // Taken only once the repository is filled, and released at the end of this block,
                // before the panel is shown.
                CLightLockHolder hold(g_pProject->m_Repositories.m_OuterLock);
                g_pProject->m_Repositories.Add(repository);
            }
            ShowRepositoryFrame();
            CRepositoryPanel* panel = CRepositoryPanel::GetActivePanel();
            if (panel) {
                const auto t0 = std::chrono::steady_clock::now();
                panel->Reload(TRUE);
                // Paints the invalidated area at once instead of leaving it to the message loop,
                // so the painting falls inside the measured time.
                panel->UpdateWindow();
                const double firstPaint = Ms(std::chrono::steady_clock::now() - t0);
                std::vector<double> steps;
                for (int round = 0; round < 3; ++round)
                    for (int i = 0; i < 60; ++i) {
                        // Rounds go down, up and down again, two tile heights a step, so later
                        // rounds return to tiles already passed.
                        const int dy = (round % 2 == 0 ? 1 : -1) * panel->m_TileHeight * 2;
                        const auto s0 = std::chrono::steady_clock::now();
                        panel->OnScrollBy(CSize(0, dy), TRUE);
                        panel->UpdateWindow();
                        steps.push_back(Ms(std::chrono::steady_clock::now() - s0));
                        // Handles waiting messages between steps, outside the measured span.
                        ui.Pump(1);
                    }
                std::sort(steps.begin(), steps.end());
                // With 180 steps the index is 178, the second slowest step, so one outlier doesn't
                // set the figure.
                const double p99 = steps[std::min(steps.size() - 1, steps.size() * 99 / 100)];
                std::printf("clips %d first_paint_ms %.2f scroll_ms_p99 %.2f\n", kClips, firstPaint, p99);
                result = 0;
            }
            app.ExitInstance();
        }
    }
    // With an error code remove_all reports a failure without throwing, so a leftover folder
    // doesn't change the result.
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return result;
}
