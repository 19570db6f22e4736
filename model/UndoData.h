#pragma once
#include "model/Timeline.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <string>

constexpr size_t kUndoLabelSize = 100;

// One undo or redo snapshot: a whole timeline and the label of its menu item.
class CUndoData : public CObject {
public:
    CUndoData();
    CUndoData(const CUndoData&) = delete;
    CUndoData& operator=(const CUndoData& other);

    // Keeps at most 100 characters; a label of 100 or more has no terminator
    // in the field, so it is only ever read through GetLabel.
    void SetLabel(const char* label);
    std::string GetLabel() const;

    char m_Label[kUndoLabelSize];
    int32_t m_Kind = 0;
    CTimeline m_Timeline;
};
