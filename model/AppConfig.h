#pragma once
#include "model/MainConfig.h"
#include "model/ProjectConfig.h"

#include <cstddef>
#include <cstdint>

constexpr const char* kMainConfigFileName = "MainConfig.cfg";
constexpr const char* kProjectConfigFileName = "PrjConfig.cfg";

// The settings object. Its address is handed to the device plug-ins, so the
// layout is fixed; every thread reads the fields directly, without a lock.
class CAppConfig {
public:
    CAppConfig();

    void SetMainConfigPath(const char* path);
    void SetProjectConfigPath(const char* path);

    // LoadMainConfig (-1 when it fails), then LoadProjectConfig (-2). 0.
    int Load();
    // SaveMainConfig (-1), then SaveProjectConfig (-2). 0.
    int Save();
    // The registry, or "MainConfig.cfg" when the use-file flag is set.
    int LoadMainConfig();
    int SaveMainConfig();
    // The length-prefixed block of the project settings file.
    int LoadProjectConfig();
    int SaveProjectConfig();

    char m_MainConfigPath[260];
    char m_ProjectConfigPath[260];
    int8_t m_UseFile;                 // start-up always sets 0: the registry
    uint8_t m_Reserved[3];
    CMainConfig m_MainConfig;
    CProjectConfig m_ProjectConfig;
};
static_assert(sizeof(CAppConfig) == 5172);
static_assert(offsetof(CAppConfig, m_ProjectConfigPath) == 260);
static_assert(offsetof(CAppConfig, m_UseFile) == 520);
static_assert(offsetof(CAppConfig, m_MainConfig) == 524);
static_assert(offsetof(CAppConfig, m_ProjectConfig) == 4372);

extern CAppConfig g_AppConfig;
