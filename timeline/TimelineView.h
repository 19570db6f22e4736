#pragma once
// The editor of one timeline: the tracks of its working copy stacked one
// above the other, each drawn by a window-less track window holding the clip
// items of its track, with the play cursor and the highlighted range.

#include "app/CustomFormView.h"
#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <vector>

class CComponentBase;
class CTimelineBaseTrack;

class CTimelineView : public CCustomFormView {
    DECLARE_DYNAMIC(CTimelineView)
public:
    explicit CTimelineView(const CTimeline* source);
    ~CTimelineView() override;

    void OnInitialUpdate() override;
    void Reinitialize();
    int ReloadTimeline(BOOL redraw);
    // After an undo or redo restored the project's timeline: the copy, the
    // kernel and every clip's media follow it.
    // After an undo or redo: the restored timeline read again, the clips
    // whose media changed (may be null) reloaded.
    void ReloadAfterUndo(CComponentList* mediaChanged, CComponentList* enableChanged = nullptr);
    int CreateTrackWindows();
    int UpdateTrackWindows();
    void DeleteTrackWindows();
    int StoreTimeline();
    int UpdateTrackComponents(CComponentList* clips);
    void InvalidateAllItems();

    void LayoutTracks();
    void RelayoutTracks(int firstTrack);
    void SetScrollX(int px);
    void ApplyZoom();

    int GetTrackGeometry(float* pixelsPerFrame, int* clipAreaLeft);
    int GetPlayheadX(int mode);
    int64_t GetPointerFrame();
    int GetTrackScreenRect(int index, RECT* out);
    int GetVisibleRangeMs(double* from, double* to);
    // x in the view's client area of a frame, and the frame of a client x.
    int XOfFrame(double frame);
    int64_t FrameOfX(int x);

    void DrawPlayhead(CDC* dc);
    void DrawHighlightRange(CDC* dc);
    int RefreshTrackClipInfo();
    void UpdatePlayCursor(BOOL force);
    void InvalidateHighlight();
    void InvalidateTrackHeaders();
    void RefreshView();
    void RedrawSelectionFrames();
    // Keeps the pointer on the play cursor while the razor tool is armed.
    void MovePointerToTime(double frame, BOOL press);
    // Asks the tab view to rebuild its tabs. Posted: the rebuild deletes this view.
    void PostTimelineListChanged();
    // Cuts to camera angle `camera` (0-based) at the play position.
    void CutToCamera(int camera);

    // Selection of the clip items and copies of their clips, in track order
    // (TimelineViewSelection.cpp). Copies carry their run-time track index.
    int GetSelectedComponents(CComponentList* out, BOOL unselected);
    int GetSelectedCount();
    BOOL GetFocusedComponent(CComponent* out);
    int SetComponentSelState(int64_t id, int state);
    void SetFocusedSelState(int state);
    void FocusComponent(int64_t id);
    void SelectComponents(CComponentList* clips);
    void UnselectAll();
    void SelectRange(int64_t from, int64_t to);
    // The band of the drag context; `band` in the view's client
    // coordinates, corners in any order.
    int SelectInRubberBand();
    int SelectInRubberBand(const RECT& band);
    int GetAllComponents(CComponentList* out);
    int GetComponentsNotIn(const CComponentList* exclude, CComponentList* out);
    int GetLinkedComponents(int64_t id, int64_t id2, int type, CComponentList* out, BOOL append);
    int GetComponentsById(int64_t id, CComponentList* out);
    int GetTrackComponentsInRange(CComponentList* out, int64_t from, int64_t to, int track);
    int GetComponentsInRange(CComponentList* out, int64_t from, int64_t to);
    int64_t GetComponentEndAt(int64_t t);
    int64_t GetComponentIdAtPlayhead();
    int CountTracksOfType(int type);
    // -1 when no track can hold the clip.
    int FindTrackForComponent(const CComponent* clip);
    int TestCollision(CComponentList* moved, CComponentList* others, int64_t* overhangMs, BOOL sameIdCollides);
    int RemoveCollidingComponents(CComponentList* list, CComponentList* others, BOOL sameIdCollides);
    int AdjustTrackOffset(CComponentList* clips, int* offset, int type);

