/*
 * Checks how settings get their defaults, load and save, both through the registry store and
 * through settings files. The fixture empties the store before each test, so a value found there
 * was put there by the test itself. Some tests drive CMainConfig straight against the registry.
 * Others give a CAppConfig a path first, then load or save through it while the helpers read and
 * write the same file as raw bytes. A settings file is a 4-byte length followed by the record, so
 * a full file is 4 bytes larger than its record.
 */
#include "model/AppConfig.h"
#include "model/RegistryHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Deletes whatever an earlier run left under this name, so tests that may run side by side need
// different names. The trailing slash lets callers append a file name directly.
std::string ScratchFolder(const std::string& name)
{
    const char* work = getenv("TESSARO_TEST_WORK");
    std::filesystem::path folder = std::filesystem::path(work != nullptr ? work : "/tmp") / "config" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}

// A file that cannot be opened gives an empty vector, so callers check the size before they index.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Truncating drops the tail of a longer earlier file. The stream closes on return, so the
    // bytes are written out before the code under test opens the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A length word followed by count bytes counting up from 1.
std::vector<uint8_t> LengthPrefixed(uint32_t length, size_t count)
{
    // The length word and the real byte count are independent, so a test can make a file whose
    // length disagrees with its body.
    std::vector<uint8_t> bytes(4 + count);
    memcpy(bytes.data(), &length, 4);
    // Values wrap at a byte: index 254 holds 255, index 255 holds 0 and index 256 holds 1.
    for (size_t i = 0; i < count; ++i)
        bytes[4 + i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Every test starts from an empty store, as a first run of the program.
class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* home = getenv("TESSARO_CONFIG_HOME");
        // Stops the test here when the variable is unset, because building a path from a null
        // pointer is undefined.
        ASSERT_NE(home, nullptr);
        // The file has to go before the reload, or the reload could bring the previous test's
        // values back.
        std::filesystem::remove(std::filesystem::path(home) / "registry.txt");
        ReloadRegistryForTests();
    }
};

const char* kPlayerKey = "Qor\\Tessaro\\Configuration\\Player";

} // namespace

// Loading from an empty store does not keep what SetDefaults wrote: the load has defaults of its
// own. For example iScrubSize is 80 after SetDefaults and 1 after the load, and
// iDefaultAutoImpSeconds goes from 50 to 40.
TEST_F(Settings, EmptyStoreGivesTheTableDefaults)
{
    CMainConfig config;
    config.SetDefaults();
    ASSERT_EQ(config.LoadFromRegistry(), 0);
    struct Case { const char* name; int32_t value; int32_t expected; };
    const Case cases[] = {
        {"useOnlyStereo", config.useOnlyStereo, 1},
        {"iPrebufferMode", config.iPrebufferMode, 2},
        {"iDefaultAutoImpSeconds", config.iDefaultAutoImpSeconds, 40},
        {"iScrubSize", config.iScrubSize, 1},
        {"iUseShiftToUnlock", config.iUseShiftToUnlock, 1},
        {"iMulticamMode", config.iMulticamMode, 1},
        {"iEnableGraphSave", config.iEnableGraphSave, 0},
        {"iOverlayPosY", config.iOverlayPosY, 93},
        {"iTrimWinDimX", config.iTrimWinDimX, 600},
        {"iDefTimeZoom", config.iDefTimeZoom, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_STREQ(config.sSystemDir, "c:\\");
    EXPECT_STREQ(config.sQorEncoderPath, "C:\\Programmi\\QOR\\qorEncoder\\qorEncoder.exe");
    EXPECT_STREQ(config.sDefaultTimelineLen, "00:10:00:00");
    EXPECT_STREQ(config.sExternalDir, "c:\\exp\\");
}

TEST_F(Settings, FreshRecordTakesTheSetDefaultsColumn)
{
    CMainConfig config;
    // The 0xAB fill makes any byte that SetDefaults fails to write visible, including padding that
    // no field covers.
    memset(static_cast<void*>(&config), 0xAB, sizeof config);
    config.SetDefaults();
    EXPECT_EQ(config.iScrubSize, 80);
    EXPECT_EQ(config.iEnableGraphSave, 1);
    EXPECT_EQ(config.iDefaultAutoImpSeconds, 50);
    EXPECT_EQ(config.useOnlyStereo, 0);
    EXPECT_EQ(config.iAutoScrollSize, 100);
    EXPECT_STREQ(config.sSystemDir, "");
    EXPECT_STREQ(config.sDefaultImageSize, "00:00:10:00");
    // Reserved bytes and the gaps between fields are zero.
    EXPECT_EQ(config.reserved004[0], 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&config)[817], 0);
}

TEST_F(Settings, ByteFieldsTakeTheLowByteAndWriteBackSignExtended)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    // 256 is 0x100, whose low byte is 0, so the loaded field is 0 and not a clamped 255.
    registry.SetDword(kPlayerKey, "iPrebufferMode", 256);
    registry.SetDword(kPlayerKey, "iTCOverlay", -1);

    CMainConfig config;
    config.SetDefaults();
    config.LoadFromRegistry();
    EXPECT_EQ(config.iPrebufferMode, 0);
    EXPECT_EQ(config.iTCOverlay, -1);

    config.SaveToRegistry();
    // The one-byte field holds 0xFF, read as -1. Saving widens it with its sign, so the stored
    // value is 0xFFFFFFFF and not 0x000000FF.
    EXPECT_EQ(static_cast<uint32_t>(registry.GetDword(kPlayerKey, "iTCOverlay", 0)), 0xFFFFFFFFu);
}

