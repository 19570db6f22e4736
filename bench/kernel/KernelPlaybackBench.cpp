// Plays a timeline in real time on the null output (30 seconds unless a
// number of seconds is given) and prints the intervals between output frames
// and the frames lost, both by the late-interval rule of the output and by
// the clock (frames the clock should have run against frames it ran).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/AppPlayKernel.h"
#include "kernel/DeviceManager.h"
#include "model/AppConfig.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes the moment of every output frame before the kernel handles it.
class TimedKernel : public AppPlayKernel {
public:
    int UpdatePlayerTime(int argument) override
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            frames.push_back(Clock::now());
        }
        return AppPlayKernel::UpdatePlayerTime(argument);
    }
    std::mutex mutex;
    std::vector<Clock::time_point> frames;
};

double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t index = size_t(p * double(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    setenv("TESSARO_PROGRAM_DIR", PROGRAM_DIR, 0);
    unsetenv("TESSARO_NULL_DEVICE_STEPPING");
    g_AppConfig.m_MainConfig.iPlayMovieRange = 0;

    g_pDeviceManager = new DeviceManager;
    g_pDeviceManager->Initialize();
    auto* kernel = new TimedKernel;
    g_pPlayKernel = kernel;
    CDeviceMode mode;  // 720 x 576, 25 frames per second
    if (kernel->Init(&mode, nullptr, nullptr, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "no output: is Device_Null.so in %s/MixDevices?\n", getenv("TESSARO_PROGRAM_DIR"));
        return 1;
    }
    CTimeline timeline;
    timeline.length = (seconds + 60) * 1000.0;
    kernel->SetTimeline(&timeline);

    kernel->Play(0, timeline.length, PLAYEND_NONE, 1.0f);
    {
        std::lock_guard<std::mutex> hold(kernel->mutex);
        kernel->frames.clear();
    }
    const double startClock = kernel->GetCurrentTime();
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double clockRun = kernel->GetCurrentTime() - startClock;
    const int lostByRule = kernel->GetLostFrameCount();
    kernel->Pause();

    std::vector<double> intervals;
    {
        std::lock_guard<std::mutex> hold(kernel->mutex);
        for (size_t i = 1; i < kernel->frames.size(); ++i)
            intervals.push_back(std::chrono::duration<double, std::milli>(kernel->frames[i] - kernel->frames[i - 1]).count());
    }
    const double frameMs = kernel->GetFrameDuration();
    const double expectedFrames = elapsedMs / frameMs;
    const double ranFrames = clockRun / frameMs;

    std::printf("played %d s at %.2f fps on the null output\n", seconds, 1000.0 / frameMs);
    std::printf("output frames: %zu, clock frames: %.1f (expected %.1f)\n", intervals.size() + 1, ranFrames,
                expectedFrames);
    std::printf("interval median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n", Percentile(intervals, 0.5),
                Percentile(intervals, 0.99), intervals.empty() ? 0.0 : *std::max_element(intervals.begin(), intervals.end()));
    std::printf("lost frames: %d by the late-interval rule, %.1f by the clock\n", lostByRule,
                std::max(0.0, expectedFrames - ranFrames - 1.0));

    g_pPlayKernel = nullptr;
    delete kernel;
    delete g_pDeviceManager;
    g_pDeviceManager = nullptr;
    return 0;
}
