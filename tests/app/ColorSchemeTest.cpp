// The colour scheme: built-in colours, the file's sections and keys, and
// files that are missing or damaged.

#include "app/ColorScheme.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

void WriteScheme(const std::string& text)
{
    std::ofstream(GetProgramFolderHostPath() + "/TestColors.ini", std::ios::binary) << text;
}

struct SchemeTest : ::testing::Test {
    void SetUp() override { ResetColorScheme(); }
    void TearDown() override { ResetColorScheme(); }
};

}  // namespace

TEST_F(SchemeTest, MissingFileKeepsEveryBuiltInColour)
{
    EXPECT_EQ(LoadColorScheme("NoSuchColors.ini"), -1);
    EXPECT_EQ(SFONDO_WINDOW, RGB(65, 65, 65));
    EXPECT_EQ(COLOR_TIM_CURSOR, RGB(180, 180, 255));
    EXPECT_EQ(WTOOLBAR_BK_LOW, RGB(65, 65, 65));
}

TEST_F(SchemeTest, ShippedSchemeHoldsTheDefaults)
{
    // The file beside the program is the one res/ ships.
    std::ifstream shipped(std::string(TESSARO_SOURCE_DIR) + "/res/StandardColors.ini", std::ios::binary);
    ASSERT_TRUE(shipped.good());
    WriteScheme(std::string((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>()));
    const COLORREF cursor = COLOR_TIM_CURSOR, window = SFONDO_WINDOW, edit = COLOR_BK_TEXT_EDIT;
    EXPECT_EQ(LoadColorScheme("TestColors.ini"), 0);
    EXPECT_EQ(COLOR_TIM_CURSOR, cursor);
    EXPECT_EQ(SFONDO_WINDOW, window);
    EXPECT_EQ(COLOR_BK_TEXT_EDIT, edit);
}

TEST_F(SchemeTest, SectionsAndKeysAsTheFileGivesThem)
{
    WriteScheme("; comment [SFONDO_WINDOW]\r\n"
                "[COLOR_TIM_CURSOR]\r\n"
                "R=0\r\n"                        // only red changes
                "[GRAY_LINE]\n"
                "RED=12\n"                       // a key that starts like R answers R
                "G=300\n"                        // wraps to 44
                "; [SFONDO_WINDOW]\n"            // a header in a comment starts nothing
                "B= 7   \n"                      // blanks around the value
                "R=1\n"                          // the first line for a key is the one read
                "[COLOR_FG_TEXT]\n"
                "R=\n"                           // empty: the default stays
                "G=abc\n");                      // not a number: 0
    ASSERT_EQ(LoadColorScheme("TestColors.ini"), 0);
    EXPECT_EQ(COLOR_TIM_CURSOR, RGB(0, 180, 255));
    EXPECT_EQ(GRAY_LINE, RGB(12, 44, 7)) << "B after the comment still belongs to GRAY_LINE";
    EXPECT_EQ(SFONDO_WINDOW, RGB(65, 65, 65));
    EXPECT_EQ(COLOR_FG_TEXT, RGB(245, 0, 245));
}

TEST_F(SchemeTest, LookupsHandOutTheirOwnCopies)
{
    WriteScheme("[A]\nR=10\n[B]\nR=20\n");
    ASSERT_EQ(LoadColorScheme("TestColors.ini"), 0);
    const CString first = g_IniReader.GetValue("A", "R", "0");
    const CString second = g_IniReader.GetValue("B", "R", "0");
    EXPECT_STREQ(first, "10");
    EXPECT_STREQ(second, "20");
    EXPECT_STREQ(g_IniReader.GetValue("C", "R", "5"), "5");
}

TEST_F(SchemeTest, DamagedFileLeavesColoursItCannotRead)
{
    std::string junk(4096, '\0');
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 131) % 251);
    WriteScheme(junk + "[SFONDO_WINDOW\nR=9\n[[[]]]=\n");
    LoadColorScheme("TestColors.ini");
    EXPECT_EQ(SFONDO_WINDOW, RGB(65, 65, 65));
    EXPECT_EQ(COLOR_TIM_CURSOR, RGB(180, 180, 255));
}
