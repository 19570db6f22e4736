#include "model/Project.h"

#include <algorithm>
#include <cstring>

namespace {

// A stack already past 800 entries drops its oldest before the new one.
void PushBounded(std::vector<CUndoData*>& stack, CUndoData* entry)
{
    if (stack.size() >= static_cast<size_t>(kUndoStackLimit)) {
        delete stack.front();
        stack.erase(stack.begin());
    }
    stack.push_back(entry);
}

bool PopInto(std::vector<CUndoData*>& stack, CUndoData* out)
{
    if (stack.empty())
        return false;
    CUndoData* top = stack.back();
    stack.pop_back();
    if (out != nullptr)
        *out = *top;
    delete top;
    return true;
}

bool TopInfo(const std::vector<CUndoData*>& stack, char* label, int32_t* kind, size_t labelSize)
{
    if (stack.empty())
        return false;
    const CUndoData* top = stack.back();
    if (label != nullptr && labelSize > 0) {
        std::string text = top->GetLabel();
        size_t length = std::min(text.size(), labelSize - 1);
        memcpy(label, text.data(), length);
        label[length] = '\0';
    }
    if (kind != nullptr)
        *kind = top->m_Kind;
    return true;
}

void DeleteAll(std::vector<CUndoData*>& stack)
{
    for (CUndoData* entry : stack)
        delete entry;
    stack.clear();
    stack.shrink_to_fit();
}

CUndoData* MakeSnapshot(const CTimeline* timeline, const char* label)
{
    CUndoData* snapshot = new CUndoData;
    snapshot->SetLabel(label);
    snapshot->m_Timeline = *timeline;
    return snapshot;
}

} // namespace

int CProject::PushUndo(const CTimeline* timeline, const char* label, int32_t clearRedo)
{
    if (timeline == nullptr)
        return 0;
    CUndoData* snapshot = MakeSnapshot(timeline, label);
    if (clearRedo != 0)
        ClearRedo();
    {
        CLightLockHolder hold(m_UndoLock);
        PushBounded(m_UndoStack, snapshot);
    }
    ++m_Modified;
    return 0;
}

int CProject::PushUndoData(const CUndoData* snapshot, int32_t clearRedo)
{
    if (snapshot == nullptr)
        return -1;
    if (clearRedo != 0)
        ClearRedo();
    CUndoData* copy = new CUndoData;
    *copy = *snapshot;
    {
        CLightLockHolder hold(m_UndoLock);
        PushBounded(m_UndoStack, copy);
    }
    ++m_Modified;
    return 0;
}

int CProject::PushRedo(const CTimeline* timeline, const char* label)
{
    if (timeline == nullptr)
        return 0;
    CUndoData* snapshot = MakeSnapshot(timeline, label);
    CLightLockHolder hold(m_UndoLock);
    PushBounded(m_RedoStack, snapshot);
    return 0;
}

int CProject::PushRedoData(const CUndoData* snapshot)
{
    if (snapshot == nullptr)
        return -1;
    CUndoData* copy = new CUndoData;
    *copy = *snapshot;
    CLightLockHolder hold(m_UndoLock);
    PushBounded(m_RedoStack, copy);
    return 0;
}

bool CProject::PopUndo(CUndoData* out)
{
    CLightLockHolder hold(m_UndoLock);
    return PopInto(m_UndoStack, out);
}

bool CProject::PopRedo(CUndoData* out)
{
    CLightLockHolder hold(m_UndoLock);
    return PopInto(m_RedoStack, out);
}

bool CProject::GetUndoInfo(char* label, int32_t* kind, size_t labelSize) const
{
    CLightLockHolder hold(m_UndoLock);
    return TopInfo(m_UndoStack, label, kind, labelSize);
}

bool CProject::GetRedoInfo(char* label, int32_t* kind, size_t labelSize) const
{
    CLightLockHolder hold(m_UndoLock);
    return TopInfo(m_RedoStack, label, kind, labelSize);
}

void CProject::ClearUndo()
{
    CLightLockHolder hold(m_UndoLock);
    DeleteAll(m_UndoStack);
}

void CProject::ClearRedo()
{
    CLightLockHolder hold(m_UndoLock);
    DeleteAll(m_RedoStack);
}

int32_t CProject::GetUndoCount() const
{
    CLightLockHolder hold(m_UndoLock);
    return static_cast<int32_t>(m_UndoStack.size());
}

int32_t CProject::GetRedoCount() const
{
    CLightLockHolder hold(m_UndoLock);
    return static_cast<int32_t>(m_RedoStack.size());
}
