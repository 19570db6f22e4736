// The multicam goal: N angles of one media file (1080p25 with sound), each on
// its own video track from another media offset, played 30 s in real time on
// the null output with the multicam output present, cut between the angles
// once a second as a live cut does; then N plain decodes of the same media by
// the ffmpeg program (to its own pixel format) side by side, as the baseline.
// One line per N:
//   angles N frames F lost L stalled S late_p99_ms T cpu_cores C decode_cores D ratio R start_ms A start_gap_ms G
// with C and D in cores (CPU seconds per second of media), R = C / D, A the
// time from the play call (from a paused, cued position) to the first output
// frame showing the angle on air and G the longest gap between output frames
// in the first 2 s. Then a 16-angle run of its own whose timeline was cut 20
// times through the editing path before play, and whose cuts are undone one a
// second during playback as the tab view undoes them:
//   angles 16 undos 20 lost L stalled S
// And last the largest N played without a lost frame. With the word `undos`
// after the media only the undo run is made.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

#include "editing/LiveCut.h"
#include "editing/MulticamCut.h"
#include "editing/UndoStep.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "kernel/OutputQueue.h"
#include "kernel/SingleOutPlayer.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "model/Timeline.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSeconds = 30;
constexpr double kFrameMs = 40;
constexpr int kUndoAngles = 16;
constexpr int kUndos = 20;

double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

extern "C" char** environ;

