/*
 * Copies, saves and loads one marker by treating its CMarkerPointData base as a single block of
 * bytes, so the stored form and the memory form are the same 64 bytes.
 */
#include "model/MarkerPoint.h"

#include "model/RecordIO.h"

#include <cstring>

CMarkerPoint::CMarkerPoint()
{
    memset(static_cast<CMarkerPointData*>(this), 0, sizeof(CMarkerPointData));
}

CMarkerPoint::CMarkerPoint(const CMarkerPoint& other) : CMarkerPointData(), CObject()
{
    *this = other;
}

CMarkerPoint& CMarkerPoint::operator=(const CMarkerPoint& other)
{
    if (this != &other) {
        memcpy(static_cast<CMarkerPointData*>(this), static_cast<const CMarkerPointData*>(&other), sizeof(CMarkerPointData));
        // This flag lies outside the stored block, so the memcpy does not carry it.
        selected = other.selected;
    }
    return *this;
}

int CMarkerPoint::Write(FILE* stream) const
{
    return WriteSizedRecord(stream, static_cast<const CMarkerPointData*>(this), sizeof(CMarkerPointData));
}

int CMarkerPoint::Read(FILE* stream)
{
    // Reading goes into a local record first, so a failed read leaves the marker as it was.
    CMarkerPointData record;
    memset(&record, 0, sizeof record);
    if (ReadSizedRecord(stream, &record, sizeof record) != 0)
        return -1;
    memcpy(static_cast<CMarkerPointData*>(this), &record, sizeof record);
    return 0;
}
