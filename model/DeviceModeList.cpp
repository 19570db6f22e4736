/*
 * Keeps device modes in the order they were added and deletes them on RemoveAll or destruction.
 * The methods guard the vector with the inner lock.
 */
#include "model/DeviceModeList.h"

CDeviceModeList::~CDeviceModeList()
{
    RemoveAll();
}

CDeviceMode* CDeviceModeList::GetAt(int32_t index) const
{
    CLightLockHolder hold(m_InnerLock);
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
        return nullptr;
    // The lock ends with this call, but the list still owns the mode: the pointer is good only
    // until RemoveAll.
    return m_Items[static_cast<size_t>(index)];
}

int CDeviceModeList::Add(CDeviceMode* mode)
{
    CLightLockHolder hold(m_InnerLock);
    m_Items.push_back(mode);
    return 0;
}

int32_t CDeviceModeList::GetCount() const
{
    CLightLockHolder hold(m_InnerLock);
    return static_cast<int32_t>(m_Items.size());
}

void CDeviceModeList::RemoveAll()
{
    CLightLockHolder hold(m_InnerLock);
    for (CDeviceMode* mode : m_Items)
        delete mode;
    m_Items.clear();
}
