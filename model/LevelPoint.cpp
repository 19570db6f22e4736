/*
 * Copies, stores and loads one curve point, moving its packed data as a single block.
 */
#include "model/LevelPoint.h"

#include "model/RecordIO.h"

#include <cstring>

CLevelPoint::CLevelPoint()
{
    memset(static_cast<CLevelPointData*>(this), 0, sizeof(CLevelPointData));
}

CLevelPoint::CLevelPoint(const CLevelPoint& other) : CLevelPointData(), CObject()
{
    *this = other;
}

CLevelPoint& CLevelPoint::operator=(const CLevelPoint& other)
{
    if (this != &other) {
        // Only the data part is copied as bytes; the CObject base stays untouched.
        memcpy(static_cast<CLevelPointData*>(this), static_cast<const CLevelPointData*>(&other), sizeof(CLevelPointData));
        selected = other.selected;
    }
    return *this;
}

int CLevelPoint::Write(FILE* stream) const
{
    // The selected flag lies outside CLevelPointData and so is not written.
    return WriteSizedRecord(stream, static_cast<const CLevelPointData*>(this), sizeof(CLevelPointData));
}

int CLevelPoint::Read(FILE* stream)
{
    // Filled first and copied only on success, so a failed read keeps the old point.
    CLevelPointData record;
    memset(&record, 0, sizeof record);
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    memcpy(static_cast<CLevelPointData*>(this), &record, sizeof record);
    return 0;
}
