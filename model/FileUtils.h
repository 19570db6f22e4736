#pragma once
#include "platform/win32/Win32.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Program folders beside the executable, filled once at start-up.
int InitProgramFolders(uint8_t create);
void GetProgramFolder(char* out);
void GetDataFolder(char* out);
void GetWinPresetsFolder(char* out);
void GetExtPlugBinFolder(char* out);
void GetEffectsFolder(char* out);
void GetEffectThumbsFolder(char* out);
void GetMacroFolder(char* out);
void GetTfxCustomFolder(char* out);

// Current drive and directory.
int SaveCurrentDir(char* directory, int32_t* drive);
int RestoreCurrentDir(const char* path, int32_t drive);
int SetCurrentDirToProgramFolder();
int SetCurrentDirToDataFolder();
int ChangeDirToPath(const char* path);
int32_t GetDriveNumber(const char* path);

// Path strings; destinations hold MAX_PATH characters. Both '\' and '/'
// count as separators.
int ExtractFolder(const char* path, char* out);
void ExtractFileName(const char* path, char* out);
void ExtractExtension(const char* path, char* out);
void StripExtension(char* path);

// The folder of a path, whole and ending in its separator ("" when the path
// has none), and whether a path starts from the current folder.
std::string FolderOfPath(const std::string& path);
bool IsRelativePath(const char* path);
// Whether a path begins with a folder, case ignored and either separator
// matching either.
bool PathStartsWith(const char* path, const std::string& folder);

// Joins the parts into out (outSize bytes); -1 and an empty out when the
// result does not fit.
int JoinPath(char* out, size_t outSize, const char* a, const char* b = nullptr,
             const char* c = nullptr, const char* d = nullptr);

// A record name used as a file base name (timeline, repository): refused when
// empty, "." or "..", or holding a separator or a drive colon, so a name read
// from a file never leads a path out of its folder.
bool IsSafeFileBaseName(const char* name);

bool FileExists(const char* path);

// Data files: binary streams at absolute offsets.
FILE* OpenDataFile(const char* path, uint8_t readOnly);
int64_t ReadFileRange(int64_t start, int64_t end, void* buffer, FILE* stream);
int64_t WriteFileRange(int64_t start, int64_t end, const void* data, FILE* stream);
void CloseDataFile(FILE* stream);
int CopyFileChunked(const char* destination, const char* source);
