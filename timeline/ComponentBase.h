#pragma once
// The window-less picture of one clip inside a track window: a deep copy of
// the clip, its pixel scale and selection state; paints body, labels,
// markers and the selection frame, and tells its host what the user does by
// posting internal commands.

#include "model/Component.h"
#include "model/LightLock.h"
#include "timeline/ChildFakeWin.h"

#include <vector>

// The copy of the clip whose markers or level points are being dragged,
// which the view's drag commands read.
extern CComponent g_MarkerSnapshot;

class CComponentBase : public CChildFakeWin {
    DECLARE_DYNAMIC(CComponentBase)
public:
    explicit CComponentBase(CWnd* host);
    ~CComponentBase() override;

    virtual int GetComponent(CComponent* out);
    virtual int SetComponent(const CComponent* clip);
    virtual void ShowInfo();
    virtual void SetScale(int64_t origin, float pixelsPerFrame);
    virtual int DrawLevelCurve(CDC* dc);
    virtual int DrawMarkers(CDC* dc);
    virtual int Paint(CDC* dc);
    virtual int HitTestZone(int x, int y);
    virtual int GetMode() { return m_Mode; }
    virtual void SetMode(int mode) { m_Mode = mode; }
    virtual int GetSelState() { return m_SelState; }
    virtual void ClearLevelSelection();
    virtual void ClearMarkerSelection();
    virtual int SetSelState(int state);
    virtual int64_t GetId() { return m_Clip.id; }
    virtual int64_t GetLinkedId() { return m_Clip.linkedId; }
    virtual int64_t GetGroup() { return static_cast<int64_t>(m_Clip.groupNumber); }
    virtual int HitTestMarker(UINT flags, int x, int y);
    virtual void PostCommand(UINT id, BOOL send);
    virtual void OnMButtonDown(UINT flags, int x, int y) {}
    virtual void OnMButtonUp(UINT flags, int x, int y) {}
    // The mouse, in item coordinates (ComponentInput.cpp): a press selects
    // the item and makes it current; drags are reported to the host.
    virtual void OnRButtonDown(UINT flags, int x, int y);
    virtual void OnRButtonUp(UINT flags, int x, int y);
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT flags, int x, int y);
    virtual void OnMouseMove(UINT flags, int x, int y);
    virtual void OnLButtonDblClk(UINT flags, int x, int y);
    // Moves the selected level points by the drag's whole delta from where
    // they were at the press.
    virtual void ApplyLevelPointDrag();
    // Writes the item's level points to the project, only when a drag or a
    // double click changed them.
    virtual int CommitLevelPoints();
    // Moves the selected markers by the drag's whole delta from where they
    // were in the project when the drag began.
    virtual void ApplyMarkerDrag();
    // Writes the item's markers back to the project, only when they changed
    // since the item took its copy: an unchanged item may hold a stale copy
    // of a clip that a command has changed meanwhile.
    virtual int CommitMarkers();

    void PaintItem(CDC* dc);
    void DrawSelectionFrame(CDC* dc);
    // Whether the selection frame is selected (its dots run) or not drawn as it is.
    bool SelectionFrameToDraw() const;
    void RedrawSelection();
    // Marks the markers as changed by the user, so CommitMarkers writes them.
    void MarkMarkersChanged() { m_MarkersChanged = 1; }

    // Input helpers (ComponentInput.cpp).
    // The timeline frame under an item x.
    int64_t FrameFromX(int x);
    // Moves the play cursor to the frame under x (relative: by x frames).
    void ScrubToX(int x, BOOL relative);
    virtual void UpdateZoneCursor(int x, int y);
    int CountSelectedMarkers();
    // Selects the markers within 7 ms of [min(a, b), max(a, b)]; answers how many.
    int SelectMarkersInRange(double a, double b);
    // The menu resource's first submenu at the cursor, owned by the host.
    void ShowContextMenu(UINT menuId);

    // Level curves (ComponentLevels.cpp), on the items whose points the user
    // edits: audio, DMX and effect-curve clips. Item coordinates throughout.
    // Index of the point within 7 pixels, nearest (the later on a tie); -1 for none.
    int HitTestLevelPoint(UINT flags, int x, int y, float* value);
    // Whether the curve passes within 7 pixels of the point, with its value and time there.
    bool HitTestLevelLine(UINT flags, int x, int y, float* value, int64_t* time);
    void ShowLevelPointInfo(int index);
    void ShowLevelValue(float value);
    // The value at an item y, on the scale the curve is drawn with.
    double LevelFromY(int y);
    int CountSelectedLevelPoints();
    // The curve's share of the mouse; false where the item's other input takes over.
    bool LevelRButtonDown(UINT flags, int x, int y);
    bool LevelLButtonDown(UINT flags, int x, int y);
    bool LevelMouseMove(UINT flags, int x, int y);
    void LevelLButtonUp(UINT flags, int x, int y);
    bool LevelLButtonDblClk(UINT flags, int x, int y);

    // Takes the points as they are now as the base of a drag.
    void BeginLevelDrag();
    // Tells the host a drag of the selected points starts at the item point.
    void StartLevelDrag(int x, int y);
    // Selects the two points either side of a curve time and drags them.
    void SelectLevelSegment(int64_t time, int x, int y);

    int m_LevelCurve = 0;       // the item draws and edits its level points
    int m_LevelEndShift = -3;   // the running offset's step at the end anchor
    int m_LevelDrawShift = 1;   // drawn points sit this far left of their hit place
    int m_LevelsChanged = 0;

    int m_Options = 0;
    int m_TrackDisabled = 0;
    int m_Selectable = 1;
    int m_Trimmable = 1;
    int m_Movable = 1;
    uint8_t m_CurveShown = 0;
    int m_Mode = 0;
    int m_Thumbnails = 0;
    int m_CentredThumbnail = 0;
    int m_Spare2 = 0;
    int m_WaveForm = 0;
    int m_Middle = 0;
    double m_MarkerRangeAnchor = 0;
    double m_MarkerRangeEnd = 0;
    int m_SelState = 0;
    int m_DrawnState = 0;
    int m_FrameCounter = 0;
    COLORREF m_BodyColor;
    CComponent m_Clip;
    CLightLock m_ItemLock;
    float m_PixelsPerFrame = 1.0f;
    int64_t m_Origin = 0;
    void* m_pPicture1 = nullptr;
    void* m_pPicture2 = nullptr;
    int m_MarkersChanged = 0;
    // The title's measure in the label font, kept until the clip changes.
    CSize m_TitleExtent{-1, -1};
    CFont* m_TitleFont = nullptr;