    // Automatic transitions and upkeep of the clip lists (TimelineViewUpkeep.cpp).
    int UpdateTransitions(BOOL commit, const CComponentRange* range);
    int ApplyAutoAudioDissolve(CComponentList* clips, CComponentList* changed, const CComponentRange* range);
    int AddComponents(CComponentList* clips, BOOL newIds);
    int RemoveInvalidComponents();
    int CheckOfflineMedia();
    int MarkOfflineComponents(CComponentList* clips);
    int RestartComponentSources(CComponentList* clips);
    int ReloadComponentMedia(CComponentList* clips);
    int RestartStillSources(CComponentList* clips);
    int GetEditRange(const CComponent* clip, CComponentRange* out, int64_t from, int64_t to);

    // Window count, and the track index a window shows (-1 for none).
    int GetTrackWindowCount();
    int GetWindowTrackIndex(int window);
    CTimelineBaseTrack* GetTrackWindow(int window);

    int m_ViewFlags = 0;
    int m_PaintedPlayheadX = -1;
    int m_RubberBandShown = 0;
    int m_LastTrimFrame = -1;
    int m_LastDragTrack = -1;
    // The group-move tool between its press and its release: the clips the
    // press picked and the pointer frame it was made at.
    CComponentList m_GroupMoveClips;
    int64_t m_GroupMovePressFrame = 0;
    int m_PaintedHeaderState = 0;
    int m_HeaderState = 0;
    RECT m_RubberBandRect{};
    int m_SelectedCount = 0;
    DWORD m_SelectedCountTime = 0;
    int m_AudioTrackCount = 0;
    int m_FirstAudioTrack = 0;
    // One slot per track of the copy, slot i for track i.
    std::vector<CTrackClipInfo> m_TrackClipInfo;
    CLightLock m_TimelineLock;
    CTimeline m_Timeline;
    CTimeline m_MarkerDragStart;    // the timeline when a clip-marker drag began; id 0 between drags
    CComponent m_WorkClip;
    RECT m_LayoutRect{};
    // The track windows from top to bottom; only some track kinds get one,
    // so m_WindowTracks keeps the index of the track each window shows.
    std::vector<CTimelineBaseTrack*> m_TrackWindows;
    std::vector<int> m_WindowTracks;
    CLightLock m_TrackWindowsLock;
    int m_ScrollX = 0;
    int m_LastPlayheadX = -1;
    int m_Initialized = 0;

    // Keys, mouse buttons, the wheel and the edit tools (TimelineViewInput.cpp).
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void MovePointerToTrackTime(int64_t frame, int track, BOOL press);
    // The marker or clip edge within 7 pixels of `frame` nearest to it, or -1.
    int64_t FindSnapPoint(int64_t frame, CComponentList* clips);
    void DrawRubberBand(CDC* dc, BOOL eraseOnly);
    // A repaint draws the band shown again, so that it stays what is on screen.
    void RepaintRubberBand(CDC* dc);
    void SeekPlayer(int64_t frame);
    void OnClearHighLightSet();
    void OnUpdateHighLightSet();
    void OnEndHighLightSet();
    // The first track window that holds a client point, or null.
    CTimelineBaseTrack* TrackWindowAt(POINT client);
    afx_msg void OnMButtonDown(UINT flags, CPoint point);
    afx_msg void OnMButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg void OnStartMultiSel();
    afx_msg void OnEndMultiSel();
    afx_msg void OnGroupMoveTool();

