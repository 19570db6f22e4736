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
    virtual void SelectLinked(const CComponent* clip) {}
    virtual void SetZoom(int level, int percent);
    virtual void ApplyLevelPointDrag() {}
    virtual void CommitLevelPoints() {}
    virtual void ApplyMarkerDrag();
    virtual void CommitMarkers();
    virtual void OnMButtonDown(UINT flags, int x, int y) {}
    virtual void OnMButtonUp(UINT flags, int x, int y) {}
    virtual void OnRButtonDown(UINT flags, int x, int y) {}
    virtual void OnRButtonUp(UINT flags, int x, int y) {}
    virtual void OnLButtonDown(UINT flags, int x, int y) {}
    virtual void OnLButtonUp(UINT flags, int x, int y) {}
    virtual void OnMouseMove(UINT flags, int x, int y) {}
    virtual void OnLButtonDblClk(UINT flags, int x, int y) {}
    virtual void OnMouseWheel(UINT flags, short delta, POINT pt) {}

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
