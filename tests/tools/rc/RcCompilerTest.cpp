// The resource compiler knows the standard style names and framework ids, and
// turns code page 1252 scripts into UTF-8.

#include "RcLexer.h"
#include "RcParser.h"
#include "RcSymbols.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Binary mode keeps line ends and bytes above 0x7F exactly as given, which the code page cases
// depend on. The folder comes from the environment, or is the current one when the variable is
// unset or empty. The stream closes within its statement, so the file is complete on return.
std::string WriteScript(const std::string& name, const std::string& bytes)
{
    const char* dir = getenv("TESSARO_TEST_WORK");
    const std::string path = std::string(dir && *dir ? dir : ".") + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The lexer and the parser are given the same symbol table, which starts with the built-in names.
// Errors are not caught here, so each test decides whether an exception is a failure.
RcScript Compile(const std::string& path)
{
    auto symbols = RcBuiltInSymbols();
    RcLexer lexer(path, symbols);
    RcParser parser(lexer, symbols, ".");
    return parser.Parse();
}

TEST(RcCompiler, StandardStyleNamesAndFrameworkIds)
{
    // The order of the controls matters, as the checks below pick them by index: 0 is the list
    // view, 1 the tree, 7 the push button and 8 the etched line.
    const std::string script = R"(
IDD_ALL DIALOGEX 0, 0, 200, 100
STYLE DS_SETFONT | WS_CHILD
FONT 8, "MS Shell Dlg"
BEGIN
    CONTROL "", 1001, "SysListView32", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER | WS_BORDER, 0, 0, 100, 50
    CONTROL "", 1002, "SysTreeView32", TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 0, 0, 10, 10
    CONTROL "", 1003, "msctls_updown32", UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 0, 0, 10, 10
    CONTROL "", 1004, "msctls_progress32", PBS_SMOOTH | WS_BORDER, 0, 0, 10, 10
    LISTBOX 1005, 0, 0, 10, 10, LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL
    COMBOBOX 1006, 0, 0, 10, 10, CBS_DROPDOWN | CBS_AUTOHSCROLL
    EDITTEXT 1007, 0, 0, 10, 10, ES_NOHIDESEL | ES_AUTOHSCROLL
    PUSHBUTTON "Two\nlines", IDHELP, 0, 0, 10, 10, BS_MULTILINE
    CONTROL "", -1, "Static", SS_ETCHEDHORZ, 0, 0, 10, 1
    CONTROL "", 1008, "SysTabControl32", TCS_TABS | TCS_SINGLELINE | TCS_FOCUSNEVER | TCS_TOOLTIPS, 0, 0, 10, 10
END

IDR_MAIN MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&New", ID_FILE_NEW
        MENUITEM SEPARATOR
        MENUITEM "E&xit", ID_APP_EXIT
    END
    POPUP "&Edit"
    BEGIN
        MENUITEM "&Copy", ID_EDIT_COPY
    END
    POPUP "&View"
    BEGIN
        MENUITEM "&Toolbar", ID_VIEW_TOOLBAR
        MENUITEM "&Status Bar", ID_VIEW_STATUS_BAR
    END
    POPUP "&Window"
    BEGIN
        MENUITEM "&Cascade", ID_WINDOW_CASCADE
        MENUITEM "&Tile", ID_WINDOW_TILE_HORZ
    END
END

IDR_MAIN TOOLBAR 16, 15
BEGIN
    BUTTON ID_FILE_NEW
    SEPARATOR
    BUTTON ID_EDIT_COPY
END
)";
    // Defines just the two resource names; the styles, IDHELP and the command ids have to come
    // from the built-in symbols.
    const std::string header = "#define IDD_ALL 300\n#define IDR_MAIN 128\n";
    const std::string path = WriteScript("all-names.rc", "#include \"all-names.h\"\n" + script);
    // Has to be written before Compile runs, since the script includes it by bare name from the
    // same folder.
    WriteScript("all-names.h", header);
    RcScript s;
    ASSERT_NO_THROW(s = Compile(path));
    ASSERT_EQ(s.dialogs.size(), 1u);
    const auto& c = s.dialogs[0].controls;
    ASSERT_EQ(c.size(), 10u);
    // The low 16 bits hold the styles particular to the control class. The mask drops WS_BORDER
    // and other general window styles, which lie in the upper half.
    EXPECT_EQ(c[0].style & 0xFFFF, 0x0001u | 0x0004u | 0x0008u | 0x8000u) << "list view styles";
    EXPECT_EQ(c[1].style & 0xFFFF, 0x0027u) << "tree styles";
    EXPECT_EQ(c[7].id, 9) << "IDHELP";
    EXPECT_EQ(c[7].style & 0x2000u, 0x2000u) << "BS_MULTILINE";
    EXPECT_EQ(c[8].style & 0x1Fu, 0x10u) << "SS_ETCHEDHORZ";
    ASSERT_EQ(s.menus.size(), 1u);
    std::vector<int> ids;
    // The items of the four popups come in one flat list in script order. Entries with id 0, such
    // as the separator, are passed over so that only commands are compared.
    for (const auto& item : s.menus[0].items)
        if (item.id)
            ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int>{0xE100, 57665, 0xE122, 0xE800, 0xE801, 57650, 57651}));
    ASSERT_EQ(s.toolbars.size(), 1u);
    // Here the separator is kept as a 0 in its place between the two buttons.
    EXPECT_EQ(s.toolbars[0].buttons, (std::vector<int>{0xE100, 0, 0xE122}));
}

