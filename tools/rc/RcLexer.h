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
};

// Text as Latin-1 (our strings are single-byte): UTF-8 sequences of the
// script are turned into their Latin-1 characters where there is one.
std::string RcToLatin1(const std::string& text);