    // Clip moves and trims (TimelineViewMove.cpp, TimelineViewTrim.cpp).
    afx_msg void OnUpdateMove();
    afx_msg void OnEndMove();
    void CommitInsertMove();
    afx_msg void OnMoveClipNextFrame();
    afx_msg void OnMoveClipPrevFrame();
    void MoveClipsOneFrame(int direction);
    afx_msg void OnEndMoveGroup();
    afx_msg void OnUpdateSetIn();
    afx_msg void OnUpdateSetOut();
    void UpdateEdgeTrim(bool outEdge, bool varSpeed);
    afx_msg void OnEndSetIn();
    afx_msg void OnEndSetOut();
    void EndEdgeTrim(bool outEdge, bool varSpeed);
    afx_msg void OnStartSetVarIn();
    afx_msg void OnStartSetVarOut();
    void StartVarSpeedTrim(int state);
    afx_msg void OnUpdateSetVarIn();
    afx_msg void OnUpdateSetVarOut();
    afx_msg void OnEndSetVarIn();
    afx_msg void OnEndSetVarOut();
    afx_msg void OnMatchFrame();
    afx_msg void OnTrimClipButton(UINT id);
    afx_msg void OnUpdateFromTrimClip();
    afx_msg void OnTrimInOnPlayhead();
    afx_msg void OnTrimOutOnPlayhead();
    void TrimOnPlayhead(bool outEdge);
    afx_msg void OnExtendLeft();
    afx_msg void OnExtendRight();
    void ExtendSelected(bool right);
    afx_msg void OnEndScissor();
    afx_msg void OnMovieOutputStub();
    void SplitClipAt(int64_t t, const CComponent* clip, int64_t sharedId, const CComponentRange* range);
    // After an edit of the project's timeline: the copy, the items, the
    // meters and the ruler follow it.
    void ShowEditedTimeline();

protected:
    CWnd* Host();
    void PostToHost(UINT id);
    // The kinds of the tracks that get windows, in order; a change means the
    // windows must be made anew.
    std::vector<int32_t> WindowedTrackKinds();

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnUpdateTimeline();
    afx_msg void OnUpdateCursor();
    afx_msg void OnPassToHost(UINT id);
    afx_msg void OnOpenPrintToTape();
    afx_msg void OnNothing();
    afx_msg void OnSelCam(UINT id);
    afx_msg void OnUnselectSingle();
    afx_msg void OnUnselectMultiple();
    afx_msg void OnUpdateParentSelection();
    afx_msg void OnSelectAll();
    DECLARE_MESSAGE_MAP()

private:
    std::vector<int32_t> m_WindowKinds;

public:
    // Mouse buttons handed to the track windows, and the clip-marker drag (TrackInputView.cpp).
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnClipMarkerStartMove();
    afx_msg void OnMarkerDragUpdate();
    afx_msg void OnMarkerEndMove();
    // The track windows holding a client point, in order.
    std::vector<CTimelineBaseTrack*> TrackWindowsAt(POINT client);
    // The windows not pressed drop their level-point selections.
    void ClearLevelSelectionsBut(const std::vector<CTimelineBaseTrack*>& pressed);
    void ReleaseDragCapture();
    // A Shift-click range: the clips of the clicked track windows within it.
    void SelectRangeOnTracks(int64_t from, int64_t to, const std::vector<CTimelineBaseTrack*>& windows);
    // Delete, cut, ripple delete, slice, remove audio or video and gap delete (TimelineViewDelete.cpp).
    // Deletes from the timeline every clip with the id of a listed clip.
    int RemoveComponents(CComponentList* clips);
    // Deletes the current clip's link group and closes its span, on all
    // tracks or on the clip's track alone.
    void RippleDelete(int singleTrack);
    // Closes the gap of the drag context, on all tracks or on its track alone.
    void GapDelete(int singleTrack);
    // Selects the clips a gap close moved, or says that they would collide.
    void ShowGapOutcome(int outcome, CComponentList* moved);
    // Drops the sound (COMPONENT_AUDIO) or the picture of the selected clips that carry both.
    void RemoveAudioOrVideo(int removedType);
    afx_msg void OnDelete();
    afx_msg void OnCut();
    afx_msg void OnRippleDelete();
    afx_msg void OnRippleDeleteSingleTrack();
    afx_msg void OnDeleteGap();
    afx_msg void OnDeleteGapSingleTrack();
    afx_msg void OnSlice();
    afx_msg void OnRemoveAudio();
    afx_msg void OnRemoveVideo();
    afx_msg void OnClipInfo();
    afx_msg void OnTimer(UINT_PTR id);
    // Starts play of fromMs..toMs after delayMs, from a timer.
    void PlayAfter(DWORD delayMs, double fromMs, double toMs, int endMode);
    void PlayToNextMarkFromPause();
    static constexpr UINT_PTR kPendingPlayTimer = 0x5601;
    static constexpr UINT_PTR kPlayToMarkTimer = 0x5602;
    struct PendingPlay {
        bool pending = false;
        double fromMs = 0;
        double toMs = 0;
        int endMode = 0;
    };
    PendingPlay m_PendingPlay;