protected:
    // One point of the curve as it was when the drag began.
    struct LevelDragPoint {
        int64_t time;
        float value;
        uint8_t kind;
        uint8_t selected;
    };
    std::vector<LevelDragPoint> m_LevelDragOrigin;
    // The drawn geometry of the curve: pixels per frame of the clip's time,
    // and the hit x of every point (anchors at the clip's ends).
    double LevelXScale();
    double LevelScale();
    void LevelPointXs(std::vector<int>* xs, std::vector<float>* values);
    int LevelYOf(float value);

    // The first steps of both presses: select, make current, tell the host.
    // False when the press ends there.
    bool PressSelect(UINT flags, int x, int y);
    // The part of the item that may be painted, in item coordinates: its
    // start (right of the header it slides under) and its width (inside the
    // host's client area). False when nothing is visible.
    bool VisiblePart(int* start, int* width, bool* clipped) const;
    // The whole paint of an item too narrow to show more than its frame.
    bool PaintNarrow(CDC* dc);
    // Formats the five times of the info line.
    void ShowInfoWith(const char* caption, bool timelineOffset);
    // The server pictures: thumbnails in both slots, or the waveform in the first.
    void DrawCompactPicture(CDC* dc, const RECT& body);
    void DrawWaveFormPicture(CDC* dc, const RECT& body, int visibleStart, int visibleWidth, bool grey);
    void DrawThumbnailPictures(CDC* dc, const RECT& body, int visibleStart, int visibleWidth, bool clipped,
                               bool grey);
    void ReleasePictures();
};
