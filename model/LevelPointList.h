#pragma once
#include "model/LevelPoint.h"
#include "model/LockedList.h"

#include <cstdint>
#include <functional>

// A range of curve times, ms.
struct CTimeRange64 {
    int64_t from;
    int64_t to;
};

// A curve of level points in ascending time: a clip's level envelope or an
// effect key group's values. Start anchor first, end anchor last.
class CLevelPointList : public CLockedList<CLevelPoint> {
public:
    float GetLevelAt(int64_t time) const;
    float GetLevelAtAnchored(int64_t time, int64_t start, int64_t end);
    CLevelPoint* FindNear(int64_t time) const;
    bool GetValueNear(int64_t time, float* value) const;
    int GetPointAfter(int64_t time, int32_t* index, float* value) const;
    int GetPointBefore(int64_t time, int32_t* index, float* value) const;
    int32_t InsertSorted(CLevelPoint* point);
    bool RemoveAllButAnchors();
    int RemoveFades(const CTimeRange64* range);
    int SetAnchorTimes(int64_t start, int64_t end);
    int ScaleTimes(int64_t oldLength, int64_t newLength);
    int StretchTo(int64_t newLength);
    int ExtractRange(int64_t oldStart, int64_t oldLength, int64_t newStart, int64_t newLength, int64_t newEnd);
    int SetFadeIn(int64_t length, int64_t offset, int32_t fadeTag, int32_t startLevel);
    int SetFadeOut(int64_t length, int64_t offset, int32_t fadeTag, int32_t endLevel);

    CLevelPointList& operator=(const CLevelPointList& source);

    // Half of one frame at the default frame rate, whole ms (20 at 25 fps).
    static double HalfFrameMs();

private:
    int32_t InsertSortedLocked(CLevelPoint* point);
    void RemoveIfLocked(const std::function<bool(const CLevelPoint&)>& doomed);
};
