#pragma once
// Helpers of the kernel tests: a plug-in folder made for one test, the null
// output's stepping control, and a log the test plug-ins write into.

#include <cstdint>
#include <string>
#include <vector>

// Makes <work>/<name>/MixDevices holding links to the given plug-ins and
// points the program folder at <work>/<name>.
class PluginFolder {
public:
    PluginFolder(const std::string& name, const std::vector<std::string>& plugins);
    std::string MixDevices() const { return folder_ + "/MixDevices"; }
    // The path of a plug-in as the device manager loads it.
    std::string LinkOf(const std::string& plugin) const;
    void AddFile(const std::string& fileName, const std::string& contents) const;

private:
    std::string folder_;
};

// Runs frames of every started null output in stepping mode; answers the video frames run.
int StepNullOutput(const std::string& linkPath, int frames, int timeoutMs = 5000);

// The last video or audio buffer the started null output received (stepping mode).
std::vector<uint8_t> LastNullOutput(const std::string& linkPath, bool video);

// Lines written by the test plug-ins once TestPlugin_SetLog reached them.
std::vector<std::string> PluginLog();
void ClearPluginLog();
bool ConnectPluginLog(const std::string& linkPath);
