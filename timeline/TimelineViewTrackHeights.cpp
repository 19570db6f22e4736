// Track heights: the presets of the track menu and the drag of a track
// header's grip, each stored with a "Resize Track" undo entry when a height
// changed.

#include "timeline/TimelineView.h"

#include "editing/TrackHeights.h"
#include "kernel/AppPlayKernel.h"
#include "model/AppConfig.h"
#include "model/Project.h"
#include "monitor/VUMeterView.h"
#include "res/CommandIds.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"

namespace {

// Changes track heights by menu preset or by dragging a header's grip. Both ways reload the
// timeline, keep a copy of it, alter m_Timeline and call StoreTrackHeights only if a height
// changed. A drag runs through start, move and end with its state in g_DragContext; moving resizes
// just the window, and the project is written at the end.
constexpr const char* kResizeLabel = "Resize Track";

TrackHeightDefaults Defaults()
{
    TrackHeightDefaults d;
    const CMainConfig& config = g_AppConfig.m_MainConfig;
    // A configured size of 0 or less counts as not set and leaves the built-in default; 80 is
    // taken as 80.
    d.video = config.iDefTrackVideoSizeY > 0 ? config.iDefTrackVideoSizeY : d.video;
    d.audio = config.iDefTrackAudioSizeY > 0 ? config.iDefTrackAudioSizeY : d.audio;
    d.effect = config.iDefTrackEffectSizeY > 0 ? config.iDefTrackEffectSizeY : d.effect;
    return d;
}

// The high bit tells that the key is down; the low bit is the toggle state and is masked out.
bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

} // namespace

// The window showing track `track`, or -1.
int CTimelineView::WindowOfTrack(int track)
{
    for (int w = 0; w < GetTrackWindowCount(); ++w)
        if (GetWindowTrackIndex(w) == track)
            return w;
    return -1;
}

// `before` must be a copy made ahead of the change, and g_pProject must not be null: both callers
// see to that. The project is written before the kernel is told and the view reloads, so both find
// the new heights.
void CTimelineView::StoreTrackHeights(const CTimeline& before, int relayoutFrom)
{
    g_pProject->PushUndo(&before, kResizeLabel, 1);
    g_pProject->SetTimeline(&m_Timeline);
    if (g_pPlayKernel)
        g_pPlayKernel->TimelineChanged();
    if (g_pVUMeterView)
        g_pVUMeterView->RequestRefresh();
    ReloadTimeline(TRUE);
    RelayoutTracks(relayoutFrom);
    PostToHost(ID_TIMELINE2_UPDATE_CURSOR);
}

void CTimelineView::ApplyHeightPreset(int preset)
{
    if (!g_pProject)
        return;
    // Reloaded first, so that the preset and the undo copy start from the stored timeline.
    ReloadTimeline(FALSE);
    CTimeline before;
    before = m_Timeline;
    if (ApplyTrackHeightPreset(&m_Timeline, static_cast<TrackHeightPreset>(preset), Defaults()))
        StoreTrackHeights(before, 0);
}

void CTimelineView::OnExpandAll() { ApplyHeightPreset(TRACK_HEIGHTS_EXPAND_ALL); }
void CTimelineView::OnResetTrackHeights() { ApplyHeightPreset(TRACK_HEIGHTS_RESET); }
void CTimelineView::OnCollapseAudio() { ApplyHeightPreset(TRACK_HEIGHTS_COLLAPSE_AUDIO); }
void CTimelineView::OnCollapseVideo() { ApplyHeightPreset(TRACK_HEIGHTS_COLLAPSE_VIDEO); }
void CTimelineView::OnCollapseAll() { ApplyHeightPreset(TRACK_HEIGHTS_COLLAPSE_ALL); }

void CTimelineView::OnStartResizeTrack()
{
    CDragContext& drag = g_DragContext;
    const int window = WindowOfTrack(drag.originTrack);
    if (drag.originTrack < 0 || window < 0)
        return;
    // Setting the last height too means that the first move resizes only if the height really
    // differs.
    drag.resizeStartHeight = drag.resizeLastHeight = GetTrackWindow(window)->GetHeight();
    drag.resizeCurrentY = drag.resizeStartY;
}

void CTimelineView::OnMoveResizeTrack()
{
    CDragContext& drag = g_DragContext;
    const int window = WindowOfTrack(drag.originTrack);
    if (drag.originTrack < 0 || window < 0 || drag.resizeCurrentY == drag.resizeStartY)
        return;
    // Reckoned from the height and position at the start of the drag, not from the last step, so
    // no error adds up.
    const int h = DraggedTrackHeight(drag.resizeStartHeight, drag.resizeStartY, drag.resizeCurrentY);
    if (h != drag.resizeLastHeight) {
        GetTrackWindow(window)->SetHeight(h);
        RelayoutTracks(drag.originTrack);
    }
    drag.resizeLastHeight = h;
}

void CTimelineView::OnEndResizeTrack()
{
    CDragContext& drag = g_DragContext;
    if (drag.originTrack < 0 || !g_pProject)
        return;
    g_EditState = EDIT_STATE_IDLE;
    // A click without a move changes nothing and makes no undo entry.
    if (drag.resizeCurrentY == drag.resizeStartY)
        return;
    ReloadTimeline(FALSE);
    CTimeline before;
    before = m_Timeline;
    const int h = DraggedTrackHeight(drag.resizeStartHeight, drag.resizeStartY, drag.resizeCurrentY);
    // Control is tested first and wins when Shift is held as well.
    const TrackResizeScope scope = KeyHeld(VK_CONTROL) ? TRACK_RESIZE_SAME_TYPE
                                   : KeyHeld(VK_SHIFT) ? TRACK_RESIZE_MEDIA
                                                       : TRACK_RESIZE_ONE;
    // A wider scope can change tracks above the dragged one, so the layout is then redone from
    // track 0.
    if (SetTrackHeights(&m_Timeline, drag.originTrack, h, scope))
        StoreTrackHeights(before, scope == TRACK_RESIZE_ONE ? drag.originTrack : 0);
}
