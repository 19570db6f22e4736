// Starts the program headless on a project of nine tracks and 5,000 clips,
// then measures a full repaint of the editor view at every zoom level (the
// slowest counts) and the play cursor's update of one frame of playback.
// Prints: clips N tracks T repaint_ms R cursor_ms C

#include "app/ChildFrames.h"
#include "bench/timeline/HeadlessProgram.h"
#include "app/TessaroApp.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"
#include "res/Resources.h"
#include "kernel/AppPlayKernel.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <algorithm>
#include <dlfcn.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {
constexpr int kTracks = 9;
constexpr int kClips = 5000;

// Saves the test project and returns its host path. Unlike a bare layout, every clip gets its own
// title, so the repaint has text to deal with.
std::string WriteProject(const fs::path& root)
{
    CProject project;
    SetBenchProjectHeader(project, root);
    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, "Bench");
    const int perTrack = kClips / kTracks + 1;
    timeline->length = perTrack * 2000.0;
    // Counts across all tracks. It caps the total at 5000 and also numbers the titles, so no two
    // clips share one.
    int made = 0;
    for (int t = 0; t < kTracks; ++t) {
        auto* track = new CTrack;
        track->type = t < 4 ? TRACK_VIDEO : t < 8 ? TRACK_AUDIO : TRACK_EFFECT;
        for (int c = 0; c < perTrack && made < kClips; ++c, ++made) {
            auto* clip = new CComponent;
            clip->type = t < 4 ? COMPONENT_VIDEO : t < 8 ? COMPONENT_AUDIO : COMPONENT_EFFECT;
            clip->start = c * 2000.0;
            clip->stop = clip->start + 1960.0;
            clip->duration = 1960.0;
            clip->speed = 1.0f;
            char title[32];
            std::snprintf(title, sizeof title, "Clip %d", made);
            SetRecordText(clip->title, sizeof clip->title, title);
            track->m_Components.Add(clip);
        }
        timeline->m_Tracks.Add(track);
    }
    project.AddTimeline(timeline);
    char path[MAX_PATH] = {};
    project.GetProjectFilePath(path);
    project.SaveProject(path, 0);
    return MapToHostPath(path);
}

// Lets the null output (stepping mode) run one frame.
void StepOutput(const fs::path& link)
{
    // RTLD_NOLOAD yields a handle only if the program has already loaded the device. Otherwise
    // nothing is stepped, and no second device is brought in by accident.
    void* module = dlopen(link.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return;
    if (auto step = reinterpret_cast<int (*)(int, int)>(dlsym(module, "NullDevice_Step")))
        step(1, 5000);
    // A successful dlopen raised the reference count even without loading, and this gives that
    // reference back. The program's own reference keeps the device loaded.
    dlclose(module);
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

int main()
{
    const fs::path work = PrepareHeadlessWork("tessaro-repaint");
    // Must match the link that PrepareHeadlessWork creates, since StepOutput finds the loaded
    // device by this path.
    const fs::path device = work / "program" / "MixDevices" / "Device_Null.so";

    const std::string file = WriteProject(work / "project");
    int result = 1;
    {
        UiTestApp ui;
        RegisterProgramResources();
        CTessaroApp app;
        // Static because the application holds a bare pointer into it.
        static std::string line;
        line = file;
        app.m_lpCmdLine = line.c_str();
        if (app.InitInstance()) {
            ui.Pump(500);
            CTimelinesView* tabs = g_pTimelineFrame ? g_pTimelineFrame->GetTimelinesView() : nullptr;
            TimelineDialog* dialog = tabs ? tabs->GetActiveDialog() : nullptr;
            CTimelineView* view = dialog ? dialog->GetView() : nullptr;
            if (view) {
                double repaint = 0;
                // Unset, 0 or text that is not a number measures all 16 levels. A number outside 1
                // to 16 matches none and leaves the repaint time at 0.
                const int onlyLevel = std::getenv("REPAINT_LEVEL") ? std::atoi(std::getenv("REPAINT_LEVEL")) : 0;
                for (int level = 1; level <= 16; ++level) {
                    if (onlyLevel && level != onlyLevel)
                        continue;
                    // The project has a single timeline, at index 0. The level is written to the
                    // stored timeline first, and ApplyZoom then brings the view in line with it.
                    CTimeline* stored = g_pProject->m_Timelines.GetAt(0);
                    stored->zoomLevel = level;
                    view->ApplyZoom();
                    // One paint goes untimed after the zoom change, so work done only on the first
                    // paint at a new level stays out of the figures.
                    view->Invalidate(FALSE);
                    view->UpdateWindow();
                    double best = 1e9;
                    // The fastest round stands for the level, which filters out disturbances from
                    // the rest of the machine. A level chosen on its own gets 60 rounds instead of
                    // 5.
                    for (int round = 0; round < (onlyLevel ? 60 : 5); ++round) {
                        // UpdateWindow paints only when something is invalid, so without this call
                        // every round after the first would time an empty update.
                        view->Invalidate(FALSE);
                        const auto t0 = std::chrono::steady_clock::now();
                        view->UpdateWindow();
                        best = std::min(best, Ms(std::chrono::steady_clock::now() - t0));
                    }
                    // The slowest level wins: best times of 4 ms and 7 ms report 7.
                    repaint = std::max(repaint, best);
                    if (std::getenv("REPAINT_LEVELS")) std::fprintf(stderr, "level %d %.2f\n", level, best);
                }
                // Playback at a middle zoom: per output frame the dialog's timer pass and
                // the paint of the strips it invalidated.
                CTimeline* stored = g_pProject->m_Timelines.GetAt(0);
                stored->zoomLevel = 9;
                view->ApplyZoom();
                view->Invalidate(FALSE);
                // Clears the full repaint left by the zoom change, which would otherwise land in
                // the first cursor timing.
                view->UpdateWindow();
                double cursor = 0;
                const int rounds = 100;
                if (g_pPlayKernel)
                    g_pPlayKernel->PlayTimeline(0, 1.0f);
                for (int i = 0; i < rounds; ++i) {
                    // The output advances before the clock starts, so its own work is not charged
                    // to the cursor. In stepping mode this gives each pass one new frame to show.
                    StepOutput(device);
                    const auto t0 = std::chrono::steady_clock::now();
                    // The timer pass is called directly, so the loop does not depend on when a
                    // timer would fire. The view is not invalidated here, which keeps the paint
                    // limited to what the pass marked.
                    dialog->PollTick();
                    view->UpdateWindow();
                    cursor += Ms(std::chrono::steady_clock::now() - t0);
                }
                if (g_pPlayKernel)
                    g_pPlayKernel->Pause();
                // The cursor figure is a mean, unlike the repaint figure: 25 ms over 100 rounds
                // prints as 0.250.
                std::printf("clips %d tracks %d repaint_ms %.2f cursor_ms %.3f\n", kClips, kTracks, repaint,
                            cursor / rounds);
                result = 0;
            }
            // Runs only after a successful InitInstance, and while the UI object still exists.
            app.ExitInstance();
        }
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return result;
}
