// Placeholders until each service has its own source.
#include "platform/win32/Win32.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

HANDLE CreateFileA(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE) { return INVALID_HANDLE_VALUE; }
BOOL ReadFile(HANDLE, LPVOID, DWORD, LPDWORD, void*) { return FALSE; }
BOOL WriteFile(HANDLE, LPCVOID, DWORD, LPDWORD, void*) { return FALSE; }
DWORD SetFilePointer(HANDLE, LONG, PLONG, DWORD) { return INVALID_SET_FILE_POINTER; }
BOOL SetFilePointerEx(HANDLE, LARGE_INTEGER, PLARGE_INTEGER, DWORD) { return FALSE; }
DWORD GetFileSize(HANDLE, LPDWORD) { return INVALID_FILE_SIZE; }
BOOL GetFileSizeEx(HANDLE, PLARGE_INTEGER) { return FALSE; }
BOOL FlushFileBuffers(HANDLE) { return FALSE; }
HANDLE FindFirstFileA(LPCSTR, LPWIN32_FIND_DATAA) { return INVALID_HANDLE_VALUE; }
BOOL FindNextFileA(HANDLE, LPWIN32_FIND_DATAA) { return FALSE; }
BOOL FindClose(HANDLE) { return TRUE; }
bool MatchesWildcard(const char*, const char*) { return false; }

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
int GetSystemMetrics(int i) { return i == SM_CXSCREEN ? 1920 : i == SM_CYSCREEN ? 1080 : 0; }
void SetSystemMetricForDisplay(int, int) {}
BOOL SystemParametersInfoA(UINT, UINT, PVOID, UINT) { return FALSE; }
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) { fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : ""); return IDOK; }
MessageBoxHook SetMessageBoxHook(MessageBoxHook) { return nullptr; }
int DefaultMessageBoxAnswer(UINT) { return IDOK; }
BOOL MessageBeep(UINT) { return TRUE; }
LPVOID VirtualAlloc(LPVOID, SIZE_T, DWORD, DWORD) { return nullptr; }
BOOL VirtualFree(LPVOID, SIZE_T, DWORD) { return FALSE; }
HMODULE LoadLibraryA(LPCSTR) { return nullptr; }
FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }
BOOL FreeLibrary(HMODULE) { return FALSE; }
void OutputDebugStringA(LPCSTR t) { if (t) fputs(t, stderr); }
