// Placeholders until each service has its own source.
#include "platform/win32/Win32.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Fails without starting anything; neither the process information nor the last error is written.
BOOL CreateProcessA(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                    LPSTARTUPINFOA, LPPROCESS_INFORMATION) { return FALSE; }
BOOL GetExitCodeProcess(HANDLE, LPDWORD) { return FALSE; }
BOOL TerminateProcess(HANDLE, UINT) { return FALSE; }
std::vector<std::string> SplitCommandLine(const char*) { return {}; }
BOOL ShellExecuteExA(LPSHELLEXECUTEINFOA) { return FALSE; }
void SetShellOpenerForTests(const char*) {}

SHORT GetAsyncKeyState(int) { return 0; }
SHORT GetKeyState(int) { return 0; }
void SetKeyStateForInput(int, bool) {}
// Reports a fixed screen of 1920 by 1080 and 0 for every other metric. SetSystemMetricForDisplay
// does not change these answers.
int GetSystemMetrics(int i) { return i == SM_CXSCREEN ? 1920 : i == SM_CYSCREEN ? 1080 : 0; }
void SetSystemMetricForDisplay(int, int) {}
BOOL SystemParametersInfoA(UINT, UINT, PVOID, UINT) { return FALSE; }
// Prints caption and text to stderr and answers IDOK at once, whatever buttons the caller asked
// for. Null strings are replaced because %s must not be given a null pointer.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) { fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : ""); return IDOK; }
MessageBoxHook SetMessageBoxHook(MessageBoxHook) { return nullptr; }
int DefaultMessageBoxAnswer(UINT) { return IDOK; }
BOOL MessageBeep(UINT) { return TRUE; }
// Callers get null for every request, so they must handle a failed allocation.
LPVOID VirtualAlloc(LPVOID, SIZE_T, DWORD, DWORD) { return nullptr; }
BOOL VirtualFree(LPVOID, SIZE_T, DWORD) { return FALSE; }
HMODULE LoadLibraryA(LPCSTR) { return nullptr; }
FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }
BOOL FreeLibrary(HMODULE) { return FALSE; }
void OutputDebugStringA(LPCSTR t) { if (t) fputs(t, stderr); }
