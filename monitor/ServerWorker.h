#pragma once
// The background worker of a media-cache server and the state the two share.
// The worker runs one round every 10 ms at below-normal priority until its
// stop event is set. Stopping waits a bounded time; a worker that overruns
// it ends on its own later. Everything a round works on lives in the shared
// state, which the worker holds too, so a server can be freed under an
// overrunning worker without anything it uses going with it.

#include "monitor/CacheName.h"
#include "monitor/Thumbnail.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/win32/Path.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

class ServerWorker {
public:
    ServerWorker() = default;
    ~ServerWorker() { Stop(8000); }
    ServerWorker(const ServerWorker&) = delete;
    ServerWorker& operator=(const ServerWorker&) = delete;

    // Starts the thread once; round runs on it every 10 ms and is destroyed
    // with the thread's last round. 0; -1 on failure, or while a thread left
    // to end alone still runs (two would share one server's work).
    int Start(std::function<void()> round)
    {
        if (m_Thread)
            return 0;
        if (!m_LeftBehind.expired())
            return -1;
        auto state = std::make_shared<State>();
        state->round = std::move(round);
        state->stop = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        auto* handOver = new std::shared_ptr<State>(state);
        ++Running();
        m_Thread = ::CreateThread(nullptr, 0, &ServerWorker::ThreadProc, handOver, 0, nullptr);
        if (!m_Thread) {
            --Running();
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
        if (waited != WAIT_OBJECT_0)
            m_LeftBehind = m_State;
        m_State.reset();
        return waited == WAIT_OBJECT_0 ? 0 : -1;
    }

    bool IsRunning() const { return m_Thread != nullptr; }
    int Rounds() const { return m_State ? m_State->rounds.load() : 0; }

    // Worker threads of every server that have not ended yet, those left to
    // end alone included; each counts until its round is destroyed.
    static std::atomic<int>& Running()
    {
        static std::atomic<int> running{0};
        return running;
    }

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
        std::shared_ptr<State> state = std::move(*static_cast<std::shared_ptr<State>*>(param));
        delete static_cast<std::shared_ptr<State>*>(param);
        while (::WaitForSingleObject(state->stop, 10) == WAIT_TIMEOUT) {
            if (state->round)
                state->round();
            ++state->rounds;
        }
        state.reset();
        --Running();
        return 0;
    }

    HANDLE m_Thread = nullptr;
    std::shared_ptr<State> m_State;
    std::weak_ptr<State> m_LeftBehind;
};

// What a media-cache server and its worker both work on: the cache folder,
// whose change drops builds under way, the request and ready counters and
// the live entries, and GDI+, which stays up while either may draw.
template <class Entry>
class CacheServerState {
public:
    CacheServerState() = default;
    ~CacheServerState()
    {
        ClearCache();
        if (m_GdiplusToken)
            Gdiplus::GdiplusShutdown(m_GdiplusToken);
    }
    CacheServerState(const CacheServerState&) = delete;
    CacheServerState& operator=(const CacheServerState&) = delete;

    // Stops the server's worker within 8000 ms and clears the entries; -1
    // when the worker was left to end alone: the entries go with this state.
    int StopWorker(ServerWorker& worker)
    {
        if (worker.Stop(8000) != 0)
            return -1;
        ClearCache();
        return 0;
    }

    // Once; 0, -1 when GDI+ does not start.
    int StartGdiplus()
    {
        if (m_GdiplusToken)
            return 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&m_GdiplusToken, &input, nullptr) == Gdiplus::Ok ? 0 : -1;
    }

    // A new folder means a new project. -1 for null.
    int SetFolder(const char* folder)
    {
        if (!folder)
            return -1;
        CLightLockHolder hold(m_FolderLock);
        if (m_Folder != folder) {
            m_Folder = folder;
            ++m_FolderGeneration;
        }
        return 0;
    }
    std::string GetFolder() const
    {
        CLightLockHolder hold(m_FolderLock);
        return m_Folder;
    }
    int FolderGeneration() const { return m_FolderGeneration.load(); }

    // Reads the index file of the folder (ReadCacheIndex); -1 when it is missing or unreadable.
    template <class Record>
    int LoadIndex(const char* fileName, CCacheIndexHeader* header, CEntryList<Entry>* list) const
    {
        try {
            std::ifstream in(MapToHostPath(JoinCachePath(GetFolder(), fileName).c_str()), std::ios::binary);
            return in ? ReadCacheIndex<Entry, Record>(in, header, list) : -1;
        } catch (...) {
            return -1;
        }
    }

    // The request counter when something was asked since the last scan that
    // found nothing queued; -1 when nothing was.
    int NewRequests() const
    {
        const int requests = m_RequestCounter.load();
        return requests == m_SeenCounter ? -1 : requests;
    }
    void NothingQueued(int requests) { m_SeenCounter = requests; }

    // Worker only: true on the rounds that purge, the first after 22 rounds, then every 21.
    bool PurgeDue() { return ++m_Rounds > 21 && (m_Rounds - 1) % 21 == 0; }

    // Entries without references for more than 10 purges are destroyed; the
    // entry the worker is building is left to it.
    void PurgeUnused()
    {
        CLightLockHolder hold(m_LiveList.m_Lock);
        auto& entries = m_LiveList.m_Entries;
        for (size_t i = 0; i < entries.size();) {
            Entry* entry = entries[i];
            bool remove = false;
            if (entry != m_InWork) {
                CLightLockHolder entryHold(entry->m_Lock);
                if (entry->m_RefCount > 0)
                    entry->m_IdleCount = 0;
                else
                    remove = ++entry->m_IdleCount > 10;
            }
            if (remove) {
                entries.erase(entries.begin() + long(i));
                delete entry;
                ++m_LiveList.m_Changes;
            } else {
                ++i;
            }
        }
    }

    void ClearCache()
    {
        CLightLockHolder hold(m_LiveList.m_Lock);
        m_InWork = nullptr;
        m_LiveList.RemoveAll();
    }

    // Media that gave nothing to build from, with the size and time it had
    // then: every new piece of it would open it again, so it is tried again
    // only once it changes or is invalidated.
    bool FailedBefore(const std::string& path, int64_t size, int64_t modified) const
    {
        CLightLockHolder hold(m_FailedLock);
        const auto found = m_Failed.find(FoldedPath(path));
        return found != m_Failed.end() && found->second == std::make_pair(size, modified);
    }
    void RememberFailure(const std::string& path, int64_t size, int64_t modified)
    {
        CLightLockHolder hold(m_FailedLock);
        m_Failed[FoldedPath(path)] = {size, modified};
    }
    void ForgetFailure(const std::string& path)
    {
        CLightLockHolder hold(m_FailedLock);
        m_Failed.erase(FoldedPath(path));
    }

    CEntryList<Entry> m_LiveList;
    // Under the list lock: the entry the worker took and has not stored yet.
    Entry* m_InWork = nullptr;
    std::atomic<int> m_RequestCounter{1};
    std::atomic<int> m_ReadyCounter{0};

private:
    // Media paths compare without case, as the entries' do.
    static std::string FoldedPath(std::string path)
    {
        for (char& c : path)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return path;
    }

    mutable CLightLock m_FailedLock;
    std::map<std::string, std::pair<int64_t, int64_t>> m_Failed;
    mutable CLightLock m_FolderLock;
    std::string m_Folder = "C:\\tmp\\";
    std::atomic<int> m_FolderGeneration{0};
    int m_SeenCounter = 0;
    int m_Rounds = 0;
    ULONG_PTR m_GdiplusToken = 0;
};
