#include "platform/imageconverter/WorkerPool.h"

#include <algorithm>

WorkerPool& WorkerPool::Shared() {
    // Four workers serve the four-band instances; more would only compete
    // with the decoders for the cores.
    static WorkerPool pool(std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 4));
    return pool;
}

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

bool WorkerPool::RunOneBand(Job& job) {
    int band = job.nextBand.fetch_add(1);
    if (band >= job.bands) return false;
    int first = static_cast<int>(static_cast<long long>(job.rows) * band / job.bands);
    int last = static_cast<int>(static_cast<long long>(job.rows) * (band + 1) / job.bands);
    job.fn(job.context, first, last);
    job.doneBands.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void WorkerPool::Unlink(Job* job) {
    for (Job** p = &m_head; *p; p = &(*p)->next) {
        if (*p == job) {
            *p = job->next;
            return;
        }
    }
}

void WorkerPool::RunBands(int rows, int bands, BandFunction fn, void* context) {
    Job job;
    job.fn = fn;
    job.context = context;
    job.rows = rows;
    job.bands = bands;
    bool queued = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_stopping && !m_threads.empty()) {
            job.next = m_head;
            m_head = &job;
            queued = true;
        }
    }
    if (queued) m_wake.notify_all();
    while (RunOneBand(job)) {
    }
    std::unique_lock<std::mutex> guard(m_lock);
    if (queued) Unlink(&job);
    // A worker may still be inside a band it took; the job lives on this
    // stack, so wait until every band reports done.
    m_done.wait(guard, [&] { return job.doneBands.load(std::memory_order_acquire) >= job.bands; });
}

void WorkerPool::WorkerLoop() {
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [&] { return m_stopping || m_head != nullptr; });
        if (m_stopping) return;
        Job* job = m_head;
        // The band is claimed under the lock: the caller unlinks its job under
        // the same lock before it may leave, so a claimed band keeps it alive.
        int band = job->nextBand.fetch_add(1);
        if (band >= job->bands) {
            Unlink(job);
            continue;
        }
        guard.unlock();
        int first = static_cast<int>(static_cast<long long>(job->rows) * band / job->bands);
        int last = static_cast<int>(static_cast<long long>(job->rows) * (band + 1) / job->bands);
        job->fn(job->context, first, last);
        job->doneBands.fetch_add(1, std::memory_order_acq_rel);
        guard.lock();
        m_done.notify_all();
    }
}
