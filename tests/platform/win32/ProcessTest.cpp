/*
 * Checks child processes, command-line splitting, a mutex shared between processes and the opening
 * of documents, using Win32 calls on a Unix host. RunChild starts this same program again with
 * TESSARO_HELPER set, and Helper.Run then acts as the child, answering through its exit code and,
 * for arguments, through a file. The variable is cleared straight after the start, so Helper.Run
 * skips itself in the parent. TESSARO_TEST_WORK must name a writable directory, because two tests
 * build their paths from it.
 */
#include "platform/win32/Win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMutexName[] = "TessaroTestSingleInstance";

// The kernel ends each argument with a NUL, so splitting there keeps spaces and empty arguments
// intact. Reading the raw command line also shows the arguments before GoogleTest has removed its
// own flags.
std::vector<std::string> OwnArguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

// The child side: this same program started again with TESSARO_HELPER set.
TEST(Helper, Run) {
    const char* mode = std::getenv("TESSARO_HELPER");
    if (!mode) GTEST_SKIP() << "only runs as a child";
    if (std::string(mode) == "args") {
        std::ofstream out(std::getenv("TESSARO_HELPER_OUT"), std::ios::binary);
        std::vector<std::string> args = OwnArguments();
        // Index 0 is the program and index 1 the --gtest_filter flag, so the arguments under test
        // start at 2.
        for (size_t i = 2; i < args.size(); ++i) out << args[i] << '\n';
        // _Exit runs no destructors and flushes no streams, so without this close the parent could
        // read an incomplete file.
        out.close();
        std::_Exit(7);
    }
    if (std::string(mode) == "mutex") {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, kMutexName);
        // The error code has to be read before the wait below, which may set its own.
        int exists = GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
        // With a zero timeout a free mutex is simply taken, and only one held elsewhere times out.
        int busy = WaitForSingleObject(mutex, 0) == WAIT_TIMEOUT ? 1 : 0;
        // The tens digit says the name existed and the units digit that it was held: 0 is new and
        // free, 10 exists but free, 11 exists and held.
        std::_Exit(10 * exists + busy);
    }
}

// Adds the quotes without escaping, so the text must contain no quote and must not end in a
// backslash.
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SelfStored() {
    char exe[MAX_PATH] = {};
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    // readlink writes no terminator and answers -1 on failure, so the length comes from n, and a
    // failure gives an empty path.
    return HostToStoredPath(std::string(exe, n > 0 ? n : 0));
}

// The command line is taken by value because CreateProcessA wants a writable buffer. Returns the
// child's exit code.
DWORD RunChild(const char* mode, std::string commandLine) {
    // The child inherits this through the null environment argument, so it must be set before
    // CreateProcessA.
    setenv("TESSARO_HELPER", mode, 1);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &info);
    unsetenv("TESSARO_HELPER");
    EXPECT_TRUE(started);
    // No branch of Helper.Run exits with this value, so a failed start cannot pass for an answer.
    if (!started) return 0xFFFF;
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code;
}

TEST(Processes, ArgumentsArriveIntactAndTheExitCodeComesBack) {
    std::string out = std::string(std::getenv("TESSARO_TEST_WORK")) + "/child-args.txt";
    setenv("TESSARO_HELPER_OUT", out.c_str(), 1);
    // After C++ unescaping, the argument "trail\\" has two backslashes before its closing quote,
    // which stand for one. The semicolon and $HOME would change if a shell handled the line.
    std::string line = Quoted(SelfStored()) + " --gtest_filter=Helper.Run" +
                       " \"two words\" \"say \\\"hi\\\"\" back\\slash\\ \"trail\\\\\" semi;colon $HOME";
    EXPECT_EQ(RunChild("args", line), 7u);
    std::ifstream in(out);
    std::vector<std::string> got;
    for (std::string arg; std::getline(in, arg);) got.push_back(arg);
    EXPECT_EQ(got, (std::vector<std::string>{"two words", "say \"hi\"", "back\\slash\\", "trail\\", "semi;colon",
                                             "$HOME"}));
}

