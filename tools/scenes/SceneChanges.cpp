// The scene-change detector: QORRECODE.BIN MEDIA OUTPUT
// Runs the ffmpeg program (found on PATH, or $TESSARO_FFMPEG) with the scene
// score filter over MEDIA and writes one marker block per scene change to
// OUTPUT, in the marker text format the editor imports:
//   #MARKER_START / number / time in ms / name
// Exit code 0 when OUTPUT was written (no scene change gives an empty file),
// 1 for wrong arguments, 2 when ffmpeg could not run or failed, 3 when
// OUTPUT could not be written.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The score above which a frame starts a new scene.
constexpr const char* kFilter = "select='gt(scene,0.3)',showinfo";

bool RunFfmpeg(const char* media, std::vector<double>* times)
{
    const char* program = std::getenv("TESSARO_FFMPEG");
    if (program == nullptr || program[0] == 0)
        program = "ffmpeg";
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args = {program, "-hide_banner", "-nostdin", "-i", media, "-an", "-vf", kFilter,
                                     "-f", "null", "-"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    FILE* log = fdopen(pipeFds[0], "r");
    char line[4096];
    while (log != nullptr && std::fgets(line, sizeof line, log) != nullptr) {
        if (std::strstr(line, "Parsed_showinfo") == nullptr)
            continue;
        if (const char* at = std::strstr(line, "pts_time:"))
            times->push_back(std::strtod(at + 9, nullptr));
    }
    if (log != nullptr)
        std::fclose(log);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MEDIA OUTPUT\n", argc > 0 ? argv[0] : "QORRECODE.BIN");
        return 1;
    }
    std::vector<double> times;
    if (!RunFfmpeg(argv[1], &times))
        return 2;
    FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr)
        return 3;
    int number = 0;
    bool ok = true;
    for (double t : times) {
        if (!(t >= 0) || t > 1e9)
            continue;
        ++number;
        ok &= std::fprintf(out, "#MARKER_START\r\n%04d\r\n%010lld\r\nScene %d\r\n", number,
                           static_cast<long long>(t * 1000.0 + 0.5), number) > 0;
    }
    ok &= std::fclose(out) == 0;
    return ok ? 0 : 3;
}
