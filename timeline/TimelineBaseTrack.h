#pragma once
// A track window: the window-less stripe of one track in the editor view or
// the ruler. Holds a deep copy of its track, one clip item per clip, the
// zoom scale, and paints its header, background and items.

#include "model/Track.h"
#include "timeline/ChildFakeWin.h"

#include <string>
#include <vector>

class CComponentBase;
class CComponentList;

// The process-wide header width published by the timeline dialog (0: 68).
extern int g_TrackHeaderWidth;

class CTimelineBaseTrack : public CChildFakeWin {
    DECLARE_DYNAMIC(CTimelineBaseTrack)
public:
    explicit CTimelineBaseTrack(CWnd* host);
    ~CTimelineBaseTrack() override;

    virtual int GetHeight();
    virtual int SetHeight(int height);
    virtual int GetClipAreaLeft();
    virtual float GetPixelsPerFrame();
    virtual bool AcceptsComponentType(int clipType);
    virtual int GetTrack(CTrack* out);
    virtual int SetTrack(const CTrack* track, BOOL rebuild);
    virtual int UpdateComponents(CComponentList* clips);
    virtual int UpdateComponent(const CComponent* clip);
    virtual void SetScrollX(int x);
    virtual void SelectLinked(const CComponent* clip);
    virtual void SetZoom(int level, int percent);
    virtual void ApplyLevelPointDrag() {}
    virtual void CommitLevelPoints() {}
    virtual void ApplyMarkerDrag();
    virtual void CommitMarkers();
    // The mouse, in the host's client coordinates (TrackInput.cpp). A
    // message over a clip item goes on to the item's operation of the same name.
    virtual void OnMButtonDown(UINT flags, int x, int y);
    virtual void OnMButtonUp(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    // Steps the play cursor by a frame a notch; idle and without the middle button only.
    virtual void OnMouseWheel(UINT flags, short delta, POINT pt);

    void RebuildItems();
    void ClearItems();
    int LayoutItem(CComponentBase* item);
    void LayoutItems();
    void GetItemRect(CComponentBase* item, RECT* out);
    void Paint(CDC* dc, const RECT* range, const CTrackClipInfo* info);
    void DrawGhosts(CDC* dc, const CComponentList* clips, int trackIndex);
    void InvalidateItems();
    void InvalidateAll();
    void InvalidateHeaderIcons();
    void RedrawSelections();
    void SetItemOptions(int options);
    void SetHeaderWidth(int width) { m_HeaderWidth = width; }
    void SetExtraOffset(int offset) { m_ExtraOffset = offset; }
    int GetItemCount();
    CComponentBase* GetItem(int index);

    // Input helpers (TrackInput.cpp).
    // Moves the play cursor to the frame under x, or by x frames when relative.
    void ScrubToX(int x, BOOL relative);
    // Whether the point is on the enable icon; a press there switches the track off or on.
    bool HeaderIconMouse(UINT flags, int x, int y, UINT message);
    void ApplyEnableIcon();
    void ApplyLockIcon();
    // True and the clip's span when a clip covers the frame, else false and the gap's.
    bool FindGap(int64_t frame, int64_t* start, int64_t* end);
    // The clip or gap under x; stores the gap, its neighbours and the in-gap flag.
    bool FindGapAtX(int x, int64_t* start, int64_t* end);
    void ShowGapInfo(int x, int y);
    bool ShowFocusedInfo();
    // The first item holding the host point, and the point in its coordinates.
    CComponentBase* ItemAt(int x, int y, POINT* local);
    // This track's index in the project's timeline, -1 when it has none.
    int ProjectTrackIndex();
    // A context menu at the cursor, owned by the host.
    void ShowContextMenu(UINT menuId);

private:
    // The zoom tool's press: the frame under x.
    void SetZoomAnchor(int x);
    // Writes one header flag of the track to the project and redraws.
    void ApplyHeaderFlag(uint8_t CTrackData::*flag, bool on);

public:

    // Selection and collections of the items (TrackSelection.cpp). Times are
    // the clips' timeline ms; collections append deep copies, and those that
    // take a track index fill the copies' run-time members.
    int SelectInRange(int64_t from, int64_t to);
    void FocusComponent(int64_t id);
    void SelectAll();
    void SelectComponents(const CComponentList* clips);
    void SetComponentSelState(int64_t id, int state);
    void SetFocusedSelState(int state);
    void SelectRangeAndRedraw(int64_t from, int64_t to);
    void UnselectAll();
    void ClearLevelSelections();
    // `band` in the host's client coordinates.
    int SelectInRubberBand(const RECT& band);
    int CollectSelected(CComponentList* out, BOOL unselected, int trackIndex);
    int CollectAll(CComponentList* out, int trackIndex);
    int CollectInRange(CComponentList* out, int64_t from, int64_t to, BOOL skip);
    int CollectLinked(int64_t id, int64_t id2, int type, CComponentList* out);
    int CollectById(int64_t id, CComponentList* out);
    int CollectNotIn(const CComponentList* exclude, CComponentList* out);
    bool GetFocusedComponent(CComponent* out, int trackIndex);
    // The first item's clip with start <= ms < stop, copied into out.
    bool GetComponentAt(double ms, CComponent* out);

    CTrack m_Track;
    std::vector<CComponentBase*> m_Items;
    CLightLock m_ItemLock;
    int m_ScrollX = 0;
    int m_Margin = 1;
    int m_HeaderWidth;
    int m_ExtraOffset = 0;
    int m_HeaderShown = 1;
    int m_IconsShown = 1;
    COLORREF m_HeaderColor;
    COLORREF m_TrackColor;
    int m_EnableIconState = 0;
    int m_LockIconState = 0;
    int m_NoKernel = 0;
    int m_InGap = 0;
    int m_ItemOptions = 0;
    int64_t m_GapDuration = 0;
    int64_t m_GapStart = 0;
    int64_t m_GapEnd = 0;
    int64_t m_GapPrevId = 0;
    int64_t m_GapNextId = 0;
    int m_ZoomPercent = 0;
    int m_ZoomLevel = 1;
    float m_ZoomStretch = 1.0f;
    float m_FramesPerUnit = 1.0f;
    float m_PixelsPerFrame = 1.0f;
    float m_PrevPixelsPerFrame = 0.0f;
    int m_PixelsPerUnit = 1;
    std::string m_Label;

private:
    // Pixel of a frame in the unscrolled clip area, and the same without rounding.
    int64_t PixelOf(double ms, bool round) const;
};
