/*
 * Checks path text, file copying and ranged file access, the program and project folders, buffer
 * allocation, and the keyboard, screen and folder picker helpers. Path helpers write into buffers
 * of the caller, and the file tests compare real bytes in scratch folders. Message boxes and the
 * folder picker are reached through hooks, which a test installs and puts back so that later tests
 * start from the same state.
 */
#include "model/FileUtils.h"
#include "model/FolderPicker.h"
#include "model/FolderTree.h"
#include "model/SystemUtils.h"

#include "ModelTestSupport.h"

#include <filesystem>

using namespace modeltest;
namespace fs = std::filesystem;

namespace {
int g_Boxes = 0;
std::string g_LastBox;
// Stands in for the message box: it counts the call, keeps the text and answers at once, so no
// test waits for a click.
int CountBox(HWND, LPCSTR text, LPCSTR, UINT)
{
    ++g_Boxes;
    g_LastBox = text;
    return IDOK;
}
}

// The index is that of the last separator, 8 in D:\Media\clip.avi, and the folder text includes
// it. Without a separator the index is 0 and the whole path is copied as the folder. The extension
// search runs over the whole path, so a dot in a folder name counts when the file name has none.
TEST(FileUtils, PathStrings)
{
    char out[MAX_PATH];
    const struct { const char* path; const char* folder; int index; const char* name; const char* ext; } cases[] = {
        {"D:\\Media\\clip.avi", "D:\\Media\\", 8, "clip.avi", ".avi"},
        {"D:\\Media\\clip", "D:\\Media\\", 8, "clip", ""},
        {"D:\\my.folder\\clip", "D:\\my.folder\\", 12, "clip", ".folder\\clip"},
        {"clip.avi", "clip.avi", 0, "clip.avi", ".avi"},
        {"/host/dir/a.Qdt", "/host/dir/", 9, "a.Qdt", ".Qdt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFolder(c.path, out), +(c.index)) << c.path;
        EXPECT_STREQ(out, c.folder) << c.path;
        ExtractFileName(c.path, out);
        EXPECT_STREQ(out, c.name) << c.path;
        ExtractExtension(c.path, out);
        EXPECT_STREQ(out, c.ext) << c.path;
    }
    char strip[MAX_PATH] = "D:\\a.b\\c.avi";
    // The cut is made in place at the last dot, so the one in a.b stays.
    StripExtension(strip);
    EXPECT_STREQ(strip, "D:\\a.b\\c");
    // Letters count from 1 in either case, so d is 4; a null path answers 3, the number of C.
    EXPECT_EQ(GetDriveNumber("d:\\x"), 4);
    EXPECT_EQ(GetDriveNumber(nullptr), 3);

    std::string longPath(300, 'x');
    ExtractFileName(longPath.c_str(), out);   // bounded by the destination
    EXPECT_EQ(strlen(out), MAX_PATH - 1u);
    // Unlike ExtractFileName, which shortens, a join that does not fit fails with -1 and leaves an
    // empty string, so no cut-off path can be used by mistake.
    EXPECT_EQ(JoinPath(out, sizeof out, longPath.c_str()), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(JoinPath(out, sizeof out, "a", "\\", "b"), 0);
    EXPECT_STREQ(out, "a\\b");
}

TEST(FileUtils, DataFilesOpenWithoutTruncating)
{
    const std::string folder = ScratchFolder("datafiles");
    const std::string path = folder + "data.bin";
    std::vector<unsigned char> thousand(1000);
    for (size_t i = 0; i < thousand.size(); ++i)
        thousand[i] = static_cast<unsigned char>(i);
    WriteBytes(path, thousand);
    FILE* stream = OpenDataFile(path.c_str(), 0);
    ASSERT_NE(stream, nullptr);
    std::vector<unsigned char> hundred(100, 0xFF);
    // The end of a range is exclusive: 0 to 100 writes bytes 0 through 99, and byte 100 keeps its
    // old value, as checked after closing.
    EXPECT_EQ(WriteFileRange(0, 100, hundred.data(), stream), 100);
    unsigned char byte = 0;
    // C requires a reposition between a write and a read on the same stream. Here the read follows
    // the write directly, so it depends on ReadFileRange seeking to 500 first.
    EXPECT_EQ(ReadFileRange(500, 501, &byte, stream), 1);
    EXPECT_EQ(byte, thousand[500]);
    const int64_t position = _ftelli64(stream);
    EXPECT_EQ(ReadFileRange(10, 10, &byte, stream), 0);
    EXPECT_EQ(_ftelli64(stream), position);   // an empty range does not seek
    CloseDataFile(stream);
    const std::vector<unsigned char> after = ReadBytes(path);
    ASSERT_EQ(after.size(), 1000u);
    EXPECT_EQ(after[99], 0xFF);
    EXPECT_EQ(after[100], thousand[100]);

    const std::string missing = folder + "missing.bin";
    // With 1 a missing file gives null and is not created; with 0 it is created empty.
    EXPECT_EQ(OpenDataFile(missing.c_str(), 1), nullptr);
    FILE* created = OpenDataFile(missing.c_str(), 0);
    ASSERT_NE(created, nullptr);
    CloseDataFile(created);
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_EQ(fs::file_size(missing), 0u);
}

TEST(FileUtils, CopyFileChunked)
{
    const std::string folder = ScratchFolder("copy");
    const std::string destination = folder + "dest.bin";
    WriteBytes(destination, {1, 2, 3});
    // The destination comes first. A missing source still answers 0 and leaves the destination
    // untouched, so the return value does not tell whether anything was copied.
    EXPECT_EQ(CopyFileChunked(destination.c_str(), (folder + "none.bin").c_str()), 0);
    EXPECT_EQ(ReadBytes(destination), (std::vector<unsigned char>{1, 2, 3}));

    // 4321 is odd, so copying in chunks of any even size ends with a partial one.
    std::vector<unsigned char> big(4321);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<unsigned char>(i * 7);
    WriteBytes(folder + "big.bin", big);
    EXPECT_EQ(CopyFileChunked(destination.c_str(), (folder + "big.bin").c_str()), 0);
    EXPECT_EQ(ReadBytes(destination), big);
}

// A dot inside a name is fine, but a separator of either kind, a colon, or a name made only of
// dots could lead out of the folder, and empty or null names no file.
TEST(FileUtils, FileBaseNamesThatStayInTheirFolder)
{
    const struct { const char* name; bool safe; } cases[] = {
        {"Timeline1", true}, {"My cut.v2", true}, {"..", false}, {".", false}, {"", false},
        {"a\\b", false}, {"a/b", false}, {"C:x", false}, {"..\\up", false}, {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeFileBaseName(c.name), +(c.safe)) << (c.name ? c.name : "null");
}

TEST(FileUtils, ProgramFoldersBesideTheExecutable)
{
    // Must run before the getters, whose results have no trailing separator; the expected paths
    // add their own.
    ASSERT_EQ(InitProgramFolders(1), 0);
    char program[MAX_PATH], data[MAX_PATH], custom[MAX_PATH];
    GetProgramFolder(program);
    GetDataFolder(data);
    GetTfxCustomFolder(custom);
    EXPECT_EQ(std::string(data), std::string(program) + "\\Data");
    EXPECT_EQ(std::string(custom), std::string(program) + "\\Effects\\Tfx\\Custom");
    EXPECT_NE(GetFileAttributesA(custom), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA((std::string(program) + "\\Tmp").c_str()), INVALID_FILE_ATTRIBUTES);

    char saved[200];
    int32_t drive = 0;
    // The working directory belongs to the whole process, so it is saved before the change and
    // restored for the tests that follow.
    SaveCurrentDir(saved, &drive);
    SetCurrentDirToDataFolder();
    char now[MAX_PATH];
    SaveCurrentDir(now, nullptr);
    EXPECT_EQ(RestoreCurrentDir(saved, drive), 0);
    char back[MAX_PATH];
    SaveCurrentDir(back, nullptr);
    EXPECT_STREQ(back, saved);
}

TEST(FolderTree, PathsAndCreation)
{
    const std::string scratch = ScratchFolder("tree");
    const std::string root = scratch + "Root\\";
    char path[MAX_PATH];
    // GetFolder only builds text, so nothing has to exist under C:\. Folder results end in a
    // separator, and the project file repeats the project name below its folder.
    ASSERT_EQ(CFolderTree::GetFolder("C:\\", "Noname", PROJECT_FOLDER, path), 0);
    EXPECT_STREQ(path, "C:\\Noname\\");
    ASSERT_EQ(CFolderTree::GetProjectFilePath("C:\\", "Noname", path), 0);
    EXPECT_STREQ(path, "C:\\Noname\\Noname.mul");
    ASSERT_EQ(CFolderTree::GetFolder("C:\\", "P", PROJECT_FOLDER_TIMELINE, path), 0);
    EXPECT_STREQ(path, "C:\\P\\Database\\Timeline\\");
    EXPECT_EQ(CFolderTree::GetFolder("C:\\", "P", PROJECT_FOLDER_TIMELINE, nullptr), -1);
    EXPECT_EQ(CFolderTree::GetFolder("C:\\", "..", PROJECT_FOLDER, path), -1);
    // 250 characters of root and the 7 of the project name make 257, and the repository folders
    // push the path beyond MAX_PATH, 260.
    EXPECT_EQ(CFolderTree::GetFolder(std::string(250, 'r').c_str(), "Project", PROJECT_FOLDER_REPOSITORY, path), -1);

    // Root does not exist yet either; it can be made because its parent, the scratch folder, does.
    EXPECT_EQ(CFolderTree::CreateFolders(root.c_str(), "Show"), 0);
    EXPECT_EQ(CFolderTree::CreateFolders(root.c_str(), "Show"), 0);   // an existing tree stays
    for (const char* sub : {"Media/AV_In", "Media/AV", "Media/Audio", "Media/Graphics", "Media/Misc",
                            "Database/Repository", "Database/Timeline", "Versions", "Tmp", "WaveForm"})
        EXPECT_TRUE(fs::is_directory(scratch + "Root/Show/" + sub)) << sub;

    // Below a missing parent nothing is made.
    const std::string missing = scratch + "no/such/Root\\";
    // The answer is 0 here too, so a caller has to look at the disk to learn whether the folders
    // exist.
    EXPECT_EQ(CFolderTree::CreateFolders(missing.c_str(), "Show"), 0);
    EXPECT_FALSE(fs::exists(scratch + "no"));
}

TEST(SystemUtils, AllocBuffersChecksItsSizes)
{
    MessageBoxHook previous = SetMessageBoxHook(CountBox);
    g_Boxes = 0;
    // 1000 bytes plus 24 extra make 1024 for each of the 4 buffers, which is the size filled
    // below.
    void* block = AllocBuffers(4, 1000, 24, 512);
    ASSERT_NE(block, nullptr);
    memset(block, 0xAB, 4 * 1024);   // the whole block is there
    // Takes the address of the pointer so that it can clear it after freeing.
    FreeBuffers(&block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(g_Boxes, 0);

    // A count of 1001 brings up a message but still yields a block, so a message alone does not
    // mean failure.
    block = AllocBuffers(1001, 16, 0, 0);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(g_LastBox, "iNumBuffers Memory Error!");
    FreeBuffers(&block);

    g_Boxes = 0;
    EXPECT_EQ(AllocBuffers(0, 100, 0, 0), nullptr);
    EXPECT_EQ(g_LastBox, "Out of Memory Error!");
    // A product beyond 32 bits is refused, never wrapped into a small block.
    EXPECT_EQ(AllocBuffers(1000, 0x7FFFFFFF, 0, 0), nullptr);
    // A negative size is refused before it could turn into a huge unsigned one.
    EXPECT_EQ(AllocBuffers(10, -100, 0, 0), nullptr);
    SetMessageBoxHook(previous);
    FreeBuffers(nullptr);
}

TEST(SystemUtils, KeysAndScreen)
{
    SetKeyStateForInput(VK_SHIFT, true);
    EXPECT_EQ(IsKeyDown(VK_SHIFT), 1);
    SetKeyStateForInput(VK_SHIFT, false);
    EXPECT_EQ(IsKeyDown(VK_SHIFT), 0);
    QueryScreenSize();
    EXPECT_GT(g_ScreenWidth, 0);
    // Enabling first makes the later check prove that disabling changed something, whatever the
    // state was at the start.
    EnableScreenSaver();
    EXPECT_EQ(IsScreenSaverActive(), 1);
    DisableScreenSaver();
    EXPECT_EQ(IsScreenSaverActive(), 0);
}

namespace {
// Joins root and initial folder, and accepts only if the flags arrive as 69, which shows that
// BrowseForFolder passes all three through unchanged.
int PickMedia(CString* result, const char*, HWND, const char* root, const char* initial, UINT flags)
{
    *result = CString(root) + initial;
    return flags == 69 ? 1 : 0;
}
}

TEST(FolderPicker, AnswersThroughTheInstalledPicker)
{
    // The old text must be gone after a failed call, so a caller never takes it for a choice.
    CString chosen("stale");
    EXPECT_EQ(BrowseForFolder(&chosen, "Object Directory", nullptr, "\\", "Media", 69), 0);
    EXPECT_TRUE(chosen.IsEmpty());
    FolderPickerHook previous = SetFolderPickerHook(PickMedia);
    EXPECT_EQ(BrowseForFolder(&chosen, "Object Directory", nullptr, "\\", "Media", 69), 1);
    EXPECT_STREQ(static_cast<const char*>(chosen), "\\Media");
    SetFolderPickerHook(previous);
}