TEST_F(Settings, SavedRecordLoadsBackEqualInANewRun)
{
    CMainConfig saved;
    saved.SetDefaults();
    saved.iAutoScrollSize = 250;
    saved.iNumVidTraks = 12;
    saved.iOverlayPosX = -7;
    saved.useOnlyStereo = 1;   // read only: a load gives its default 1 anyway
    strcpy(saved.sExternalDir, "D:\\graphs\\");
    ASSERT_EQ(saved.SaveToRegistry(), 0);
    // Reloading the store makes the second load depend on what the save really wrote out.
    ReloadRegistryForTests();

    CMainConfig loaded;
    loaded.SetDefaults();
    ASSERT_EQ(loaded.LoadFromRegistry(), 0);
    // Comparing whole records also compares the gaps between fields, which works because
    // SetDefaults zeroes them in both objects.
    EXPECT_EQ(memcmp(&loaded, &saved, sizeof saved), 0);
}

TEST_F(Settings, HandEditedLongTextsAreCutToTheirFields)
{
    CRegistryHelper registry;
    registry.SetBaseKey(HKEY_CURRENT_USER, "Software");
    const std::string longText(1000, 'x');
    registry.SetString("Qor\\Tessaro\\Configuration\\Timeline", "sDefaultImageSize", longText.c_str());
    registry.SetString("Qor\\Tessaro\\Configuration\\Advance", "sExternalDir", longText.c_str());
    // A nonzero neighbour is stored so that an overlong text running into it would change a known
    // value.
    registry.SetDword("Qor\\Tessaro\\Configuration\\Timeline", "iDisableOrizMove", 5);

    CMainConfig config;
    config.SetDefaults();
    config.LoadFromRegistry();
    // strnlen stops at the field's end, so a lost terminator would show as the full field size
    // instead of a read beyond it.
    EXPECT_EQ(strnlen(config.sDefaultImageSize, sizeof config.sDefaultImageSize), 29u);
    EXPECT_EQ(config.iDisableOrizMove, 5);   // the field after the text is untouched
    EXPECT_EQ(strnlen(config.sExternalDir, sizeof config.sExternalDir), 259u);
}

// A length from 1 to 800 is accepted if the body is there; 0, 801 or a missing body fails. Bytes
// after the stated length are ignored, as with 900 bytes behind a length of 800.
TEST_F(Settings, ProjectSettingsFileLengths)
{
    const std::string folder = ScratchFolder("project-lengths");
    std::vector<uint8_t> longer = LengthPrefixed(800, 900);
    struct Case { const char* name; std::vector<uint8_t> file; int expected; size_t kept; };
    const Case cases[] = {
        {"short block", LengthPrefixed(100, 100), 0, 100},
        {"length 801", LengthPrefixed(801, 801), -1, 0},
        {"length 0", LengthPrefixed(0, 10), -1, 0},
        {"trailing bytes", longer, 0, 800},
        {"body missing", LengthPrefixed(800, 0), -1, 0},
    };
    for (const Case& c : cases) {
        const std::string path = folder + c.name + ".cfg";
        WriteBytes(path, c.file);
        CAppConfig config;
        // With 0xEE in every byte beforehand, the checks can tell bytes that were read, bytes that
        // were zeroed and bytes that were never touched.
        memset(&config.m_ProjectConfig, 0xEE, sizeof config.m_ProjectConfig);
        config.SetProjectConfigPath(path.c_str());
        EXPECT_EQ(config.LoadProjectConfig(), c.expected) << c.name;
        const uint8_t* block = config.m_ProjectConfig.bytes;
        if (c.expected != 0) {
            EXPECT_EQ(block[0], 0xEE) << c.name << ": a failed load leaves the block";
            continue;
        }
        // A short block is padded with zeros, not with the old content: for 100 stored bytes, byte
        // 99 is 100 and bytes 100 to 799 are 0.
        for (size_t i = 0; i < kProjectConfigSize; ++i)
            ASSERT_EQ(block[i], i < c.kept ? static_cast<uint8_t>(i + 1) : 0) << c.name << " byte " << i;
    }
}

