/*
 * Supplies the Win32 type names, result and error codes, small records and packing macros on a
 * host that lacks them. Integer names map to exact-width types, while handles, message parameters
 * and the _PTR types follow the pointer size. Text is narrow throughout: TCHAR is char and the
 * text macros add no prefix. The macros and MulDiv are self-contained; only the last-error pair is
 * declared here without a body.
 */
#pragma once
// The plain types, result codes and small records that the program takes from
// its platform. Widths are fixed: DWORD is 32 bits and LONG is never `long`,
// so records read from disk have the same layout as where they were written.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// A 32-bit integer, not bool: any nonzero value counts as true, so compare with FALSE rather than
// TRUE.
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
// Has the compiler's own width, 4 bytes on Linux, so it does not share the fixed layout of the
// integer types.
typedef wchar_t WCHAR;
typedef char TCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef uint64_t DWORDLONG;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef int32_t INT32;
typedef uint32_t UINT32;
// The types from here to SSIZE_T, INT32-style names aside, change size with the build's pointer
// width and do not suit records stored on disk.
typedef uintptr_t DWORD_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef size_t SIZE_T;
typedef intptr_t SSIZE_T;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef char* LPTSTR;
typedef const char* LPCTSTR;
typedef wchar_t* LPWSTR;
typedef const wchar_t* LPCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef WORD* LPWORD;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef INT* LPINT;
typedef UINT* LPUINT;
typedef BOOL* LPBOOL;
typedef int errno_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#ifndef _T
#define _T(x) x
#endif
#ifndef TEXT
#define TEXT(x) x
#endif
// By Win32 convention this count includes the terminating null.
#define MAX_PATH 260
// WaitOn takes this value as having no deadline.
#define INFINITE 0xFFFFFFFFu

// Kernel objects (events, semaphores, mutexes, threads, processes, open files,
// searches) are numbers in one process-wide table; a stale or foreign handle is
// refused with ERROR_INVALID_HANDLE instead of being followed.
typedef void* HANDLE;
typedef HANDLE* LPHANDLE;
// All bits set, and so not null: a call that reports failure with null, as CreateThread does,
// needs a different test.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Pointers to structs that are never defined, so the compiler rejects an HWND where an HINSTANCE
// is wanted.
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
// Pointer-sized, so a message parameter can carry an address.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef DWORD COLORREF;
typedef DWORD* LPCOLORREF;

// Signed on purpose: the severity is the top bit, so each failure code is negative and SUCCEEDED
// needs only a comparison with 0.
typedef int32_t HRESULT;
typedef int32_t SCODE;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_ABORT ((HRESULT)0x80004004)
#define E_FAIL ((HRESULT)0x80004005)
#define E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#define E_HANDLE ((HRESULT)0x80070006)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
// S_FALSE is 1 and passes as a success; compare with S_OK where the difference matters.
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1
#define FACILITY_NULL 0
#define FACILITY_ITF 4
#define FACILITY_WIN32 7
// Severity goes to bit 31, facility to bit 16 and up, code to the low bits: (1, 7, 5) gives
// 0x80070005, which is E_ACCESSDENIED.
#define MAKE_HRESULT(sev, fac, code) \
    ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
#define HRESULT_CODE(hr) ((hr) & 0xFFFF)
// The mask also drops the sign bits that shifting a negative HRESULT brings in: 0x80070005 yields
// 7.
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)
#define HRESULT_SEVERITY(hr) (((hr) >> 31) & 0x1)
// Code 2 becomes 0x80070002. Zero stays S_OK, and a value that is already negative passes through
// unchanged. The argument is evaluated twice, so it should have no side effects.
#define HRESULT_FROM_WIN32(x) \
    ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

// The error codes that GetLastError answers here.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_NO_ASSOCIATION 1155L
#define ERROR_TIMEOUT 1460L

