#pragma once
// Child processes and the shell's "open". A command line is split by the
// Windows rules into an argument vector and started without a shell.

#include "platform/win32/Types.h"
#include <string>
#include <vector>

typedef struct _STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

#define CREATE_NO_WINDOW 0x08000000
#define CREATE_NEW_CONSOLE 0x00000010
#define DETACHED_PROCESS 0x00000008

// The program is the application name when given, else the first argument of
// the command line; it is looked up through PATH when it has no folder. The
// process handle is waitable; hThread is a placeholder that CloseHandle accepts.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
inline BOOL CreateProcess(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL inherit,
                          DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi) {
    return CreateProcessA(app, cmd, pa, ta, inherit, flags, env, dir, si, pi);
}
// STILL_ACTIVE while the child runs; a child ended by a signal answers 128 + the signal.
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Never kills: logs a warning, as TerminateThread does. Answers FALSE.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// A program and its arguments exactly as given, no command line to split:
// args[0] is the program. The child gets the caller's environment with the
// added "NAME=value" entries; currentDirectory null keeps the caller's.
BOOL CreateProcessWithArguments(const std::vector<std::string>& args, const std::vector<std::string>& addedEnvironment,
                                LPCSTR currentDirectory, LPPROCESS_INFORMATION processInformation);
// TRUE in *normal once the child returned from main or called exit; FALSE
// while it runs or when a signal ended it (its exit code alone cannot tell
// 129 from a hang-up).
BOOL GetProcessEndedNormally(HANDLE process, BOOL* normal);
// Ends a child this process started and still waits for: SIGTERM, and
// SIGKILL when it has not gone within timeoutMs. Nothing else is touched.
BOOL EndChildProcess(HANDLE process, DWORD timeoutMs);

// The Windows command-line rules: blanks separate, quotes group, 2n
// backslashes before a quote give n and the quote groups, 2n+1 give n and a
// literal quote, other backslashes are literal.
std::vector<std::string> SplitCommandLine(const char* commandLine);

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400

typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HANDLE hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;
typedef SHELLEXECUTEINFOA SHELLEXECUTEINFO;

// Verb "open" (or none) of a document or folder: handed to xdg-open. An
// executable file is refused (FALSE, ERROR_ACCESS_DENIED), as is any other verb.
BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA info);
inline BOOL ShellExecuteEx(LPSHELLEXECUTEINFOA info) { return ShellExecuteExA(info); }
// Tests replace the opener program ("xdg-open"); null restores it.
void SetShellOpenerForTests(const char* program);
