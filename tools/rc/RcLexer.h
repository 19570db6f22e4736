#pragma once
// Tokens of a resource script after the preprocessor lines are taken out:
// names, numbers, strings and punctuation, with their line for messages.

#include <map>
#include <string>
#include <vector>

struct RcToken {
    enum Kind { Name, Number, String, Punct, End } kind = End;
    std::string text;      // names and punctuation as written; strings unquoted and unescaped
    long long value = 0;   // numbers
    int line = 0;
};

// Reads the script, follows #include of headers (for their #define lines),
// keeps #define values and drops what #if/#ifdef blocks leave out.
// Throws std::runtime_error with "file:line: message" on bad input.
class RcLexer {
public:
    RcLexer(const std::string& path, std::map<std::string, long long>& defines);
    std::vector<RcToken> Tokens() const { return tokens_; }
    std::string Where(int line) const { return path_ + ":" + std::to_string(line); }

private:
    void ReadFile(const std::string& path, bool headerOnly, int depth);
    void Preprocess(const std::string& path, const std::string& line, int lineNo, bool headerOnly, int depth,
                    std::vector<bool>& active);
    void TokenizeLine(const std::string& line, int lineNo, std::string& pendingString, bool& inString);
    long long EvalDirective(const std::string& expr) const;

    std::string path_;
    std::map<std::string, long long>& defines_;
    std::vector<RcToken> tokens_;
    bool cp1252_ = false;   // the file being read is not UTF-8
};

// A string of a script as UTF-8: kept as it is from a UTF-8 script, converted
// from code page 1252 otherwise.
std::string RcTextToUtf8(const std::string& text, bool cp1252);
