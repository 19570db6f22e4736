/*
 * Turns a root, a project name and a folder number into paths of the project's directory tree, and
 * creates that tree on disk. GetFolder and GetSubFolder append a suffix from one shared table; the
 * project file path and the creation methods build on them. Names are checked before they enter a
 * path, and failures leave an empty output.
 */
#include "model/FolderTree.h"

#include "model/FileUtils.h"

namespace {

// Indexed by ProjectFolder, so the order must follow the enum exactly.
const char* const kSuffixes[] = {
    "",                       // PROJECT_FOLDER
    "Media\\",
    "Media\\AV_In\\",
    "Media\\AV\\",
    "Media\\Audio\\",
    "Media\\Graphics\\",
    "Media\\Misc\\",
    "Database\\",
    "Database\\Repository\\",
    "Database\\Timeline\\",
    "Versions\\",
    "Tmp\\",
    "WaveForm\\",
};

} // namespace

// Root "D:\P\" and name "Demo" with PROJECT_FOLDER_AUDIO give "D:\P\Demo\Media\Audio\".
int CFolderTree::GetFolder(const char* root, const char* projectName, ProjectFolder folder, char* out)
{
    if (out == nullptr)
        return -1;
    // Cleared before the checks, so out must not be the buffer that holds an input.
    out[0] = 0;
    // The range check keeps a bad number from reading outside kSuffixes.
    if (root == nullptr || !IsSafeFileBaseName(projectName) || folder < PROJECT_FOLDER || folder > PROJECT_FOLDER_WAVEFORM)
        return -1;
    return JoinPath(out, MAX_PATH, root, projectName, "\\", kSuffixes[folder]);
}

int CFolderTree::GetSubFolder(const char* projectFolder, ProjectFolder folder, char* out)
{
    if (out == nullptr)
        return -1;
    out[0] = 0;
    if (projectFolder == nullptr || projectFolder[0] == 0 || folder < PROJECT_FOLDER || folder > PROJECT_FOLDER_WAVEFORM)
        return -1;
    return JoinPath(out, MAX_PATH, projectFolder, kSuffixes[folder]);
}

int CFolderTree::GetProjectFilePath(const char* root, const char* projectName, char* out)
{
    char folder[MAX_PATH];
    if (out == nullptr)
        return -1;
    out[0] = 0;
    if (GetFolder(root, projectName, PROJECT_FOLDER, folder) != 0)
        return -1;
    return JoinPath(out, MAX_PATH, folder, projectName, ".mul");
}

int CFolderTree::GetProjectFileName(const char* projectName, char* out)
{
    if (out == nullptr)
        return -1;
    out[0] = 0;
    if (!IsSafeFileBaseName(projectName))
        return -1;
    return JoinPath(out, MAX_PATH, projectName, ".mul");
}

int CFolderTree::CreateFolders(const char* root, const char* projectName)
{
    if (root == nullptr)
        return 0;
    // The root comes first because the project folder can only be made inside an existing one; a
    // name that GetFolder refuses leaves just the root.
    CreateDirectoryA(root, nullptr);
    char folder[MAX_PATH];
    if (GetFolder(root, projectName, PROJECT_FOLDER, folder) == 0)
        CreateSubFolders(folder);
    return 0;
}

int CFolderTree::CreateSubFolders(const char* projectFolder)
{
    // Not the enum's order, but still parents first: Media before its five subfolders, Database
    // before Repository and Timeline.
    const ProjectFolder order[] = {
        PROJECT_FOLDER, PROJECT_FOLDER_MEDIA, PROJECT_FOLDER_AV_IN, PROJECT_FOLDER_AV,
        PROJECT_FOLDER_AUDIO, PROJECT_FOLDER_GRAPHICS, PROJECT_FOLDER_DATABASE,
        PROJECT_FOLDER_VERSIONS, PROJECT_FOLDER_REPOSITORY, PROJECT_FOLDER_TIMELINE,
        PROJECT_FOLDER_WAVEFORM, PROJECT_FOLDER_TMP, PROJECT_FOLDER_MISC,
    };
    char path[MAX_PATH];
    for (ProjectFolder folder : order)
        if (GetSubFolder(projectFolder, folder, path) == 0)
            CreateDirectoryA(path, nullptr);
    return 0;
}
