#include "app/AutoSave.h"

#include <malloc.h>

CAutoSave::~CAutoSave()
{
    Wait();
}

void CAutoSave::Wait()
{
    if (m_Worker.joinable())
        m_Worker.join();
}

void CAutoSave::Abandon()
{
    Wait();
    m_Copy.reset();
    m_Source = nullptr;
    m_Dirty = false;
}

CAutoSave::Outcome CAutoSave::TakeResult(CProject& project)
{
    Wait();
    std::unique_ptr<CProject> copy = std::move(m_Copy);
    if (m_Source != &project)
        return Outcome::None;   // the project it was taken from was replaced
    if (m_Result != 0)
        return Outcome::Failed;
    project.MarkSavedAt(m_CopiedModified, m_CopiedOrder);
    return Outcome::Saved;
}

CAutoSave::Outcome CAutoSave::Tick(CProject& project, uint32_t now)
{
    Outcome outcome = Outcome::None;
    if (m_Worker.joinable()) {
        if (!m_Done.load(std::memory_order_acquire))
            return Outcome::None;
        outcome = TakeResult(project);
    }
    if (!project.IsModified()) {
        m_Dirty = false;
        return outcome;
    }
    if (!m_Dirty) {
        m_Dirty = true;
        m_DirtySince = now;
    }
    // A failed save is tried again after the same delay.
    if (outcome == Outcome::Failed)
        m_DirtySince = now;
    if (now - m_DirtySince < kAutoSaveDelayMs)
        return outcome;

    char path[MAX_PATH] = {};
    if (project.GetProjectFilePath(path) != 0)
        return outcome;
    m_Copy = std::make_unique<CProject>();
    project.CopyForSave(m_Copy.get());
    m_Source = &project;
    m_CopiedModified = project.m_Modified;
    m_CopiedOrder = project.m_Timelines.m_ChangeCounter;
    // Changes made from here on are newer than the copy.
    m_DirtySince = now;
    m_Done.store(false, std::memory_order_relaxed);
    CProject* copy = m_Copy.get();
    m_Worker = std::thread([this, copy, file = std::string(path)] {
        m_Result = copy->SaveProject(file.c_str(), 0);
        // Edits leave freed memory in the heaps' free lists: a save, which
        // follows a change, hands it back to the system, off the window thread.
        malloc_trim(0);
        m_Done.store(true, std::memory_order_release);
    });
    return outcome;
}
