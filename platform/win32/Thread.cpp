/*
 * Runs Win32-style threads on detached pthreads, with a waitable record for each. CreateThread
 * builds the record, passes a shared pointer to ThreadMain and returns a handle to the same
 * record. ThreadMain sits out a suspended start, applies the priority, runs the routine and leaves
 * through ExitMark, which publishes the exit code and wakes waiters. Once a record is shared, its
 * changing fields are guarded by the process-wide wait lock. A thread that was not started here
 * gets its record when it first asks for it.
 */
#include "platform/win32/Thread.h"

#include "platform/win32/KernelObject.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Starts at 1 because 0 in t_threadId means that no id has been given yet. These ids are not the
// host's thread ids.
std::atomic<DWORD> g_nextThreadId{1};

class ThreadObject : public win32::WaitableObject {
public:
    ThreadObject(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter)
        : id(id), start(start), parameter(parameter) {}

    // Nothing resets exited, so an ended thread satisfies every later wait at once.
    bool Ready(DWORD, const win32::Waiter&) override { return exited; }

    // Fixed at construction, so these three can be read without the wait lock; start is null for a
    // thread that was not created here.
    const DWORD id;
    const LPTHREAD_START_ROUTINE start;
    const LPVOID parameter;
    // Under the wait lock:
    bool exited = false;
    // A flag, not a count: one ResumeThread is enough to release the thread.
    bool suspended = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    pid_t hostThread = 0;   // 0 until the thread runs
    std::condition_variable resumed;
};

thread_local DWORD t_threadId = 0;
thread_local std::shared_ptr<ThreadObject> t_self;
// Holds the code from the routine's return or from ExitThread until ExitMark copies it into the
// record.
thread_local DWORD t_exitCode = 0;

// The host's nice values for the Win32 priorities. Raising needs rights the
// program usually lacks; the request then stays a remembered wish.
int NiceFor(int priority) {
    // The two ends are ranges, so -20 gives 19 and 20 gives -15. Values between the named levels,
    // such as 3 or -7, fall to the default of 0.
    if (priority <= THREAD_PRIORITY_IDLE) return 19;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -15;
    switch (priority) {
        case THREAD_PRIORITY_LOWEST: return 10;
        case THREAD_PRIORITY_BELOW_NORMAL: return 5;
        case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
        case THREAD_PRIORITY_HIGHEST: return -10;
        default: return 0;
    }
}

void ApplyPriority(pid_t hostThread, int priority) {
    // Zero must be skipped, since setpriority would take it to mean the caller. On Linux a thread
    // id here affects that one thread, and a refusal is ignored.
    if (hostThread != 0) (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(hostThread), NiceFor(priority));
}

// Marks the thread ended, however it leaves (return or ExitThread).
struct ExitMark {
    std::shared_ptr<ThreadObject> self;
    // With glibc, pthread_exit unwinds the stack, so this destructor runs for ExitThread as well.
    // Flag, code and wake-up share one hold of the lock, so a woken waiter finds the final exit
    // code.
    ~ExitMark() {
        std::lock_guard<std::mutex> lock(win32::WaitLock());
        self->exited = true;
        self->exitCode = t_exitCode;
        self->NotifyWaiters();
    }
};

void* ThreadMain(void* arg) {
    // The heap-allocated pointer belongs to this thread once pthread_create succeeds; it is moved
    // out and freed before the routine can run.
    std::shared_ptr<ThreadObject> self(std::move(*static_cast<std::shared_ptr<ThreadObject>*>(arg)));
    delete static_cast<std::shared_ptr<ThreadObject>*>(arg);
    t_threadId = self->id;
    t_self = self;
    int priority;
    {
        std::unique_lock<std::mutex> lock(win32::WaitLock());
        self->hostThread = ::gettid();
        // The predicate covers a ResumeThread that came before this wait began, as well as
        // spurious wake-ups.
        self->resumed.wait(lock, [&] { return !self->suspended; });
        // Read after the wait because SetThreadPriority only records a priority given to a
        // suspended thread.
        priority = self->priority;
    }
    ApplyPriority(::gettid(), priority);
    ExitMark mark{self};
    t_exitCode = self->start(self->parameter);
    return nullptr;
}

