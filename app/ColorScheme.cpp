/*
 * Gives the global colours their values in two layers: a table supplies built-in ones during
 * static initialisation, and LoadColorScheme lays those of an INI file over them. The table ties a
 * section name to the address of a global, so resetting and loading are both one walk over it. A
 * load goes through ReadSchemeColor, which asks for three keys per section, down to
 * CIniReader::GetValue, which opens and scans the file anew for each key. The reader g_IniReader
 * is shared, so its path has to be set before a colour is read; LoadColorScheme does that first.
 */
#include "app/ColorScheme.h"

#include "platform/win32/Path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// These start as 0, which is black, until kDefaultsSet is initialised below. Whoever copies one,
// as the dialog classes do for their brushes, keeps the copied shade after a later load.
COLORREF SFONDO_WINDOW, SFONDO_WINDOW_LOW, GRAY_LINE, GRAY_HILINE, BORDER_LOWLINE, BORDER_HILINE, CLIP_3DBORDER_HI,
    LAST_SELECTED_LINE, COLOR_FG_TEXT, COLOR_BK_TEXT, COLOR_BK_TEXT_EDIT, COLOR_GRAY_TEXT, COLOR_GRAYHI_TEXT,
    COLOR_BK_TEXT_VIDEO, COLOR_BK_TEXT_AUDIO, COLOR_BK_TEXT_EFFECT, COLOR_MRKIN_COL, COLOR_CHPTMRK_COL,
    COLOR_MRKOUT_COL, COLOR_BIG_TIMECODE, COLOR_TIM_CURSOR, COLOR_BK_TEXT_MOVIE, COLOR_WAVEFORM,
    COLOR_BK_TEXT_SEGMENTS, COLOR_BK_COMP_MOVIE, COLOR_BK_COMP_SEGMENT, COLOR_BK_COMP_UNDEF, COLOR_BK_COMP_VIDEO,
    COLOR_BK_COMP_AUDIO, COLOR_BK_COMP_EFFECT, COLOR_VUMETER_TEXT, COLOR_BK_COMP_LIVE, COLOR_BK_COMP_IMAGE,
    COLOR_BK_COMP_TITLE, COLOR_BK_COMP_DMX, COLOR_BK_COMP_VIRTUAL, COLOR_BK_DISABLED, COLOR_BK_EDIT, COLOR_FG_EDIT,
    TOOLBAR_BK_HI, TOOLBAR_BK_LOW, WTOOLBAR_BK_HI, WTOOLBAR_BK_LOW;

// Looks at "Config.ini" until LoadColorScheme points it elsewhere; it then stays on the new path,
// even when that load returns -1.
CIniReader g_IniReader;