    // Clip attributes, fades, speed and the razor and variable-speed tools
    // (TimelineViewAttributes.cpp, TimelineViewFades.cpp, TimelineViewSpeed.cpp).
    afx_msg void OnReverse();
    afx_msg void OnClipScale();
    afx_msg void OnEnableDisableClip();
    afx_msg void OnAudioPanning();
    afx_msg void OnVolumeClipGain();
    afx_msg void OnLinkLevelHandles();
    afx_msg void OnLink();
    afx_msg void OnUnlink();
    afx_msg void OnUnsync();
    afx_msg void OnResync();
    afx_msg void OnSplitAudioChannels();
    afx_msg void OnSetReferenceTc();
    afx_msg void OnClearReferenceTc();
    afx_msg void OnAudioFadeDialog();
    afx_msg void OnAudioFadeInOnly();
    afx_msg void OnAudioFadeOutOnly();
    afx_msg void OnVideoFadeDialog();
    afx_msg void OnVideoFadeDefaults();
    afx_msg void OnVideoFadeInOnly();
    afx_msg void OnVideoFadeOutOnly();
    afx_msg void OnAudioAutoFade();
    afx_msg void OnClipSpeed();
    afx_msg void OnRazor();
    afx_msg void OnVariableSpeed();
    afx_msg void OnUpdateCurrentClipCommand(CCmdUI* ui);
    afx_msg void OnUpdateAudioPanning(CCmdUI* ui);
    afx_msg void OnUpdateResync(CCmdUI* ui);
    afx_msg void OnUpdateVariableSpeed(CCmdUI* ui);
    // Fades the selected sound clips or pictures, with the dialog (`ask`)
    // or its remembered lengths; `sides` a FADE_* side.
    void FadeSelected(bool video, int sides, bool ask);
    void SetClipGroup(bool link);
    void SetReferenceTime(int64_t ms);
    // The razor's cut at the play position (Enter in the razor state).
    void CutAtPlayPosition();
    // Ends the razor (and its clip preview) and the variable-speed mode.
    void EndToolStates();
    // The selection's ids and the current clip; false when the command has
    // nothing to act on (`needCurrent`: no current clip) or no project.
    bool TakeClipCommandTargets(CComponent* current, std::vector<int64_t>* ids, bool needCurrent);
    // The timeline shown again with the command's clips selected.
    void FinishClipCommand(const std::vector<int64_t>& ids);

    // Clips to and from the repository (TimelineViewRepository.cpp).
    afx_msg void OnCopyToRepository();
    afx_msg void OnRepositoryStartMoveBegin();
    afx_msg void OnPasteFromRepository();
    afx_msg void OnCopyFromRepository();
    // 0 when every clip was placed, 2 when sound fell outside the audio
    // tracks, 3 when the clips fit no track, else the number of clips
    // dropped for colliding.
    int PasteFromRepository(BOOL retry);
    void CommitReplaceMove();
    int AdaptClipsWithSpeedDialog(CComponentList* clips, BOOL chain);
    int AdaptClipsWithSpeedDefaults(CComponentList* clips, BOOL chain);
    // Lengthens the timeline to `endMs` when it is shorter; answers whether it did.
    bool ExtendTimelineTo(double endMs);
    void ShowLongerTimeline();

