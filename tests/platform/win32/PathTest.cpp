/*
 * Checks how drive-letter paths map onto host files, and how file, folder and search calls behave
 * when given such paths. PathTest rebuilds a small folder tree before each of its tests and points
 * drive M at it through a registry value, so "M:\\Media" means root + "/Media". Tests often act
 * through one form of a path and verify through the other. Wildcard matching is checked on plain
 * strings, without files.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variable must be set, since a std::string cannot be built from a null pointer.
std::string Work() { return std::string(std::getenv("TESSARO_TEST_WORK")); }

// The temporary stream closes at the end of the statement, so the text is written out before the
// caller goes on.
void MakeFile(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

// An empty folder removes the mapping. Otherwise the size passed includes the terminating zero, as
// REG_SZ data requires.
void SetDrive(const char* letter, const std::string& folder) {
    HKEY key;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Tessaro\\Drives", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    if (folder.empty()) RegDeleteValueA(key, letter);
    else RegSetValueExA(key, letter, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()), folder.size() + 1);
    RegCloseKey(key);
}

class PathTest : public ::testing::Test {
protected:
    // Leftovers are deleted first because tests leave their files behind, and a remaining Export
    // folder would make the first CreateDirectoryA fail. The mixed-case names give the case-blind
    // lookups something to correct.
    void SetUp() override {
        root = Work() + "/paths";
        std::system(("rm -rf '" + root + "'").c_str());
        mkdir(root.c_str(), 0755);
        mkdir((root + "/Media").c_str(), 0755);
        mkdir((root + "/Media/Day One").c_str(), 0755);
        MakeFile(root + "/Media/Clip.AVI");
        MakeFile(root + "/Media/Day One/take.wav");
        SetDrive("M", root);
    }
    // The mapping lives in the registry, outside this object, so it has to be removed explicitly.
    void TearDown() override { SetDrive("M", ""); }
    std::string root;
};

TEST_F(PathTest, MapsStoredFormsToHostPaths) {
    struct Case { std::string stored; std::string host; };
    // Parts found on disk take the disk's spelling, and parts not found keep the caller's:
    // "M:\\media\\New File.avi" gives "/Media/New File.avi" under root. Dots are resolved by name,
    // so "x\\.." cancels out although no x exists.
    const Case cases[] = {
        {"C:\\tmp\\x", "/tmp/x"},                                 // default: a drive is the host root
        {"c:/tmp/x", "/tmp/x"},
        {"M:\\Media\\Clip.AVI", root + "/Media/Clip.AVI"},
        {"M:\\media\\clip.avi", root + "/Media/Clip.AVI"},        // found without regard to case
        {"m:\\MEDIA\\day one\\TAKE.WAV", root + "/Media/Day One/take.wav"},
        {"M:\\media\\New File.avi", root + "/Media/New File.avi"},  // new names keep their case
        {"M:\\nothing\\Below.avi", root + "/nothing/Below.avi"},
        {"M:\\Media\\.\\x\\..\\Clip.avi", root + "/Media/Clip.AVI"},
        {"M:\\..\\..\\Media", root + "/Media"},                   // never above the drive's folder
        {"\\tmp\\x", "/tmp/x"},
        {"M:/Media//Clip.avi", root + "/Media/Clip.AVI"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapToHostPath(c.stored.c_str()), c.host) << c.stored;
}

TEST_F(PathTest, RelativePathsStartAtTheCurrentFolder) {
    char saved[MAX_PATH];
    // The current folder belongs to the whole process. It is saved in host form and put back at
    // the end, or later tests would start inside a folder that SetUp deletes.
    ASSERT_TRUE(getcwd(saved, sizeof saved));
    ASSERT_EQ(_chdir("M:\\media\\DAY ONE"), 0);
    EXPECT_EQ(MapToHostPath("TAKE.wav"), root + "/Media/Day One/take.wav");
    EXPECT_EQ(MapToHostPath("..\\clip.avi"), root + "/Media/Clip.AVI");
    char cwd[MAX_PATH];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_STREQ(cwd, "M:\\Media\\Day One") << "handed out in drive form, through the drive that holds it";
    // Drives count from A as 1, so M is 13.
    EXPECT_EQ(_getdrive(), 'M' - 'A' + 1);
    EXPECT_EQ(MapToHostPath(cwd), root + "/Media/Day One");
    ASSERT_EQ(chdir(saved), 0);
}

TEST_F(PathTest, HandedOutPathsMapBack) {
    // A path outside M's folder falls back to drive C, the host root.
    EXPECT_EQ(HostToStoredPath("/usr/lib"), "C:\\usr\\lib");
    EXPECT_EQ(HostToStoredPath(root + "/Media"), "M:\\Media");
    // The drive's own folder keeps its backslash, since "M:" alone would mean the current folder
    // on M.
    EXPECT_EQ(HostToStoredPath(root), "M:\\");
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(sizeof temp, temp);
    ASSERT_GT(n, 0u);
    // The returned length leaves out the terminating zero, so n - 1 is the last character.
    EXPECT_EQ(temp[n - 1], '\\');
    char module[MAX_PATH];
    n = GetModuleFileNameA(nullptr, module, sizeof module);
    ASSERT_GT(n, 0u);
    std::string stored(module, n);
    // Splits at the last backslash: the front part must be the program folder, the rest the
    // executable's name.
    std::string folder = stored.substr(0, stored.rfind('\\'));
    EXPECT_EQ(MapToHostPath(folder.c_str()), std::string(std::getenv("TESSARO_PROGRAM_DIR")));
    EXPECT_EQ(stored.substr(stored.rfind('\\') + 1), "platform_win32_tests");
    char tiny[5];
    // A buffer too short is filled with a cut, terminated path, and the return value equals the
    // buffer size.
    EXPECT_EQ(GetModuleFileNameA(nullptr, tiny, sizeof tiny), sizeof tiny);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(tiny[4], 0);
}

TEST_F(PathTest, FilesAndFoldersThroughStoredPaths) {
    EXPECT_TRUE(CreateDirectoryA("M:\\Export", nullptr));
    // Differs from the folder just made only in case, so it counts as the same one.
    EXPECT_FALSE(CreateDirectoryA("M:\\export", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryA("M:\\No\\Such", nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
    EXPECT_NE(GetFileAttributesA("M:\\EXPORT") & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_EQ(GetFileAttributesA("M:\\missing"), INVALID_FILE_ATTRIBUTES);

    FILE* f = nullptr;
    ASSERT_EQ(fopen_s(&f, "M:\\export\\Data.bin", "wb+"), 0);
    // One byte written at offset 5000000000 makes the size 5000000001, which no 32-bit offset can
    // hold.
    ASSERT_EQ(_fseeki64(f, 5000000000LL, SEEK_SET), 0) << "offsets beyond 4 GB";
    fputc('z', f);
    EXPECT_EQ(_ftelli64(f), 5000000001LL);
    fclose(f);
    EXPECT_EQ(GetFileSizeOfPath("m:\\Export\\data.bin"), 5000000001LL);
    EXPECT_NE(fopen_s(&f, "M:\\export\\missing.bin", "rb"), 0);
    // The variable still held the closed stream, so null here shows that the failed open reset it.
    EXPECT_EQ(f, nullptr);

    // Different contents reveal which file survives: after the replacing move, b.txt reads "first"
    // and a.txt is gone.
    MakeFile(root + "/Export/a.txt", "first");
    MakeFile(root + "/Export/b.txt", "second");
    EXPECT_FALSE(MoveFileA("M:\\Export\\a.txt", "M:\\Export\\b.txt")) << "MoveFile keeps an existing target";
    EXPECT_TRUE(MoveFileExA("M:\\Export\\a.txt", "M:\\Export\\b.txt", MOVEFILE_REPLACE_EXISTING));
    std::ifstream in(root + "/Export/b.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "first");
    EXPECT_EQ(_access("M:\\Export\\a.txt", 0), -1);
    // TRUE means fail if the target exists, so the same call works once and is then refused.
    EXPECT_TRUE(CopyFileA("M:\\Export\\b.txt", "M:\\Export\\c.txt", TRUE));
    EXPECT_FALSE(CopyFileA("M:\\Export\\b.txt", "M:\\Export\\c.txt", TRUE));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_FALSE(DeleteFileA("M:\\Export")) << "a folder is not a file";
    EXPECT_TRUE(DeleteFileA("M:\\Export\\C.TXT"));
    // b.txt is still inside, so the folder may not be removed.
    EXPECT_FALSE(RemoveDirectoryA("M:\\Export"));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DIR_NOT_EMPTY);
}

TEST_F(PathTest, FileHandlesReadAndWrite) {
    HANDLE file = CreateFileA("M:\\Media\\handle.bin", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0, read = 0;
    EXPECT_TRUE(WriteFile(file, "abcdef", 6, &written, nullptr));
    // Writing left the position at 6. From 2, a request for 8 bytes yields the 4 that remain, and
    // the zeroed buffer keeps them a terminated string.
    EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
    char buffer[8] = {};
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_EQ(GetFileSize(file, nullptr), 6u);
    CloseHandle(file);
    EXPECT_EQ(CreateFileA("M:\\Media\\handle.bin", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
    EXPECT_EQ(CreateFileA("M:\\Media\\none.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(Wildcards, WindowsMatchingRules) {
    struct Case { const char* pattern; const char* name; bool match; };
    // "*." takes only names without a dot, and "name.*" also takes the bare name. A question mark
    // needs one character, so "clip?.avi" refuses "clip.avi".
    const Case cases[] = {
        {"*.*", "a.qdt", true},
        {"*.*", "README", true},          // "*.*" also takes names without a dot
        {"*.Qdt", "a.qdt", true},
        {"*.qdt", "A.QDT", true},
        {"*.qdt", "a.qdtx", false},
        {"*.qdt", "qdt", false},
        {"Device_*.so", "Device_Null.so", true},
        {"Device_*.so", "Device_Null.so.1", false},
        {"clip?.avi", "clip1.avi", true},
        {"clip?.avi", "clip.avi", false},
        {"*", ".hidden", true},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"a*b*c", "aXXbYYbZZc", true},
        {"a*b*c", "aXXbYYbZZ", false},
        {"name.*", "name", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.match) << c.pattern << " against " << c.name;
}

TEST_F(PathTest, ListingFollowsPatternsAndReportsEntries) {
    MakeFile(root + "/Media/b.qdt", "12345");
    MakeFile(root + "/Media/A.QDT");
    MakeFile(root + "/Media/NoDot");
    MakeFile(root + "/Media/.hidden");
    auto list = [](const char* pattern) {
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HANDLE find = FindFirstFileA(pattern, &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        // FindFirstFileA has already filled in the first entry, so it is stored before the next
        // one is requested.
        do names.push_back(data.cFileName);
        while (FindNextFileA(find, &data));
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_NO_MORE_FILES);
        FindClose(find);
        return names;
    };
    // Entries are expected in order without regard to case, so "b.qdt" comes before "Clip.AVI".
    EXPECT_EQ(list("M:\\media\\*.Qdt"), (std::vector<std::string>{"A.QDT", "b.qdt"}));
    EXPECT_EQ(list("M:\\Media\\*.*"), (std::vector<std::string>{".", "..", ".hidden", "A.QDT", "b.qdt", "Clip.AVI",
                                                               "Day One", "NoDot"}));
    EXPECT_TRUE(list("M:\\Media\\*.mov").empty());
    // With no match, list returns before any further file call, so the search's own error can
    // still be read here.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(list("M:\\Missing\\*.*").empty());

    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("M:\\Media\\B.QDT", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "b.qdt");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    SYSTEMTIME written;
    EXPECT_TRUE(FileTimeToSystemTime(&data.ftLastWriteTime, &written));
    SYSTEMTIME now;
    GetSystemTime(&now);
    EXPECT_EQ(written.wYear, now.wYear);
    FindClose(find);
    find = FindFirstFileA("M:\\Media\\.hidden", &data);
    // A leading dot in the host name is reported as the hidden attribute.
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    FindClose(find);
}

}  // namespace
