/*
 * Starts child programs through posix_spawn and answers the Win32 process calls about them. The
 * public start calls reduce their input to a program, an argument vector and an environment, and
 * Spawn turns these into a child plus a shared ProcessObject. A detached reaper thread waits for
 * that child, records how it ended and wakes the waiters, so exit state comes from the object and
 * not from a fresh waitpid. The reaper and the callers meet under win32::WaitLock. Opening a
 * document takes the same path, with the desktop's opener as the program.
 */
#include "platform/win32/Process.h"

#include "platform/win32/FileError.h"
#include "platform/win32/KernelObject.h"
#include "platform/win32/Path.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <strings.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// Exit state of one child, shared by the handles made for it and by its reaper thread. Once exited
// is set it stays set, so later waits on the process succeed at once.
class ProcessObject : public win32::WaitableObject {
public:
    explicit ProcessObject(pid_t pid) : pid(pid) {}
    bool Ready(DWORD, const win32::Waiter&) override { return exited; }
    const pid_t pid;
    bool exited = false;   // under the wait lock
    bool normal = false;   // ended through exit, not a signal
    // A finished child cannot be mistaken for a running one: exit statuses stop at 255 and signal
    // deaths are 128 plus a small number, both below STILL_ACTIVE (259).
    DWORD exitCode = STILL_ACTIVE;
};

// One reaper per child collects its exit, so the process handle becomes
// signalled and no zombie is left behind.
void StartReaper(const std::shared_ptr<ProcessObject>& process) {
    // The lambda holds its own shared_ptr, so the object outlives the handles: a caller may close
    // them at once and the child is still collected.
    std::thread([process] {
        int status = 0;
        pid_t rc;
        // A signal delivered to this thread can interrupt the wait. Without the retry a child
        // still running would be recorded as ended with code 1.
        do rc = ::waitpid(process->pid, &status, 0);
        while (rc < 0 && errno == EINTR);
        // Code, normal and exited change under one lock, so a reader that sees exited also sees
        // the matching code. A child ended by SIGTERM (15) gets 128 + 15 = 143 and normal stays
        // false, which tells it from a child that called exit(143).
        std::lock_guard<std::mutex> lock(win32::WaitLock());
        if (rc < 0) process->exitCode = 1;
        else if (WIFEXITED(status)) {
            process->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            process->normal = true;
        }
        else if (WIFSIGNALED(status)) process->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
        else process->exitCode = 1;
        process->exited = true;
        process->NotifyWaiters();
    }).detach();
}

// Starts the program and hands back its object, or null with the last error set. A null
// hostDirectory keeps the caller's directory. The arguments reach the child as separate strings,
// so blanks and quotes in them need no escaping.
std::shared_ptr<ProcessObject> Spawn(const std::string& program, const std::vector<std::string>& args,
                                     const char* hostDirectory, char** environment) {
    std::vector<char*> argv;
    // These pointers borrow the text of args, which must stay unchanged until the spawn call
    // returns. The null pushed after them ends the vector.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (hostDirectory) posix_spawn_file_actions_addchdir_np(&actions, hostDirectory);
    pid_t pid = 0;
    // A bare name such as "xdg-open" is searched for in PATH; a name with a slash is used as the
    // path it is.
    bool searchPath = program.find('/') == std::string::npos;
    int rc = searchPath ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environment)
                        : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // The spawn functions return the error number instead of setting errno, so rc is what gets
        // translated.
        SetLastError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : win32::ErrorFromErrno(rc));
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>(pid);
    StartReaper(process);
    return process;
}

// "A=1\0B=2\0\0", the Win32 environment block, as the host's vector.
std::vector<std::string> EnvironmentFromBlock(const char* block) {
    // An empty entry ends the block, so the caller must supply the second closing null or the scan
    // runs past the end.
    std::vector<std::string> vars;
    for (const char* p = block; *p; p += std::strlen(p) + 1) vars.emplace_back(p);
    return vars;
}

// Null selects xdg-open. Atomic because a test may swap it while another thread opens something.
std::atomic<const char*> g_opener{nullptr};

// The length test comes first: for a text shorter than the suffix the subtraction would wrap
// around and point outside the string.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
    size_t n = std::strlen(suffix);
    return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, suffix) == 0;
}

bool IsUrl(const char* text) {
    return strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0 ||
           strncasecmp(text, "mailto:", 7) == 0;
}

