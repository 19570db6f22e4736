/*
 * Reads a resource script and the files it includes into one flat list of tokens closed by an End
 * token. The constructor starts ReadFile, which cuts a file into lines, joins continued ones and
 * gives each to Preprocess or TokenizeLine. Preprocess keeps the defines and the stack of
 * conditions, and for an include it calls ReadFile again, so the tokens of that file land where
 * the include stands. Headers add definitions but no tokens. Unreadable files, bad numbers and
 * unclosed strings end the reading with std::runtime_error.
 */
#include "RcLexer.h"

#include "platform/ui/Utf8.h"

#include <cctype>
#include <iterator>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// The casts matter: isspace is undefined for negative values, which bytes above 0x7F can be as
// plain char.
std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && isspace((unsigned char)s[a]))
        ++a;
    while (b > a && isspace((unsigned char)s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Splits at forward slashes only. A bare file name gives ".", so an include beside it is still
// found.
std::string Folder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Base 0 reads 0x as hexadecimal and a leading 0 as octal. In "0x10L" the number stops before the
// L, the suffix is skipped and the result is 16. "12ab" is refused, though *out is 12 by then, so
// use it only on true.
bool ParseNumber(const std::string& s, long long* out)
{
    // stoll alone would also accept a sign or leading blanks.
    if (s.empty() || !isdigit((unsigned char)s[0]))
        return false;
    size_t end = 0;
    try {
        *out = std::stoll(s, &end, 0);
    } catch (...) {
        // Numbers too large for long long end up here.
        return false;
    }
    while (end < s.size() && (s[end] == 'L' || s[end] == 'l' || s[end] == 'U' || s[end] == 'u'))
        ++end;
    return end == s.size();
}

}  // namespace

std::string RcTextToUtf8(const std::string& text, bool cp1252)
{
    if (!cp1252)
        return text;
    // Code page 1252 is Latin-1 but for 0x80-0x9F, where it has the euro sign,
    // typographic quotes and dashes; its five holes keep their control codes.
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (const char ch : text) {
        const unsigned char c = (unsigned char)ch;
        // For example, byte 0x93 takes entry 0x13 of the table, U+201C, the opening double quote.
        // Bytes outside the table's range are their own code points.
        out += UiUtf8Of(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    }
    return out;
}

RcLexer::RcLexer(const std::string& path, std::map<std::string, long long>& defines) : path_(path), defines_(defines)
{
    ReadFile(path, false, 0);
    RcToken end;
    end.kind = RcToken::End;
    end.line = tokens_.empty() ? 1 : tokens_.back().line;   // errors at the end point at the last line
    tokens_.push_back(end);
}

void RcLexer::ReadFile(const std::string& path, bool headerOnly, int depth)
{
    // The script itself is depth 0. This is also what stops a file that includes itself.
    if (depth > 8)
        throw std::runtime_error(path + ": includes nested too deeply");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error(path + ": cannot open");
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Without this the three bytes of the mark would be read as punctuation, and a directive on
    // the first line would be missed.
    if (content.rfind("\xEF\xBB\xBF", 0) == 0)
        content.erase(0, 3);
    // A script is UTF-8, or else in the home platform's code page 1252; the
    // tables hold UTF-8 either way.
    const bool outerCp1252 = cp1252_;
    cp1252_ = !UiIsUtf8(content.data(), content.size());
    std::istringstream in(content);
    std::string line;
    int lineNo = 0;
    // Each file has its own stack, so a condition cannot reach across an include. The first entry
    // stands for the file itself and stays true.
    std::vector<bool> active{true};
    std::string pending;
    bool inString = false;
    std::string joined;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A continued line is kept back and joined to the next, and the whole gets the number of
        // its last line. Inside a string carried over from an earlier line the backslash is left
        // to TokenizeLine.
        if (!line.empty() && line.back() == '\\' && !inString) {
            joined += line.substr(0, line.size() - 1);
            continue;
        }
        line = joined + line;
        joined.clear();
        const std::string t = Trim(line);
        if (!inString && !t.empty() && t[0] == '#') {
            // Directives go through even in a part switched off, so that Preprocess can keep its
            // conditions in step.
            Preprocess(path, t, lineNo, headerOnly, depth, active);
            continue;
        }
        bool on = true;
        for (bool a : active)
            on = on && a;
        if (!on || headerOnly)
            continue;
        TokenizeLine(line, lineNo, pending, inString);
    }
    if (inString)
        throw std::runtime_error(path + ": a string is not closed at the end of the file");
    // The including file goes on after this, and its remaining strings must be read in its own
    // encoding.
    cp1252_ = outerCp1252;
}

long long RcLexer::EvalDirective(const std::string& exprIn) const
{
    std::string expr = Trim(exprIn);
    bool negate = false;
    if (!expr.empty() && expr[0] == '!') {
        negate = true;
        expr = Trim(expr.substr(1));
    }
    long long v = 0;
    if (expr.rfind("defined", 0) == 0) {
        std::string name = expr.substr(7);
        // Blanking the brackets lets defined(X) and defined X be read alike.
        for (char& c : name)
            if (c == '(' || c == ')')
                c = ' ';
        v = defines_.count(Trim(name)) ? 1 : 0;
    } else if (ParseNumber(expr, &v)) {
    } else {
        auto it = defines_.find(expr);
        // An undefined name counts as 0, as in C.
        v = it == defines_.end() ? 0 : it->second;
    }
    return negate ? !v : v;
}

void RcLexer::Preprocess(const std::string& path, const std::string& t, int lineNo, bool headerOnly, int depth,
                         std::vector<bool>& active)
{
    std::istringstream words(t.substr(1));
    std::string directive;
    words >> directive;
    std::string rest;
    std::getline(words, rest);
    rest = Trim(rest);
    // Comments after a directive do not belong to it.
    const size_t comment = rest.find("//");
    if (comment != std::string::npos)
        rest = Trim(rest.substr(0, comment));
    bool on = true;
    for (bool a : active)
        on = on && a;
    // Conditions are handled before the test of whether this part is active. Inside an #if 0, a
    // nested #ifdef still adds an entry, so its #endif removes that one and not the outer one.
    if (directive == "ifdef" || directive == "ifndef") {
        const bool defined = defines_.count(rest) != 0;
        active.push_back(directive == "ifdef" ? defined : !defined);
    } else if (directive == "if") {
        active.push_back(EvalDirective(rest) != 0);
    } else if (directive == "elif") {
        if (active.size() > 1)
            active.back() = !active.back() && EvalDirective(rest) != 0;
    } else if (directive == "else") {
        // The size test keeps a stray #else or #endif from touching the file's own entry.
        if (active.size() > 1)
            active.back() = !active.back();
    } else if (directive == "endif") {
        if (active.size() > 1)
            active.pop_back();
    } else if (!on) {
        return;
    } else if (directive == "define") {
        std::istringstream parts(rest);
        std::string name, value;
        parts >> name;
        std::getline(parts, value);
        value = Trim(value);
        long long v = 0;
        // A bare name gets 1, so it is true in #if as well as in #ifdef. A value that names
        // another definition takes that one's number as it is now; changing it later has no effect
        // here.
        if (value.empty())
            defines_[name] = 1;
        else if (ParseNumber(value, &v))
            defines_[name] = v;
        else if (defines_.count(value))
            defines_[name] = defines_[value];
        else if (value.size() > 2 && value.front() == '(' && value.back() == ')' &&
                 ParseNumber(Trim(value.substr(1, value.size() - 2)), &v))
            defines_[name] = v;
        // Other definitions (text macros) mean nothing to the resources.
    } else if (directive == "undef") {
        defines_.erase(rest);
    } else if (directive == "include") {
        std::string file = rest;
        if (file.size() >= 2 && (file.front() == '"' || file.front() == '<'))
            file = file.substr(1, file.size() - 2);
        const bool header = file.size() > 2 && file.substr(file.size() - 2) == ".h";
        // System headers of the home platform are not there; the values come built in.
        if (file == "afxres.h" || file == "winres.h" || file == "windows.h" || file == "winresrc.h" ||
            file == "commctrl.h" || rest.front() == '<')
            return;
        // Relative names start from the folder of the including file, not from the working folder.
        const std::string full = file[0] == '/' ? file : Folder(path) + "/" + file;
        // Once inside a header, whatever it includes is read for definitions only, too.
        ReadFile(full, header || headerOnly, depth + 1);
    } else if (directive == "pragma" || directive == "error" || directive == "line") {
        (void)lineNo;
    }
}

// The text so far and the in-string flag belong to ReadFile, so a string left open on one line
// goes on with the next.
void RcLexer::TokenizeLine(const std::string& line, int lineNo, std::string& pending, bool& inString)
{
    size_t i = 0;
    const size_t n = line.size();
    auto push = [&](RcToken::Kind kind, const std::string& text, long long value = 0) {
        RcToken t;
        t.kind = kind;
        t.text = text;
        t.value = value;
        t.line = lineNo;
        tokens_.push_back(t);
    };
    while (i < n) {
        if (inString) {
            // Inside a string: "" is a quote; C escapes as resource scripts know them.
            if (line[i] == '"') {
                // So "a""b" is one string holding a"b.
                if (i + 1 < n && line[i + 1] == '"') {
                    pending += '"';
                    i += 2;
                    continue;
                }
                inString = false;
                // The text is converted once it is complete, under the encoding of the current
                // file. The token carries the line of the closing quote.
                push(RcToken::String, RcTextToUtf8(pending, cp1252_));
                pending.clear();
                ++i;
                continue;
            }
            // A backslash at the very end of a line has nothing to escape and is kept as it
            // stands.
            if (line[i] == '\\' && i + 1 < n) {
                const char e = line[i + 1];
                i += 2;
                switch (e) {
                case 'n': pending += '\n'; break;
                case 't': pending += '\t'; break;
                case 'r': pending += '\r'; break;
                case 'a': pending += '\b'; break;
                case '\\': pending += '\\'; break;
                case '"': pending += '"'; break;
                case '0': pending += '\0'; break;
                // An unknown escape keeps its backslash.
                default: pending += '\\'; pending += e; break;
                }
                continue;
            }
            pending += line[i++];
            continue;
        }
        const char c = line[i];
        if (isspace((unsigned char)c)) {
            ++i;
        } else if (c == '/' && i + 1 < n && line[i + 1] == '/') {
            return;
        } else if (c == '"') {
            inString = true;
            pending.clear();
            ++i;
        } else if (isdigit((unsigned char)c)) {
            size_t j = i;
            // Takes letters too, for hexadecimal digits and suffixes. So "12ab" is reported as a
            // bad number and not split into a number and a name.
            while (j < n && (isalnum((unsigned char)line[j])))
                ++j;
            long long v = 0;
            const std::string text = line.substr(i, j - i);
            if (!ParseNumber(text, &v))
                throw std::runtime_error(Where(lineNo) + ": bad number " + text);
            push(RcToken::Number, text, v);
            i = j;
        } else if (isalpha((unsigned char)c) || c == '_') {
            size_t j = i;
            // Dots are allowed after the first character, so an unquoted file name such as
            // icon.ico stays one token.
            while (j < n && (isalnum((unsigned char)line[j]) || line[j] == '_' || line[j] == '.'))
                ++j;
            push(RcToken::Name, line.substr(i, j - i));
            i = j;
        } else {
            // Each sign is a token of its own. A minus before a number therefore comes separately,
            // and the number itself is positive.
            push(RcToken::Punct, std::string(1, c));
            ++i;
        }
    }
    if (inString)
        pending += '\n';   // a string may go on over the next line
}
