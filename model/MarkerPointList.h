#pragma once
#include "model/LockedList.h"
#include "model/MarkerPoint.h"

#include <cstdint>
#include <vector>
#include <cstdio>

// Markers of a clip or of a timeline's ruler.
class CMarkerPointList;

// The one delta that moves every selected marker of `times` (in list order)
// as a block: it keeps each of them `gap` inside its nearest unselected
// neighbours and within lowest..highest, so the selection keeps its spacing.
double ClampSelectionDelta(const std::vector<double>& times, const std::vector<uint8_t>& selected, double delta,
                           double lowest, double highest, double gap);

// Whether two lists hold markers at the same times, in the same order.
bool SameMarkerTimes(const CMarkerPointList& a, const CMarkerPointList& b);

class CMarkerPointList : public CLockedList<CMarkerPoint> {
public:
    int GetNextTime(int64_t time, int64_t* next) const;
    int GetPrevTime(int64_t time, int64_t* prev) const;
    int32_t InsertSorted(CMarkerPoint* marker);
    CMarkerPoint* FindAtTime(int64_t time) const;
    bool RemoveByNumber(int32_t number);
    int32_t GetMaxNumber() const;

    // Text forms: the exported marker file, the imported one, the chapter line.
    int ExportText(FILE* stream) const;
    int ImportText(FILE* stream);
    int WriteChapterList(FILE* stream) const;

    CMarkerPointList& operator=(const CMarkerPointList& source);
};
