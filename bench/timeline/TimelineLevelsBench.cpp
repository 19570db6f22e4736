// Starts the program headless on a project of nine tracks and 5,000 clips
// whose sound clips carry volume envelopes, then drags one handle of one
// sound clip 200 times through the window layer's input. A commit runs from
// the release to the kernel's copy of the timeline holding the new handle.
// Prints: clips N drags K commit_ms_median M commit_ms_p99 P
// and, on stderr, the baseline: one copy of the project's timeline.

#include "app/ChildFrames.h"
#include "bench/timeline/HeadlessProgram.h"
#include "app/TessaroApp.h"
#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/ui/UiTestApp.h"
#include "platform/win32/Path.h"
#include "res/Resources.h"
#include "timeline/ComponentBase.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelineView.h"
#include "timeline/TimelinesView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {
// 5000 / 9 + 1 gives 556 clips per track. Eight full tracks hold 4448, so the ninth stops at 552
// when the total is reached.
constexpr int kTracks = 9;
constexpr int kClips = 5000;
constexpr int kDrags = 200;
// The first of the sound tracks 4 to 7. The same index picks the track window in the view and the
// track in the kernel's copy, so both must keep the track order of WriteProject.
constexpr int kAudioTrack = 4;

// The value is the same for every point, so the envelope starts flat at 80 and the height of its
// line is known to the drag code in main.
void AddPoint(CComponent* clip, int64_t time, uint8_t kind)
{
    auto* p = new CLevelPoint;
    p->time = time;
    p->value = 80;
    p->kind = kind;
    clip->m_LevelPoints.Add(p);
}

