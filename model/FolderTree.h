#pragma once
#include <cstdint>

// The folders of a project: root (ending in a backslash) + project name +
// "\" + the folder's suffix.
enum ProjectFolder : int32_t {
    PROJECT_FOLDER = 0,        // the project folder itself
    PROJECT_FOLDER_MEDIA,
    PROJECT_FOLDER_AV_IN,
    PROJECT_FOLDER_AV,
    PROJECT_FOLDER_AUDIO,
    PROJECT_FOLDER_GRAPHICS,
    PROJECT_FOLDER_MISC,
    PROJECT_FOLDER_DATABASE,
    PROJECT_FOLDER_REPOSITORY,
    PROJECT_FOLDER_TIMELINE,
    PROJECT_FOLDER_VERSIONS,
    PROJECT_FOLDER_TMP,
    PROJECT_FOLDER_WAVEFORM,
};

class CFolderTree {
public:
    // The folder's path, ending in a backslash, into out (MAX_PATH bytes);
    // -1 for a null argument, a project name that is not a plain name, or a
    // path that does not fit (out is then empty).
    static int GetFolder(const char* root, const char* projectName, ProjectFolder folder, char* out);
    // The same below a project folder given whole (ending in a separator),
    // whatever its name.
    static int GetSubFolder(const char* projectFolder, ProjectFolder folder, char* out);
    // root + name + "\" + name + ".mul".
    static int GetProjectFilePath(const char* root, const char* projectName, char* out);
    // name + ".mul".
    static int GetProjectFileName(const char* projectName, char* out);
    // Creates the tree one level at a time, ignoring folders already there
    // or that cannot be made; 0.
    static int CreateFolders(const char* root, const char* projectName);
    // The tree below a project folder given whole; 0.
    static int CreateSubFolders(const char* projectFolder);
};
