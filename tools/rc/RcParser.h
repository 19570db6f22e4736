/*
 * One parser serves one script: the constructor takes the tokens, and Parse reads them to the end
 * and returns the model. The position is not set back, so a second Parse would find only the end
 * and return an empty script. Errors leave as std::runtime_error with file and line.
 */
#pragma once
// Reads the statements of a resource script into an RcScript.

#include "RcLexer.h"
#include "RcModel.h"

class RcParser {
public:
    RcParser(const RcLexer& lexer, const std::map<std::string, long long>& symbols, const std::string& folder);
    RcScript Parse();

private:
    const RcToken& Peek(size_t ahead = 0) const;
    RcToken Next();
    bool IsName(const char* name, size_t ahead = 0) const;
    bool IsPunct(const char* p, size_t ahead = 0) const;
    void Expect(const char* punct);
    bool Accept(const char* punct);
    bool AtBlockStart() const;
    bool AtBlockEnd() const;
    void OpenBlock();
    void CloseBlock();
    void SkipBlock();
    long long Expression(uint32_t* removed = nullptr);
    long long Term(uint32_t* removed);
    int Id();
    std::string Text();
    [[noreturn]] void Fail(const std::string& message) const;

    void ParseDialog(RcScript& script, int id);
    void ParseControl(RcDialog& dialog);
    void ParseMenu(RcScript& script, int id);
    void ParseMenuItems(RcMenu& menu, int depth);
    void ParseStringTable(RcScript& script);
    void ParseAccelerators(RcScript& script, int id);
    void ParseImage(RcScript& script, int id, int kind);
    void ParseToolbar(RcScript& script, int id);

    // Kept by reference for the file name in messages, so the lexer must outlive the parser;
    // tokens and symbols are copies.
    const RcLexer& lexer_;
    std::vector<RcToken> tokens_;
    size_t pos_ = 0;
    std::map<std::string, long long> symbols_;
    std::string folder_;
};