// What "open" must not start: programs, scripts, and launchers that the
// desktop would run instead of showing.
bool IsExecutable(const std::string& host, const struct stat& st) {
    // Folders carry execute bits to permit entering them, so they must be let through before the
    // mode test.
    if (S_ISDIR(st.st_mode)) return false;
    if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
    static const char* const kRunnable[] = {".exe", ".com", ".bat", ".cmd", ".scr", ".pif", ".msi",
                                            ".sh",  ".desktop", ".appimage", ".run"};
    // Catches runnable files without an execute bit: "Setup.EXE" with mode 0644 passes the mode
    // test but is matched here.
    for (const char* ext : kRunnable)
        if (EndsWithNoCase(host, ext)) return true;
    return false;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const char* commandLine) {
    std::vector<std::string> args;
    if (!commandLine) return args;
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return args;
    // The program name: quotes group, backslashes are plain.
    std::string first;
    // The name ends at its closing quote even when no blank follows: "a b"c gives the program name
    // a b, and c begins the next argument.
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) first += *p;
        if (*p == '"') ++p;
    } else {
        for (; *p && *p != ' ' && *p != '\t'; ++p) first += *p;
    }
    args.push_back(first);
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '\\') {
                size_t n = 0;
                while (*p == '\\') ++n, ++p;
                // With three backslashes before a quote, n is 3: one backslash and a literal quote
                // are added. With two, one backslash is added and the quote then opens or closes a
                // group.
                if (*p == '"') {
                    arg.append(n / 2, '\\');
                    if (n % 2) {
                        arg += '"';
                        ++p;
                    }
                    // An even count leaves the quote to the code below.
                } else {
                    arg.append(n, '\\');
                }
                continue;
            }
            if (*p == '"') {
                if (quoted && p[1] == '"') {
                    arg += '"';   // "" inside quotes is a literal quote
                    p += 2;
                    continue;
                }
                quoted = !quoted;
                ++p;
                continue;
            }
            arg += *p++;
        }
        // Pushed even when empty, so a bare pair of quotes passes an empty argument.
        args.push_back(std::move(arg));
    }
    return args;
}

namespace {

BOOL StartProcess(std::string program, const std::vector<std::string>& args, LPVOID environment,
                  LPCSTR currentDirectory, LPPROCESS_INFORMATION info) {
    // A bare name is left unmapped so that Spawn can search PATH for it; mapping would tie it to
    // the current directory.
    if (program.find_first_of("\\/") != std::string::npos || (program.size() >= 2 && program[1] == ':'))
        program = MapToHostPath(program.c_str());
    std::string directory = currentDirectory ? MapToHostPath(currentDirectory) : std::string();

    std::vector<std::string> vars;
    std::vector<char*> envp;
    char** env = environ;
    if (environment) {
        vars = EnvironmentFromBlock(static_cast<const char*>(environment));
        // envp points into the strings of vars, so vars must be complete before this loop and
        // outlive the Spawn call.
        for (std::string& v : vars) envp.push_back(v.data());
        envp.push_back(nullptr);
        env = envp.data();
    }
    auto process = Spawn(program, args, currentDirectory ? directory.c_str() : nullptr, env);
    if (!process) return FALSE;
    if (info) {
        // Both handles refer to the same object and each is a separate entry to close. With a null
        // info no handle is made, yet the reaper still collects the child.
        info->hProcess = win32::AddHandle(process);
        info->hThread = win32::AddHandle(process);   // waits on it end with the process
        info->dwProcessId = static_cast<DWORD>(process->pid);
        info->dwThreadId = static_cast<DWORD>(process->pid);
    }
    return TRUE;
}

}  // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION info) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    // When both are given, the application name decides what runs while the child's arguments, its
    // own name included, come from the command line.
    std::string program = applicationName && *applicationName ? applicationName : (args.empty() ? "" : args[0]);
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (args.empty()) args.push_back(program);
    return StartProcess(program, args, environment, currentDirectory, info);
}

