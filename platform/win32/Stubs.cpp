// Placeholders until each service has its own source.
#include "platform/win32/Win32.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

std::string MapToHostPath(const char* p) { return p ? p : ""; }
std::string HostToStoredPath(const std::string& p) { return p; }
std::string GetProgramFolderHostPath() { return "."; }
DWORD GetModuleFileNameA(HMODULE, LPSTR, DWORD) { return 0; }
HMODULE GetModuleHandleA(LPCSTR) { return nullptr; }

errno_t fopen_s(FILE** s, const char* p, const char* m) { *s = fopen(p, m); return *s ? 0 : errno; }
int _fseeki64(FILE* s, int64_t o, int w) { return fseeko(s, o, w); }
int64_t _ftelli64(FILE* s) { return ftello(s); }
int _access(const char*, int) { return -1; }
int _mkdir(const char*) { return -1; }
int _rmdir(const char*) { return -1; }
int _unlink(const char*) { return -1; }
int _chdir(const char*) { return -1; }
char* _getcwd(char*, int) { return nullptr; }
int _chdrive(int) { return 0; }
int _getdrive() { return 3; }
BOOL CreateDirectoryA(LPCSTR, LPSECURITY_ATTRIBUTES) { return FALSE; }
BOOL RemoveDirectoryA(LPCSTR) { return FALSE; }
BOOL DeleteFileA(LPCSTR) { return FALSE; }
BOOL MoveFileA(LPCSTR, LPCSTR) { return FALSE; }
BOOL MoveFileExA(LPCSTR, LPCSTR, DWORD) { return FALSE; }
BOOL CopyFileA(LPCSTR, LPCSTR, BOOL) { return FALSE; }
DWORD GetFileAttributesA(LPCSTR) { return INVALID_FILE_ATTRIBUTES; }
int64_t GetFileSizeOfPath(LPCSTR) { return -1; }
DWORD GetCurrentDirectoryA(DWORD, LPSTR) { return 0; }
BOOL SetCurrentDirectoryA(LPCSTR) { return FALSE; }
DWORD GetTempPathA(DWORD, LPSTR) { return 0; }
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
