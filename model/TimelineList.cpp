/*
 * Removes and finds timelines by id, walking the list under m_InnerLock and skipping null entries.
 */
#include "model/TimelineList.h"

// Unlinks the timeline under the lock but deletes it after release, so its destructor runs without
// the lock. An unknown id also returns 0.
int CTimelineList::RemoveById(int64_t id)
{
    CTimeline* doomed = nullptr;
    {
        CLightLockHolder hold(m_InnerLock);
        for (size_t i = 0; i < m_Items.size(); ++i) {
            if (m_Items[i] != nullptr && m_Items[i]->id == id) {
                doomed = m_Items[i];
                m_Items.erase(m_Items.begin() + static_cast<ptrdiff_t>(i));
                ++m_ChangeCounter;
                break;
            }
        }
    }
    delete doomed;
    return 0;
}

// The pointer stays the list's: RemoveById on that id deletes the object.
CTimeline* CTimelineList::FindById(int64_t id) const
{
    CLightLockHolder hold(m_InnerLock);
    for (CTimeline* timeline : m_Items)
        if (timeline != nullptr && timeline->id == id)
            return timeline;
    return nullptr;
}