// A closing quote does not end an argument, so "a b"c is one word, and a doubled quote inside
// quotes gives one literal quote. A blank line gives no arguments, not even a program name.
TEST(Processes, CommandLineSplitting) {
    struct Case { const char* line; std::vector<std::string> args; };
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" -f", {"C:\\Program Files\\x.exe", "-f"}},
        {"p \"a b\"c d", {"p", "a bc", "d"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},          // 2n+1 backslashes: n and a quote
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},         // 2n backslashes: n, quote closes
        {"p a\\\\b", {"p", "a\\\\b"}},                // backslashes not before a quote are plain
        {"p \"\"", {"p", ""}},
        {"p \"in \"\"quoted\"\" text\"", {"p", "in \"quoted\" text"}},
        {"   ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Processes, MissingProgramFails) {
    char line[] = "/no/such/program arg";
    PROCESS_INFORMATION info{};
    EXPECT_FALSE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(Processes, NamedMutexIsSeenByASecondProcess) {
    std::string line = Quoted(SelfStored()) + " --gtest_filter=Helper.Run";
    EXPECT_EQ(RunChild("mutex", line), 0u) << "no other holder yet: new and free";
    // Created already owned, so the next child finds both the name and the lock: 10 * 1 + 1 = 11.
    // Releasing clears only the units digit, as the open handle keeps the name alive.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kMutexName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
    EXPECT_EQ(RunChild("mutex", line), 11u) << "the second creator is told it exists, and cannot take it";
    ReleaseMutex(mutex);
    EXPECT_EQ(RunChild("mutex", line), 10u) << "released: it exists but is free";
    CloseHandle(mutex);
    EXPECT_EQ(RunChild("mutex", line), 0u) << "closed: gone for others";
}

TEST(Shell, OpenHandsDocumentsOnAndRefusesPrograms) {
    std::string work = std::getenv("TESSARO_TEST_WORK");
    std::ofstream(work + "/notes.txt") << "text";
    std::ofstream(work + "/tool") << "#!/bin/sh\n";
    // The tool has no extension and gives itself away only by this mode bit, while script.SH has
    // no such bit and must be recognised by its name.
    chmod((work + "/tool").c_str(), 0755);
    std::ofstream(work + "/script.SH") << "echo";
    // The command "true" ignores its arguments and ends at once, so no real application opens and
    // the waits below finish.
    SetShellOpenerForTests("true");
    struct Case { std::string file; const char* verb; bool opens; };
    // NOTES.TXT exists on disk only as notes.txt, so that case needs a lookup that ignores case.
    // Its null verb must act like "open".
    const Case cases[] = {
        {HostToStoredPath(work + "/notes.txt"), "open", true},
        {HostToStoredPath(work + "/NOTES.TXT"), nullptr, true},
        {HostToStoredPath(work), "open", true},                 // a folder
        {HostToStoredPath(work + "/tool"), "open", false},       // executable bit
        {HostToStoredPath(work + "/script.SH"), "open", false},  // a script by its name
        {HostToStoredPath(work + "/missing.txt"), "open", false},
        {HostToStoredPath(work + "/notes.txt"), "runas", false},
    };
    for (const Case& c : cases) {
        SHELLEXECUTEINFOA info{};
        info.cbSize = sizeof info;
        // Asks for the process handle back in hProcess, which the caller then has to close.
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = c.verb;
        info.lpFile = c.file.c_str();
        EXPECT_EQ(ShellExecuteExA(&info) != FALSE, c.opens) << c.file;
        if (c.opens) {
            ASSERT_NE(info.hProcess, nullptr) << c.file;
            EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
            CloseHandle(info.hProcess);
        } else {
            EXPECT_EQ(info.hProcess, nullptr);
        }
    }
    SetShellOpenerForTests(nullptr);
}

}  // namespace
