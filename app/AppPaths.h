#pragma once
// Paths the application builds from a folder and a file name.

#include "model/FileUtils.h"

#include <cstring>
#include <string>

// folder + separator + name, the separator added only when the folder has none.
inline std::string FileInFolder(const char* folder, const char* name)
{
    std::string path = folder ? folder : "";
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + name;
}

// A file beside the program.
inline std::string ProgramFolderFile(const char* name)
{
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    return FileInFolder(folder, name);
}
