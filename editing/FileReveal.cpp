/*
 * Turns a path into a file address and hands it to a `gdbus` child process, which calls the file
 * manager. True means only that the child was started; its exit status is dropped.
 */
#include "editing/FileReveal.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

std::string FileUri(const std::string& hostPath)
{
    std::string uri = "file://";
    for (unsigned char c : hostPath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            uri += hex;
        }
    }
    return uri;
}

bool RevealInFileManager(const std::string& hostPath)
{
    // The address is percent-encoded, so no quote of the list's text can come from the path.
    std::vector<std::string> args = {"gdbus", "call", "--session", "--dest", "org.freedesktop.FileManager1",
                                     "--object-path", "/org/freedesktop/FileManager1", "--method",
                                     "org.freedesktop.FileManager1.ShowItems", "['" + FileUri(hostPath) + "']", ""};
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    // The child's output and error text go to /dev/null instead of this program's streams.
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "gdbus", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    // Reaped aside: the window never waits on the desktop.
    std::thread([pid] {
        // Without this wait the ended child would stay as a zombie; the pid is captured by value
        // because the function returns first.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}
