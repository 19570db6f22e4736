// The resource compiler: resource scripts in, C++ tables out.
//   tessaro_rc --out tables.cpp --function RegisterProgramResources a.rc b.rc ...

#include "RcLexer.h"
#include "RcParser.h"
#include "RcSymbols.h"
#include "RcWriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Parses the command line, then runs each script through its own lexer and parser and gathers the
// results in command-line order. A single RcWriteSource call turns them all into one C++ source
// text, which replaces the output file only at the end. Exit code 2 means no output path was
// given, 1 that an exception ended the run.
int main(int argc, char** argv)
{
    std::string outPath, function = "RegisterProgramResources";
    std::vector<std::string> scripts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // The ++i consumes the option's value, so it is not also taken for a script; a repeated
        // option overwrites the earlier value.
        if (a == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else if (a == "--function" && i + 1 < argc)
            function = argv[++i];
        else
            scripts.push_back(a);
    }
    if (outPath.empty()) {
        fprintf(stderr, "usage: tessaro_rc --out file.cpp [--function name] script.rc...\n");
        return 2;
    }
    try {
        std::vector<RcScript> parsed;
        for (const auto& path : scripts) {
            auto symbols = RcBuiltInSymbols();
            RcLexer lexer(path, symbols);
            const size_t slash = path.find_last_of('/');
            // "res/app.rc" gives "res", and a bare "app.rc" gives ".".
            RcParser parser(lexer, symbols, slash == std::string::npos ? "." : path.substr(0, slash));
            parsed.push_back(parser.Parse());
        }
        std::ostringstream text;
        RcWriteSource(text, parsed, function);
        // Written beside and renamed, so a failed run never leaves half a file for the build.
        const std::string temp = outPath + ".tmp";
        {
            // The enclosing block closes the stream, flushing it, before the rename.
            std::ofstream out(temp, std::ios::binary);
            out << text.str();
            if (!out)
                throw std::runtime_error(temp + ": cannot write");
        }
        if (std::rename(temp.c_str(), outPath.c_str()) != 0)
            throw std::runtime_error(outPath + ": cannot replace");
    } catch (const std::exception& e) {
        fprintf(stderr, "tessaro_rc: %s\n", e.what());
        return 1;
    }
    return 0;
}
