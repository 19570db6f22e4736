#pragma once
// How stored Windows paths reach the host's disk.
//
// Every disk access of this layer goes through MapToHostPath:
// - '\' and '/' both separate;
// - a drive path ("C:\Media\a.avi") maps through the drive table, values
//   "A".."Z" below HKEY_CURRENT_USER\Software\Tessaro\Drives (REG_SZ host
//   folders); a letter without an entry maps to "/", so "C:\tmp\x" is "/tmp/x";
// - a rooted path without a drive ("\home\u\x") is the host path "/home/u/x";
// - a relative path is taken from the current directory;
// - a component that does not exist as written is looked up without regard to
//   case in its folder; a name that matches nothing keeps the case it was given.
//
// Paths this layer hands back (current directory, temporary folder, module file
// name) are in drive form with backslashes, because the system code cuts at the
// last backslash and takes the drive from the first letter: the drive whose
// table folder is the longest prefix of the host path, else C, which maps to
// "/" by default: "/home/u/x" is handed out as "C:\home\u\x" and maps back.
// When C has been moved elsewhere and no drive fits, the drive-less form
// "\home\u\x" is used.

#include "platform/win32/Types.h"
#include <string>

std::string MapToHostPath(const char* storedPath);
// The host path "/home/u/x" in the form handed to system code: "C:\home\u\x".
std::string HostToStoredPath(const std::string& hostPath);

// The program folder ("beside the executable"): TESSARO_PROGRAM_DIR when set,
// else the executable's folder when writable, else $XDG_DATA_HOME/tessaro
// (~/.local/share/tessaro). A host path, without a trailing separator.
std::string GetProgramFolderHostPath();

// GetModuleFileNameA(NULL, ...) answers "<program folder>\<exe name>" in stored form.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
inline DWORD GetModuleFileName(HMODULE module, LPSTR fileName, DWORD size) {
    return GetModuleFileNameA(module, fileName, size);
}
HMODULE GetModuleHandleA(LPCSTR moduleName);
