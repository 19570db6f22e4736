/*
 * Keeps released converters in a mutex-guarded list and hands them out again, creating a new one
 * only when the list is empty. The free functions at the end forward to one shared pool. A
 * converter in use is not in the list, so clearing the pool leaves it alone.
 */
#include "platform/imageconverter/ConverterPool.h"

#include "platform/imageconverter/ImageConverter.h"
#include "platform/imageconverter/WorkerPool.h"

ConverterPool& ConverterPool::Shared() {
    static ConverterPool pool;
    return pool;
}

CImageConverter* ConverterPool::Acquire(int gpuRequest, int threads, HINSTANCE moduleInstance, int width, int height,
                                        int option, int fieldMode) {
    CImageConverter* instance = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_idle.empty()) {
            // The last one released goes out first, whatever settings it was used with.
            instance = m_idle.back();
            m_idle.pop_back();
        }
    }
    if (!instance) instance = new CImageConverter();
    // Runs for reused instances too, replacing the previous user's settings; the lock is already
    // released by then.
    instance->Img_InitConverter(gpuRequest, threads, moduleInstance, width, height, option, fieldMode);
    return instance;
}

void ConverterPool::Release(CImageConverter* instance) {
    if (!instance) return;
    std::lock_guard<std::mutex> guard(m_lock);
    // Hand an instance back once only: a second entry would give it to two users or delete it
    // twice.
    m_idle.push_back(instance);
}

void ConverterPool::ReleaseUnused() {
    std::vector<CImageConverter*> idle;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Emptying the list under the lock lets the deletions run without holding up other
        // threads.
        idle.swap(m_idle);
    }
    for (auto* instance : idle) delete instance;
}

int ConverterPool::IdleCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_idle.size());
}

int InitConverterLib() {
    WorkerPool::Shared();  // start the workers before the first frame needs them
    return 0;
}

void ReleaseConverterLib() {
    ConverterPool::Shared().ReleaseUnused();
}

// Being constant, this leaves the choice of path to gpuRequest alone: any value but -1 turns the
// accelerated one on.
int IsConverterGpuEnabled() { return 1; }

CImageConverter* GetConvInstance(int gpuRequest, int threads, HINSTANCE moduleInstance, int width, int height,
                                 int option, int fieldMode) {
    return ConverterPool::Shared().Acquire(gpuRequest, threads, moduleInstance, width, height, option, fieldMode);
}

void ReleaseConvInstance(CImageConverter* instance) { ConverterPool::Shared().Release(instance); }

void ConverterPoolReleaseUnused() { ConverterPool::Shared().ReleaseUnused(); }