BOOL CreateProcessWithArguments(const std::vector<std::string>& args, const std::vector<std::string>& addedEnvironment,
                                LPCSTR currentDirectory, LPPROCESS_INFORMATION info) {
    if (args.empty() || args[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string block;
    for (char** v = environ; *v; ++v) {
        const char* eq = std::strchr(*v, '=');
        // The length includes the '=', so the comparison covers the complete name: adding
        // "PATH=/x" replaces PATH but leaves PATHEXT alone.
        const size_t nameLength = eq ? static_cast<size_t>(eq - *v) + 1 : std::strlen(*v);
        bool replaced = false;
        for (const std::string& added : addedEnvironment)
            replaced = replaced || added.compare(0, nameLength, *v, nameLength) == 0;
        if (!replaced) block.append(*v).push_back('\0');
    }
    for (const std::string& added : addedEnvironment) block.append(added).push_back('\0');
    // This empty entry is the end mark that EnvironmentFromBlock stops at.
    block.push_back('\0');
    // The child sees its own name as the host names it.
    std::vector<std::string> argv = args;
    if (argv[0].find_first_of("\\/") != std::string::npos || (argv[0].size() >= 2 && argv[0][1] == ':'))
        argv[0] = MapToHostPath(argv[0].c_str());
    // StartProcess maps the program itself, so it gets the name as given and not the mapped
    // argv[0].
    return StartProcess(args[0], argv, block.data(), currentDirectory, info);
}

BOOL GetProcessEndedNormally(HANDLE handle, BOOL* normal) {
    auto process = win32::LookUp<ProcessObject>(handle);
    if (!process || !normal) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The reaper writes both fields under this lock. A child still running answers TRUE with
    // *normal set to FALSE.
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    *normal = process->exited && process->normal ? TRUE : FALSE;
    return TRUE;
}

BOOL EndChildProcess(HANDLE handle, DWORD timeoutMs) {
    auto process = win32::LookUp<ProcessObject>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The reaper has not collected the child while exited is false, so the
    // pid still names our child and no other process.
    {
        std::lock_guard<std::mutex> lock(win32::WaitLock());
        if (process->exited) return TRUE;
        ::kill(process->pid, SIGTERM);
    }
    // The lock is released before waiting, since the reaper needs it to mark the child as exited.
    if (WaitForSingleObject(handle, timeoutMs) == WAIT_OBJECT_0) return TRUE;
    {
        std::lock_guard<std::mutex> lock(win32::WaitLock());
        if (!process->exited) ::kill(process->pid, SIGKILL);
    }
    // SIGKILL cannot be caught or ignored, so this wait has no time limit.
    return WaitForSingleObject(handle, INFINITE) == WAIT_OBJECT_0;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The caller's own process has no ProcessObject, so its handle is answered before the lookup.
    if (handle == GetCurrentProcess()) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto process = win32::LookUp<ProcessObject>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    *exitCode = process->exited ? process->exitCode : STILL_ACTIVE;
    return TRUE;
}

// The handle is not even looked up. Code that has to end a child calls EndChildProcess.
BOOL TerminateProcess(HANDLE handle, UINT) {
    std::fprintf(stderr, "warning: TerminateProcess: processes are not killed; the child is left to end by itself\n");
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info) {
    if (!info || !info->lpFile || !*info->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    // hInstApp carries the old ShellExecute result, where values up to 32 mean failure: 2 for a
    // missing file, 5 for the other errors. The exact reason is in the last error.
    auto fail = [info](DWORD error) {
        info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(error == ERROR_FILE_NOT_FOUND ? 2 : 5));
        SetLastError(error);
        return FALSE;
    };
    if (info->lpVerb && *info->lpVerb && strcasecmp(info->lpVerb, "open") != 0) return fail(ERROR_NO_ASSOCIATION);
    std::string target;
    if (IsUrl(info->lpFile)) {
        target = info->lpFile;
    } else {
        std::string file = info->lpFile;
        // A relative file is joined to lpDirectory before mapping: "C:\docs" and "a.txt" become
        // "C:\docs\a.txt". Without lpDirectory it is taken from the current directory.
        bool relative = !(file[0] == '\\' || file[0] == '/' || (file.size() >= 2 && file[1] == ':'));
        if (relative && info->lpDirectory && *info->lpDirectory) file = std::string(info->lpDirectory) + "\\" + file;
        target = MapToHostPath(file.c_str());
        struct stat st;
        // stat follows symbolic links, so a link is judged by the mode of the file it leads to.
        if (::stat(target.c_str(), &st) != 0) return fail(ERROR_FILE_NOT_FOUND);
        // Opening must never run what it is handed; parameters are not passed either.
        if (IsExecutable(target, st)) return fail(ERROR_ACCESS_DENIED);
    }
    const char* opener = g_opener.load();
    auto process = Spawn(opener ? opener : "xdg-open", {opener ? opener : "xdg-open", target}, nullptr, environ);
    if (!process) return fail(GetLastError());
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(42));   // above 32: success
    // The handle stands for the opener process, not for a viewer it may start.
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS) info->hProcess = win32::AddHandle(process);
    return TRUE;
}

// Keeps the pointer and not a copy, so the text must stay alive until the opener is replaced.
void SetShellOpenerForTests(const char* program) { g_opener.store(program); }
