/*
 * Loads and saves the main and the project settings as raw memory blocks. While m_UseFile is 0 the
 * main settings go through the registry; otherwise, like the project settings always, they go
 * through a file holding a length and then the block. A file is read into a local copy that
 * replaces the member only on success, so a failed file load leaves the settings in use as they
 * were. The path of each file has to be set before it is loaded or saved.
 */
#include "model/AppConfig.h"

#include "model/FileUtils.h"
#include "model/ProjectBackups.h"
#include "model/RecordText.h"

#include <cstring>

CAppConfig g_AppConfig;

namespace {

// Reads "u32 length, then the block" over the given initial contents: a
// length from 1 to maxSize is read that far. -1 leaves block unchanged.
int ReadLengthPrefixedBlock(const char* path, void* block, uint32_t maxSize)
{
    if (path[0] == '\0')
        return -1;
    // A missing file is created empty here, as start-up expects of the
    // program folder's project settings.
    FILE* stream = OpenDataFile(path, 0);
    if (stream == nullptr)
        return -1;
    uint32_t length = 0;
    if (ReadFileRange(0, sizeof length, &length, stream) != static_cast<int64_t>(sizeof length)
        || length == 0 || length > maxSize) {
        CloseDataFile(stream);
        return -1;
    }
    // The block lies right behind the length: a length of 100 reads bytes 4 to 104. A length below
    // maxSize fills only the front of the block, so the caller must prepare the rest.
    int64_t got = ReadFileRange(sizeof length, sizeof length + length, block, stream);
    CloseDataFile(stream);
    return got > 0 ? 0 : -1;
}

int WriteLengthPrefixedBlock(const char* path, const void* block, uint32_t size)
{
    if (path[0] == '\0')
        return -1;
    return ReplaceFileSafely(path, false, [&](FILE* stream) {
        // Any short write has to return -1 from here, since that result decides whether the new
        // file may replace the old one.
        if (WriteFileRange(0, sizeof size, &size, stream) != static_cast<int64_t>(sizeof size))
            return -1;
        if (WriteFileRange(sizeof size, sizeof size + size, block, stream) != static_cast<int64_t>(size))
            return -1;
        return 0;
    });
}

} // namespace

CAppConfig::CAppConfig()
{
    memset(m_MainConfigPath, 0, sizeof m_MainConfigPath);
    memset(m_ProjectConfigPath, 0, sizeof m_ProjectConfigPath);
    m_UseFile = 0;
    memset(m_Reserved, 0, sizeof m_Reserved);
    m_MainConfig.SetDefaults();
    memset(&m_ProjectConfig, 0, sizeof m_ProjectConfig);
}

void CAppConfig::SetMainConfigPath(const char* path)
{
    // A null path is stored as an empty one, which the block functions refuse with -1.
    SetRecordText(m_MainConfigPath, sizeof m_MainConfigPath, path != nullptr ? path : "");
}

void CAppConfig::SetProjectConfigPath(const char* path)
{
    SetRecordText(m_ProjectConfigPath, sizeof m_ProjectConfigPath, path != nullptr ? path : "");
}

int CAppConfig::Load()
{
    // The main settings come first, and their failure ends the load before the project settings
    // are touched.
    if (LoadMainConfig() != 0)
        return -1;
    if (LoadProjectConfig() != 0)
        return -2;
    return 0;
}

int CAppConfig::Save()
{
    if (SaveMainConfig() != 0)
        return -1;
    if (SaveProjectConfig() != 0)
        return -2;
    return 0;
}

int CAppConfig::LoadMainConfig()
{
    if (m_UseFile == 0)
        return m_MainConfig.LoadFromRegistry();
    CMainConfig copy;
    // A file with a shorter block overwrites only the first fields, and the later ones keep these
    // defaults.
    copy.SetDefaults();
    if (ReadLengthPrefixedBlock(m_MainConfigPath, &copy, sizeof copy) != 0)
        return -1;
    m_MainConfig = copy;
    return 0;
}

int CAppConfig::SaveMainConfig()
{
    if (m_UseFile == 0)
        return m_MainConfig.SaveToRegistry();
    return WriteLengthPrefixedBlock(m_MainConfigPath, &m_MainConfig, sizeof m_MainConfig);
}

int CAppConfig::LoadProjectConfig()
{
    CProjectConfig copy;
    memset(&copy, 0, sizeof copy);
    if (ReadLengthPrefixedBlock(m_ProjectConfigPath, &copy, sizeof copy) != 0)
        return -1;
    m_ProjectConfig = copy;
    return 0;
}

int CAppConfig::SaveProjectConfig()
{
    return WriteLengthPrefixedBlock(m_ProjectConfigPath, &m_ProjectConfig, sizeof m_ProjectConfig);
}
