// The media-cache servers on four 60 s clips of 1280 x 720 at 25 fps with
// sound: the begin and end thumbnails and the envelope of each, from empty
// caches, against decoding the same four clips once with the ffmpeg program
// in the same run. Prints "ffmpeg decode s T", "servers build s T" and
// "ratio servers/ffmpeg R".

#include "monitor/ThumbnailServer.h"
#include "monitor/WaveFormServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Both colours have external linkage, so other source files linked into the bench can refer to
// them.
COLORREF COLOR_WAVEFORM = RGB(0, 200, 0);
COLORREF COLOR_GRAY_TEXT = RGB(128, 128, 128);

namespace {

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes a single shell command. Its input comes from /dev/null, so ffmpeg cannot wait on or
// swallow the terminal's input. Only exit status 0 counts as success.
bool Run(const std::string& command)
{
    return std::system((command + " < /dev/null").c_str()) == 0;
}

std::string Folder()
{
    const char* work = std::getenv("TESSARO_BENCH_WORK");
    // An empty variable counts as unset. The folder outlives the run, which lets later runs reuse
    // the clips.
    std::string folder = work && *work ? work : "/tmp/tessaro-servers-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Clip(const std::string& folder, int index)
{
    const std::string path = folder + "/angle" + std::to_string(index) + ".mp4";
    // A clip is reused on its name alone, so after a change to the encoding settings below the old
    // files must be deleted by hand.
    if (std::filesystem::exists(path))
        return path;
    // Hue and tone depend on the index, so the four clips differ: index 2 gets hue 180 and a 500
    // Hz tone.
    const std::string hue = std::to_string(index * 90);
    // When encoding fails, the partial file is deleted. A later run then cannot mistake it for a
    // finished clip, and main notices the failure because the file is missing.
    if (!Run("ffmpeg -y -v error -f lavfi -i testsrc2=size=1280x720:rate=25:duration=60 -f lavfi -i "
             "sine=frequency=" + std::to_string(300 + 100 * index) + ":sample_rate=48000:duration=60 -ac 2 "
             "-vf hue=h=" + hue + " -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac '" + path + "'"))
        std::filesystem::remove(path);
    return path;
}

} // namespace

int main()
{
    const std::string folder = Folder();
    std::vector<std::string> clips;
    for (int i = 0; i < 4; ++i) {
        clips.push_back(Clip(folder, i));
        // Clip returns the path even when encoding failed, so the file itself has to be checked.
        if (!std::filesystem::exists(clips.back())) {
            std::fprintf(stderr, "could not make %s\n", clips.back().c_str());
            return 1;
        }
    }

    double start = Now();
    // The clips are decoded one after another, and each timing includes the start of its ffmpeg
    // process. The null output discards the decoded frames and sound.
    for (const std::string& clip : clips)
        if (!Run("ffmpeg -v error -threads 0 -i '" + clip + "' -f null -"))
            return 1;
    const double ffmpeg = Now() - start;

    const std::string cache = folder + "/cache/";
    // Only the cache subfolder is emptied. Pictures or envelopes left from an earlier run would
    // turn the build into a cache lookup and also spoil the file count below.
    std::filesystem::remove_all(cache);
    std::filesystem::create_directories(cache);
    ThumbnailServer thumbnails;
    WaveFormServer waveforms;
    // The clock starts after the two servers are constructed, but before they are started and
    // given their folder.
    start = Now();
    thumbnails.Start(720, 576);
    thumbnails.SetFolder(cache.c_str());
    waveforms.Start();
    waveforms.SetFolder(cache.c_str());
    std::vector<CThumbnail*> pictures;
    std::vector<CWaveForm*> envelopes;
    for (const std::string& clip : clips) {
        pictures.push_back(thumbnails.GetThumbnail(clip.c_str(), 0, THUMB_KIND_VIDEO, 0));
        // 60 s at 25 fps gives 1500 frames counted from 0, so 1499 is the last one.
        pictures.push_back(thumbnails.GetThumbnail(clip.c_str(), 1499, THUMB_KIND_VIDEO, 0));
        envelopes.push_back(waveforms.GetWaveForm(clip.c_str(), 0, THUMB_KIND_VIDEO, 0));
    }
    for (;;) {
        bool done = true;
        // Once one item is found not ready, the short circuit skips the state queries for the rest
        // of this pass.
        for (CThumbnail* p : pictures)
            done = done && ThumbnailServer::GetThumbnailState(p) == THUMBNAIL_READY;
        for (CWaveForm* e : envelopes)
            done = done && ThumbnailServer::GetThumbnailState(e) == THUMBNAIL_READY;
        if (done)
            break;
        // An item that never becomes ready, for whatever reason, keeps the loop going until this
        // limit of 600 s.
        if (Now() - start > 600) {
            std::fprintf(stderr, "the servers did not finish\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double servers = Now() - start;
    int cachedFiles = 0;
    // Each matching file adds 1. Four clips with two pictures and one envelope each make 12, which
    // confirms that the results also reached the disk. Subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(cache))
        cachedFiles += entry.path().extension() == ".jpg" || entry.path().extension() == ".wfm";
    if (cachedFiles != 12) {
        std::fprintf(stderr, "expected 8 pictures and 4 envelopes cached, found %d files\n", cachedFiles);
        return 1;
    }
    std::printf("ffmpeg decode s %.3f\n", ffmpeg);
    std::printf("servers build s %.3f\n", servers);
    std::printf("ratio servers/ffmpeg %.3f\n", servers / ffmpeg);
    return 0;
}
