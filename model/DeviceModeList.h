/*
 * Declares an owning, locked list of device modes.
 */
#pragma once
#include "model/DeviceMode.h"
#include "model/LightLock.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

class CDeviceModeList : public CObject {
public:
    CDeviceModeList() = default;
    ~CDeviceModeList() override;
    // A copy would hold the same raw pointers and delete them a second time.
    CDeviceModeList(const CDeviceModeList&) = delete;
    CDeviceModeList& operator=(const CDeviceModeList&) = delete;

    CDeviceMode* GetAt(int32_t index) const;
    int Add(CDeviceMode* mode);       // the list takes ownership
    int32_t GetCount() const;
    void RemoveAll();

    // Not taken by the list's own methods; a caller can hold it across several calls.
    mutable CLightLock m_OuterLock;
    mutable CLightLock m_InnerLock;
private:
    std::vector<CDeviceMode*> m_Items;
};
