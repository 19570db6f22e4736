#pragma once
// Shared by the server tests: a fresh cache folder per test and a bounded
// wait for the worker.

#include "tests/sources/SourceMedia.h"

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace servertest {

inline std::string FreshFolder(const std::string& name)
{
    std::string folder = testmedia::WorkFolder() + "/cache-" + name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder + "/";
}

// True once done() holds; gives up after 60 s so a broken worker fails the test instead of hanging it.
inline bool WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

inline int CountFiles(const std::string& folder, const std::string& extension)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == extension)
            ++count;
    return count;
}

// How often anything opened a file since the counter was made, as the system
// tells it. Closes are watched too: the system folds an event into an equal one
// still unread, and an open after a close never equals the one before.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& path)
        : fd_(inotify_init1(IN_NONBLOCK)), watch_(fd_ >= 0 ? inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) : -1)
    {
    }
    ~OpenCounter()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    bool Watching() const { return watch_ >= 0; }
    int Opens()
    {
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = read(fd_, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                opens_ += (event->mask & IN_OPEN) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        return opens_;
    }

private:
    int fd_;
    int watch_;
    int opens_ = 0;
};

} // namespace servertest