// Meaningful right after a failure: VirtualAlloc and VirtualFree, for example, set a code when
// they fail and do not clear it when they succeed.
DWORD GetLastError();
void SetLastError(DWORD error);

typedef struct tagPOINT { LONG x, y; } POINT, *PPOINT, *LPPOINT;
typedef struct tagSIZE { LONG cx, cy; } SIZE, *PSIZE, *LPSIZE;
// By Win32 convention right and bottom lie just outside the area, so the width is right - left.
typedef struct tagRECT { LONG left, top, right, bottom; } RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagPOINTS { SHORT x, y; } POINTS;

// The halves overlay QuadPart, with LowPart first to match a little-endian host: 0x100000002 reads
// as HighPart 1 and LowPart 2. The unnamed struct and u are the same bytes under two spellings.
typedef union _LARGE_INTEGER {
    struct { DWORD LowPart; LONG HighPart; };
    struct { DWORD LowPart; LONG HighPart; } u;
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;
// Same overlay with an unsigned high half.
typedef union _ULARGE_INTEGER {
    struct { DWORD LowPart; DWORD HighPart; };
    struct { DWORD LowPart; DWORD HighPart; } u;
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// Red takes the lowest byte: RGB(1, 2, 3) is 0x00030201. Each part is cut to 8 bits first, so 256
// becomes 0 instead of spilling into the next colour.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) ((BYTE)((rgb) & 0xFF))
#define GetGValue(rgb) ((BYTE)(((rgb) >> 8) & 0xFF))
#define GetBValue(rgb) ((BYTE)(((rgb) >> 16) & 0xFF))

#ifndef LOWORD
// Going through uintptr_t lets pointer-sized values be passed; only the low 32 bits matter to this
// pair.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#endif
#define LOBYTE(w) ((BYTE)(((uintptr_t)(w)) & 0xff))
#define HIBYTE(w) ((BYTE)((((uintptr_t)(w)) >> 8) & 0xff))
// The low part comes first: MAKEWORD(0x34, 0x12) is 0x1234.
#define MAKEWORD(a, b) ((WORD)(((BYTE)(((uintptr_t)(a)) & 0xff)) | ((WORD)((BYTE)(((uintptr_t)(b)) & 0xff))) << 8))
#ifndef MAKELONG
// Low half first again: MAKELONG(0x5678, 0x1234) is 0x12345678.
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
#endif
#ifndef MAKEWPARAM
// The step through DWORD stops sign extension: a high half of 0x8000 makes the LONG negative, yet
// the 64-bit result is 0x80000000 with its upper half clear.
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#endif
#ifndef GET_X_LPARAM
// Points in messages are signed 16-bit: a drag left of a window gives negative x.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
// The high half is signed too: 0xFFFB reads as -5.
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif

#define ZeroMemory(p, n) memset((p), 0, (n))
// The length comes before the value here, the reverse of memset.
#define FillMemory(p, n, v) memset((p), (v), (n))
#define CopyMemory(d, s, n) memcpy((d), (s), (n))
// Use this one when the ranges may overlap; CopyMemory must not be given such ranges.
#define MoveMemory(d, s, n) memmove((d), (s), (n))

#ifndef _countof
// Needs a real array; a pointer, such as an array parameter, gives a meaningless count.
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif

inline int MulDiv(int number, int numerator, int denominator) {
    // -1 reports a zero denominator or an overflow, and is also a possible true result.
    if (denominator == 0) return -1;
    // Two 32-bit factors always fit in 64 bits, so only the final quotient needs a range check.
    int64_t product = static_cast<int64_t>(number) * numerator;
    // Rounded half away from zero, as the system's own version does.
    int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    // Division truncates toward zero, so half is pushed in the direction of the result's sign: 7 *
    // 3 / 2 gives (21 + 1) / 2 = 11, and -7 * 3 / 2 gives (-21 - 1) / 2 = -11.
    int64_t q = ((product < 0) != (denominator < 0)) ? (product - half) / denominator
                                                      : (product + half) / denominator;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}
