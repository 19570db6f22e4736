/*
 * Removes and finds bins by id under the list's inner lock.
 */
#include "model/RepositoryList.h"

int CRepositoryList::RemoveById(int64_t id)
{
    CRepository* doomed = nullptr;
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
    // Deleted after the lock is released, so the destructor does not run under it; without a match
    // this deletes null.
    delete doomed;
    return 0;
}

CRepository* CRepositoryList::FindById(int64_t id) const
{
    // The returned pointer outlives this lock and ends with RemoveById.
    CLightLockHolder hold(m_InnerLock);
    for (CRepository* repository : m_Items)
        if (repository != nullptr && repository->id == id)
            return repository;
    return nullptr;
}
