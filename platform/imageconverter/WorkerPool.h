#pragma once
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The one pool of worker threads that every converter instance shares. A
// caller splits its rows into bands; the workers and the caller itself take
// bands until none is left, so several instances can run at the same time
// without anything being allocated per call.
class WorkerPool {
public:
    using BandFunction = void (*)(void* context, int first, int last);

    static WorkerPool& Shared();

    // Runs fn over rows [0, rows) in at most `bands` bands and returns when all
    // of them are done. With one band (or one row) it runs on the caller only.
    void RunBands(int rows, int bands, BandFunction fn, void* context);

    int WorkerCount() const { return static_cast<int>(m_threads.size()); }
    void Stop();

    ~WorkerPool();

private:
    struct Job {
        BandFunction fn;
        void* context;
        int rows;
        int bands;
        std::atomic<int> nextBand{0};
        std::atomic<int> doneBands{0};
        Job* next = nullptr;
    };

    explicit WorkerPool(int threads);
    void WorkerLoop();
    static bool RunOneBand(Job& job);
    void Unlink(Job* job);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    Job* m_head = nullptr;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Calls fn(first, last) over row bands on the shared pool.
template <class Fn>
void ParallelRows(int rows, int bands, Fn&& fn) {
    if (rows <= 0) return;
    if (bands <= 1 || rows < 2 * bands) {
        fn(0, rows);
        return;
    }
    WorkerPool::Shared().RunBands(
        rows, bands,
        [](void* context, int first, int last) { (*static_cast<Fn*>(context))(first, last); },
        const_cast<void*>(static_cast<const void*>(&fn)));
}

// Calls fn(band) for band 0 .. bands - 1 on the shared pool.
template <class Fn>
void ParallelBands(int bands, Fn&& fn) {
    if (bands <= 1) {
        if (bands == 1) fn(0);
        return;
    }
    WorkerPool::Shared().RunBands(
        bands, bands,
        [](void* context, int first, int last) {
            for (int b = first; b < last; ++b) (*static_cast<Fn*>(context))(b);
        },
        const_cast<void*>(static_cast<const void*>(&fn)));
}
