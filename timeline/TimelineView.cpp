/*
 * Shows a timeline as a stack of track windows and keeps the project, the view's own copy in
 * m_Timeline and the play kernel in step. ReloadTimeline pulls the project's timeline into the
 * copy, then rebuilds or refreshes the windows; StoreTimeline pushes the copy back and notifies
 * the kernel. Layout, scroll and zoom go down to the track windows, while notices go up to the
 * host as posted commands. m_TrackWindows and m_WindowTracks run in parallel under
 * m_TrackWindowsLock, which is taken before the timeline's own locks where both are needed.
 */
#include "timeline/TimelineView.h"

#include "kernel/AppPlayKernel.h"
#include "model/Project.h"
#include "res/ClipCommandIds.h"
#include "res/CommandIds.h"
#include "res/EditMovesIds.h"
#include "res/EditDeleteIds.h"
#include "res/ExternalToolsIds.h"
#include "res/LevelMenuIds.h"
#include "res/TimelineResource.h"
#include "timeline/EditState.h"
#include "timeline/TimelineTracks.h"
#include "timeline/ZoomScale.h"

#include <algorithm>
#include <cstdio>

// MFC uses the first entry of the map below that matches an id, so the order of overlapping
// entries matters. Ranges of a single id, such as 32784 to 32784, are there because a range
// handler receives the id as its argument and a plain ON_COMMAND handler does not; OnPassToHost
// and OnExportFormat both take it.
IMPLEMENT_DYNAMIC(CTimelineView, CCustomFormView)

