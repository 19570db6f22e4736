#pragma once
// The background worker of a media-cache server: a thread that runs one
// round every 10 ms at below-normal priority until its stop event is set.
// Stopping waits a bounded time; a worker that overruns it ends on its own
// later, on state it shares with this object, so nothing it uses is freed
// under it.

#include "platform/win32/Win32.h"

#include <atomic>
#include <functional>
#include <memory>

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
        auto state = std::make_shared<State>();
        state->round = std::move(round);
        state->stop = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        auto* handOver = new std::shared_ptr<State>(state);
        m_Thread = ::CreateThread(nullptr, 0, &ServerWorker::ThreadProc, handOver, 0, nullptr);
        if (!m_Thread) {
            delete handOver;
            return -1;
        }
        ::SetThreadPriority(m_Thread, THREAD_PRIORITY_BELOW_NORMAL);
        m_State = state;
        return 0;
    }

    // 0 when the thread ended within the time, -1 when it was left to end alone.
    int Stop(DWORD timeoutMs)
    {
        if (!m_Thread)
            return 0;
        ::SetEvent(m_State->stop);
        const DWORD waited = ::WaitForSingleObject(m_Thread, timeoutMs);
        ::CloseHandle(m_Thread);
        m_Thread = nullptr;
        m_State.reset();
        return waited == WAIT_OBJECT_0 ? 0 : -1;
    }

    bool IsRunning() const { return m_Thread != nullptr; }
    int Rounds() const { return m_State ? m_State->rounds.load() : 0; }

private:
    struct State {
        HANDLE stop = nullptr;
        std::function<void()> round;
        std::atomic<int> rounds{0};
        ~State()
        {
            if (stop)
                ::CloseHandle(stop);
        }
    };

    static DWORD WINAPI ThreadProc(LPVOID param)
    {
        std::unique_ptr<std::shared_ptr<State>> handOver(static_cast<std::shared_ptr<State>*>(param));
        const std::shared_ptr<State> state = *handOver;
        while (::WaitForSingleObject(state->stop, 10) == WAIT_TIMEOUT) {
            if (state->round)
                state->round();
            ++state->rounds;
        }
        return 0;
    }

    HANDLE m_Thread = nullptr;
    std::shared_ptr<State> m_State;
};
