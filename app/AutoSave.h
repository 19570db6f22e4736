#pragma once
// Keeps the work of a session on disk without Save And Exit: while the
// project has unsaved changes, a copy taken on the window thread is saved
// through the crash-safe save on a worker thread, at most kAutoSaveBoundMs
// after the change that made it dirty, so neither the output nor a camera
// key waits for the disk. These saves make no version snapshot; a failed one
// is told once and tried again.

#include "model/Project.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

constexpr uint32_t kAutoSaveDelayMs = 10000;   // dirty this long: save
constexpr uint32_t kAutoSaveBoundMs = 30000;   // what the delay, the tick and a slow save stay within
constexpr uint32_t kAutoSaveTickMs = 1000;

class CAutoSave {
public:
    enum class Outcome { None, Saved, Failed };

    CAutoSave() = default;
    ~CAutoSave();
    CAutoSave(const CAutoSave&) = delete;
    CAutoSave& operator=(const CAutoSave&) = delete;

    // One tick on the window thread (now in ms, any monotonic clock): takes
    // the result of a save that ended, starts the next one when due. Answers
    // what the save that ended came to.
    Outcome Tick(CProject& project, uint32_t now);
    // Waits for a save on its way: the window thread's own saves and a
    // project's replacement come after it. Its result is taken at the next
    // tick (or dropped with the project it was taken from).
    void Wait();
    // Waits, and forgets the save on its way: the project is being replaced.
    void Abandon();
    bool Saving() const { return m_Worker.joinable(); }

private:
    Outcome TakeResult(CProject& project);

    std::thread m_Worker;
    std::atomic<bool> m_Done{false};
    int m_Result = 0;   // written by the worker before m_Done
    std::unique_ptr<CProject> m_Copy;
    const CProject* m_Source = nullptr;
    int32_t m_CopiedModified = 0;
    int32_t m_CopiedOrder = 0;
    uint32_t m_DirtySince = 0;
    bool m_Dirty = false;
};