BEGIN_MESSAGE_MAP(CTimelineView, CCustomFormView)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
    ON_WM_SETFOCUS()
    ON_WM_TIMER()
    ON_COMMAND(ID_TIMELINE_UPDATE_TIMELINE, OnUpdateTimeline)
    ON_COMMAND(ID_TIMELINE2_UPDATE_CURSOR, OnUpdateCursor)
    ON_COMMAND_RANGE(32784, 32784, OnPassToHost)
    ON_COMMAND_RANGE(32788, 32789, OnPassToHost)
    ON_COMMAND_RANGE(32791, 32791, OnPassToHost)
    ON_COMMAND_RANGE(32834, 32836, OnPassToHost)
    ON_COMMAND_RANGE(32856, 32857, OnPassToHost)
    ON_COMMAND_RANGE(33469, 33469, OnPassToHost)
    ON_COMMAND(ID_TIMELINE2_OPEN_PRINT_TO_TAPE, OnOpenPrintToTape)
    ON_COMMAND_RANGE(ID_MULTICAM_SEL_CAM1, ID_MULTICAM_SEL_CAM9, OnSelCam)
    ON_COMMAND(ID_TIMELINE2_UNSELECT_SINGLE, OnUnselectSingle)
    ON_COMMAND(ID_TIMELINE2_UNSELECT_MULTIPLE, OnUnselectMultiple)
    ON_COMMAND(ID_TIMELINE_UPDATE_PARENT_SELECTION, OnUpdateParentSelection)
    ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
    ON_COMMAND(42771, OnNothing)
    ON_COMMAND(42794, OnMoveClipNextFrame)
    ON_COMMAND(42796, OnNothing)
    ON_WM_MBUTTONDOWN()
    ON_WM_MBUTTONUP()
    ON_WM_RBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSEWHEEL()
    ON_WM_CAPTURECHANGED()
    ON_COMMAND(ID_TIMELINE_START_MULTI_SEL, OnStartMultiSel)
    ON_COMMAND(ID_TIMELINE_END_MULTI_SEL, OnEndMultiSel)
    ON_COMMAND(ID_TIMELINE_GROUP_MOVE_TOOL, OnGroupMoveTool)
    // Dragging a clip item of this view neither moves nor trims it.
    ON_COMMAND(ID_TIMELINE_START_SET_IN, OnNothing)
    ON_COMMAND(ID_TIMELINE_START_SET_OUT, OnNothing)
    ON_COMMAND(ID_TIMELINE_START_MOVE, OnNothing)
    ON_COMMAND(ID_TIMELINE_UPDATE_MULTI_SEL, OnNothing)
    ON_COMMAND(ID_TIMELINE_UPDATE_SCISSOR, OnNothing)
    ON_COMMAND(ID_TIMELINE_UPDATE_MOVE_GROUP, OnNothing)
    ON_COMMAND(ID_MARKER_REMOVEPOINT, OnNothing)
    // Mouse buttons handed to the track windows, and the clip-marker drag.
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_COMMAND(ID_MARKER_STARTMOVE, OnClipMarkerStartMove)
    ON_COMMAND(ID_MARKER_UPDATEMOVE, OnMarkerDragUpdate)
    ON_COMMAND(ID_MARKER_ENDMOVE, OnMarkerEndMove)
    ON_COMMAND(ID_LEVEL_STARTMOVE, OnLevelStartMove)
    ON_COMMAND(ID_LEVEL_UPDATEMOVE, OnLevelDragUpdate)
    ON_COMMAND(ID_LEVEL_ENDMOVE, OnLevelEndMove)
    ON_COMMAND(ID_LEVEL_UPDATE_LINK_TRK, OnUpdateLinkedLevels)
    ON_COMMAND(ID_LEVEL_STARTADDPOINT, OnStartAddPoint)
    ON_COMMAND(ID_LEVEL_STARTREMOVEPOINT, OnStartRemovePoint)
    ON_COMMAND(ID_LEVEL_ADDPOINT, OnLevelPointChanged)
    ON_COMMAND(ID_LEVEL_REMOVEPOINT, OnLevelPointChanged)
    ON_COMMAND(ID_LEVEL_SELECT_ALL_VALUES, OnSelectAllValues)
    ON_COMMAND(ID_LEVEL_SET_HANDLES_MIN, OnSetHandlesToMin)
    ON_COMMAND(ID_LEVEL_SET_HANDLES_DEFAULT, OnSetHandlesToDefault)
    ON_COMMAND(ID_LEVEL_CLEAR_ALL_HANDLES, OnClearAllLevels)
    ON_COMMAND(ID_DMX_DELETE_ALL_VALUES, OnClearAllLevels)
    ON_COMMAND(ID_LEVEL_INVERT_VALUES, OnInvertValues)
    ON_COMMAND(ID_LEVEL_DELETE_SELECTED_VALUES, OnDeleteSelectedValues)
    ON_COMMAND(ID_LEVEL_UP, OnValueUp)
    ON_COMMAND(ID_LEVEL_DOWN, OnValueDown)
    ON_COMMAND(ID_DMX_SET_VALUES, OnSetDmxValues)
    ON_COMMAND(ID_DMX_SET_CHANNEL, OnSetDmxChannel)
    // Clip moves and trims.
    ON_COMMAND(ID_TIMELINE_UPDATE_MOVE, OnUpdateMove)
    ON_COMMAND(ID_TIMELINE_END_MOVE, OnEndMove)
    ON_COMMAND(ID_TIMELINE_MOVE_CLIP_NEXT_FRAME, OnMoveClipNextFrame)
    ON_COMMAND(ID_TIMELINE_MOVE_CLIP_PREV_FRAME, OnMoveClipPrevFrame)
    ON_COMMAND(ID_TIMELINE_END_MOVE_GROUP, OnEndMoveGroup)
    ON_COMMAND(42795, OnMoveClipPrevFrame)
    ON_COMMAND(ID_TIMELINE_UPDATE_SET_IN, OnUpdateSetIn)
    ON_COMMAND(ID_TIMELINE_UPDATE_SET_OUT, OnUpdateSetOut)
    ON_COMMAND(ID_TIMELINE_END_SET_IN, OnEndSetIn)
    ON_COMMAND(ID_TIMELINE_END_SET_OUT, OnEndSetOut)
    ON_COMMAND(ID_TIMELINE_START_SET_VAR_IN, OnStartSetVarIn)
    ON_COMMAND(ID_TIMELINE_START_SET_VAR_OUT, OnStartSetVarOut)
    ON_COMMAND(ID_TIMELINE_UPDATE_SET_VAR_IN, OnUpdateSetVarIn)
    ON_COMMAND(ID_TIMELINE_UPDATE_SET_VAR_OUT, OnUpdateSetVarOut)
    ON_COMMAND(ID_TIMELINE_END_SET_VAR_IN, OnEndSetVarIn)
    ON_COMMAND(ID_TIMELINE_END_SET_VAR_OUT, OnEndSetVarOut)
    ON_COMMAND(ID_MATCH_FRAME, OnMatchFrame)
    ON_COMMAND_RANGE(ID_TRIMWIN_BUT1, ID_TRIMWIN_BUT4, OnTrimClipButton)   // 33596-33607: BUT4 is the last id
    ON_COMMAND(ID_TIMELINE_UPDATE_FROM_TRIM_CLIP, OnUpdateFromTrimClip)
    ON_COMMAND(ID_TIMELINE_TRIM_INON_PLAYHEAD, OnTrimInOnPlayhead)
    ON_COMMAND(ID_TIMELINE_TRIM_OUTON_PLAYHEAD, OnTrimOutOnPlayhead)
    ON_COMMAND(ID_EXTEND_LEFT, OnExtendLeft)
    ON_COMMAND(ID_EXTEND_RIGHT, OnExtendRight)
    ON_COMMAND(ID_TIMELINE_END_SCISSOR, OnEndScissor)
    ON_COMMAND(ID_MOVIE_OUTPUT, OnMovieOutputStub)
    // Delete, cut, ripple delete, slice, remove audio or video and gap delete.
    ON_COMMAND(ID_TIMELINE_DELETE, OnDelete)
    ON_COMMAND(ID_EDIT_CUT, OnCut)
    ON_COMMAND(ID_TIMELINE_RIPPLE_DELETE, OnRippleDelete)
    ON_COMMAND(ID_TIMELINE_RIPPLE_DELETE_SINGLE, OnRippleDeleteSingleTrack)
    ON_COMMAND(ID_TIMELINE_DELETE_GAP, OnDeleteGap)
    ON_COMMAND(ID_TIMELINE_DELETE_GAP_SINGLE, OnDeleteGapSingleTrack)
    ON_COMMAND(ID_TIMELINE_SLICE, OnSlice)
    ON_COMMAND(ID_TIMELINE_REMOVE_AUDIO, OnRemoveAudio)
    ON_COMMAND(ID_TIMELINE_REMOVE_VIDEO, OnRemoveVideo)
    // Clip attributes, fades, speed and the razor and variable-speed tools;
    // their states come before the selection's below, which they narrow.
    ON_COMMAND(ID_TIMELINE_REVERSE, OnReverse)
    ON_COMMAND(ID_TIMELINE_CLIP_SCALE, OnClipScale)
    ON_COMMAND(ID_TIMELINE_ENABLE_DISABLE_CLIP, OnEnableDisableClip)
    ON_COMMAND(ID_TIMELINE_AUDIO_PANNING, OnAudioPanning)
    ON_COMMAND(ID_TIMELINE_VOLUME_CLIP_GAIN, OnVolumeClipGain)
    ON_COMMAND(ID_TIMELINE_LINK_LEVEL_HANDLES, OnLinkLevelHandles)
    ON_COMMAND(ID_TIMELINE_STROBE, OnNothing)
    ON_COMMAND(ID_TIMELINE_LINK, OnLink)
    ON_COMMAND(ID_TIMELINE_UNLINK, OnUnlink)
    ON_COMMAND(ID_TIMELINE_UNSYNC, OnUnsync)
    ON_COMMAND(ID_TIMELINE_RESYNC, OnResync)
    ON_COMMAND(ID_TIMELINE_SPLIT_AUDIO_CHANNELS, OnSplitAudioChannels)
    ON_COMMAND(ID_TIMELINE_SET_REFERENCE_TC, OnSetReferenceTc)
    ON_COMMAND(ID_TIMELINE_CLEAR_REFERENCE_TC, OnClearReferenceTc)
    ON_COMMAND(ID_TIMELINE_AUDIO_FADE_DIALOG, OnAudioFadeDialog)
    ON_COMMAND(ID_TIMELINE_AUDIO_FADE_IN_ONLY, OnAudioFadeInOnly)
    ON_COMMAND(ID_TIMELINE_AUDIO_FADE_OUT_ONLY, OnAudioFadeOutOnly)
    ON_COMMAND(ID_TIMELINE_VIDEO_FADE_DIALOG, OnVideoFadeDialog)
    ON_COMMAND(ID_TIMELINE_VIDEO_FADE_DEFAULTS, OnVideoFadeDefaults)
    ON_COMMAND(ID_TIMELINE_VIDEO_FADE_IN_ONLY, OnVideoFadeInOnly)
    ON_COMMAND(ID_TIMELINE_VIDEO_FADE_OUT_ONLY, OnVideoFadeOutOnly)
    ON_COMMAND(ID_TIMELINE_AUDIO_AUTO_FADE, OnAudioAutoFade)
    ON_COMMAND(ID_TIMELINE_CLIP_SPEED, OnClipSpeed)
    ON_COMMAND(ID_TIMELINE_SPEED_CHANGE, OnClipSpeed)
    ON_COMMAND(ID_TIMELINE_RAZOR, OnRazor)
    ON_COMMAND(ID_TIMELINE_VARIABLE_SPEED, OnVariableSpeed)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_VARIABLE_SPEED, OnUpdateVariableSpeed)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_RESYNC, OnUpdateResync)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_AUDIO_PANNING, OnUpdateAudioPanning)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_CLIP_SCALE, OnUpdateCurrentClipCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_ENABLE_DISABLE_CLIP, OnUpdateCurrentClipCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_VOLUME_CLIP_GAIN, OnUpdateCurrentClipCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_LINK_LEVEL_HANDLES, OnUpdateCurrentClipCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_RAZOR, OnUpdateCurrentClipCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_REVERSE, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_SPLIT_AUDIO_CHANNELS, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_CLIP_SPEED, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_AUDIO_FADE_DIALOG, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_VIDEO_FADE_DIALOG, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_AUDIO_FADE_IN_ONLY, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_AUDIO_FADE_OUT_ONLY, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_VIDEO_FADE_IN_ONLY, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_VIDEO_FADE_OUT_ONLY, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_TIMELINE_AUDIO_AUTO_FADE, OnUpdateSelectionCommand)
    ON_COMMAND(ID_CLIP_INFO, OnClipInfo)
    // Navigation, the highlighted range and the support commands.
    ON_UPDATE_COMMAND_UI_RANGE(42794, 42796, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32812, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32813, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32938, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32811, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32908, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32905, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32906, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI_RANGE(32910, 32913, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(42769, OnUpdateSelectionCommand)
    ON_UPDATE_COMMAND_UI(32918, OnUpdateMatchFrame)
    ON_COMMAND(ID_FRAME_NEXT, OnFrameNext)
    ON_COMMAND(ID_FRAME_PREV, OnFramePrev)
    ON_COMMAND(ID_TIMELINE2_GO_TO_END, OnGoToEnd)
    ON_COMMAND(ID_GO_TO_START, OnGoToStart)
    ON_COMMAND(ID_TIMELINE2_CLIP_VOLUME_CHANGED, OnClipVolumeChanged)
    ON_COMMAND(ID_TIMELINE_UPDATE_START_MOVE, OnUpdateStartMove)
    ON_COMMAND(ID_PLAYER_INITIAL_CURSOR_POS, OnInitialCursorPos)
    ON_COMMAND(ID_MULTICAM_MULTICAM_RELOAD_PRJ, OnMulticamReloadProject)
    ON_COMMAND(ID_TIMELINE2_GOTO_SELECTED_TIMECODE, OnGotoTimecode)
    ON_COMMAND(33693, OnGotoClockTime)
    ON_COMMAND(ID_TIMELINE2_GO_PAGE_PREV, OnPagePrev)
    ON_COMMAND(33066, OnPageNext)
    ON_COMMAND(ID_MARKER_GOTONEXT, OnGotoNextMark)
    ON_COMMAND(ID_MARKER_GOTOPREV, OnGotoPrevMark)
    ON_COMMAND(ID_TIMELINE_PLAY_TO_NEXT_MARK, OnPlayToNextMark)
    ON_COMMAND(ID_PREV_SEGMENT, OnPrevSegment)
    ON_COMMAND(ID_NEXT_SEGMENT, OnNextSegment)
    ON_COMMAND(1073, OnGotoMarkIn)
    ON_COMMAND(1074, OnGotoMarkOut)
    ON_COMMAND(ID_DMX_GO_NEXT_POINT, OnGotoNextLevelPoint)
    ON_COMMAND(ID_DMX_GO_PREV_POINT, OnGotoPrevLevelPoint)
    ON_COMMAND(ID_TIMELINE2_UPDATE_RELATIVE_TC, OnUpdateRelativeTc)
    ON_COMMAND(ID_ZOOM_IN, OnZoomIn)
    ON_COMMAND(ID_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(ID_TIMELINE2_START_HIGH_LIGHT_SET, OnStartHighLightSet)
    ON_COMMAND(ID_TIMELINE2_UPDATE_HIGH_LIGHT_SET, OnUpdateHighLightSet)
    ON_COMMAND(ID_TIMELINE2_END_HIGH_LIGHT_SET, OnEndHighLightSet)
    ON_COMMAND(ID_TIMELINE2_CLEAR_HIGH_LIGHT_SET, OnClearHighLightSet)
    // The external multicam tool, offline clips, the external application and the exports.
    ON_COMMAND(ID_EXTERNAL_MULTICAM, OnRunExternalMulticam)
    ON_COMMAND(ID_ALIGN_CLIPS_BY_TIMECODE, OnAlignClipsByTimecode)
    ON_COMMAND(ID_RESTORE_SELECTED, OnRestoreSelected)
    ON_COMMAND(ID_RESTORE_ALL, OnRestoreAll)
    ON_COMMAND(ID_OPEN_WITH_EXTERNAL_APP, OnOpenWithExternalApp)
    ON_COMMAND(ID_UPDATE_CURRENT_STATUS, OnUpdateCurrentStatus)
    ON_COMMAND(ID_REFRESH_THUMBNAILS, OnRefreshThumbnails)
    ON_COMMAND(ID_REFRESH_WAVEFORMS, OnRefreshWaveforms)
    ON_COMMAND(ID_EXPORT_MOVIE_RANGE_AIRVANE, OnExportMovieRangeToAirvane)
    ON_COMMAND_RANGE(ID_EXPORT_AVI_UNCOMPRESSED, ID_EXPORT_AVI_UNCOMPRESSED, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_BMP_SEQUENCE, ID_EXPORT_BMP_SEQUENCE, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_DPS_DVA, ID_EXPORT_DPS_DVA, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_AVI_DV, ID_EXPORT_AVI_DV, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_FLV, ID_EXPORT_FLV, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_M2TS, ID_EXPORT_M2TS, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_MP3, ID_EXPORT_MP3, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_MP4, ID_EXPORT_MP4, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_MPG, ID_EXPORT_MPG, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_QUICKTIME, ID_EXPORT_QUICKTIME, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_TGA_SEQUENCE, ID_EXPORT_TGA_SEQUENCE, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_WAV, ID_EXPORT_WAV, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_WMV, ID_EXPORT_WMV, OnExportFormat)
    ON_COMMAND_RANGE(ID_EXPORT_MXF_XDCAM, ID_EXPORT_MXF_XDCAM, OnExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_AVI_UNCOMPRESSED, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_BMP_SEQUENCE, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_DPS_DVA, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_AVI_DV, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_FLV, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_M2TS, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_MP3, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_MP4, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_MPG, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_QUICKTIME, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_TGA_SEQUENCE, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_WAV, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_WMV, OnUpdateExportFormat)
    ON_UPDATE_COMMAND_UI(ID_EXPORT_MXF_XDCAM, OnUpdateExportFormat)
    // Clip and ruler markers, effects and effect files.
    ON_COMMAND(ID_TIMELINE2_SET_CLIP_MARKER, OnSetClipMarker)
    ON_COMMAND(33248, OnAddClipMarker)
    ON_COMMAND(33249, OnRemoveClipMarkerAtCursor)
    ON_COMMAND(33261, OnRemoveSelectedClipMarkers)
    ON_COMMAND(33247, OnRemoveAllClipMarkers)
    ON_COMMAND(33272, OnImportClipMarkers)
    ON_COMMAND(33270, OnExportMarkers)
    ON_COMMAND(33491, OnAddSceneMarkers)
    ON_COMMAND(33484, OnSplitOnMarkPoints)
    ON_COMMAND(33482, OnCopyMarkersToRuler)
    ON_COMMAND(ID_TIMELINE2_SET_RULE_MARKER, OnSetRuleMarker)
    ON_COMMAND(33251, OnAddRulerMarker)
    ON_COMMAND(33254, OnRemoveRulerMarker)
    ON_COMMAND(33255, OnRemoveAllRulerMarkers)
    ON_COMMAND(33263, OnRemoveSelectedRulerMarkers)
    ON_COMMAND(33004, OnExportEfx)
    ON_COMMAND(33005, OnImportEfx)
    ON_COMMAND(33439, OnSaveMacroEffects)
    ON_COMMAND(33437, OnLoadMacroEffects)
    ON_COMMAND(33441, OnAppendMacroEffects)
    ON_COMMAND(33103, OnNoEffects)
    ON_COMMAND(33465, OnPasteTransition)
    ON_COMMAND(33100, OnPasteVideoEffects)
    ON_COMMAND(33101, OnAppendVideoEffects)
    ON_COMMAND(33099, OnCopyVideoEffects)
    ON_COMMAND(33464, OnCopyTransition)
    ON_COMMAND(33617, OnCopyEffectsOnly)
    ON_UPDATE_COMMAND_UI(33103, OnUpdateEffectCommand)
    ON_COMMAND(32830, OnExpandAll)
    ON_COMMAND(32831, OnResetTrackHeights)
    ON_COMMAND(32827, OnCollapseAudio)
    ON_COMMAND(32828, OnCollapseVideo)
    ON_COMMAND(32829, OnCollapseAll)
    ON_COMMAND(ID_TIMELINE_START_RESIZE_TRACK, OnStartResizeTrack)
    ON_COMMAND(ID_TIMELINE_MOVE_RESIZE_TRACK, OnMoveResizeTrack)
    ON_COMMAND(ID_TIMELINE_END_RESIZE_TRACK, OnEndResizeTrack)
    ON_COMMAND(32964, OnExportDmx)
    ON_COMMAND(ID_FIND_TARGET, OnFindTarget)
    ON_COMMAND(ID_APPLICATION_EXPORT_VIRT_KEY, OnExportHotKeys)
    ON_COMMAND(33594, OnMoveClipsWithHandles)
    ON_COMMAND(33585, OnApplyTransitionsMovingClips)
    ON_COMMAND(33588, OnSwapClipsV1V2)
    ON_COMMAND(33653, OnMarkRangeToSelection)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_COMMAND(ID_EDIT_PASTE, OnPaste)
    ON_COMMAND(ID_TIMELINE2_COPY_TO_REPOSITORY, OnCopyToRepository)
    ON_COMMAND(ID_TIMELINE2_REPOSITORY_START_MOVE_BEGIN, OnRepositoryStartMoveBegin)
    ON_COMMAND(ID_TIMELINE_PASTEFROMREP, OnPasteFromRepository)
    ON_COMMAND(ID_REPOSITORY_COPY_FROM_REPOSITORY, OnCopyFromRepository)
END_MESSAGE_MAP()

CTimelineView::CTimelineView(const CTimeline* source) : CCustomFormView(IDD_TIMELINE_VIEW)
{
    // The view works on its own copy, so later changes to the source do not show here until a
    // reload. A null source leaves the default timeline in place, and ReloadTimeline fills it from
    // the project.
    if (source)
        m_Timeline = *source;
}

CTimelineView::~CTimelineView() { DeleteTrackWindows(); }

// Null until the window exists. Together with the m_hWnd tests elsewhere this lets the timeline
// logic run without a created window.
CWnd* CTimelineView::Host() { return m_hWnd ? GetParent() : nullptr; }

// The command is posted, not sent: the host handles it from its message queue after the current
// handler has returned, so callers may still be changing state or holding a lock. Without a host
// the notice is dropped.
void CTimelineView::PostToHost(UINT id)
{
    if (CWnd* host = Host())
        host->PostMessage(WM_COMMAND, id, 0);
}

void CTimelineView::PostTimelineListChanged() { PostToHost(ID_TIMELINE_UPDATE_TIMELINE_LIST); }

void CTimelineView::OnInitialUpdate()
{
    // The frame's initial update reaches every descendant; the dialog has
    // already run this one.
    if (m_Initialized)
        return;
    // Set before the work starts, so an initial update that arrives while this one is still
    // running returns at once.
    m_Initialized = 1;
    CCustomFormView::OnInitialUpdate();
    RemoveInvalidComponents();
    ReloadTimeline(TRUE);
    // Once the items exist: the offline marks are shown, not stored.
    CheckOfflineMedia();
    // The kernel is told about the timeline before it is asked to locate the cursor in it. The
    // cursor is the one ReloadTimeline has just fetched from the project, so this block has to
    // stay behind that call.
    if (g_pPlayKernel) {
        g_pPlayKernel->TimelineChanged();
        g_pPlayKernel->LocateFrame(m_Timeline.cursor);
    }
    PostToHost(ID_TIMELINE2_ZOOM_CHANGE);
}

// The repeatable part of OnInitialUpdate: it has no guard, so it can run whenever the whole view
// has to start again from the project's timeline. Removing invalid components and checking for
// offline media are not repeated.
void CTimelineView::Reinitialize()
{
    ReloadTimeline(TRUE);
    if (g_pPlayKernel) {
        g_pPlayKernel->TimelineChanged();
        g_pPlayKernel->LocateFrame(m_Timeline.cursor);
    }
    PostToHost(ID_TIMELINE2_ZOOM_CHANGE);
}

// Lists the kind of each track in the copy, in track order, including kinds that get no window.
// CreateTrackWindows fills m_WindowKinds by the same rule; if one of the two skipped a kind the
// other keeps, ReloadTimeline would find a difference every time and rebuild all windows on each
// call.
std::vector<int32_t> CTimelineView::WindowedTrackKinds()
{
    std::vector<int32_t> kinds;
    CLightLockHolder outer(m_Timeline.m_Lock);
    CLightLockHolder tracks(m_Timeline.m_Tracks.m_OuterLock);
    for (int32_t i = 0; i < m_Timeline.m_Tracks.GetCount(); ++i)
        if (const CTrack* track = m_Timeline.m_Tracks.GetAt(i))
            kinds.push_back(track->type);
    return kinds;
}

// Returns -1 without a project. With redraw FALSE only the copy is refreshed and the windows stay
// as they are, so the caller must follow up before relying on them. With redraw TRUE the windows
// are rebuilt if there are none or if the list of track kinds has changed; otherwise they are kept
// and given their tracks again.
int CTimelineView::ReloadTimeline(BOOL redraw)
{
    if (!g_pProject)
        return -1;
    g_pProject->GetTimeline(&m_Timeline);
    if (!redraw)
        return 0;
    bool recreate;
    {
        // The lock covers only this look at the list. It is released before the calls below, which
        // take it themselves.
        CLightLockHolder hold(m_TrackWindowsLock);
        recreate = m_TrackWindows.empty();
    }
    // An undo or an import may have changed the tracks: windows made for the
    // old list would show the wrong tracks.
    if (!recreate && WindowedTrackKinds() != m_WindowKinds)
        recreate = true;
    if (recreate) {
        CreateTrackWindows();
    } else {
        // Same kinds in the same order: each window keeps its place and receives the track now at
        // its index. Heights may differ after the reload, so the layout has to follow the update.
        UpdateTrackWindows();
        LayoutTracks();
    }
    const int scroll = m_ScrollX;
    // SetScrollX returns early when the value is unchanged. The -1 makes the stored offset differ,
    // so the old offset really is passed to all windows again, including those just refreshed.
    m_ScrollX = -1;
    SetScrollX(scroll);
    // This reads the project's timeline into the copy a second time, so the copy must not be
    // changed between the first read and this line.
    ApplyZoom();
    if (m_hWnd) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    return 0;
}

// Builds one window for each track whose kind has a window class, from top to bottom. Each window
// goes through the same steps: label, track, height, position, items, options and scroll offset.
// Window pointers obtained earlier are invalid afterwards, because the old windows are deleted
// first. The result is always 0.
int CTimelineView::CreateTrackWindows()
{
    const CPoint scroll = m_hWnd ? GetScrollPosition() : CPoint(0, 0);
    // Done before the lock below is taken, as DeleteTrackWindows takes the same lock itself.
    DeleteTrackWindows();
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    const int width = client.right - client.left;
    int y = 0;
    int counts[5] = {};
    {
        // The order is windows, timeline, track list, the same as in UpdateTrackWindows. Code that
        // takes these locks in another order can deadlock with this block.
        CLightLockHolder windows(m_TrackWindowsLock);
        CLightLockHolder outer(m_Timeline.m_Lock);
        CLightLockHolder trackList(m_Timeline.m_Tracks.m_OuterLock);
        m_Timeline.ResetTrackRanges();
        m_FirstAudioTrack = 0;
        m_WindowKinds.clear();
        const int32_t trackCount = m_Timeline.m_Tracks.GetCount();
        for (int32_t i = 0; i < trackCount; ++i) {
            const CTrack* track = m_Timeline.m_Tracks.GetAt(i);
            if (!track)
                continue;
            // Recorded before a window is attempted, so tracks without a window count in the later
            // comparison with WindowedTrackKinds.
            m_WindowKinds.push_back(track->type);
            CTimelineBaseTrack* window = CreateTrackWindow(track->type, this);
            if (!window)
                continue;
            char label[16];
            // Numbers run per kind, not per position: video, video, audio and DMX tracks become
            // V1, V2, A1 and D001. The array has five slots and is indexed by the track kind, so a
            // new kind with a window must have a value below 5 or the array must grow. Kinds
            // without a window never get this far.
            const int n = ++counts[track->type];
            switch (track->type) {
            case TRACK_VIDEO: std::snprintf(label, sizeof label, "V%d", n); break;
            case TRACK_AUDIO:
                std::snprintf(label, sizeof label, "A%d", n);
                if (m_FirstAudioTrack == 0)
                    m_FirstAudioTrack = i;
                break;
            case TRACK_EFFECT: std::snprintf(label, sizeof label, "E%d", n); break;
            default: std::snprintf(label, sizeof label, "D%03d", n); break;
            }
            window->m_Label = label;
            m_TrackWindows.push_back(window);
            // Links window to track. If the second of three tracks has no window, m_TrackWindows
            // has two entries and m_WindowTracks holds 0 and 2. Both lists must grow in the same
            // pass, or a window would later be given the wrong track.
            m_WindowTracks.push_back(i);
            window->SetTrack(track, FALSE);
            // Asked only after SetTrack, when the window knows the track it stands for.
            const int h = window->GetHeight();
            window->Show();
            window->SetItemOptions(m_ViewFlags);
            // y counts in content coordinates and the scroll position is taken off for the screen.
            // The window is one pixel taller than the step to the next: with heights 40 and 30 and
            // no scrolling, the tops are 0 and 40 and the first window covers rows 0 to 40,
            // sharing row 40 with the second.
            window->SetRect(0, y - scroll.y, width, h + 1, 0);
            window->RebuildItems();
            // Given again because RebuildItems has run since the first call.
            window->SetItemOptions(m_ViewFlags);
            window->SetScrollX(m_ScrollX);
            y += h;
        }
        m_AudioTrackCount = counts[TRACK_AUDIO];
        // One entry per track of the timeline, including tracks without a window, so it is indexed
        // by track and not by window. A rebuild resets every entry, whereas UpdateTrackWindows
        // keeps those that still fit.
        m_TrackClipInfo.assign(static_cast<size_t>(trackCount), CTrackClipInfo{});
    }
    // The bottom is the sum of the heights plus 3 pixels, not shifted by the scroll position:
    // heights 40 and 30 give 73. The same height goes to SetScrollSizes.
    m_LayoutRect = RECT{m_TrackWindows.empty() ? 0 : m_TrackWindows.front()->GetClipAreaLeft(), 0, client.right, y + 3};
    if (m_hWnd)
        SetScrollSizes(MM_TEXT, CSize(width, y + 3));
    ++m_HeaderState;
    return 0;
}

// Gives the existing windows the tracks of the refreshed copy. This is valid only while the kinds
// and their order are unchanged, which ReloadTimeline checks first, because m_WindowTracks still
// holds the indexes of the last rebuild.
int CTimelineView::UpdateTrackWindows()
{
    CLightLockHolder windows(m_TrackWindowsLock);
    CLightLockHolder outer(m_Timeline.m_Lock);
    CLightLockHolder trackList(m_Timeline.m_Tracks.m_OuterLock);
    m_Timeline.ResetTrackRanges();
    for (size_t w = 0; w < m_TrackWindows.size(); ++w)
        if (const CTrack* track = m_Timeline.m_Tracks.GetAt(m_WindowTracks[w]))
            m_TrackWindows[w]->SetTrack(track, TRUE);
    // Unlike the assign in CreateTrackWindows, resize keeps the entries of tracks that are still
    // there and adds empty ones only for a longer list.
    m_TrackClipInfo.resize(static_cast<size_t>(m_Timeline.m_Tracks.GetCount()), CTrackClipInfo{});
    return 0;
}

// Frees the windows this view owns and clears both parallel lists under one lock, so other holders
// of the lock see either the full set or none. m_WindowKinds is left alone: an empty window list
// is enough to make ReloadTimeline rebuild, and CreateTrackWindows refills it.
void CTimelineView::DeleteTrackWindows()
{
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        delete window;
    m_TrackWindows.clear();
    m_WindowTracks.clear();
}

// The counterpart of ReloadTimeline: edits made to m_Timeline last only once they have gone
// through here, since the next reload or ApplyZoom reads the project's timeline into the copy
// again. The project is written before the kernel is notified, so the kernel finds the new state.
// Without a project it returns -1 and the kernel is not notified.
int CTimelineView::StoreTimeline()
{
    if (!g_pProject)
        return -1;
    g_pProject->SetTimeline(&m_Timeline);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    return 0;
}

// Offers the whole list to every track window; nothing here sorts the clips by track. A null or
// empty list is not an error and returns 0.
int CTimelineView::UpdateTrackComponents(CComponentList* clips)
{
    if (!clips)
        return 0;
    {
        // The list's lock is released before the windows' lock is taken, so this method itself
        // never holds the two together and sets no order between them.
        CLightLockHolder outer(clips->m_OuterLock);
        if (clips->GetCount() == 0)
            return 0;
    }
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        window->UpdateComponents(clips);
    return 0;
}

void CTimelineView::InvalidateAllItems()
{
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        window->InvalidateItems();
}

int CTimelineView::GetTrackWindowCount()
{
    CLightLockHolder hold(m_TrackWindowsLock);
    return static_cast<int>(m_TrackWindows.size());
}

// Translates a position among the windows into an index in the timeline's track list; the two
// differ as soon as a track without a window comes earlier. Returns -1 for a position out of
// range.
int CTimelineView::GetWindowTrackIndex(int window)
{
    CLightLockHolder hold(m_TrackWindowsLock);
    if (window < 0 || static_cast<size_t>(window) >= m_WindowTracks.size())
        return -1;
    return m_WindowTracks[static_cast<size_t>(window)];
}

// The lock ends with this call, so the pointer stays valid only until the next DeleteTrackWindows,
// which a reload may trigger. Do not keep it across a reload. Null means the position is out of
// range.
CTimelineBaseTrack* CTimelineView::GetTrackWindow(int window)
{
    CLightLockHolder hold(m_TrackWindowsLock);
    if (window < 0 || static_cast<size_t>(window) >= m_TrackWindows.size())
        return nullptr;
    return m_TrackWindows[static_cast<size_t>(window)];
}

// Stacks the windows again from their current heights and updates the scroll size. It creates and
// deletes nothing, so it is cheap enough for each resize.
void CTimelineView::LayoutTracks()
{
    const CPoint scroll = m_hWnd ? GetScrollPosition() : CPoint(0, 0);
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    int y = 0;
    int clipLeft = 0;
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (CTimelineBaseTrack* window : m_TrackWindows) {
            const int h = window->GetHeight();
            window->SetRect(0, y - scroll.y, client.right, h + 1, 0);
            // Items hold host coordinates: a moved track moves its items.
            window->LayoutItems();
            // Each pass overwrites this, so the last window's value counts; without windows it
            // stays 0.
            clipLeft = window->GetClipAreaLeft();
            y += h;
        }
    }
    m_LayoutRect = RECT{clipLeft, 0, client.right, y + 3};
    // The width is kept 20 pixels below the client width and never negative, so a client 15 pixels
    // wide gives 0. Horizontal movement goes through m_ScrollX, not through the form's own
    // scrolling.
    if (m_hWnd)
        SetScrollSizes(MM_TEXT, CSize(std::max(client.right - 20, 0), y + 3));
}

// firstTrack is a position among the windows, not a track index. A negative value counts as 0, and
// one past the end skips the loop. Afterwards the view is repainted at once and the host is told
// to update the cursor.
void CTimelineView::RelayoutTracks(int firstTrack)
{
    LayoutTracks();
    {
        CLightLockHolder hold(m_TrackWindowsLock);
        for (size_t w = static_cast<size_t>(std::max(firstTrack, 0)); w < m_TrackWindows.size(); ++w)
            m_TrackWindows[w]->LayoutItems();
    }
    if (m_hWnd) {
        Invalidate(TRUE);
        UpdateWindow();
    }
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
}

// Stores the horizontal offset in pixels and hands it to every window. An unchanged value does
// nothing, which is why ReloadTimeline sets the member to -1 first when it needs to force the
// update. Repainting the view is left to the caller.
void CTimelineView::SetScrollX(int px)
{
    if (px == m_ScrollX)
        return;
    m_ScrollX = px;
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        window->SetScrollX(px);
}

void CTimelineView::ApplyZoom()
{
    if (!g_pProject)
        return;
    // Zoom is taken from the project, and the whole timeline is fetched with it. Changes to the
    // copy have to be stored before this call, or they are replaced.
    g_pProject->GetTimeline(&m_Timeline);
    CLightLockHolder hold(m_TrackWindowsLock);
    for (CTimelineBaseTrack* window : m_TrackWindows)
        window->SetZoom(m_Timeline.zoomLevel, m_Timeline.zoomFine);
}

void CTimelineView::OnSize(UINT type, int cx, int cy)
{
    CCustomFormView::OnSize(type, cx, cy);
    LayoutTracks();
}

void CTimelineView::OnVScroll(UINT code, UINT pos, CScrollBar* bar)
{
    // The base class has to move the scroll position first, because the layout reads it through
    // GetScrollPosition.
    CCustomFormView::OnVScroll(code, pos, bar);
    RelayoutTracks(0);
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
}

void CTimelineView::OnSetFocus(CWnd* oldWnd)
{
    CCustomFormView::OnSetFocus(oldWnd);
    if (g_pPlayKernel)
        g_pPlayKernel->NotifyOutputFocus();
}

// The first window answers for all, as ApplyZoom gives every window the same zoom. Either pointer
// may be null. Without windows the outputs are left untouched and the result is still 0, so
// callers must preset their variables, as the methods below do.
int CTimelineView::GetTrackGeometry(float* pixelsPerFrame, int* clipAreaLeft)
{
    // The window is asked while the lock is held: a reload may delete it.
    CLightLockHolder hold(m_TrackWindowsLock);
    if (m_TrackWindows.empty())
        return 0;
    CTimelineBaseTrack* first = m_TrackWindows.front();
    if (pixelsPerFrame)
        *pixelsPerFrame = first->GetPixelsPerFrame();
    if (clipAreaLeft)
        *clipAreaLeft = first->GetClipAreaLeft();
    return 0;
}

int CTimelineView::XOfFrame(double frame)
{
    float ppf = 0;
    int left = 0;
    GetTrackGeometry(&ppf, &left);
    // Converts to view coordinates, rounding to the nearest pixel with exact halves going down.
    // With 2 pixels per frame, scroll offset 50 and clip area left 120, frame 100 gives 200.499 -
    // 50, cut to 150, plus 121, which is 271.
    return static_cast<int>(static_cast<double>(ppf) * frame + 0.499 - m_ScrollX) + left + 1;
}

int64_t CTimelineView::FrameOfX(int x)
{
    float ppf = 0;
    int left = 0;
    GetTrackGeometry(&ppf, &left);
    // Without windows the scale is 0; 1 avoids the division by zero and treats a pixel as a frame.
    if (ppf == 0)
        ppf = 1;
    // The way back from XOfFrame. With 2 pixels per frame, left 120 and scroll offset 50, x 271
    // gives 75 frames from the pointer part and 25 from the scroll part, so 100. Only the pointer
    // part is rounded; the sum with the scroll part is cut off. Left of the clip area the result
    // can be negative: x 0 without scrolling gives -60, so callers that need a valid frame must
    // clamp it.
    const int64_t f = static_cast<int64_t>((x - left - 1) / ppf + 0.499);
    return static_cast<int64_t>(static_cast<double>(f) + m_ScrollX / ppf);
}

// Mode 1 adds the scroll offset back and returns a position that does not move with scrolling:
// view position 271 with offset 50 gives 321. Any other mode returns the view position. Without a
// kernel the view position is taken as 0.
int CTimelineView::GetPlayheadX(int mode)
{
    const int x = g_pPlayKernel ? XOfFrame(g_pPlayKernel->GetDisplayedFrame()) : 0;
    return mode == 1 ? x + m_ScrollX : x;
}

int64_t CTimelineView::GetPointerFrame()
{
    // Reads where the pointer is now, not where it was when the current message was made. The
    // position is in screen coordinates, so the window's left edge is taken off before the
    // conversion.
    POINT cursor{};
    ::GetCursorPos(&cursor);
    RECT window{};
    if (m_hWnd)
        GetWindowRect(&window);
    return FrameOfX(cursor.x - window.left);
}

// index is a position among the windows. On a null pointer or an index out of range it returns -1
// and leaves the rectangle untouched.
int CTimelineView::GetTrackScreenRect(int index, RECT* out)
{
    if (!out || index < 0)
        return -1;
    CLightLockHolder hold(m_TrackWindowsLock);
    if (static_cast<size_t>(index) >= m_TrackWindows.size())
        return -1;
    m_TrackWindows[static_cast<size_t>(index)]->GetScreenRect(out);
    return 0;
}

int CTimelineView::GetVisibleRangeMs(double* from, double* to)
{
    // The span between 10 pixels right of the clip area's left edge and 80
    // pixels left of the view's right edge, in the view's own coordinates.
    RECT client{};
    if (m_hWnd)
        GetClientRect(&client);
    float ppf = 0;
    int left = 0;
    GetTrackGeometry(&ppf, &left);
    if (ppf == 0)
        ppf = 1;
    const double frameMs = 1000.0 / TimelineFrameRate();
    // At 25 frames per second a frame lasts 40 ms. With scroll offset 50 and 2 pixels per frame
    // the start is 60 / 2 * 40 = 1200 ms; with a client width of 920 and clip area left 120 the
    // end is 770 / 2 * 40 = 15400 ms. Both are only clamped at 0, so in a very narrow view, or
    // without a window, the end can lie before the start.
    if (from)
        *from = std::max(0.0, (m_ScrollX + 10) / ppf * frameMs);
    if (to)
        *to = std::max(0.0, (m_ScrollX + client.right - left - 80) / ppf * frameMs);
    return 0;
}

// Only notifies the kernel. The copy is neither stored nor reloaded here, so changes must already
// be in the project.
void CTimelineView::OnUpdateTimeline()
{
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
}

void CTimelineView::OnUpdateCursor()
{
    if (g_pPlayKernel && g_pProject) {
        // The kernel's position is the source; the copy and the project follow it. Only the cursor
        // is written to the project, as a whole frame, rather than the full timeline through
        // StoreTimeline, so a cursor move does not make the kernel take in the timeline again.
        m_Timeline.cursor = g_pPlayKernel->GetCurrentFrame();
        g_pProject->SetTimelineCursor(&m_Timeline, static_cast<int64_t>(m_Timeline.cursor));
    }
    // Posted even when the kernel or the project is absent, so the host can still refresh its own
    // display.
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
}

// Sends the id on unchanged; the ranges in the message map decide which commands take this route.
void CTimelineView::OnPassToHost(UINT id) { PostToHost(id); }

// An empty handler still counts as handled, so MFC routes the mapped commands no further and
// nothing happens.
void CTimelineView::OnNothing() {}
