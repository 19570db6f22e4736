#pragma once
#include <mutex>
#include <vector>

#include "platform/win32/Win32.h"

class CImageConverter;

// Instances handed to the sources. A released instance waits here for the
// next source of the same kind, so opening and closing clips during playback
// does not rebuild scaling contexts and scratch blocks every time.
class ConverterPool {
public:
    static ConverterPool& Shared();

    CImageConverter* Acquire(int gpuRequest, int threads, HINSTANCE moduleInstance, int width, int height, int option,
                             int fieldMode);
    void Release(CImageConverter* instance);
    void ReleaseUnused();
    int IdleCount();

private:
    std::mutex m_lock;
    std::vector<CImageConverter*> m_idle;
};
