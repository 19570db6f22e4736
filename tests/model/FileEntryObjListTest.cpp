/*
 * Checks that scanning a folder lists either its files or its subfolders, filtered by pattern, and
 * that entries carry index, path and date text. The tests build scratch folders on the host, scan
 * them and compare the names as one string. Scans are sorted before a comparison of several names,
 * because a host directory has no promised order.
 */
#include "model/FileEntryObjList.h"

#include "ModelTestSupport.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <utime.h>

using namespace modeltest;
namespace fs = std::filesystem;

namespace {

// Puts a space after each name, the last one included, so the expected strings end in a space and
// an empty list gives an empty string.
std::string Names(const FileEntryObjList& list)
{
    std::string names;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        names += std::string(list.GetAt(i)->m_Name) + " ";
    return names;
}

} // namespace

TEST(FileEntryObjList, ScansFilesOrFolders)
{
    const std::string folder = ScratchFolder("listing");
    WriteBytes(folder + "a.txt", {1});
    WriteBytes(folder + "b.prst", {1});
    WriteBytes(folder + "Noext", {1});
    WriteBytes(folder + ".hidden.txt", {1});   // dot files are the host's hidden files
    fs::create_directories(folder + "sub");
    fs::create_directories(folder + ".hiddenfolder");
    const std::string base = folder.substr(0, folder.size() - 1);   // no trailing separator

    // A null pattern and "*.*" both accept Noext, which has no dot, and patterns ignore case, so
    // "*.PRST" finds b.prst. Sorting puts capitals first, hence Noext before a.txt. Mode 2 is
    // neither files nor folders and lists nothing.
    const struct { const char* pattern; uint8_t mode; const char* names; } cases[] = {
        {nullptr, SCAN_FILES, "Noext a.txt b.prst "},
        {"*.*", SCAN_FILES, "Noext a.txt b.prst "},
        {"*.PRST", SCAN_FILES, "b.prst "},
        {"*.Qdt", SCAN_FILES, ""},
        {nullptr, SCAN_FOLDERS, "sub "},
        {nullptr, 2, ""},
    };
    for (const auto& c : cases) {
        FileEntryObjList list;
        ASSERT_EQ(list.ScanFolder(base.c_str(), c.pattern, c.mode, 0), 0) << (c.pattern ? c.pattern : "null");
        list.SortByName();
        EXPECT_EQ(Names(list), +(c.names)) << (c.pattern ? c.pattern : "null") << " mode " << int(c.mode);
    }

    FileEntryObjList files;
    ASSERT_EQ(files.ScanFiles(base.c_str(), "a.txt", 1), 0);
    ASSERT_EQ(files.GetCount(), 1);
    EXPECT_EQ(+(files.GetAt(0)->m_Index), 0);
    // The name is joined with a backslash even though the rest of the path keeps the host's
    // separators.
    EXPECT_EQ(std::string(files.GetAt(0)->m_FullPath), base + "\\a.txt");
    EXPECT_EQ(files.GetAt(1), nullptr);
    EXPECT_EQ(files.GetAt(-1), nullptr);

    FileEntryObjList copy;
    copy.CopyFrom(files);
    ASSERT_EQ(copy.GetCount(), 1);
    // The copy holds entry objects of its own, so the two lists share no pointers.
    EXPECT_NE(copy.GetAt(0), files.GetAt(0));
    EXPECT_STREQ(copy.GetAt(0)->m_Name, "a.txt");

    FileEntryObjList none;
    EXPECT_EQ(none.ScanFolder(nullptr, nullptr, SCAN_FILES, 0), -1);
    // A missing folder answers 0 with an empty list, just as an empty one would; only a null
    // folder gives -1.
    EXPECT_EQ(none.ScanFolder((base + "/missing").c_str(), nullptr, SCAN_FILES, 0), 0);
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(FileEntryObjList, DateTextIsLocalTime)
{
    const std::string folder = ScratchFolder("dates");
    WriteBytes(folder + "old.txt", {1});
    struct tm when = {};
    when.tm_year = 2010 - 1900;
    // Months count from zero, so 2 is March and the text below shows 03 after the day.
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 14;
    when.tm_min = 7;
    when.tm_sec = 9;
    // A negative value lets mktime work out whether daylight saving applies, so the stamp matches
    // 14:07:09 local time in whatever zone the test runs.
    when.tm_isdst = -1;
    struct utimbuf times;
    times.actime = times.modtime = mktime(&when);
    ASSERT_EQ(utime((folder + "old.txt").c_str(), &times), 0);
    FileEntryObjList list;
    ASSERT_EQ(list.ScanFiles(folder.substr(0, folder.size() - 1).c_str(), nullptr, 0), 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.GetAt(0)->m_DateText, "05/03/2010  14:07:09");
}
