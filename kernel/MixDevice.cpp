/*
 * Copies a device's name, id and mode lists out to callers and takes new modes in. Lists are
 * copied mode by mode so each side owns its objects, but FindMode returns a pointer into the
 * device's own list. SetDeviceMode also sets the global default frame rate.
 */
#include "kernel/MixDevice.h"

#include <cstring>

#include "model/Timecode.h"

void MixDevice::GetName(char* buffer) const
{
    if (!buffer) return;
    size_t n = strnlen(name, sizeof(name) - 1);
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
}

void MixDevice::GetId(int32_t* out) const
{
    if (out) *out = id;
}

CDeviceMode* MixDevice::FindMode(const CDeviceMode* mode, int which)
{
    if (which != 0 && which != 1) return nullptr;
    CDeviceModeList& list = modeLists[which];
    CLightLockHolder hold(list.m_OuterLock);
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        CDeviceMode* candidate = list.GetAt(i);
        // The list still owns this mode; SetModes deletes it when it refills the list.
        if (candidate && candidate->IsSameFormat(mode)) return candidate;
    }
    return nullptr;
}

int MixDevice::GetModes(CDeviceModeList* list, int which)
{
    if (!list || (which != 0 && which != 1)) return -1;
    CopyDeviceModeList(list, &modeLists[which]);
    return 0;
}

int MixDevice::SetModes(CDeviceModeList* list, int which)
{
    if (!list || (which != 0 && which != 1)) return -1;
    CopyDeviceModeList(&modeLists[which], list);
    return 0;
}

int MixDevice::SetDeviceMode(const CDeviceModeData* mode)
{
    if (!mode) return -1;
    std::memcpy(static_cast<void*>(&deviceMode), mode, sizeof(CDeviceModeData));
    // A damaged mode must not turn into an absurd global frame rate.
    const double duration = mode->frameDuration2;
    // A snapped duration of 400000 gives 25 frames per second; zero leaves the rate as it was.
    if (duration != 0) g_DefaultFrameRate = 10000000.0 / SnapFrameDuration(duration);
    return 0;
}

void CopyDeviceModeList(CDeviceModeList* target, CDeviceModeList* source)
{
    // Copying a list onto itself would empty it first.
    if (!target || !source || target == source) return;
    target->RemoveAll();
    CLightLockHolder hold(target->m_OuterLock);
    for (int32_t i = 0; i < source->GetCount(); ++i) {
        CDeviceMode* mode = source->GetAt(i);
        if (!mode) continue;
        auto* copy = new CDeviceMode;
        // Only the CDeviceModeData part is copied, so the rest of the new object stays as its
        // constructor made it.
        std::memcpy(static_cast<void*>(static_cast<CDeviceModeData*>(copy)),
                    static_cast<const CDeviceModeData*>(mode), sizeof(CDeviceModeData));
        target->Add(copy);
    }
}