std::shared_ptr<ThreadObject> ResolveThread(HANDLE handle) {
    // The pseudo handle is translated before any table lookup. The downcast holds because t_self
    // only ever stores a ThreadObject.
    if (handle == GetCurrentThread()) return std::static_pointer_cast<ThreadObject>(win32::CurrentThreadObject());
    return win32::LookUp<ThreadObject>(handle);
}

}  // namespace

namespace win32 {

DWORD CurrentThreadId() {
    // Threads from CreateThread already have their id from ThreadMain; others draw one at their
    // first request.
    if (t_threadId == 0) t_threadId = g_nextThreadId.fetch_add(1);
    return t_threadId;
}

std::shared_ptr<WaitableObject> CurrentThreadObject() {
    if (!t_self) {
        // A thread this layer did not start (the main thread): it never ends while it asks.
        t_self = std::make_shared<ThreadObject>(CurrentThreadId(), nullptr, nullptr);
        std::lock_guard<std::mutex> lock(WaitLock());
        t_self->hostThread = ::gettid();
    }
    return t_self;
}

}  // namespace win32

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>(g_nextThreadId.fetch_add(1), start, parameter);
    // Set before the host thread exists, so ThreadMain cannot run past its suspension check.
    thread->suspended = (creationFlags & CREATE_SUSPENDED) != 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nothing joins these threads; their end is seen through the record instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    // Smaller requests, including 0, get the host's default stack size.
    if (stackSize >= 65536) pthread_attr_setstacksize(&attributes, stackSize);
    // On the heap because the new thread may first read it after this function has returned.
    auto* arg = new std::shared_ptr<ThreadObject>(thread);
    pthread_t host;
    int rc = pthread_create(&host, &attributes, ThreadMain, arg);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // ThreadMain never ran, so the argument is still owned here.
        delete arg;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (threadId) *threadId = thread->id;
    return win32::AddHandle(thread);
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = ResolveThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    // Answers 1 if the thread was suspended and 0 if it was already running.
    DWORD previous = thread->suspended ? 1 : 0;
    thread->suspended = false;
    thread->resumed.notify_all();
    return previous;
}

DWORD GetCurrentThreadId() { return win32::CurrentThreadId(); }
// Must differ from -1, which GetCurrentProcess uses.
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
    auto thread = ResolveThread(handle);
    if (!thread || !exitCode) {
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A thread whose real exit code is 259 looks the same as a running one; waiting on the handle
    // tells them apart.
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    *exitCode = thread->exited ? thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    auto thread = ResolveThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    pid_t host;
    {
        std::lock_guard<std::mutex> lock(win32::WaitLock());
        thread->priority = priority;
        // An ended thread's host id may already belong to another thread, and a suspended one
        // applies its priority itself on resuming; 0 makes ApplyPriority do nothing for both.
        host = thread->exited || thread->suspended ? 0 : thread->hostThread;
    }
    ApplyPriority(host, priority);
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto thread = ResolveThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    std::lock_guard<std::mutex> lock(win32::WaitLock());
    // The remembered request, whether or not the host granted it.
    return thread->priority;
}

BOOL TerminateThread(HANDLE handle, DWORD) {
    auto thread = ResolveThread(handle);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Killing a thread would leave its locks held and its buffers half written.
    // It runs on, detached, and keeps what it uses alive until it ends.
    std::fprintf(stderr, "warning: TerminateThread(thread %u): the thread is left to end by itself\n",
                 static_cast<unsigned>(thread->id));
    return TRUE;
}

void ExitThread(DWORD exitCode) {
    // Must come before pthread_exit, because ExitMark reads it while the stack unwinds.
    t_exitCode = exitCode;
    pthread_exit(nullptr);
}

HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }
// Accepted without effect; GetPriorityClass goes on answering the normal class.
BOOL SetPriorityClass(HANDLE, DWORD) { return TRUE; }
DWORD GetPriorityClass(HANDLE) { return NORMAL_PRIORITY_CLASS; }