    // Navigation, the highlighted range and the support commands
    // (TimelineViewNav.cpp, TimelineViewHighlight.cpp, TimelineViewSupport.cpp).
public:
    void OnStartHighLightSet();
    // The answer of the timecode dialog: the kernel goes to the typed
    // timecode, read under the timeline's start offset.
    void GotoTimecodeText(const char* text);
    BOOL OnScrollBy(CSize sizeScroll, BOOL doScroll = TRUE) override;
    afx_msg void OnGoToEnd();
    afx_msg void OnGoToStart();
    afx_msg void OnUpdateSelectionCommand(CCmdUI* ui);
    afx_msg void OnUpdateMatchFrame(CCmdUI* ui);
    afx_msg void OnFrameNext();
    afx_msg void OnFramePrev();
    afx_msg void OnClipVolumeChanged();
    afx_msg void OnUpdateStartMove();
    afx_msg void OnInitialCursorPos();
    afx_msg void OnMulticamReloadProject();
    afx_msg void OnGotoTimecode();
    afx_msg void OnGotoClockTime();
    afx_msg void OnPagePrev();
    afx_msg void OnPageNext();
    afx_msg void OnGotoNextMark();
    afx_msg void OnGotoPrevMark();
    afx_msg void OnPlayToNextMark();
    afx_msg void OnPrevSegment();
    afx_msg void OnNextSegment();
    afx_msg void OnGotoMarkIn();
    afx_msg void OnGotoMarkOut();
    afx_msg void OnGotoNextLevelPoint();
    afx_msg void OnGotoPrevLevelPoint();
    afx_msg void OnUpdateRelativeTc();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();

private:
    void StepOneFrame(BOOL forward);
    void PageBy(int direction);
    void GotoMarker(BOOL next);
    void GotoSegment(BOOL next);
    void GotoMark(double ms);
    void GotoLevelPoint(BOOL next);

    // The level points of the clips: drags, added and removed points, the
    // envelope of the linked sound and the value commands (TimelineViewLevels.cpp).
public:
    afx_msg void OnLevelStartMove();
    afx_msg void OnLevelDragUpdate();
    afx_msg void OnLevelEndMove();
    afx_msg void OnUpdateLinkedLevels();
    afx_msg void OnStartAddPoint();
    afx_msg void OnStartRemovePoint();
    afx_msg void OnLevelPointChanged();
    afx_msg void OnSelectAllValues();
    afx_msg void OnSetHandlesToMin();
    afx_msg void OnSetHandlesToDefault();
    afx_msg void OnClearAllLevels();
    afx_msg void OnInvertValues();
    afx_msg void OnDeleteSelectedValues();
    afx_msg void OnValueUp();
    afx_msg void OnValueDown();
    afx_msg void OnSetDmxValues();
    afx_msg void OnSetDmxChannel();
    // The moves and the release of a level drag go to the item that owns it;
    // false when no level drag is under way.
    bool RouteLevelDrag(UINT message, UINT flags, POINT point);
    CComponentBase* LevelDragItem();
    // Copies of the selected audio clips linked with the dragged one, given
    // its envelope refitted to their length; answers how many.
    int CopyEnvelopeToPartners(CComponentList* partners);
    // Ends the run of a held Up or Down key: the kernel hears of it.
    void FinishValueRun();

    // The key of the run of value steps under way (0 for none), and the
    // window whose timer watches for the key's release.
    UINT m_ValueRunKey = 0;
    CWnd* m_ValueRunWatch = nullptr;

private:
    // The undo entry of the level edit under way: the project's timeline as
    // it was before, pushed once the edit changes something.
    void TakeLevelUndo(const char* label);
    void PushLevelUndo();
    void ShowLevelChange(BOOL tellKernel);
    // A command on the selected points of the selected clips, written back
    // for the clips it changed; without a label no undo entry is made.
    int EditSelectedLevels(int command, const char* label, float value, BOOL tellKernel);
    void RunLevelCommand(int command, const char* label, float value);
    void StepSelectedValues(UINT key, int command);
    CTimeline m_LevelUndo;
    const char* m_LevelUndoLabel = nullptr;