TEST_F(Settings, MissingProjectSettingsAreCreatedThenSaved)
{
    const std::string path = ScratchFolder("project-missing") + kProjectConfigFileName;
    CAppConfig config;
    config.SetProjectConfigPath(path.c_str());
    EXPECT_EQ(config.Load(), -2);   // the registry part loads, the file does not
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    // The first and last bytes of the 800-byte block are marked, so they must appear at file
    // offsets 4 and 803, behind the length word.
    config.m_ProjectConfig.bytes[0] = 42;
    config.m_ProjectConfig.bytes[799] = 43;
    ASSERT_EQ(config.SaveProjectConfig(), 0);
    std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), 804u);
    EXPECT_EQ(bytes[4], 42);
    EXPECT_EQ(bytes[803], 43);

    CAppConfig again;
    again.SetProjectConfigPath(path.c_str());
    ASSERT_EQ(again.LoadProjectConfig(), 0);
    EXPECT_EQ(memcmp(&again.m_ProjectConfig, &config.m_ProjectConfig, kProjectConfigSize), 0);
}

TEST_F(Settings, FailedSaveIsReportedAndKeepsThePreviousFile)
{
    const std::string folder = ScratchFolder("project-fail");
    CAppConfig config;
    config.SetProjectConfigPath("");
    EXPECT_EQ(config.SaveProjectConfig(), -1);
    config.SetProjectConfigPath(folder.c_str());   // a folder, not a file
    EXPECT_EQ(config.SaveProjectConfig(), -1);

    // When the new file cannot be made beside it, the old file stays as it was.
    const std::string path = folder + kProjectConfigFileName;
    WriteBytes(path, LengthPrefixed(800, 800));
    // A directory occupying the path plus "~" makes creating a file of that name fail, even for a
    // user whom file permissions would not stop.
    std::filesystem::create_directory(path + "~");
    config.SetProjectConfigPath(path.c_str());
    EXPECT_EQ(config.SaveProjectConfig(), -1);
    EXPECT_EQ(ReadBytes(path), LengthPrefixed(800, 800));
}

TEST_F(Settings, MainSettingsFileWhenTheFlagIsSet)
{
    const std::string folder = ScratchFolder("main-file");
    const std::string path = folder + kMainConfigFileName;
    CAppConfig config;
    // With the flag at 1 the main settings go to the file named by SetMainConfigPath instead of
    // the registry.
    config.m_UseFile = 1;
    config.SetMainConfigPath(path.c_str());
    config.m_MainConfig.iAutoScrollSize = 321;
    ASSERT_EQ(config.SaveMainConfig(), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 4u + sizeof(CMainConfig));

    CAppConfig loaded;
    loaded.m_UseFile = 1;
    loaded.SetMainConfigPath(path.c_str());
    ASSERT_EQ(loaded.LoadMainConfig(), 0);
    EXPECT_EQ(memcmp(&loaded.m_MainConfig, &config.m_MainConfig, sizeof(CMainConfig)), 0);

    // A short record reads over a fresh one; a length above the record fails.
    uint32_t four = 4;
    int32_t value = 9;
    // The file holds the length 4 and one int32, so only the first field of the record,
    // iSaveBeforeMovie, comes from it.
    std::vector<uint8_t> shortFile(8);
    memcpy(shortFile.data(), &four, 4);
    memcpy(shortFile.data() + 4, &value, 4);
    WriteBytes(path, shortFile);
    ASSERT_EQ(loaded.LoadMainConfig(), 0);
    EXPECT_EQ(loaded.m_MainConfig.iSaveBeforeMovie, 9);
    EXPECT_EQ(loaded.m_MainConfig.iScrubSize, 80);
    WriteBytes(path, LengthPrefixed(3849, 3849));
    EXPECT_EQ(loaded.LoadMainConfig(), -1);
    // The refused file starts its body with 1, 2, 3, 4, so a partial copy would have replaced the
    // 9 left by the previous load.
    EXPECT_EQ(loaded.m_MainConfig.iSaveBeforeMovie, 9);
}

// An iScrubSize of 80 and not 1 shows that constructing the global object applies SetDefaults
// without loading the registry. This holds only while no test in the same process changes
// g_AppConfig, which is why the other tests here use local objects.
TEST_F(Settings, GlobalObjectStartsFromFreshDefaults)
{
    EXPECT_EQ(g_AppConfig.m_UseFile, 0);
    EXPECT_EQ(g_AppConfig.m_MainConfigPath[0], '\0');
    EXPECT_EQ(g_AppConfig.m_MainConfig.iScrubSize, 80);
    EXPECT_EQ(g_AppConfig.m_ProjectConfig.bytes[0], 0);
}
