/*
 * Recursive descent over the lexer's token list. Parse looks at the first tokens of a statement,
 * reads its id and hands over to the method for its kind, which adds the result to the script.
 * They share one read position that only Next moves, and numbers go through Expression, which
 * looks names up in the symbol map. Styles are gathered as bits to set and bits that NOT takes
 * away, and the second part is applied last.
 */
#include "RcParser.h"

#include "platform/ui/UiTypes.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Keywords pass through here and so match in either case; symbol names in Term do not and must
// match exactly. The cast keeps bytes above 127 from reaching toupper as negative values, which is
// undefined.
std::string Upper(std::string s)
{
    for (auto& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

// Statements of a dialog: the class, the styles given without asking and
// whether the statement has a text first.
struct ControlKind {
    const char* keyword;
    const char* className;
    uint32_t style;
    bool hasText;
};

const ControlKind kKinds[] = {
    {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
    {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
    {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
    {"ICON", "Static", SS_ICON, true},
    {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
    {"STATE3", "Button", BS_3STATE | WS_TABSTOP, true},
    {"AUTO3STATE", "Button", BS_AUTO3STATE | WS_TABSTOP, true},
    {"GROUPBOX", "Button", BS_GROUPBOX, true},
    {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"COMBOBOX", "ComboBox", 0x1 /* CBS_SIMPLE */ | WS_TABSTOP, false},
    {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
    {"SCROLLBAR", "ScrollBar", SBS_HORZ, false},
};

// Class names of CONTROL statements, as keywords or as the common controls' names.
std::string ClassName(const std::string& given)
{
    const std::string u = Upper(given);
    static const std::pair<const char*, const char*> names[] = {
        {"BUTTON", "Button"}, {"STATIC", "Static"}, {"EDIT", "Edit"}, {"COMBOBOX", "ComboBox"},
        {"LISTBOX", "ListBox"}, {"SCROLLBAR", "ScrollBar"}, {"MSCTLS_TRACKBAR32", "msctls_trackbar32"},
        {"SYSTABCONTROL32", "SysTabControl32"}, {"MSCTLS_PROGRESS32", "msctls_progress32"},
        {"SYSLISTVIEW32", "SysListView32"}, {"SYSTREEVIEW32", "SysTreeView32"}, {"MSCTLS_UPDOWN32", "msctls_updown32"},
        {"TRACKBAR_CLASS", "msctls_trackbar32"}, {"WC_TABCONTROL", "SysTabControl32"}, {"WC_LISTVIEW", "SysListView32"},
        {"WC_TREEVIEW", "SysTreeView32"}, {"PROGRESS_CLASS", "msctls_progress32"}, {"UPDOWN_CLASS", "msctls_updown32"},
    };
    for (const auto& n : names)
        if (u == n.first)
            return n.second;
    // A class that is not in the table keeps its spelling, so a script can name others.
    return given;
}

}  // namespace

RcParser::RcParser(const RcLexer& lexer, const std::map<std::string, long long>& symbols, const std::string& folder)
    : lexer_(lexer), tokens_(lexer.Tokens()), symbols_(symbols), folder_(folder)
{
}

const RcToken& RcParser::Peek(size_t ahead) const
{
    // Looking past the end gives the last token again. The list must hold at least one token, as
    // size() - 1 would wrap round on an empty one.
    const size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
}

RcToken RcParser::Next()
{
    RcToken t = Peek();
    // The last token is never passed, so when it is End, loops that test for End see it however
    // often they read on.
    if (pos_ < tokens_.size() - 1)
        ++pos_;
    return t;
}

bool RcParser::IsName(const char* name, size_t ahead) const
{
    const RcToken& t = Peek(ahead);
    return t.kind == RcToken::Name && Upper(t.text) == name;
}

bool RcParser::IsPunct(const char* p, size_t ahead) const
{
    const RcToken& t = Peek(ahead);
    return t.kind == RcToken::Punct && t.text == p;
}

// Reports the line of the next unread token. Term has already read the token it complains about,
// so it throws with that token's own line instead.
void RcParser::Fail(const std::string& message) const
{
    throw std::runtime_error(lexer_.Where(Peek().line) + ": " + message);
}

void RcParser::Expect(const char* punct)
{
    if (!IsPunct(punct))
        Fail(std::string("expected '") + punct + "'");
    Next();
}

bool RcParser::Accept(const char* punct)
{
    if (!IsPunct(punct))
        return false;
    Next();
    return true;
}

// Both spellings count everywhere and are not paired: a block opened by BEGIN may close with a
// brace.
bool RcParser::AtBlockStart() const { return IsName("BEGIN") || IsPunct("{"); }
bool RcParser::AtBlockEnd() const { return IsName("END") || IsPunct("}"); }

void RcParser::OpenBlock()
{
    if (!AtBlockStart())
        Fail("expected BEGIN");
    Next();
}

void RcParser::CloseBlock()
{
    if (!AtBlockEnd())
        Fail("expected END");
    Next();
}

void RcParser::SkipBlock()
{
    // Statements we do not use (version information and the like): their
    // options, then the block with anything nested in it.
    while (!AtBlockStart() && Peek().kind != RcToken::End)
        Next();
    if (Peek().kind == RcToken::End)
        return;
    // BEGIN, BEGIN, END, END gives depths 1, 2, 1, 0, and the loop leaves with the outer END
    // already read. The test comes last because depth starts at 0.
    int depth = 0;
    do {
        if (AtBlockStart())
            ++depth;
        else if (AtBlockEnd())
            --depth;
        Next();
    } while (depth > 0 && Peek().kind != RcToken::End);
}

// Reads one operand. NOT yields 0 and puts its bits into removed, so that the caller can clear
// them after adding default styles; the 0 alone could not take WS_VISIBLE away from a control.
// Where removed is null, NOT just contributes 0.
long long RcParser::Term(uint32_t* removed)
{
    if (IsName("NOT")) {
        Next();
        const long long v = Term(nullptr);
        if (removed)
            *removed |= (uint32_t)v;
        return 0;
    }
    if (Accept("(")) {
        const long long v = Expression(removed);
        Expect(")");
        return v;
    }
    if (Accept("-"))
        return -Term(nullptr);
    if (Accept("~"))
        return ~Term(nullptr);
    const RcToken t = Next();
    if (t.kind == RcToken::Number)
        return t.value;
    if (t.kind == RcToken::Name) {
        auto it = symbols_.find(t.text);
        if (it == symbols_.end())
            throw std::runtime_error(lexer_.Where(t.line) + ": unknown name " + t.text);
        return it->second;
    }
    throw std::runtime_error(lexer_.Where(t.line) + ": expected a number, found '" + t.text + "'");
}

// There is no precedence: operators apply from left to right, so 1 | 1 + 1 gives 2 where C gives
// 3. Reading stops without an error at the first token that is no operator, and the caller decides
// whether it fits.
long long RcParser::Expression(uint32_t* removed)
{
    long long v = Term(removed);
    for (;;) {
        if (Accept("|"))
            v |= Term(removed);
        else if (Accept("+"))
            v += Term(removed);
        else if (Accept("-"))
            v -= Term(removed);
        else if (Accept("&"))
            v &= Term(removed);
        else
            return v;
    }
}

int RcParser::Id()
{
    const long long v = Expression();
    if (v < -32768 || v > 65535)
        Fail("resource id out of range");
    return (int)v;
}

std::string RcParser::Text()
{
    if (Peek().kind != RcToken::String)
        Fail("expected a string");
    return Next().text;
}

RcScript RcParser::Parse()
{
    RcScript script;
    while (Peek().kind != RcToken::End) {
        if (IsName("LANGUAGE")) {
            Next();
            const long long primary = Expression();
            if (Accept(","))
                Expression();
            // 0x10 is the primary language id of Italian; the rest count as 0. The setting belongs
            // to the whole script, so the last LANGUAGE statement wins.
            script.language = primary == 0x10 ? 1 : 0;
            continue;
        }
        if (IsName("STRINGTABLE")) {
            Next();
            ParseStringTable(script);
            continue;
        }
        // Tested before Id is called, because the name in front need not be in the symbol map and
        // Term would throw on it. VERSIONINFO and TEXTINCLUDE stand second, after that name; the
        // other two are looked for in first place.
        if (IsName("VERSIONINFO", 1) || IsName("DESIGNINFO") || IsName("TEXTINCLUDE", 1) || IsName("GUIDELINES")) {
            SkipBlock();
            continue;
        }
        const int id = Id();
        const RcToken type = Next();
        const std::string kind = Upper(type.text);
        if (kind == "DIALOG" || kind == "DIALOGEX")
            ParseDialog(script, id);
        else if (kind == "MENU" || kind == "MENUEX")
            ParseMenu(script, id);
        else if (kind == "ACCELERATORS")
            ParseAccelerators(script, id);
        else if (kind == "BITMAP")
            ParseImage(script, id, 2);
        else if (kind == "CURSOR")
            ParseImage(script, id, 1);
        else if (kind == "ICON")
            ParseImage(script, id, 3);
        else if (kind == "TOOLBAR")
            ParseToolbar(script, id);
        else if (Peek().kind == RcToken::String)
            Next();   // a file resource of a kind we do not use
        else
            SkipBlock();
    }
    return script;
}

// Position and size come first, then options in any order until the block starts. Values the model
// has no field for, such as the help id, are read only to get past them.
void RcParser::ParseDialog(RcScript& script, int id)
{
    RcDialog d;
    d.id = id;
    d.x = (int)Expression();
    Expect(",");
    d.y = (int)Expression();
    Expect(",");
    d.cx = (int)Expression();
    Expect(",");
    d.cy = (int)Expression();
    if (Accept(","))
        Expression();   // help id
    uint32_t removed = 0;
    while (!AtBlockStart()) {
        if (Peek().kind == RcToken::End)
            Fail("dialog without BEGIN");
        const std::string word = Upper(Next().text);
        if (word == "STYLE") {
            d.style = (uint32_t)Expression(&removed);
            d.styleGiven = true;
        } else if (word == "EXSTYLE") {
            d.exStyle = (uint32_t)Expression();
        } else if (word == "CAPTION") {
            d.caption = Text();
        } else if (word == "FONT") {
            d.fontSize = (int)Expression();
            Expect(",");
            d.fontFace = Text();
            while (Accept(","))
                Expression();
        } else if (word == "MENU") {
            d.menuId = Id();
        } else if (word == "CLASS") {
            Text();
        } else if (word == "CHARACTERISTICS" || word == "VERSION") {
            Expression();
        } else {
            Fail("unknown dialog option " + word);
        }
    }
    // The flag decides, not the value, so a dialog with STYLE 0 does not get these defaults.
    if (!d.styleGiven)
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (!d.caption.empty())
        d.style |= WS_CAPTION;
    // Must follow the lines above: with a caption and STYLE WS_POPUP | NOT WS_CAPTION, the caption
    // bits are added there and cleared here.
    d.style &= ~removed;
    OpenBlock();
    while (!AtBlockEnd()) {
        if (Peek().kind == RcToken::End)
            Fail("dialog without END");
        ParseControl(d);
    }
    CloseBlock();
    script.dialogs.push_back(d);
}

// Handles two layouts. CONTROL names its class and has the style before the position; the keyword
// statements take the class from kKinds and have the style after the size. Both add the child and
// visible bits.
void RcParser::ParseControl(RcDialog& dialog)
{
    const RcToken word = Next();
    const std::string keyword = Upper(word.text);
    RcControl c;
    uint32_t removed = 0;
    uint32_t base = WS_CHILD | WS_VISIBLE;
    if (keyword == "CONTROL") {
        c.text = Peek().kind == RcToken::String ? Text() : std::to_string(Expression());
        Expect(",");
        c.id = Id();
        Expect(",");
        c.className = ClassName(Peek().kind == RcToken::String ? Text() : Next().text);
        Expect(",");
        c.style = (uint32_t)Expression(&removed);
        Expect(",");
        c.x = (int)Expression();
        Expect(",");
        c.y = (int)Expression();
        Expect(",");
        c.cx = (int)Expression();
        Expect(",");
        c.cy = (int)Expression();
        if (Accept(","))
            c.exStyle = (uint32_t)Expression();
        c.style = (c.style | base) & ~removed;
        dialog.controls.push_back(c);
        return;
    }
    const ControlKind* kind = nullptr;
    for (const auto& k : kKinds)
        if (keyword == k.keyword)
            kind = &k;
    if (!kind)
        throw std::runtime_error(lexer_.Where(word.line) + ": unknown control statement " + word.text);
    c.className = kind->className;
    if (kind->hasText) {
        c.text = Peek().kind == RcToken::String ? Text() : std::to_string(Expression());
        Expect(",");
    }
    c.id = Id();
    Expect(",");
    c.x = (int)Expression();
    Expect(",");
    c.y = (int)Expression();
    uint32_t style = 0;
    // The optional parts nest, so a style can be given only after a size. A statement that ends
    // after y leaves cx and cy at 0.
    if (Accept(",")) {
        c.cx = (int)Expression();
        Expect(",");
        c.cy = (int)Expression();
        if (Accept(",")) {
            style = (uint32_t)Expression(&removed);
            if (Accept(","))
                c.exStyle = (uint32_t)Expression();
        }
    }
    // NOT reaches the keyword's own bits too: LTEXT with NOT WS_GROUP starts from SS_LEFT |
    // WS_GROUP, gains child and visible, and then loses WS_GROUP.
    c.style = (kind->style | base | style) & ~removed;
    dialog.controls.push_back(c);
}

void RcParser::ParseMenu(RcScript& script, int id)
{
    RcMenu m;
    m.id = id;
    while (!AtBlockStart() && Peek().kind != RcToken::End)
        Next();   // options such as DISCARDABLE
    OpenBlock();
    ParseMenuItems(m, 0);
    CloseBlock();
    script.menus.push_back(m);
}

// Stores each popup before it recurses into its items, so File with Open and Exit, followed by
// Help, gives depths 0, 1, 1, 0. A separator takes no options and is stored at once with id 0 and
// no text.
void RcParser::ParseMenuItems(RcMenu& menu, int depth)
{
    while (!AtBlockEnd()) {
        if (Peek().kind == RcToken::End)
            Fail("menu without END");
        const std::string word = Upper(Next().text);
        RcMenuItem item;
        item.depth = depth;
        if (word == "MENUITEM") {
            if (IsName("SEPARATOR")) {
                Next();
                item.flags = MF_SEPARATOR;
                menu.items.push_back(item);
                continue;
            }
            item.text = Text();
            Expect(",");
            item.id = Id();
        } else if (word == "POPUP") {
            item.text = Text();
            item.flags = MF_POPUP;
        } else {
            Fail("unknown menu statement " + word);
        }
        while (Accept(",")) {
            const std::string option = Upper(Next().text);
            if (option == "GRAYED") item.flags |= MF_GRAYED;
            else if (option == "INACTIVE") item.flags |= MF_DISABLED;
            else if (option == "CHECKED") item.flags |= MF_CHECKED;
            else if (option == "MENUBARBREAK") item.flags |= MF_MENUBARBREAK;
            else if (option == "MENUBREAK") item.flags |= MF_MENUBREAK;
            else if (option == "HELP") item.flags |= MF_RIGHTJUSTIFY;
            else Fail("unknown menu option " + option);
        }
        menu.items.push_back(item);
        if (word == "POPUP") {
            OpenBlock();
            ParseMenuItems(menu, depth + 1);
            CloseBlock();
        }
    }
}

void RcParser::ParseStringTable(RcScript& script)
{
    while (!AtBlockStart() && Peek().kind != RcToken::End)
        Next();
    OpenBlock();
    while (!AtBlockEnd()) {
        if (Peek().kind == RcToken::End)
            Fail("string table without END");
        const int id = Id();
        Accept(",");
        std::string text = Text();
        // The list is shared by all string tables of the script, so an id repeated in a second
        // table is refused as well.
        for (auto& s : script.strings)
            if (s.first == id)
                Fail("string " + std::to_string(id) + " given twice");
        script.strings.push_back({id, text});
    }
    CloseBlock();
}

void RcParser::ParseAccelerators(RcScript& script, int id)
{
    RcAccelTable table;
    table.id = id;
    while (!AtBlockStart() && Peek().kind != RcToken::End)
        Next();
    OpenBlock();
    while (!AtBlockEnd()) {
        if (Peek().kind == RcToken::End)
            Fail("accelerators without END");
        RcAccel a;
        bool fromText = false;
        if (Peek().kind == RcToken::String) {
            fromText = true;
            const std::string key = Text();
            // "^C" gives 67 - 64 = 3, and so does "^c" because of toupper. A lone "^" has size 1
            // and stands for itself.
            if (key.size() == 2 && key[0] == '^') {
                a.key = (uint16_t)(toupper((unsigned char)key[1]) - '@');   // "^C": the control character
            } else if (key.size() == 1) {
                a.key = (unsigned char)key[0];
            } else {
                Fail("bad accelerator key \"" + key + "\"");
            }
        } else {
            a.key = (uint16_t)Expression();
        }
        Expect(",");
        a.cmd = (uint16_t)Id();
        while (Accept(",")) {
            const std::string option = Upper(Next().text);
            // VIRTKEY and ASCII set and clear the same bit, so the later one wins; with neither,
            // the bit stays clear.
            if (option == "VIRTKEY") a.fVirt |= FVIRTKEY;
            else if (option == "ASCII") a.fVirt &= (uint8_t)~FVIRTKEY;
            else if (option == "SHIFT") a.fVirt |= FSHIFT;
            else if (option == "CONTROL") a.fVirt |= FCONTROL;
            else if (option == "ALT") a.fVirt |= FALT;
            else if (option == "NOINVERT") a.fVirt |= FNOINVERT;
            else Fail("unknown accelerator option " + option);
        }
        // Has to wait until the options are read, as VIRTKEY comes after the key. "n" is 110 and
        // becomes 78. Keys given as numbers must stay as they are: VK_F1 is 112, the code of 'p',
        // and would turn into 80, the P key.
        if (fromText && (a.fVirt & FVIRTKEY) && a.key >= 'a' && a.key <= 'z')
            a.key = (uint16_t)(a.key - 'a' + 'A');   // "n" as a virtual key is the N key
        table.entries.push_back(a);
    }
    CloseBlock();
    script.accelerators.push_back(table);
}

void RcParser::ParseImage(RcScript& script, int id, int kind)
{
    while (Peek().kind == RcToken::Name && Peek().kind != RcToken::End)
        Next();   // MOVEABLE, PURE, DISCARDABLE...
    std::string file = Text();
    // Backslashes are turned first so that a leading one is caught by the test for '/'. The test
    // for ".." covers the whole text, so a name like a..b.bmp is refused too.
    std::replace(file.begin(), file.end(), '\\', '/');
    if (file.find("..") != std::string::npos || (!file.empty() && file[0] == '/'))
        Fail("a picture's file must lie inside the script's folder: " + file);
    std::string path = folder_ + "/" + file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Scripts name the home platform's .bmp and .cur files; we keep PNG pictures of the same name.
        const size_t dot = path.find_last_of('.');
        const std::string png = (dot == std::string::npos ? path : path.substr(0, dot)) + ".png";
        // A successful open clears the fail state of the first attempt, so the next test judges
        // the PNG alone. A script's res/ok.bmp is tried as written, then as res/ok.png.
        in.open(png, std::ios::binary);
        if (!in)
            Fail("picture file not found: " + file);
    }
    RcImage img;
    img.id = id;
    img.kind = kind;
    img.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (img.bytes.size() > (64u << 20))
        Fail("picture file too large: " + file);
    script.images.push_back(img);
}

void RcParser::ParseToolbar(RcScript& script, int id)
{
    RcToolbar t;
    t.id = id;
    t.cx = (int)Expression();
    Expect(",");
    t.cy = (int)Expression();
    while (!AtBlockStart() && Peek().kind != RcToken::End)
        Next();
    OpenBlock();
    while (!AtBlockEnd()) {
        if (Peek().kind == RcToken::End)
            Fail("toolbar without END");
        const std::string word = Upper(Next().text);
        if (word == "BUTTON")
            t.buttons.push_back(Id());
        else if (word == "SEPARATOR")
            t.buttons.push_back(0);
        else
            Fail("unknown toolbar statement " + word);
    }
    CloseBlock();
    script.toolbars.push_back(t);
}