    // The external multicam tool and the alignment by timecode, offline clips
    // and the external application, the media caches and the export commands
    // (TimelineViewExternal.cpp).
public:
    // Hands the selection to the external tool, waits for it in a modal box
    // and imports a result that counts; answers the tool's exit code (-1
    // when none counts).
    int RunExternalMulticamTool(CComponentList* selection);
    // The restore run with the restore dialog; IDOK, the dialog's Cancel, or -1.
    int RestoreVirtualClips(CComponentList* candidates, CComponentList* restored);
    int ExportTimeline(const char* format);
    afx_msg void OnRunExternalMulticam();
    afx_msg void OnAlignClipsByTimecode();
    afx_msg void OnRestoreSelected();
    afx_msg void OnRestoreAll();
    afx_msg void OnOpenWithExternalApp();
    afx_msg void OnUpdateCurrentStatus();
    afx_msg void OnRefreshThumbnails();
    afx_msg void OnRefreshWaveforms();
    afx_msg void OnExportFormat(UINT id);
    afx_msg void OnUpdateExportFormat(CCmdUI* ui);
    afx_msg void OnExportMovieRangeToAirvane();

private:
    void RestoreClips(BOOL selectedOnly);
    void RefreshMediaCaches(int32_t type);
    // Clip markers and the markers of the ruler (TimelineViewMarkers.cpp,
    // TimelineViewRulerMarkers.cpp), effects and effect files
    // (TimelineViewEffects.cpp), track heights (TimelineViewTrackHeights.cpp),
    // the clip file commands (TimelineViewClipFiles.cpp) and the clip move
    // tools (TimelineViewArrange.cpp).
public:
    afx_msg void OnSetClipMarker();
    afx_msg void OnAddClipMarker();
    afx_msg void OnRemoveClipMarkerAtCursor();
    afx_msg void OnRemoveSelectedClipMarkers();
    afx_msg void OnRemoveAllClipMarkers();
    afx_msg void OnImportClipMarkers();
    afx_msg void OnExportMarkers();
    afx_msg void OnAddSceneMarkers();
    afx_msg void OnSplitOnMarkPoints();
    afx_msg void OnCopyMarkersToRuler();
    afx_msg void OnSetRuleMarker();
    afx_msg void OnAddRulerMarker();
    afx_msg void OnRemoveRulerMarker();
    afx_msg void OnRemoveAllRulerMarkers();
    afx_msg void OnRemoveSelectedRulerMarkers();
    afx_msg void OnExportEfx();
    afx_msg void OnImportEfx();
    afx_msg void OnSaveMacroEffects();
    afx_msg void OnLoadMacroEffects();
    afx_msg void OnAppendMacroEffects();
    afx_msg void OnNoEffects();
    afx_msg void OnPasteTransition();
    afx_msg void OnPasteVideoEffects();
    afx_msg void OnAppendVideoEffects();
    afx_msg void OnCopyVideoEffects();
    afx_msg void OnCopyTransition();
    afx_msg void OnCopyEffectsOnly();
    afx_msg void OnUpdateEffectCommand(CCmdUI* ui);
    afx_msg void OnExpandAll();
    afx_msg void OnResetTrackHeights();
    afx_msg void OnCollapseAudio();
    afx_msg void OnCollapseVideo();
    afx_msg void OnCollapseAll();
    afx_msg void OnStartResizeTrack();
    afx_msg void OnMoveResizeTrack();
    afx_msg void OnEndResizeTrack();
    afx_msg void OnExportDmx();
    afx_msg void OnFindTarget();
    afx_msg void OnExportHotKeys();
    afx_msg void OnMoveClipsWithHandles();
    afx_msg void OnApplyTransitionsMovingClips();
    afx_msg void OnSwapClipsV1V2();
    afx_msg void OnMarkRangeToSelection();
    afx_msg void OnCopy();
    afx_msg void OnPaste();
    // Replaces the target's effects by copies of `effects` refitted to its
    // timing; the source may be the target itself.
    void ApplyEffectsToClip(const CEffectList* effects, CComponent* target);
    int m_SceneDetectRunning = 0;

private:
    void RunClipMarkerCommand(int command, const char* label);
    void RunRulerMarkerCommand(int command);
    bool ReplaceClipMarkers(int64_t id, const CMarkerPointList& markers, const char* label);
    int WindowOfTrack(int track);
    void ArrangeSelected(int tool, int transitionMs);
    void ApplyHeightPreset(int preset);
    void StoreTrackHeights(const CTimeline& before, int relayoutFrom);
    // Gives the selected picture clips the effects of `source` (appended
    // with `append`), with one undo entry.
    void PasteEffectsFrom(const CComponent& source, bool append);
};

// The DMX clip whose level points the point keys step through; 0 for none.
extern int64_t g_DmxEditClipId;
// How far the time-of-day jump lands before the clock, in ms ("iGotoCurTimecodeDiff").
extern int g_GotoClockOffset;
