#pragma once
// What the editor benchmarks share: a work folder that the program started
// headless in the benchmark's process uses for its settings, program folder
// and runtime files, with the null output in stepping mode, and the project
// header of the project a benchmark writes there.

#include "model/Project.h"
#include "model/RecordText.h"
#include "platform/win32/Path.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Makes the work folder and points the program's environment at it; answers it.
inline std::filesystem::path PrepareHeadlessWork(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path work = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::create_directories(work / "config");
    fs::create_directories(work / "program");
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("TESSARO_CONFIG_HOME", (work / "config").c_str(), 1);
    ::setenv("TESSARO_PROGRAM_DIR", (work / "program").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (work / "runtime").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TESSARO_NULL_DEVICE_STEPPING", "1", 1);
    const fs::path device = work / "program" / "MixDevices" / "Device_Null.so";
    fs::create_directories(device.parent_path());
    fs::create_symlink(NULL_PLUGIN, device);
    return work;
}

// A project under root that plays on the null output at 25 frames a second.
inline void SetBenchProjectHeader(CProject& project, const std::filesystem::path& root)
{
    SetRecordText(project.m_Header.projectName, sizeof project.m_Header.projectName, "Bench");
    SetRecordText(project.m_Header.rootPath, sizeof project.m_Header.rootPath,
                  (HostToStoredPath(root.string()) + "\\").c_str());
    SetRecordText(project.m_DeviceModes[0].modeName, sizeof project.m_DeviceModes[0].modeName, "HD 1920x1080 25p");
    SetRecordText(project.m_DeviceModes[0].deviceName, sizeof project.m_DeviceModes[0].deviceName, "Null Output");
    project.m_DeviceModes[0].frameDuration = 400000.0;
}
