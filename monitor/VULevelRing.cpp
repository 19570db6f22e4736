/*
 * Passes level samples from one thread to another through a fixed circle of frames guarded by one
 * lock. Push fills the slot at the write index and signals an event, Peek copies the oldest frame
 * and leaves it in place, and Pop or PopNewest moves the read index on. Equal indices mean empty,
 * so one slot stays unused and a ring of 64 holds 63 frames. Reset has to size the frames before a
 * push can carry tracks.
 */
#include "monitor/VULevelRing.h"

#include <algorithm>

void CVULevelFrame::Resize(int tracks)
{
    tracks = tracks < 0 ? 0 : tracks;
    level.assign(size_t(tracks), 0);
    volume.assign(size_t(tracks), 100);
    updates.assign(size_t(tracks), 0);
    frame = 0;
}

CVULevelRing::CVULevelRing(int capacity)
    : m_Capacity(capacity < 2 ? 2 : capacity), m_Committed(CreateEvent(nullptr, FALSE, FALSE, nullptr)),
      m_Frames(size_t(m_Capacity))
{
}

CVULevelRing::~CVULevelRing()
{
    if (m_Committed)
        CloseHandle(m_Committed);
}

void CVULevelRing::Reset(int tracks)
{
    CLightLockHolder hold(m_Lock);
    m_ReadIndex = m_WriteIndex = 0;
    m_Tracks = tracks < 0 ? 0 : tracks;
    for (auto& f : m_Frames)
        f.Resize(m_Tracks);
}

int CVULevelRing::TrackCount()
{
    CLightLockHolder hold(m_Lock);
    return m_Tracks;
}

bool CVULevelRing::Push(const CVULevelFrame& frame)
{
    {
        CLightLockHolder hold(m_Lock);
        const int next = (m_WriteIndex + 1) % m_Capacity;
        if (next == m_ReadIndex)
            return false;
        CVULevelFrame& slot = m_Frames[size_t(m_WriteIndex)];
        // A frame sampled for another track count keeps only what fits.
        slot.Resize(m_Tracks);
        // Only the level length is compared, so the incoming frame's three vectors must be equally
        // long, as Resize leaves them.
        const size_t n = std::min(slot.level.size(), frame.level.size());
        std::copy_n(frame.level.begin(), n, slot.level.begin());
        std::copy_n(frame.volume.begin(), n, slot.volume.begin());
        std::copy_n(frame.updates.begin(), n, slot.updates.begin());
        slot.frame = frame.frame;
        m_WriteIndex = next;
    }
    SetEvent(m_Committed);
    return true;
}

bool CVULevelRing::Peek(CVULevelFrame* out, DWORD waitMs)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            CLightLockHolder hold(m_Lock);
            if (!IsEmptyLocked()) {
                *out = m_Frames[size_t(m_ReadIndex)];
                return true;
            }
        }
        // Several pushes can leave a single signal, and a signal can outlast its frame, so the
        // indices are checked again after the wait.
        if (attempt == 0 && (waitMs == 0 || WaitForSingleObject(m_Committed, waitMs) != WAIT_OBJECT_0))
            return false;
    }
    return false;
}

bool CVULevelRing::Pop()
{
    CLightLockHolder hold(m_Lock);
    if (IsEmptyLocked())
        return false;
    m_ReadIndex = (m_ReadIndex + 1) % m_Capacity;
    return true;
}

bool CVULevelRing::PopNewest(CVULevelFrame* out)
{
    CLightLockHolder hold(m_Lock);
    if (IsEmptyLocked())
        return false;
    // Adding the capacity keeps the remainder from going negative: write index 0 of 64 gives slot
    // 63.
    const int newest = (m_WriteIndex + m_Capacity - 1) % m_Capacity;
    *out = m_Frames[size_t(newest)];
    m_ReadIndex = m_WriteIndex;
    return true;
}

void CVULevelRing::SetVolumeAll(int track, int volume)
{
    CLightLockHolder hold(m_Lock);
    if (track < 0 || track >= m_Tracks)
        return;
    for (int i = m_ReadIndex; i != m_WriteIndex; i = (i + 1) % m_Capacity)
        m_Frames[size_t(i)].volume[size_t(track)] = volume;
}

int CVULevelRing::Count()
{
    CLightLockHolder hold(m_Lock);
    return (m_WriteIndex - m_ReadIndex + m_Capacity) % m_Capacity;
}
