/*
 * Builds the program's folder paths from the executable's location and offers the path,
 * current-directory and binary-file helpers used around them. InitProgramFolders must run first:
 * it fills one shared table, which the folder getters copy from and the SetCurrentDir functions
 * switch to. Path splitting works on bounded local copies, and JoinPath assembles each folder
 * path. File access goes from OpenDataFile through reads and writes at absolute offsets to
 * CloseDataFile, and CopyFileChunked builds on the same streams.
 */
#include "model/FileUtils.h"

#include <cctype>
#include <cstring>

namespace {

struct ProgramFolders {
    char program[MAX_PATH] = {};
    char tmp[MAX_PATH] = {};
    char data[MAX_PATH] = {};
    char winPresets[MAX_PATH] = {};
    char extPlugBin[MAX_PATH] = {};
    char exportFolder[MAX_PATH] = {};
    char effects[MAX_PATH] = {};
    char efx[MAX_PATH] = {};
    char tfx[MAX_PATH] = {};
    char thumbs[MAX_PATH] = {};
    char macro[MAX_PATH] = {};
    char efxCustom[MAX_PATH] = {};
    char tfxCustom[MAX_PATH] = {};
    int32_t drive = 3;
};

// Filled by InitProgramFolders without a lock; until then the getters hand out empty strings and
// the drive is 3.
ProgramFolders g_Folders;

struct SavedDirectory {
    int32_t drive = 3;
    char directory[200] = {};
};
// A single slot: a second SaveCurrentDir with null arguments overwrites what the first one stored.
SavedDirectory g_SavedDir;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Index of the last separator from the end down to the second character;
// -1 when there is none.
int LastSeparator(const char* path)
{
    // Stops at index 1, so a lone leading separator is not reported: "\a" gives -1, "C:\a" gives
    // 2.
    for (int i = static_cast<int>(strlen(path)) - 1; i >= 1; --i)
        if (IsSeparator(path[i]))
            return i;
    return -1;
}

// Cuts at MAX_PATH - 1 characters and terminates, so out needs room for MAX_PATH bytes.
void CopyBounded(char* out, const char* src)
{
    const size_t n = strnlen(src, MAX_PATH - 1);
    memcpy(out, src, n);
    out[n] = 0;
}

void CopyFolder(char* out, const char* folder)
{
    if (out != nullptr)
        CopyBounded(out, folder);
}

// The second character is read only after a letter was found, so an empty string is never read
// past its end. The cast keeps isalpha defined for characters above 127.
bool HasDriveLetter(const char* path)
{
    return path != nullptr && isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

} // namespace

// Cuts the executable's name off its path and derives the other folders from what is left:
// "C:\App\x.exe" gives "C:\App", then "C:\App\Effects" and "C:\App\Effects\Efx". The Tmp folder is
// made on each call, the others only when create is 1.
int InitProgramFolders(uint8_t create)
{
    char exe[MAX_PATH] = {};
    // One byte less than the buffer is offered, so the last byte stays free for the terminator.
    GetModuleFileNameA(nullptr, exe, MAX_PATH - 1);
    exe[MAX_PATH - 1] = 0;
    const int cut = LastSeparator(exe);
    if (cut > 0)
        exe[cut] = 0;
    ProgramFolders& f = g_Folders;
    CopyBounded(f.program, exe);
    JoinPath(f.tmp, MAX_PATH, f.program, "\\Tmp");
    CreateDirectoryA(f.tmp, nullptr);
    JoinPath(f.data, MAX_PATH, f.program, "\\Data");
    JoinPath(f.winPresets, MAX_PATH, f.program, "\\WinPresets");
    JoinPath(f.extPlugBin, MAX_PATH, f.program, "\\ExtPlugBin");
    JoinPath(f.exportFolder, MAX_PATH, f.program, "\\Export");
    JoinPath(f.effects, MAX_PATH, f.program, "\\Effects");
    // Built from effects, which must already be filled; the Custom folders depend on efx and tfx
    // in the same way.
    JoinPath(f.efx, MAX_PATH, f.effects, "\\Efx");
    JoinPath(f.tfx, MAX_PATH, f.effects, "\\Tfx");
    JoinPath(f.thumbs, MAX_PATH, f.effects, "\\Thumbs");
    JoinPath(f.macro, MAX_PATH, f.effects, "\\Macro");
    JoinPath(f.efxCustom, MAX_PATH, f.efx, "\\Custom");
    JoinPath(f.tfxCustom, MAX_PATH, f.tfx, "\\Custom");
    if (create == 1) {
        // Parents stand before their children because CreateDirectoryA makes one level only:
        // effects, then efx, then efxCustom. A path that did not fit was left empty by JoinPath
        // and is skipped.
        const char* order[] = {f.exportFolder, f.data, f.effects, f.efx, f.tfx, f.thumbs,
                               f.macro, f.efxCustom, f.tfxCustom, f.winPresets, f.extPlugBin};
        for (const char* folder : order)
            if (folder[0] != 0)
                CreateDirectoryA(folder, nullptr);
    }
    f.drive = GetDriveNumber(f.program);
    return 0;
}

void GetProgramFolder(char* out) { CopyFolder(out, g_Folders.program); }
void GetDataFolder(char* out) { CopyFolder(out, g_Folders.data); }
void GetWinPresetsFolder(char* out) { CopyFolder(out, g_Folders.winPresets); }
void GetExtPlugBinFolder(char* out) { CopyFolder(out, g_Folders.extPlugBin); }
void GetEffectsFolder(char* out) { CopyFolder(out, g_Folders.effects); }
void GetEffectThumbsFolder(char* out) { CopyFolder(out, g_Folders.thumbs); }
void GetMacroFolder(char* out) { CopyFolder(out, g_Folders.macro); }
void GetTfxCustomFolder(char* out) { CopyFolder(out, g_Folders.tfxCustom); }

// Each null argument sends its value to the shared slot instead. A caller's directory buffer needs
// 200 bytes, as up to 199 characters and a terminator are written; a longer path is cut.
int SaveCurrentDir(char* directory, int32_t* drive)
{
    const int32_t current = _getdrive();
    if (drive != nullptr)
        *drive = current;
    else
        g_SavedDir.drive = current;
    char* target = directory != nullptr ? directory : g_SavedDir.directory;
    char cwd[MAX_PATH] = {};
    // A failed query stores an empty directory rather than leaving the old text in the target.
    if (_getcwd(cwd, MAX_PATH - 1) == nullptr)
        cwd[0] = 0;
    const size_t n = strnlen(cwd, 199);
    memcpy(target, cwd, n);
    target[n] = 0;
    return 0;
}

// A drive of 0 or less, or a null path, falls back to the saved slot. The drive changes first; the
// result depends on the directory change alone.
int RestoreCurrentDir(const char* path, int32_t drive)
{
    _chdrive(drive > 0 ? drive : g_SavedDir.drive);
    return _chdir(path != nullptr ? path : g_SavedDir.directory) == 0 ? 0 : -1;
}

int SetCurrentDirToProgramFolder()
{
    _chdrive(g_Folders.drive);
    _chdir(g_Folders.program);
    return 0;
}

int SetCurrentDirToDataFolder()
{
    _chdrive(g_Folders.drive);
    _chdir(g_Folders.data);
    return 0;
}

int ChangeDirToPath(const char* path)
{
    if (path == nullptr)
        return 0;
    // Only a path that names its drive changes the drive.
    if (HasDriveLetter(path))
        _chdrive(GetDriveNumber(path));
    return _chdir(path) == 0 ? 0 : -1;
}

// Numbers drives as _chdrive expects, from 1 for A: 'c' becomes 'C', 67 - 64 = 3. Null counts as
// drive 3. Only the first character is looked at, so ChangeDirToPath checks for a drive letter
// beforehand.
int32_t GetDriveNumber(const char* path)
{
    if (path == nullptr)
        return 3;
    return toupper(static_cast<unsigned char>(path[0])) - 64;
}

// Returns the separator's index, while out also keeps the separator: "C:\a\b.txt" gives "C:\a\"
// and 4. Without a separator the whole text goes to out and the result is 0.
int ExtractFolder(const char* path, char* out)
{
    if (path == nullptr || out == nullptr)
        return 0;
    // Working on a copy lets path and out be the same buffer.
    char copy[MAX_PATH];
    CopyBounded(copy, path);
    const int cut = LastSeparator(copy);
    if (cut < 0) {
        strcpy(out, copy);
        return 0;
    }
    memcpy(out, copy, static_cast<size_t>(cut) + 1);
    out[cut + 1] = 0;
    return cut;
}

void ExtractFileName(const char* path, char* out)
{
    if (path == nullptr || out == nullptr)
        return;
    char copy[MAX_PATH];
    CopyBounded(copy, path);
    const int cut = LastSeparator(copy);
    strcpy(out, cut < 0 ? copy : copy + cut + 1);
}

// The result keeps its dot, ".txt" for "a.txt", and is empty when no dot follows the first
// character, as in ".cfg".
void ExtractExtension(const char* path, char* out)
{
    if (path == nullptr || out == nullptr)
        return;
    char copy[MAX_PATH];
    CopyBounded(copy, path);
    out[0] = 0;
    for (int i = static_cast<int>(strlen(copy)) - 1; i >= 1; --i) {
        if (copy[i] == '.') {
            strcpy(out, copy + i);
            return;
        }
    }
}

void StripExtension(char* path)
{
    if (path == nullptr)
        return;
    for (int i = static_cast<int>(strnlen(path, MAX_PATH)) - 1; i >= 1; --i) {
        if (path[i] == '.') {
            path[i] = 0;
            return;
        }
    }
}

// Not limited to MAX_PATH, and unlike LastSeparator it accepts a separator in first place.
std::string FolderOfPath(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Null and empty count as relative; a leading separator or a drive letter with colon does not.
bool IsRelativePath(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return true;
    return !IsSeparator(path[0]) && !(isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':');
}

// Compares character by character, so "C:\App\" matches "c:/app/x" but not "C:\Apple". An empty
// folder matches nothing.
bool PathStartsWith(const char* path, const std::string& folder)
{
    if (path == nullptr || folder.empty() || strlen(path) < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i) {
        const char a = path[i], b = folder[i];
        if (IsSeparator(a) ? !IsSeparator(b)
                           : toupper(static_cast<unsigned char>(a)) != toupper(static_cast<unsigned char>(b)))
            return false;
    }
    return true;
}

int JoinPath(char* out, size_t outSize, const char* a, const char* b, const char* c, const char* d)
{
    if (out == nullptr || outSize == 0)
        return -1;
    const char* parts[] = {a, b, c, d};
    size_t used = 0;
    for (const char* part : parts) {
        if (part == nullptr)
            continue;
        const size_t n = strlen(part);
        // The >= keeps one byte for the terminator: with outSize 5, "ab" and "cd" fit, "ab" and
        // "cde" do not.
        if (used + n >= outSize) {
            out[0] = 0;
            return -1;
        }
        memcpy(out + used, part, n);
        used += n;
    }
    out[used] = 0;
    return 0;
}

bool IsSafeFileBaseName(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    const size_t n = strnlen(name, MAX_PATH);
    if (n >= MAX_PATH)
        return false;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so characters above 127 pass and only real control characters are
        // refused.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '\\' || c == '/' || c == ':' || c < 0x20)
            return false;
    }
    return true;
}

// A directory of that name does not count as a file.
bool FileExists(const char* path)
{
    if (path == nullptr)
        return false;
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

FILE* OpenDataFile(const char* path, uint8_t readOnly)
{
    if (path == nullptr)
        return nullptr;
    FILE* stream = nullptr;
    if (readOnly != 0) {
        if (fopen_s(&stream, path, "rb") != 0)
            stream = nullptr;
    } else {
        // Tried in this order so that an existing file is opened with its contents before "wb+"
        // may create an empty one; "rb" is left for a file that cannot be written.
        const char* modes[] = {"rb+", "wb+", "rb"};
        for (const char* mode : modes) {
            // A folder of that name must not be created over or opened.
            if (fopen_s(&stream, path, mode) == 0 && stream != nullptr)
                break;
            stream = nullptr;
        }
    }
    if (stream != nullptr)
        _fseeki64(stream, 0, SEEK_SET);
    return stream;
}

// end is exclusive: 10 to 14 reads 4 bytes. The result is the number of bytes read, which is
// smaller at the end of the file, and 0 for an empty range or a failed seek.
int64_t ReadFileRange(int64_t start, int64_t end, void* buffer, FILE* stream)
{
    if (end <= start || buffer == nullptr || stream == nullptr)
        return 0;
    if (_fseeki64(stream, start, SEEK_SET) != 0)
        return 0;
    return static_cast<int64_t>(fread(buffer, 1, static_cast<size_t>(end - start), stream));
}

int64_t WriteFileRange(int64_t start, int64_t end, const void* data, FILE* stream)
{
    if (end <= start || data == nullptr || stream == nullptr)
        return 0;
    if (_fseeki64(stream, start, SEEK_SET) != 0)
        return 0;
    return static_cast<int64_t>(fwrite(data, 1, static_cast<size_t>(end - start), stream));
}

void CloseDataFile(FILE* stream)
{
    if (stream != nullptr)
        fclose(stream);
}

int CopyFileChunked(const char* destination, const char* source)
{
    if (destination == nullptr || source == nullptr || !FileExists(source))
        return 0;
    // Opened before the destination is deleted, so a source that cannot be opened costs no
    // existing copy.
    FILE* in = OpenDataFile(source, 1);
    if (in == nullptr)
        return -1;   // the source stays untouched, the destination too
    DeleteFileA(destination);
    FILE* out = OpenDataFile(destination, 0);
    if (out == nullptr) {
        CloseDataFile(in);
        return -1;
    }
    char chunk[2000];
    int result = 0;
    for (;;) {
        const size_t n = fread(chunk, 1, sizeof chunk, in);
        if (n == 0)
            break;
        if (fwrite(chunk, 1, n, out) != n) {
            result = -1;
            break;
        }
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (ferror(in))
        result = -1;
    CloseDataFile(in);
    // Closing flushes buffered bytes, so a write failure may first show here.
    if (fclose(out) != 0)
        result = -1;
    return result;
}