namespace {

// Ties an INI section to the global it fills. Resetting and loading see just the globals listed in
// kScheme, so a new colour without a row there would stay black.
struct SchemeEntry {
    const char* name;
    COLORREF* colour;
    COLORREF defaultColour;
};

// In the order of the file's reading; two names are read twice, with the value
// just read as their default, which changes nothing.
const SchemeEntry kScheme[] = {
    {"SFONDO_WINDOW", &SFONDO_WINDOW, RGB(65, 65, 65)},
    {"SFONDO_WINDOW_LOW", &SFONDO_WINDOW_LOW, RGB(10, 10, 30)},
    {"GRAY_LINE", &GRAY_LINE, RGB(30, 30, 30)},
    {"GRAY_HILINE", &GRAY_HILINE, RGB(168, 168, 168)},
    {"BORDER_LOWLINE", &BORDER_LOWLINE, RGB(5, 5, 5)},
    {"BORDER_HILINE", &BORDER_HILINE, RGB(160, 160, 160)},
    {"CLIP_3DBORDER_HI", &CLIP_3DBORDER_HI, RGB(220, 220, 220)},
    {"LAST_SELECTED_LINE", &LAST_SELECTED_LINE, RGB(220, 0, 0)},
    {"SFONDO_WINDOW", &SFONDO_WINDOW, RGB(65, 65, 65)},
    {"COLOR_FG_TEXT", &COLOR_FG_TEXT, RGB(245, 245, 245)},
    {"COLOR_BK_TEXT", &COLOR_BK_TEXT, RGB(65, 65, 65)},
    {"COLOR_BK_TEXT_EDIT", &COLOR_BK_TEXT_EDIT, RGB(40, 40, 40)},
    {"COLOR_GRAY_TEXT", &COLOR_GRAY_TEXT, RGB(96, 96, 96)},
    {"COLOR_GRAYHI_TEXT", &COLOR_GRAYHI_TEXT, RGB(170, 170, 170)},
    {"COLOR_BK_TEXT_VIDEO", &COLOR_BK_TEXT_VIDEO, RGB(74, 74, 74)},
    {"COLOR_BK_TEXT_AUDIO", &COLOR_BK_TEXT_AUDIO, RGB(86, 86, 86)},
    {"COLOR_BK_TEXT_EFFECT", &COLOR_BK_TEXT_EFFECT, RGB(82, 82, 82)},
    {"COLOR_MRKIN_COL", &COLOR_MRKIN_COL, RGB(90, 255, 90)},
    {"COLOR_CHPTMRK_COL", &COLOR_CHPTMRK_COL, RGB(200, 220, 238)},
    {"COLOR_MRKOUT_COL", &COLOR_MRKOUT_COL, RGB(255, 90, 90)},
    {"COLOR_BIG_TIMECODE", &COLOR_BIG_TIMECODE, RGB(240, 240, 240)},
    {"COLOR_TIM_CURSOR", &COLOR_TIM_CURSOR, RGB(180, 180, 255)},
    {"COLOR_BK_TEXT_MOVIE", &COLOR_BK_TEXT_MOVIE, RGB(74, 74, 74)},
    {"COLOR_WAVEFORM", &COLOR_WAVEFORM, RGB(90, 90, 180)},
    {"COLOR_BK_TEXT_SEGMENTS", &COLOR_BK_TEXT_SEGMENTS, RGB(74, 74, 74)},
    {"COLOR_BK_COMP_MOVIE", &COLOR_BK_COMP_MOVIE, RGB(150, 175, 200)},
    {"COLOR_BK_COMP_SEGMENT", &COLOR_BK_COMP_SEGMENT, RGB(100, 120, 180)},
    {"COLOR_BK_COMP_UNDEF", &COLOR_BK_COMP_UNDEF, RGB(100, 120, 180)},
    {"COLOR_BK_COMP_VIDEO", &COLOR_BK_COMP_VIDEO, RGB(85, 120, 165)},
    {"COLOR_BK_COMP_AUDIO", &COLOR_BK_COMP_AUDIO, RGB(150, 155, 220)},
    {"COLOR_BK_COMP_EFFECT", &COLOR_BK_COMP_EFFECT, RGB(65, 115, 180)},
    {"COLOR_VUMETER_TEXT", &COLOR_VUMETER_TEXT, RGB(160, 160, 160)},
    {"COLOR_BK_COMP_LIVE", &COLOR_BK_COMP_LIVE, RGB(100, 120, 180)},
    {"COLOR_BK_COMP_IMAGE", &COLOR_BK_COMP_IMAGE, RGB(100, 120, 160)},
    {"COLOR_BK_COMP_TITLE", &COLOR_BK_COMP_TITLE, RGB(100, 120, 180)},
    {"COLOR_BK_COMP_DMX", &COLOR_BK_COMP_DMX, RGB(100, 120, 180)},
    {"COLOR_BK_COMP_VIRTUAL", &COLOR_BK_COMP_VIRTUAL, RGB(200, 100, 100)},
    {"COLOR_BK_DISABLED", &COLOR_BK_DISABLED, RGB(117, 117, 117)},
    {"COLOR_BK_EDIT", &COLOR_BK_EDIT, RGB(190, 190, 190)},
    {"COLOR_FG_EDIT", &COLOR_FG_EDIT, RGB(0, 0, 0)},
    {"TOOLBAR_BK_HI", &TOOLBAR_BK_HI, RGB(100, 100, 100)},
    {"TOOLBAR_BK_LOW", &TOOLBAR_BK_LOW, RGB(70, 70, 70)},
    {"WTOOLBAR_BK_HI", &WTOOLBAR_BK_HI, RGB(100, 100, 100)},
    {"COLOR_FG_EDIT", &COLOR_FG_EDIT, RGB(0, 0, 0)},
    {"WTOOLBAR_BK_LOW", &WTOOLBAR_BK_LOW, RGB(65, 65, 65)},
};

// The built-in colours are in place before anything runs.
const bool kDefaultsSet = (ResetColorScheme(), true);

// Appends to the text, so the caller passes an empty string. Binary mode leaves CR and LF as they
// stand in the file, and the line scan in GetValue copes with both.
bool ReadWholeFile(const char* storedPath, std::string* text)
{
    FILE* f = std::fopen(MapToHostPath(storedPath).c_str(), "rb");
    if (!f)
        return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text->append(buffer, n);
    std::fclose(f);
    return true;
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The text of one line without its comment (from ";" on).
std::string LineWithoutComment(const std::string& text, size_t begin, size_t end)
{
    // The cut is made before the line is looked at, so a value cannot contain a semicolon: "R = 30
    // ; dark" becomes "R = 30 ".
    std::string line = text.substr(begin, end - begin);
    const size_t comment = line.find(';');
    return comment == std::string::npos ? line : line.substr(0, comment);
}

}  // namespace

void ResetColorScheme()
{
    for (const SchemeEntry& e : kScheme)
        *e.colour = e.defaultColour;
}

void CIniReader::SetFilePath(const char* path)
{
    // A path longer than the buffer is cut and still ends in NUL; null is stored as an empty path.
    std::snprintf(m_FilePath, sizeof m_FilePath, "%s", path ? path : "");
}

CString CIniReader::GetValue(const char* section, const char* key, const char* defaultValue) const
{
    std::string text;
    // An unreadable file counts as a missing key, so callers get their default and no error.
    if (!section || !key || !*key || !ReadWholeFile(m_FilePath, &text))
        return defaultValue;
    const std::string header = std::string("[") + section + "]";
    // Line by line: a section header counts only outside a comment, and the
    // section's keys run up to the next header line.
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        std::string line = LineWithoutComment(text, pos, end);
        pos = end;
        // Takes the whole run of line-end characters at once, so CR LF is one break and blank
        // lines vanish. It also moves pos past the break, without which the outer loop would not
        // advance.
        while (pos < text.size() && IsLineEnd(text[pos]))
            ++pos;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos)
            continue;
        line.erase(0, first);
        if (line[0] == '[') {
            // The section ends at the next header, so a second section of the same name further
            // down is not read.
            if (inSection)
                break;
            const size_t close = line.find(']');
            // Compares up to and including the bracket, with case: for "[GRAY_LINE] x" the bracket
            // is at 10 and 11 characters are compared, so text behind it does not matter. A header
            // without a closing bracket matches no section.
            inSection = close != std::string::npos && line.compare(0, close + 1, header) == 0;
            continue;
        }
        if (!inSection || line.compare(0, std::strlen(key), key) != 0)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // For "R = 30" the equals sign is at 2 and the value starts at 4. Blanks behind the value
        // stay in the result.
        const size_t value = line.find_first_not_of(" \t", equals + 1);
        if (value == std::string::npos)
            return defaultValue;
        return line.substr(value).c_str();
    }
    return defaultValue;
}

