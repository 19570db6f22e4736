#pragma once
// Editor state that the playback kernel reads or clears from its own threads.

#include <atomic>
#include <cstdint>

#include "model/ComponentList.h"
#include "model/LightLock.h"

// The one program-wide edit state: who started a drag sets it, every mouse
// handler of the timeline window reads it, who ends the drag sets it back to
// 0. The kernel's tick thread reads it on every tick and Prepare clears it.
enum : int {
    EDIT_STATE_IDLE = 0,
    EDIT_STATE_CURSOR_DRAG = 1,     // the play position follows the pointer
    EDIT_STATE_SET_IN = 2,          // movie-range in point
    EDIT_STATE_SET_OUT = 3,         // movie-range out point
    EDIT_STATE_DRAGGING = 4,        // a move; the kernel's tick works only every ninth frame
    EDIT_STATE_RUBBER_BAND = 6,
    EDIT_STATE_RESIZE_TRACK = 7,
    EDIT_STATE_LEVEL_DRAG = 8,
    EDIT_STATE_RAZOR = 9,           // tool: stays until Esc or its end
    EDIT_STATE_ZOOM_TOOL = 10,      // tool
    EDIT_STATE_MIDDLE_ZOOM = 11,    // the middle button zooms while it is held
    EDIT_STATE_GROUP_MOVE = 12,     // tool
    EDIT_STATE_VAR_IN = 13,
    EDIT_STATE_VAR_OUT = 14,
    EDIT_STATE_BLOCKED = 15,        // presses and moves only set the arrow
    EDIT_STATE_MARKER_DRAG = 16,
};
extern std::atomic<int> g_EditState;

// Whether `state` lasts only while a mouse button is held (the tools and the
// blocked state outlive a release).
bool IsButtonDragState(int state);

// The mouse capture of the drag went away without the release that ends it
// (another window took the capture, or the button was let go where nobody
// heard it): a drag state left set would keep the editor and the kernel's
// tick in drag mode for good. Sets the state to 0 and answers whether it did.
bool ResetEditStateOnCaptureLost();

// The variable-speed trim mode of the razor tools; Esc and the ends of a drag clear it.
extern int g_VarSpeedTrimMode;

// What the drag under way knows; cleared as one block at every press that
// may start a drag, by "Select All" and by the end of the rubber band.
// Written on the main thread only.
struct CDragContext {
    int blocked = 0;            // 1 limited, 2 colliding (items show the last valid place)
    int source = 0;             // a drag from the repository panel; nothing sets it
    double anchorFrame = 0;     // frame at the press; the screen x of the last step while the middle button zooms
    double currentFrame = 0;    // frame under the pointer, snapped
    double markFrame = 0;       // the solid guide line of the movie-range drags
    double pointerFrame = 0;    // for the zoom tool and auto-scrolling
    double frameOffset = 0;     // from currentFrame to the start of the dragged span
    double endOffset = 0;       // from currentFrame to its end
    double rangeStart = 0;      // ms an edit touches, limits the transition pass
    double rangeEnd = 0;
    double markerFrame = -1;
    int originTrack = 0;        // track index of the press
    int currentTrack = 0;       // track index under the pointer
    int resizeStartY = 0;
    int resizeStartHeight = 0;
    int resizeLastHeight = 0;
    int resizeCurrentY = 0;
    int noGuides = 0;
    int pendingDrag = 0;        // a press waits for the drag threshold
    int pressX = 0;
    int pressY = 0;
    int moveType = 0;
    uint8_t ignoreMoves = 0;    // mouse moves the view still ignores
    int insertIndicator = 0;
    uint8_t hideGhosts = 0;
    int bandAnchorX = 0;        // rubber band corners, view client coordinates
    int bandAnchorY = 0;
    int bandCurrentX = 0;
    int bandCurrentY = 0;
    // Track windows and clip items while they drag.
    int hitZone = 0;            // 1 body, 2 left edge, 3 right edge of the pressed item
    int pressClipType = 0;
    int hitMarker = -1;         // index of the clip or ruler marker last hit
    int markerHit = 0;          // the press or the pointer is on a marker
    int lastX = 0;              // the last move an item reported, item coordinates
    int lastY = 0;
    int dropRight = 0;          // a compact item dropped on: right half
    int64_t dropClipId = 0;
    int resizeTrack = 0;        // track index whose header grip is dragged
    int zoomAnchorSet = 0;      // the zoom tool's press stored pointerFrame
    int inGap = 0;              // the pointer is in the middle of a gap
    int64_t gapPrevId = 0;      // clips either side of the gap under the pointer
    int64_t gapNextId = 0;
    double gapStart = 0;        // frames of the gap a move would insert into
    double gapEnd = 0;
    int insertCandidate = 0;    // a move that may insert between clips; nothing sets it
    int insertType = 0;
    double dragLength = 0;      // ms
    int64_t pressClipId = 0;
    uint8_t noSnapOnce = 0;     // the next move step does not snap
    uint8_t rulerInfoShown = 0; // read by the ruler
    uint8_t trimInfoShown = 0;
    int64_t sourceTimecodeFrame = 0;   // media frame at the play time, shown by the ruler
    // The gap under the last right press on a track, which the gap delete
    // closes, in frames; a ripple delete fills it too.
    double menuGapStart = 0;
    double menuGapEnd = 0;
    // The level-point drag: the value under the press and under the pointer,
    // the point a Shift range starts from and the clip that point belongs to,
    // the pointer on a point or on the curve, every point of the selected
    // clips selected by "Select All Values", and the clip whose drag it is:
    // only that item hears the moves and the release.
    double pressValue = 0;
    double currentValue = 0;
    int anchorPoint = -1;
    int64_t anchorPointClipId = 0;
    int pointHover = 0;
    int lineHover = 0;
    int globalLevelEdit = 0;
    int64_t levelClipId = 0;
    // A drop from the repository onto a clip (insertIndicator 2) and its option bits.
    int64_t replaceTargetId = 0;
    uint8_t repositoryOptions = 0;

    void Clear() { *this = CDragContext{}; }
};
extern CDragContext g_DragContext;

// The clips of a drag, each list with its own locks: copies of the dragged
// clips, of the clips that stay (collision partners and snap targets), the
// dragged clips at their last valid place, and the ghosts the tracks draw.
extern CComponentList g_DragClips;
extern CComponentList g_StaticClips;
extern CComponentList g_DragValidClips;
extern CComponentList g_DragGhostClips;

// The clips that Copy and Cut put aside for Paste.
extern CComponentList g_ClipClipboard;

// The editor's highlighted range, set by "StartHighLightSet" and cleared by
// "ClearHighLightSet"; the kernel clears it when play reaches a play-to-mark
// target. Writers and readers on different threads take the lock.
struct HighlightRange {
    CLightLock lock;
    int64_t active = 0;
    int64_t dragging = 0;       // the right button is marking it
    double startMs = 0;
    double endMs = 0;
    double lengthMs = 0;

    void Clear();
};
extern HighlightRange g_HighlightRange;
