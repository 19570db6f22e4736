/*
 * Fills, stores and compares the packed record of a device mode. Reading goes through a local
 * record whose frame durations are brought into range before it replaces the current one.
 */
#include "model/DeviceMode.h"

#include "model/RecordIO.h"

#include <cmath>
#include <cstring>

CDeviceModeData::CDeviceModeData()
{
    // Clears just the packed record, so this must come before the defaults below.
    memset(static_cast<void*>(this), 0, sizeof(CDeviceModeData));
    width = 720;
    height = 576;
    modeByte = 1;
    aspectX = 16;
    aspectY = 9;
    frameDuration = kDefaultFrameDuration;
    frameDuration2 = kDefaultFrameDuration;
    frameDuration3 = kDefaultFrameDuration;
}

double SnapFrameDuration(double frameDuration)
{
    // Between 1000 and 1 frames per second; anything else would turn into a
    // rate that divides by zero or counts millions of frames a second.
    if (!std::isfinite(frameDuration) || frameDuration < 10000.0 || frameDuration > 10000000.0)
        return kDefaultFrameDuration;
    return frameDuration;
}

int CDeviceMode::Write(FILE* stream) const
{
    return WriteSizedRecord(stream, static_cast<const CDeviceModeData*>(this), sizeof(CDeviceModeData));
}

int CDeviceMode::Read(FILE* stream)
{
    // A failed read returns before the copy below and leaves this mode as it was.
    CDeviceModeData record;
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    record.frameDuration = SnapFrameDuration(record.frameDuration);
    record.frameDuration3 = SnapFrameDuration(record.frameDuration3);
    record.frameDuration2 = SnapFrameDuration(record.frameDuration2);
    // Only the record part is overwritten; the CObject base beside it holds a virtual table
    // pointer that must survive.
    memcpy(static_cast<void*>(static_cast<CDeviceModeData*>(this)), &record, sizeof record);
    return 0;
}

bool CDeviceMode::IsSameFormat(const CDeviceMode* other) const
{
    if (other == nullptr)
        return false;
    // Durations must be exactly equal. Names, device id and the other two durations do not count.
    const double mine = frameDuration, theirs = other->frameDuration;
    return width == other->width && height == other->height && aspectX == other->aspectX
        && aspectY == other->aspectY && mine == theirs && fieldOrder == other->fieldOrder
        && formatByte == other->formatByte;
}
