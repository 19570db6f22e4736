#pragma once
// The background worker of a media-cache server: a thread that runs one
// round every 10 ms at below-normal priority until its stop event is set.
// Stopping waits a bounded time; a worker that overruns it ends on its own
// later (the window layer keeps its objects alive until then).

#include "platform/win32/Win32.h"

#include <atomic>
#include <functional>

class ServerWorker {
public:
    ServerWorker() = default;
    ~ServerWorker() { Stop(8000); }
    ServerWorker(const ServerWorker&) = delete;
    ServerWorker& operator=(const ServerWorker&) = delete;

    // Starts the thread once; round runs on it every 10 ms. 0, -1 on failure.
    int Start(std::function<void()> round)
    {
        if (m_Thread)
            return 0;
        m_Round = std::move(round);
        m_Stop = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        m_Thread = ::CreateThread(nullptr, 0, &ServerWorker::ThreadProc, this, 0, nullptr);
        if (!m_Thread) {
            ::CloseHandle(m_Stop);
            m_Stop = nullptr;
            return -1;
        }
        ::SetThreadPriority(m_Thread, THREAD_PRIORITY_BELOW_NORMAL);
        return 0;
    }

    // 0 when the thread ended within the time, -1 when it was left to end alone.
    int Stop(DWORD timeoutMs)
    {
        if (!m_Thread)
            return 0;
        ::SetEvent(m_Stop);
        const DWORD waited = ::WaitForSingleObject(m_Thread, timeoutMs);
        ::CloseHandle(m_Thread);
        ::CloseHandle(m_Stop);
        m_Thread = nullptr;
        m_Stop = nullptr;
        return waited == WAIT_OBJECT_0 ? 0 : -1;
    }

    bool IsRunning() const { return m_Thread != nullptr; }
    int Rounds() const { return m_Rounds.load(); }

private:
    static DWORD WINAPI ThreadProc(LPVOID self)
    {
        auto* worker = static_cast<ServerWorker*>(self);
        while (::WaitForSingleObject(worker->m_Stop, 10) == WAIT_TIMEOUT) {
            if (worker->m_Round)
                worker->m_Round();
            ++worker->m_Rounds;
        }
        return 0;
    }

    HANDLE m_Thread = nullptr;
    HANDLE m_Stop = nullptr;
    std::function<void()> m_Round;
    std::atomic<int> m_Rounds{0};
};