COLORREF ReadSchemeColor(const char* section, COLORREF defaultColor)
{
    // The default is split into its bytes because each key falls back on its own: a section with
    // just "G" changes green and keeps red and blue.
    const int bytes[3] = {GetRValue(defaultColor), GetGValue(defaultColor), GetBValue(defaultColor)};
    const char* keys[3] = {"R", "G", "B"};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        char fallback[16];
        std::snprintf(fallback, sizeof fallback, "%d", bytes[i]);
        const CString text = g_IniReader.GetValue(section, keys[i], fallback);
        // atoi stops at the first character that is no digit, so "30 " gives 30 and a word gives
        // 0. The mask turns 300 into 44 and -1 into 255.
        values[i] = std::atoi(text) & 0xFF;   // a value above 255 wraps, as the file format always did
    }
    return RGB(values[0], values[1], values[2]);
}

int LoadColorScheme(const char* fileName)
{
    (void)kDefaultsSet;
    std::string path = GetProgramFolderHostPath() + "/" + (fileName && *fileName ? fileName : "StandardColors.ini");
    const std::string stored = HostToStoredPath(path);
    g_IniReader.SetFilePath(stored.c_str());
    // Opened just to learn whether the file is there, since GetValue would answer a missing file
    // with defaults and the caller could not tell.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return -1;
    std::fclose(f);
    // The default handed in is the current colour, not the built-in one. Loading a second scheme
    // therefore keeps colours of the first that it does not name, unless ResetColorScheme runs in
    // between.
    for (const SchemeEntry& e : kScheme)
        *e.colour = ReadSchemeColor(e.name, *e.colour);
    return 0;
}
