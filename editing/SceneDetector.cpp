/*
 * Finds the detector program and runs it as a child process, polling until it exits, the caller
 * cancels or the time is up. The search and the run use the same test for an executable file.
 * RunSceneChangeDetector blocks its caller's thread and calls keepWaiting from it between polls.
 * Once the child is started, it is waited for on the cancel and timeout paths too, so no zombie
 * process is left behind.
 */
#include "editing/SceneDetector.h"

#include "model/FileUtils.h"
#include "platform/win32/Path.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

bool IsExecutable(const std::string& path)
{
    // Folders can carry the execute permission as well, so the regular-file test is needed beside
    // access.
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string ExecutableFolder()
{
    char exe[4096] = {};
    // readlink writes no terminating zero, so the path is built from the returned count.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string path(exe, static_cast<size_t>(n));
    const size_t cut = path.find_last_of('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

int ExitCodeOf(int status)
{
    // Exit codes run from 0 to 255 and cannot be confused with the negative DETECTOR_* values. A
    // detector ended by a signal has no exit code and is reported as not started.
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return DETECTOR_NOT_STARTED;
}

} // namespace

std::string FindSceneChangeDetector()
{
    char plugins[MAX_PATH] = {};
    GetExtPlugBinFolder(plugins);
    // An installed detector wins over the one beside the executable; one that lacks execute
    // permission is passed over.
    if (plugins[0] != 0) {
        const std::string installed = MapToHostPath(plugins) + "/SceeneMrk/QORRECODE.BIN";
        if (IsExecutable(installed))
            return installed;
    }
    const std::string beside = ExecutableFolder() + "/QORRECODE.BIN";
    return IsExecutable(beside) ? beside : std::string();
}

int RunSceneChangeDetector(const std::string& detector, const std::string& mediaPath, const std::string& outputPath,
                           int timeoutMs, const std::function<bool()>& keepWaiting)
{
    if (!IsExecutable(detector))
        return DETECTOR_NOT_STARTED;
    // The detector gets no input, and its output does not reach the editor's terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own: a Ctrl+C at the terminal is not meant for it, and
    // it never takes our group with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    // The paths go straight into the argument list with no shell between, so spaces in them need
    // no quoting. The closing null ends the list for posix_spawn.
    std::vector<char*> argv = {const_cast<char*>(detector.c_str()), const_cast<char*>(mediaPath.c_str()),
                               const_cast<char*>(outputPath.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, detector.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (spawned != 0)
        return DETECTOR_NOT_STARTED;
    // Below normal, as a background job.
    setpriority(PRIO_PROCESS, static_cast<id_t>(pid), 10);
    // The steady clock keeps the time limit right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the detector runs. The exit is checked before the time limit, so
        // a detector that has just finished still reports its own code.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return ExitCodeOf(status);
        if (done < 0)
            return DETECTOR_NOT_STARTED;
        // 0 means go on waiting; a cancel takes precedence over a timeout found in the same round.
        int stop = 0;
        if (keepWaiting && !keepWaiting())
            stop = DETECTOR_CANCELLED;
        else if (std::chrono::steady_clock::now() >= deadline)
            stop = DETECTOR_TIMED_OUT;
        if (stop != 0) {
            // The child has not been waited for yet, so its pid cannot belong to another process.
            // SIGKILL cannot be caught, so the blocking wait that follows collects the ended
            // child.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return stop;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
