#pragma once
// One output stream of a device plug-in: the host's callback, handed over
// safely to the thread that calls it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "kernel/MixDevice.h"

struct OutputStream {
    std::mutex mutex;
    std::condition_variable changed;
    MixOutputCallback callback = nullptr;
    void* context = nullptr;
    bool inFlight = false;
    std::thread::id threadId;
    MediaBuffer sample;
    std::vector<uint8_t> memory;

    int SetCallback(MixOutputCallback newCallback, void* newContext)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // A caller that clears the callback may free the context right after, so
        // wait out a call in flight; the stream's own thread must not wait for itself.
        if (std::this_thread::get_id() != threadId)
            changed.wait(lock, [&] { return !inFlight; });
        callback = newCallback;
        context = newCallback ? newContext : nullptr;
        return 0;
    }
};
