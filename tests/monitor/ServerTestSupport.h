#pragma once
// Shared by the server tests: a fresh cache folder per test and a bounded
// wait for the worker.

#include "tests/sources/SourceMedia.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

} // namespace servertest
