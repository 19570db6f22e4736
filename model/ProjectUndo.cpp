/*
 * Keeps the project's undo and redo stacks, each with its newest entry at the back. A push turns a
 * timeline or a ready CUndoData into a snapshot, built with a recent snapshot of the same timeline
 * at hand so that clips can be shared; a pop copies the top out and deletes it. The methods hold
 * m_UndoLock around their stack access, while the helpers take no lock and rely on that. Only undo
 * pushes raise the modified counter.
 */
#include "model/Project.h"

#include "model/UndoSnapshot.h"

#include <algorithm>
#include <cstring>

namespace {

// Snapshots deeper than this are not looked at for clips to share.
constexpr size_t kShareSearchDepth = 8;

// A stack already past 800 entries drops its oldest before the new one.
void PushBounded(std::vector<CUndoSnapshot*>& stack, CUndoSnapshot* entry)
{
    // Tested before the push, so a stack at kUndoStackLimit loses one entry and gains one, and its
    // size stays the same.
    if (stack.size() >= static_cast<size_t>(kUndoStackLimit)) {
        delete stack.front();
        stack.erase(stack.begin());
    }
    stack.push_back(entry);
}

bool PopInto(std::vector<CUndoSnapshot*>& stack, CUndoData* out)
{
    if (stack.empty())
        return false;
    CUndoSnapshot* top = stack.back();
    stack.pop_back();
    // A null out drops the top entry uncopied, and the pop still returns true.
    if (out != nullptr) {
        memcpy(out->m_Label, top->m_Label, sizeof out->m_Label);
        out->m_Kind = top->m_Kind;
        top->CopyTo(&out->m_Timeline);
    }
    delete top;
    return true;
}

bool TopInfo(const std::vector<CUndoSnapshot*>& stack, char* label, int32_t* kind, size_t labelSize)
{
    if (stack.empty())
        return false;
    const CUndoSnapshot* top = stack.back();
    if (label != nullptr && labelSize > 0) {
        // A buffer of the field's size takes the whole label, as stored; a
        // smaller one a cut, terminated label.
        const size_t stored = strnlen(top->m_Label, sizeof top->m_Label);
        // With a 10-byte buffer and a stored label of 15 characters, length is 9 and the tenth
        // byte takes the terminator. A label filling the whole field gets none in a buffer of
        // exactly that size.
        const size_t length = labelSize >= sizeof top->m_Label ? stored : std::min(stored, labelSize - 1);
        memcpy(label, top->m_Label, length);
        if (length < labelSize)
            label[length] = '\0';
    }
    if (kind != nullptr)
        *kind = top->m_Kind;
    return true;
}

void DeleteAll(std::vector<CUndoSnapshot*>& stack)
{
    for (CUndoSnapshot* entry : stack)
        delete entry;
    stack.clear();
    stack.shrink_to_fit();
}

// The most recent snapshot of the same timeline on either stack: the one the
// new snapshot most likely shares its clips with.
const CUndoSnapshot* Likeliest(const std::vector<CUndoSnapshot*>& first, const std::vector<CUndoSnapshot*>& second,
                               int64_t timelineId)
{
    // The first stack is tried before the second, so a match there wins even over a newer one on
    // the other. The search runs from the back: with 20 entries it looks at indices 19 down to 12.
    for (const std::vector<CUndoSnapshot*>* stack : {&first, &second})
        for (size_t i = 0; i < stack->size() && i < kShareSearchDepth; ++i) {
            const CUndoSnapshot* entry = (*stack)[stack->size() - 1 - i];
            if (entry->GetTimelineId() == timelineId)
                return entry;
        }
    return nullptr;
}

CUndoSnapshot* MakeSnapshot(const CTimeline& timeline, const char* label, const CUndoSnapshot* like)
{
    auto* snapshot = new CUndoSnapshot(timeline, like);
    CUndoData labelled;
    labelled.SetLabel(label);
    // m_Kind stays as the snapshot's constructor left it; the overload taking a CUndoData copies
    // it.
    memcpy(snapshot->m_Label, labelled.m_Label, sizeof snapshot->m_Label);
    return snapshot;
}

CUndoSnapshot* MakeSnapshot(const CUndoData& data, const CUndoSnapshot* like)
{
    auto* snapshot = new CUndoSnapshot(data.m_Timeline, like);
    memcpy(snapshot->m_Label, data.m_Label, sizeof snapshot->m_Label);
    snapshot->m_Kind = data.m_Kind;
    return snapshot;
}

} // namespace

int CProject::PushUndo(const CTimeline* timeline, const char* label, int32_t clearRedo)
{
    if (timeline == nullptr)
        return 0;
    // ClearRedo takes m_UndoLock itself, so it runs before the scope that holds the lock.
    if (clearRedo != 0)
        ClearRedo();
    {
        CLightLockHolder hold(m_UndoLock);
        PushBounded(m_UndoStack, MakeSnapshot(*timeline, label, Likeliest(m_UndoStack, m_RedoStack, timeline->id)));
    }
    ++m_Modified;
    return 0;
}

int CProject::PushUndoData(const CUndoData* snapshot, int32_t clearRedo)
{
    // An error here, while PushUndo takes a null timeline as nothing to do and returns 0.
    if (snapshot == nullptr)
        return -1;
    if (clearRedo != 0)
        ClearRedo();
    {
        CLightLockHolder hold(m_UndoLock);
        PushBounded(m_UndoStack,
                    MakeSnapshot(*snapshot, Likeliest(m_UndoStack, m_RedoStack, snapshot->m_Timeline.id)));
    }
    ++m_Modified;
    return 0;
}

int CProject::PushRedo(const CTimeline* timeline, const char* label)
{
    if (timeline == nullptr)
        return 0;
    CLightLockHolder hold(m_UndoLock);
    // The stacks are passed in the opposite order to an undo push, so the redo stack is searched
    // first for clips to share.
    PushBounded(m_RedoStack, MakeSnapshot(*timeline, label, Likeliest(m_RedoStack, m_UndoStack, timeline->id)));
    return 0;
}

int CProject::PushRedoData(const CUndoData* snapshot)
{
    if (snapshot == nullptr)
        return -1;
    CLightLockHolder hold(m_UndoLock);
    PushBounded(m_RedoStack, MakeSnapshot(*snapshot, Likeliest(m_RedoStack, m_UndoStack, snapshot->m_Timeline.id)));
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

// Looks at the top without popping it. Either output may be null, and an empty stack leaves both
// unwritten.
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
    // The lock ends with the return, so the count may be outdated when the caller uses it; the
    // result of PopUndo tells whether an entry was really there.
    return static_cast<int32_t>(m_UndoStack.size());
}

int32_t CProject::GetRedoCount() const
{
    CLightLockHolder hold(m_UndoLock);
    return static_cast<int32_t>(m_RedoStack.size());
}
