#pragma once
// Threads. There is no forced termination: TerminateThread logs, detaches and
// lets the thread run on; its objects stay alive until it ends by itself, and
// its handle stays waitable as long as it is open.

#include "platform/win32/Types.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);
#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef APIENTRY
#define APIENTRY
#endif

#define CREATE_SUSPENDED 0x00000004
#define STILL_ACTIVE 259
#define THREAD_ALL_ACCESS 0x1FFFFF

#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

#define IDLE_PRIORITY_CLASS 0x00000040
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000
#define NORMAL_PRIORITY_CLASS 0x00000020
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000
#define HIGH_PRIORITY_CLASS 0x00000080
#define REALTIME_PRIORITY_CLASS 0x00000100

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
DWORD ResumeThread(HANDLE thread);
DWORD GetCurrentThreadId();
// A pseudo handle meaning "the calling thread"; CloseHandle of it does nothing.
HANDLE GetCurrentThread();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// Never fails for want of permission: the wish is remembered and applied as far
// as the host allows.
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// Logs a warning and detaches; the thread is not stopped. Answers TRUE.
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
void ExitThread(DWORD exitCode);

// A pseudo handle meaning "this process".
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
BOOL SetPriorityClass(HANDLE process, DWORD priorityClass);
DWORD GetPriorityClass(HANDLE process);
