// N file sources on one media file, each pulled as fast as it delivers at the
// project size 1920 x 1080, against N parallel ffmpeg processes decoding the
// same file to BGRA in the same run. Prints per N "ffmpeg N fps F" and then
// "sources N fps F cpu_cores C"; the last line is that of N = 16. A source's
// frames are counted as distinct pictures handed to the puller.

#include "sources/DecSubgraph.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Pictures delivered by one source from the start to the end of the media.
int PullAll(DecSubgraph& source) {
    int delivered = 0;
    int64_t last = -1;
    int unchanged = 0;
    for (;;) {
        MediaBuffer* out = nullptr;
        if (source.GetVideoFrame(&out, 0, 0, 0, 0, 0) == 0 && out) {
            int64_t start = out->startTime;
            source.ReleaseVideoFrame();
            if (start != last) {
                ++delivered;
                last = start;
                unchanged = 0;
                continue;
            }
        }
        // The end: the stream has ended and the last picture repeats.
        if (source.m_VideoEosCount > 0 && ++unchanged > 2) break;
        if (++unchanged > 50) break;
    }
    return delivered;
}

struct Result { double fps; double cores; };

Result RunSources(const std::string& path, int n) {
    std::vector<std::unique_ptr<DecSubgraph>> sources;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_unique<DecSubgraph>();
        s->m_ProjectWidth = 1920;
        s->m_ProjectHeight = 1080;
        s->m_OutputFrameDuration = 400000.0;
        if (s->Open(path.c_str(), 0, 0) != 0) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            std::exit(1);
        }
        s->Pause();
        s->Seek(0, 5000, 0, 0);
        sources.push_back(std::move(s));
    }
    std::atomic<long> total{0};
    double cpu0 = ProcessCpu(), t0 = Now();
    std::vector<std::thread> pullers;
    for (auto& s : sources) {
        s->Run(1.0f);
        pullers.emplace_back([&total, source = s.get()] { total += PullAll(*source); });
    }
    for (auto& t : pullers) t.join();
    double wall = Now() - t0, cpu = ProcessCpu() - cpu0;
    for (auto& s : sources) {
        s->RequestStop();
        s->Close();
    }
    return {double(total) / wall, cpu / wall};
}

double RunFfmpeg(const std::string& path, int n, int framesPerRun) {
    std::string one = "ffmpeg -v error -nostdin -i '" + path + "' -pix_fmt bgra -f null - ";
    std::string all = "(";
    for (int i = 0; i < n; ++i) all += one + "& ";
    all += "wait)";
    double t0 = Now();
    if (std::system(all.c_str()) != 0) std::fprintf(stderr, "ffmpeg failed\n");
    return double(n) * framesPerRun / (Now() - t0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MEDIA_FILE\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    // The frame count of one pass, from one source alone.
    DecSubgraph probe;
    probe.m_ProjectWidth = 1920;
    probe.m_ProjectHeight = 1080;
    if (probe.Open(path.c_str(), 0, 0) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    int frames = int(double(probe.m_MediaDuration) / (probe.m_MediaFrameDuration * 10000.0) + 0.5);
    probe.Close();
    // The machine is shared: the two sides take turns twice and each keeps its better run.
    for (int n : {1, 4, 16}) {
        double ffmpeg = 0;
        Result best{0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            ffmpeg = std::max(ffmpeg, RunFfmpeg(path, n, frames));
            Result r = RunSources(path, n);
            if (r.fps > best.fps) best = r;
        }
        std::printf("ffmpeg %d fps %.1f\n", n, ffmpeg);
        std::printf("sources %d fps %.1f cpu_cores %.2f\n", n, best.fps, best.cores);
        std::fflush(stdout);
    }
    return 0;
}
