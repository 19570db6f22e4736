#pragma once
#include "model/Component.h"
#include "model/MarkerPoint.h"
#include "model/Timeline.h"
#include "model/Track.h"
#include "model/UndoData.h"

#include <cstdint>
#include <memory>
#include <vector>

// How the undo and redo stacks keep a snapshot: the timeline's and tracks'
// records and the ruler markers are its own, the clips are held in chunks
// that snapshots share when nothing in them changed, and each clip is shared
// with the snapshot it was taken from when it is equal to that one's. Clips
// held here are never changed. What a pop hands out is a full deep copy,
// equal to the timeline that was pushed.
class CUndoSnapshot {
public:
    static constexpr size_t kClipsPerChunk = 64;
    using ClipChunk = std::vector<std::shared_ptr<const CComponent>>;

    // The snapshot of a timeline, sharing what it can with like (may be null,
    // or of another timeline).
    CUndoSnapshot(const CTimeline& timeline, const CUndoSnapshot* like);
    CUndoSnapshot(const CUndoSnapshot&) = delete;
    CUndoSnapshot& operator=(const CUndoSnapshot&) = delete;

    void CopyTo(CTimeline* out) const;
    int64_t GetTimelineId() const { return m_Record.id; }

    char m_Label[kUndoLabelSize];
    int32_t m_Kind = 0;

private:
    struct TrackPart {
        CTrackData record;
        size_t clipCount = 0;
        std::vector<std::shared_ptr<const ClipChunk>> chunks;
    };

    CTimelineData m_Record;
    std::vector<TrackPart> m_Tracks;
    std::vector<CMarkerPoint> m_Markers;
};

// Whether two clips hold the same values in everything a copy carries.
bool IsSameClip(const CComponent& a, const CComponent& b);
