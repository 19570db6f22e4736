/*
 * Builds the plug-in folder for a test and reaches into loaded plug-ins through their exported
 * functions. Those helpers open the library with RTLD_NOLOAD, so they work only while something
 * else, such as a device manager, keeps it loaded, and each gives its own reference back. Log
 * lines arrive through AppendLog and are read as copies, all under one mutex.
 */
#include "KernelTestSupport.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

std::mutex g_logMutex;
std::vector<std::string> g_log;

void AppendLog(const char* line)
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    g_log.emplace_back(line);
}

std::string WorkFolder()
{
    const char* work = std::getenv("TESSARO_TEST_WORK");
    return work ? work : fs::temp_directory_path().string();
}

}  // namespace

PluginFolder::PluginFolder(const std::string& name, const std::vector<std::string>& plugins)
    : folder_(WorkFolder() + "/" + name)
{
    // Links left by an earlier run would make create_symlink throw.
    fs::remove_all(folder_);
    fs::create_directories(MixDevices());
    for (const std::string& plugin : plugins) fs::create_symlink(plugin, LinkOf(plugin));
    // The variable stays set after the object is gone, until the next PluginFolder overwrites it.
    setenv("TESSARO_PROGRAM_DIR", folder_.c_str(), 1);
}

std::string PluginFolder::LinkOf(const std::string& plugin) const
{
    return MixDevices() + "/" + fs::path(plugin).filename().string();
}

void PluginFolder::AddFile(const std::string& fileName, const std::string& contents) const
{
    std::ofstream(MixDevices() + "/" + fileName) << contents;
}

int StepNullOutput(const std::string& linkPath, int frames, int timeoutMs)
{
    void* module = dlopen(linkPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return -1;
    auto step = reinterpret_cast<int (*)(int, int)>(dlsym(module, "NullDevice_Step"));
    // A missing export answers -1, just like a library that is not loaded.
    int done = step ? step(frames, timeoutMs) : -1;
    dlclose(module);
    return done;
}

std::vector<uint8_t> LastNullOutput(const std::string& linkPath, bool video)
{
    std::vector<uint8_t> bytes;
    void* module = dlopen(linkPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return bytes;
    auto copy = reinterpret_cast<int (*)(int, void*, int)>(dlsym(module, "NullDevice_CopyLast"));
    if (copy) {
        // The first call, without a buffer, asks for the size; the second fills the vector.
        // Nothing received gives an empty result.
        const int size = copy(video ? 1 : 0, nullptr, 0);
        if (size > 0) {
            bytes.resize(size_t(size));
            copy(video ? 1 : 0, bytes.data(), size);
        }
    }
    dlclose(module);
    return bytes;
}

bool ConnectPluginLog(const std::string& linkPath)
{
    void* module = dlopen(linkPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return false;
    auto connect = reinterpret_cast<void (*)(void (*)(const char*))>(dlsym(module, "TestPlugin_SetLog"));
    // The plug-in keeps calling AppendLog after this handle is closed, which is why the log has
    // its own lock.
    if (connect) connect(&AppendLog);
    dlclose(module);
    return connect != nullptr;
}

std::vector<std::string> PluginLog()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    return g_log;
}

void ClearPluginLog()
{
    std::lock_guard<std::mutex> hold(g_logMutex);
    g_log.clear();
}
