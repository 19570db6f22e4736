/*
 * Probes a range of ports by opening each one on a detached thread, while the caller waits on a
 * condition variable and returns whatever has been collected by then.
 */
#include "monitor/SerialPortScan.h"

#include "platform/win32/Win32.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct ScanState {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<int> ports;
    bool finished = false;
};

}  // namespace

std::vector<int> ScanSerialPorts(int first, int last, int keep, int timeoutMs)
{
    // Held by the thread as well, which may still be probing after the time-out; whichever side
    // lets go last frees it.
    auto state = std::make_shared<ScanState>();
    std::thread([state, first, last, keep] {
        for (int port = first; port <= last; ++port) {
            char name[16];
            std::snprintf(name, sizeof(name), "COM%d", port);
            HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            const bool opened = handle != INVALID_HANDLE_VALUE;
            const bool busy = !opened && GetLastError() == ERROR_ACCESS_DENIED;
            if (opened)
                CloseHandle(handle);
            if (opened || (busy && port == keep)) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->ports.push_back(port);
            }
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(state->mutex);
    // The predicate covers a thread that finished before the wait began. The lock is held again on
    // return, so a late push_back cannot disturb the copy.
    state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return state->finished; });
    return state->ports;
}