// Builds the project in memory, saves it and returns the host path of the file. The program later
// loads it from there, as the project object here ends with the function.
std::string WriteProject(const fs::path& root)
{
    CProject project;
    SetBenchProjectHeader(project, root);
    auto* timeline = new CTimeline;
    SetRecordText(timeline->name, sizeof timeline->name, "Bench");
    const int perTrack = kClips / kTracks + 1;
    timeline->length = perTrack * 2000.0;
    timeline->zoomLevel = 9;
    int made = 0;
    for (int t = 0; t < kTracks; ++t) {
        auto* track = new CTrack;
        track->type = t < 4 ? TRACK_VIDEO : t < 8 ? TRACK_AUDIO : TRACK_EFFECT;
        for (int c = 0; c < perTrack && made < kClips; ++c, ++made) {
            auto* clip = new CComponent;
            clip->type = t < 4 ? COMPONENT_VIDEO : t < 8 ? COMPONENT_AUDIO : COMPONENT_EFFECT;
            clip->start = c * 2000.0;
            // Clips start every 2000 ms and last 1960 ms, which is 49 frames of 40 ms, leaving a
            // gap of one frame before the next.
            clip->stop = clip->start + 1960.0;
            clip->duration = 1960.0;
            clip->sourceDuration = 1960.0;
            clip->speed = 1.0f;
            if (clip->type == COMPONENT_AUDIO) {
                // The order matters: the plain point must stay at index 1, where KernelHandleTime
                // reads it, and at 1000 ms, where main starts its first drag.
                AddPoint(clip, 0, LEVEL_POINT_START_ANCHOR);
                AddPoint(clip, 1000, LEVEL_POINT_PLAIN);
                AddPoint(clip, 1960, LEVEL_POINT_END_ANCHOR);
            }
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

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The time of the dragged handle in the kernel's copy of the timeline.
int64_t KernelHandleTime(int64_t clipId)
{
    // The lock is held for as long as pointers into the copy are followed. A missing track, clip
    // or point gives -1, which can never equal an expected time, since those are 1000 or 1200.
    CLightLockHolder hold(g_pPlayKernel->timelineCopy.m_Lock);
    const CTrack* track = g_pPlayKernel->timelineCopy.m_Tracks.GetAt(kAudioTrack);
    const CComponent* clip = track ? track->m_Components.FindById(clipId) : nullptr;
    const CLevelPoint* p = clip ? clip->m_LevelPoints.GetAt(1) : nullptr;
    return p ? p->time : -1;
}
}  // namespace

int main()
{
    const fs::path work = PrepareHeadlessWork("tessaro-levels");

    const std::string file = WriteProject(work / "project");
    // Stays 1 unless the measurement is completed, so a failed start or a missing window also ends
    // in a failing exit code.
    int result = 1;
    {
        UiTestApp ui;
        RegisterProgramResources();
        CTessaroApp app;
        // The application keeps only a pointer to the characters, so the string is static and
        // outlives it.
        static std::string line;
        line = file;
        app.m_lpCmdLine = line.c_str();
        if (app.InitInstance()) {
            ui.Pump(500);
            // Each step of this chain may be null. The windows are looked up only after the
            // program has had 500 ms to process its messages.
            CTimelinesView* tabs = g_pTimelineFrame ? g_pTimelineFrame->GetTimelinesView() : nullptr;
            TimelineDialog* dialog = tabs ? tabs->GetActiveDialog() : nullptr;
            CTimelineView* view = dialog ? dialog->GetView() : nullptr;
            CTimelineBaseTrack* window = view ? view->GetTrackWindow(kAudioTrack) : nullptr;
            CComponentBase* item = window ? window->GetItem(0) : nullptr;
            if (item && g_pPlayKernel) {
                const HWND hwnd = view->m_hWnd;
                // Turns a position inside the clip into client coordinates of the view. The
                // rectangle is read at each call, so a changed layout is followed.
                auto at = [&](int x, int y) { return POINT{item->m_Rect.left + x, item->m_Rect.top + y}; };
                // The handle at 1000 ms (frame 25) at the level 80, moved by five frames.
                const double ppf = item->m_PixelsPerFrame;
                // Level 80 lies a fifth of the way down from the top: a clip 52 pixels high gives
                // (52 - 2) * 0.2 = 10.
                const int y = static_cast<int>((item->Height() - 2) * 0.2);
                ui.Click(hwnd, at(30, item->Height() - 3));
                std::vector<double> commits;
                int64_t expected = 1000;
                for (int drag = 0; drag < kDrags; ++drag) {
                    // The handle's frame is its time over 40 ms, 25 or 30 here. At 2 pixels per
                    // frame, frame 25 gives 25 * 2 + 3 = 53.
                    const int x = static_cast<int>(static_cast<double>(expected / 40) * ppf + 3);
                    const int frames = drag % 2 == 0 ? 5 : -5;   // right, then back
                    // The cast truncates towards zero, so half a pixel is added in the direction
                    // of travel. At 1.5 pixels per frame the steps are 8 and -8, and each pair of
                    // drags returns to its starting point.
                    const int step = static_cast<int>(frames * ppf + (frames > 0 ? 0.5 : -0.5));
                    ui.MouseDown(hwnd, at(x, y));
                    ui.MouseMove(hwnd, at(x + step, y));
                    expected += frames * 40;
                    // The release is injected separately so that the clock can start between it
                    // and the Pump that follows. Press and move stay outside the timing.
                    InjectMouse(WM_LBUTTONUP, [&] {
                        POINT p = at(x + step, y);
                        ClientToScreen(hwnd, &p);
                        return p;
                    }(), 0);
                    const auto t0 = std::chrono::steady_clock::now();
                    ui.Pump();
                    // Yields instead of sleeping, because a sleep would add its own granularity to
                    // the result. No messages are pumped here, so the edit must arrive through
                    // what Pump already ran or through another thread.
                    while (KernelHandleTime(item->GetId()) != expected &&
                           Ms(std::chrono::steady_clock::now() - t0) < 2000)
                        std::this_thread::yield();
                    commits.push_back(Ms(std::chrono::steady_clock::now() - t0));
                    // Later drags would grab at a position where the handle is not, so the series
                    // ends here.
                    if (KernelHandleTime(item->GetId()) != expected) {
                        std::fprintf(stderr, "drag %d did not reach the kernel\n", drag);
                        break;
                    }
                }
                // The baseline: the copy of the whole timeline the kernel takes.
                CTimeline copy;
                // The id is all that is set before the call, and it tells the project which
                // timeline to copy.
                copy.id = view->m_Timeline.id;
                const auto b0 = std::chrono::steady_clock::now();
                g_pProject->GetTimeline(&copy);
                std::fprintf(stderr, "baseline timeline_copy_ms %.3f\n", Ms(std::chrono::steady_clock::now() - b0));
                if (!commits.empty()) {
                    std::sort(commits.begin(), commits.end());
                    const double median = commits[commits.size() / 2];
                    // With 200 timings the median is index 100 and this is index 198, the second
                    // slowest, so a single outlier does not decide it.
                    const double p99 = commits[std::min(commits.size() - 1, commits.size() * 99 / 100)];
                    std::printf("clips %d drags %zu commit_ms_median %.3f commit_ms_p99 %.3f\n", kClips,
                                commits.size(), median, p99);
                    result = commits.size() == kDrags ? 0 : 1;
                }
            }
            app.ExitInstance();
        }
    }
    // The error code overload keeps a failed removal from throwing or changing the result. The
    // inner block has ended by now, so the application is gone before its folder is.
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return result;
}
