/*
 * Copies the listed names out under the inner lock, skipping null items, so the result outlives
 * the list.
 */
#include "model/ProjectFileList.h"

std::vector<std::string> CProjectFileList::GetNames() const
{
    CLightLockHolder hold(m_InnerLock);
    std::vector<std::string> names;
    names.reserve(m_Items.size());
    for (const CProjectFileData* item : m_Items)
        if (item != nullptr)
            names.emplace_back(item->GetName());
    return names;
}