TEST(RcCompiler, AnUnknownNameIsStillAnErrorWithItsLine)
{
    // The unknown name stands on the second line of the script, hence the ":2" looked for in the
    // message.
    const std::string path = WriteScript("unknown.rc", "1 DIALOGEX 0, 0, 10, 10\nSTYLE WS_CHILD | NOT_A_STYLE\nBEGIN\nEND\n");
    try {
        Compile(path);
        // Reached only when Compile returns without throwing; an exception of a type other than
        // runtime_error would leave the test uncaught.
        FAIL() << "an unknown name compiled";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("NOT_A_STYLE"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(":2"), std::string::npos) << e.what();
    }
}

TEST(RcCompiler, TextOfCodePage1252ScriptsBecomesUtf8)
{
    struct Case { const char* what; std::string script; std::string expected; };
    // In the first case the single bytes 0x80, 0x92, 0x96 and 0xF9 become sequences of three,
    // three, three and two bytes. The second case would come out garbled if its bytes were
    // converted again. In the third the mark stands right before STRINGTABLE and must not become
    // part of that keyword.
    const Case cases[] = {
        {"code page 1252: euro, typographic apostrophe, en dash, accented letter",
         "STRINGTABLE\nBEGIN\n 1 \"49 \x80 \x92 \x96 pi\xF9\"\nEND\n", "49 \xE2\x82\xAC \xE2\x80\x99 \xE2\x80\x93 pi\xC3\xB9"},
        {"UTF-8 stays as it is", "STRINGTABLE\nBEGIN\n 1 \"49 \xE2\x82\xAC pi\xC3\xB9\"\nEND\n", "49 \xE2\x82\xAC pi\xC3\xB9"},
        {"UTF-8 with its byte order mark", "\xEF\xBB\xBFSTRINGTABLE\nBEGIN\n 1 \"Velocit\xC3\xA0\"\nEND\n", "Velocit\xC3\xA0"},
    };
    // Numbers the files text1.rc to text3.rc, so each case compiles a file of its own.
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = WriteScript("text" + std::to_string(++n) + ".rc", c.script);
        RcScript s;
        ASSERT_NO_THROW(s = Compile(path)) << c.what;
        // Stops the test before strings[0] is read from an empty list.
        ASSERT_EQ(s.strings.size(), 1u) << c.what;
        EXPECT_EQ(s.strings[0].second, c.expected) << c.what;
    }
}

}  // namespace
