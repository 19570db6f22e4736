// The text listing of the key table: the line of one binding, and every
// binding of a table listed.

#include "timeline/HotKeyList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HotKeyList, LineOfOneBinding)
{
    struct Case { const char* text; ACCEL entry; const char* line; };
    // The cases cover the rules of a line: only the text before the newline is used, a dot becomes
    // a space, modifiers are written in the order Alt, Shift, Ctrl, and None stands for no
    // modifier. Without FVIRTKEY the key is the character itself.
    const Case cases[] = {
        {"Paste the clips\nPaste", {FVIRTKEY | FCONTROL, 'V', 57637},
         "Paste the clips                          \t\tCtrl  \t\tV\r\n"},
        {"Go.to end", {FVIRTKEY, 35, 1}, "Go to end                                \t\tNone  \t\tEND\r\n"},
        {"Help", {FVIRTKEY | FALT | FSHIFT | FCONTROL, 113, 2}, "Help                                     \t\tAlt+Shift+Ctrl  \t\tF2\r\n"},
        {"Mark", {0, '.', 3}, "Mark                                     \t\tNone  \t\t.\r\n"},
        {"Pad", {FVIRTKEY | FSHIFT, 101, 4}, "Pad                                      \t\tShift  \t\tNUMPAD5\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HotKeyLine(c.text, c.entry), c.line);
}

TEST(HotKeyList, EveryBindingWithACommandIsListed)
{
    std::vector<ACCEL> table;
    // Commands run from 100 to 143, and the keys start again at A after 26 entries, so repeated
    // keys must be listed too.
    for (WORD i = 0; i < 44; ++i)
        table.push_back({FVIRTKEY, static_cast<WORD>('A' + i % 26), static_cast<WORD>(100 + i)});
    // Entry 10 would have been command 110; with command 0 it must be left out, leaving 43 of 44
    // lines.
    table[10].cmd = 0;
    const std::string text = HotKeyList(table.data(), static_cast<int>(table.size()), [](UINT id) {
        return "Command " + std::to_string(id);
    });
    size_t lines = 0;
    // Each line ends in one CR LF pair, so counting the pairs counts the lines.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 43u);
    EXPECT_NE(text.find("Command 143"), std::string::npos);   // the table's last entry too
    EXPECT_EQ(text.find("Command 110"), std::string::npos);
}

} // namespace