// The CPU of n plain decodes of kSeconds of the media, each from its angle's
// offset, run side by side, in cores (CPU seconds per second of media).
double DecodeCores(const char* media, int n)
{
    const double before = CpuSeconds(RUSAGE_CHILDREN);
    std::vector<pid_t> children;
    for (int k = 0; k < n; ++k) {
        const std::string offset = std::to_string(double(k) * 0.5), length = std::to_string(kSeconds);
        std::vector<std::string> words = {"ffmpeg", "-nostdin", "-v", "error", "-ss", offset, "-t", length,
                                          "-i", media, "-f", "null", "-"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawnp(&child, "ffmpeg", nullptr, nullptr, argv.data(), environ) == 0) children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return children.empty() ? 0 : (CpuSeconds(RUSAGE_CHILDREN) - before) / kSeconds;
}

void* NullPlugin()
{
    const std::string path = std::string(PROGRAM_DIR) + "/MixDevices/Device_Null.so";
    return dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

CComponent* AngleClip(const char* media, int64_t id, int track, double start, double stop, double trimIn, bool enabled)
{
    auto* clip = new CComponent;
    clip->id = id;
    clip->type = COMPONENT_VIDEO;
    clip->start = start;
    clip->stop = stop;
    clip->trimIn = trimIn;
    clip->duration = stop - start;
    clip->speed = 1.0f;
    clip->videoStreams = 1;
    clip->audioChannels = 2;
    clip->sourceDuration = 60000;
    clip->videoDisabled = enabled ? 0 : 1;
    clip->m_TrackIndex = track;
    std::snprintf(clip->mediaPath, sizeof(clip->mediaPath), "%s", media);
    return clip;
}

// A live cut at t to angle: every piece under t is split there; the new
// pieces of the other angles are disabled.
void Cut(CProject& project, int64_t timelineId, double t, int angle, int64_t& nextId)
{
    CTimeline edited;
    edited.id = timelineId;
    project.GetTimeline(&edited);
    for (int32_t k = 0; k < edited.m_Tracks.GetCount(); ++k) {
        CTrack* track = edited.m_Tracks.GetAt(k);
        for (int32_t i = 0; i < track->m_Components.GetCount(); ++i) {
            CComponent* piece = track->m_Components.GetAt(i);
            const double start = piece->start, stop = piece->stop;
            if (!(start < t && t < stop)) continue;
            const double trimIn = double(piece->trimIn) + (t - start);
            piece->stop = t;
            piece->duration = t - start;
            track->m_Components.Add(AngleClip(piece->mediaPath, nextId++, k, t, stop, trimIn, k == angle));
            break;
        }
    }
    project.SetTimeline(&edited);
    g_pPlayKernel->TimelineChanged();
}

// Cuts made through the editing path, as the camera keys make them: one a
// second from 1.5 s on, each to the next angle, each with its undo entry.
void CutAhead(CProject& project, int64_t timelineId, int n, int cuts)
{
    for (int k = 0; k < cuts; ++k) {
        const int64_t frame = int64_t((k + 1.5) * 1000.0 / kFrameMs);
        LiveCutToCamera(&project, g_pPlayKernel, timelineId, (k + 1) % n, frame);
    }
}

// One undo as the tab view and the editor view take it: the step, then the
// kernel told of the new timeline and given the enable bytes that changed.
void UndoOnce(CProject& project, CUndoStep& step)
{
    CComponentList mediaChanged, enableChanged;
    if (!step.Apply(&project, false, nullptr, &mediaChanged, &enableChanged))
        return;
    g_pPlayKernel->TimelineChanged();
    g_pPlayKernel->UpdateComponentListFlags(&enableChanged);
}

struct Result {
    int64_t frames = 0, lost = 0, stalled = 0;
    double lateP99 = 0, cores = 0, startMs = -1, startGapMs = 0;
};

// Watches the output from the play call for 2 s: when the first frame showing
// the angle on air was handed to the device, and the longest gap between frames.
void WatchStart(AppPlayKernel* kernel, Clock::time_point played, Result& result)
{
    FrameQueue& video = kernel->player->queue->video;
    const int64_t presentedBefore = video.presentedCount, onAirBefore = video.onAirCount;
    int64_t presented = presentedBefore;
    Clock::time_point last = played;
    while (Clock::now() - played < std::chrono::seconds(2)) {
        const auto now = Clock::now();
        if (result.startMs < 0 && video.onAirCount > onAirBefore)
            result.startMs = std::chrono::duration<double, std::milli>(now - played).count();
        if (video.presentedCount != presented) {
            presented = video.presentedCount;
            result.startGapMs = std::max(result.startGapMs, std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    result.startGapMs = std::max(result.startGapMs, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
}

// With undos > 0 the run cuts ahead before play and undoes once a second
// during playback in place of the live cuts.
Result PlayAngles(const char* media, int n, int undos = 0)
{
    Result result;
    CProject project;
    g_pProject = &project;
    auto* timeline = new CTimeline;
    int64_t nextId = 1000;
    // A second past the play and its queue: frames mixed ahead near the end still find their clips.
    const double length = (kSeconds + 3) * 1000.0;
    for (int k = 0; k < n; ++k) {
        auto* track = new CTrack;
        track->type = TRACK_VIDEO;
        timeline->m_Tracks.Add(track);
        // Each angle from another place in the media.
        track->m_Components.Add(AngleClip(media, nextId++, k, 0, length, double(k) * 500.0, k == 0));
    }
    timeline->length = length;
    project.AddTimeline(timeline);
    const int64_t timelineId = timeline->id;

    auto* kernel = new AppPlayKernel;
    g_pPlayKernel = kernel;
    CDeviceMode mode;
    mode.width = 1920;
    mode.height = 1080;
    mode.frameDuration = mode.frameDuration2 = mode.frameDuration3 = 400000.0;
    kernel->SetVideoLayerCount(std::max(n, 17));
    if (kernel->Init(&mode, nullptr, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "no output: is Device_Null.so in %s/MixDevices?\n", PROGRAM_DIR);
        std::exit(1);
    }
    kernel->SetTimeline(timeline);
    // Every angle bound and cued before play starts.
    for (int i = 0; i < 100 && int(kernel->CopyBindings().size()) < n; ++i) kernel->RequestUpdateAndWait(200);
    if (undos > 0) {
        CutAhead(project, timelineId, n, undos);
        kernel->RequestUpdateAndWait(2000);
    }
    CUndoStep step;

    void* plugin = NullPlugin();
    auto resetMulticam = plugin ? reinterpret_cast<void (*)(int)>(dlsym(plugin, "NullMulticam_Reset")) : nullptr;
    auto multicamCounts = plugin ? reinterpret_cast<int (*)(int64_t*, int64_t*)>(dlsym(plugin, "NullMulticam_Counts")) : nullptr;
    auto takeLateness = plugin ? reinterpret_cast<int (*)(int64_t*, int)>(dlsym(plugin, "NullDevice_TakeLateness")) : nullptr;

    // Paused on the first frame, every angle's picture there, as a user starts play.
    kernel->Pause();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto played = Clock::now();
    kernel->Play(0, length, PLAYEND_NONE, 1.0f);
    WatchStart(kernel, played, result);
    if (resetMulticam) resetMulticam(n);
    if (takeLateness) takeLateness(nullptr, 0);
    const int lostBefore = kernel->GetLostFrameCount();
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    for (int second = 1; second <= kSeconds; ++second) {
        std::this_thread::sleep_until(start + std::chrono::seconds(second));
        if (undos > 0) {
            if (second <= undos) UndoOnce(project, step);
        } else if (second < kSeconds && n > 1) {
            Cut(project, timelineId, kernel->GetCurrentTime() + 2 * kFrameMs, second % n, nextId);
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    result.cores = (CpuSeconds() - cpuBefore) / wall;
    result.lost = kernel->GetLostFrameCount() - lostBefore;
    int64_t frames = 0, stalled = 0;
    if (multicamCounts) multicamCounts(&frames, &stalled);
    std::vector<int64_t> late(size_t(kSeconds * 30));
    const int count = takeLateness ? takeLateness(late.data(), int(late.size())) : 0;
    late.resize(size_t(std::max(count, 0)));
    std::sort(late.begin(), late.end());
    result.frames = int64_t(late.size());
    result.stalled = stalled;
    if (!late.empty()) result.lateP99 = double(late[std::min(late.size() - 1, size_t(double(late.size()) * 0.99))]) / 1000.0;
    kernel->Pause();
    if (plugin) dlclose(plugin);

    g_pPlayKernel = nullptr;
    delete kernel;
    g_pProject = nullptr;
    return result;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool undosOnly = argc == 3 && std::strcmp(argv[2], "undos") == 0;
    if (argc < 2 || (argc > 2 && !undosOnly)) {
        std::fprintf(stderr, "usage: %s media-file [undos] (1080p25 with sound, 40 s or more)\n", argv[0]);
        return 2;
    }
    setenv("TESSARO_PROGRAM_DIR", PROGRAM_DIR, 0);
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    setenv("TESSARO_NULL_MULTICAM", "1", 1);
    auto& config = g_AppConfig.m_MainConfig;
    config.iPlayMovieRange = 0;
    config.iPrebufferMode = 2;
    config.iUseMultiThreadMixer = 1;
    config.iTCOverlay = 0;

    g_pDeviceManager = new DeviceManager;
    g_pDeviceManager->Initialize();
    int best = 0;
    for (int n : {1, 4, 9, 16}) {
        if (undosOnly) break;
        const Result r = PlayAngles(argv[1], n);
        const double decode = DecodeCores(argv[1], n);
        std::printf("angles %d frames %lld lost %lld stalled %lld late_p99_ms %.1f cpu_cores %.2f decode_cores %.2f "
                    "ratio %.2f start_ms %.0f start_gap_ms %.0f\n",
                    n, (long long)r.frames, (long long)r.lost, (long long)r.stalled, r.lateP99, r.cores, decode,
                    decode > 0 ? r.cores / decode : 0.0, r.startMs, r.startGapMs);
        std::fflush(stdout);
        if (r.lost == 0) best = n;
    }
    const Result undone = PlayAngles(argv[1], kUndoAngles, kUndos);
    std::printf("angles %d undos %d lost %lld stalled %lld\n", kUndoAngles, kUndos, (long long)undone.lost,
                (long long)undone.stalled);
    if (!undosOnly) std::printf("%d\n", best);
    delete g_pDeviceManager;
    g_pDeviceManager = nullptr;
    return 0;
}
