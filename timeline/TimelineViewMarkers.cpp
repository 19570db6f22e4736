// The editor view's clip-marker commands: set, add and remove markers at the
// play position, import and export marker files, markers at the scene
// changes of a clip's media, the split at the markers, and the copy of a
// clip's markers to the ruler.

#include "timeline/TimelineView.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipFileNames.h"
#include "editing/ClipMarkers.h"
#include "editing/ClipMoveEdit.h"
#include "editing/SceneDetector.h"
#include "kernel/AppPlayKernel.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "model/ProjectBackups.h"
#include "model/RecordText.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/WinApp.h"
#include "platform/win32/Path.h"
#include "res/CommandIds.h"
#include "timeline/ClipFileDialog.h"
#include "timeline/EditState.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// How long a scene-change run may take before it is given up.
constexpr int kSceneDetectTimeoutMs = 10 * 60 * 1000;

// The answer holds marker numbers rather than pointers, because the edit runs on a separate
// working timeline where the view's marker objects do not exist. It is empty when no marker is
// selected.
std::vector<int32_t> SelectedMarkerNumbers(const CComponent& clip)
{
    std::vector<int32_t> numbers;
    // The unary plus on the number yields a plain value, so push_back binds its reference to a
    // temporary and not to the record's own field.
    for (int32_t i = 0; const CMarkerPoint* m = clip.m_Markers.GetAt(i); ++i)
        if (m->selected)
            numbers.push_back(+m->number);
    return numbers;
}

std::string MiscFolder()
{
    // Zeroed first, so that without a project the function returns an empty string instead of
    // stack contents.
    char folder[MAX_PATH] = {};
    if (g_pProject)
        g_pProject->GetMiscFolder(folder);
    return folder;
}

// Keeps the window answering while a child runs; Escape asks to stop it.
bool PumpWhileWaiting()
{
    bool keep = true;
    MSG msg;
    // Drains all that is queued and then returns, so the caller has to call it repeatedly while it
    // waits. False asks the caller to stop.
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PM_REMOVE has already taken the quit message out of the queue. It is posted again so
        // that the outer message loop also sees it and ends.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        // Escape is swallowed here, so no window acts on it as well. The rest of the queue is
        // still handled before false is returned.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            keep = false;
            continue;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return keep;
}

// The main window's status line; empty text gives the idle one back.
void SayStatus(const char* text)
{
    // The cast gives null when there is no main window or it is not a frame, and the text is then
    // dropped.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text);
}

// A new file in the project's temporary folder for the detector to fill.
std::string NewSceneMarkerFile()
{
    char tmp[MAX_PATH] = {};
    if (!g_pProject || g_pProject->GetTmpFolder(tmp) != 0 || tmp[0] == 0)
        return {};
    // The result is ignored, since the call also fails when the folder already exists. A folder
    // that is really missing shows up as a failing mkstemp below.
    CreateDirectoryA(tmp, nullptr);
    std::string pattern = MapToHostPath(tmp) + "/scenes-XXXXXX";
    // mkstemp writes the chosen name over the six X characters, so it needs a writable,
    // zero-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return {};
    // Only the name is wanted. The empty file stays on disk to reserve it, and the caller has to
    // unlink it.
    close(fd);
    return name.data();
}

} // namespace

void CTimelineView::RunClipMarkerCommand(int command, const char* label)
{
    if (!g_pProject || !g_pPlayKernel)
        return;
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    // Read once before the edit, so that all selected clips are marked at the same play position
    // even while playback runs on.
    const double play = g_pPlayKernel->GetDisplayedTime();
    std::vector<int64_t> ids = ClipIdsOf(&selected);
    const int written = RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, label, nullptr, [&](CTimeline& work) {
        // The |= below does not short-circuit, so later clips are still edited after one has
        // changed. The view's copy supplies only the id and the marker selection, and a clip no
        // longer in the working timeline is skipped.
        bool changed = false;
        for (int32_t i = 0; const CComponent* copy = selected.GetAt(i); ++i)
            if (CComponent* clip = FindTimelineClip(&work, copy->id))
                changed |= ApplyMarkerCommand(clip, static_cast<MarkerCommand>(command), play,
                                              SelectedMarkerNumbers(*copy));
        return changed;
    });
    if (written == 1)
        FinishClipCommand(ids);
}

void CTimelineView::OnSetClipMarker() { RunClipMarkerCommand(MARKER_TOGGLE, "Change Mark Point"); }
void CTimelineView::OnAddClipMarker() { RunClipMarkerCommand(MARKER_ADD, "Add Mark Point"); }
void CTimelineView::OnRemoveClipMarkerAtCursor() { RunClipMarkerCommand(MARKER_REMOVE_AT, "Remove Mark Point"); }
void CTimelineView::OnRemoveSelectedClipMarkers() { RunClipMarkerCommand(MARKER_REMOVE_SELECTED, "Remove Mark Point"); }
void CTimelineView::OnRemoveAllClipMarkers() { RunClipMarkerCommand(MARKER_REMOVE_ALL, "Remove Mark Point"); }

// The current clip's markers become `markers`, with one undo entry.
bool CTimelineView::ReplaceClipMarkers(int64_t id, const CMarkerPointList& markers, const char* label)
{
    return RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, label, nullptr, [&](CTimeline& work) {
               CComponent* clip = FindTimelineClip(&work, id);
               // The clip can be gone by now, as commands may run while the scene detector is
               // waited for. False reports that nothing changed.
               if (clip == nullptr)
                   return false;
               // The list is replaced, not merged: markers the clip had before are dropped, and an
               // empty list clears them.
               clip->m_Markers = markers;
               return true;
           }) == 1;
}

void CTimelineView::OnImportClipMarkers()
{
    CComponent current;
    if (!g_pProject || !GetFocusedComponent(&current))
        return;
    const std::string folder = MiscFolder();
    std::string path;
    if (!AskClipFileName(this, false, "Markers File", "Markers File", "*.MRK", folder.c_str(), &path))
        return;
    FILE* stream = OpenDataFile(path.c_str(), 1);
    if (stream == nullptr) {
        AfxMessageBox(("The markers file cannot be opened.\n" + path).c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    CMarkerPointList markers;
    ImportMarkerText(stream, current.sourceDuration, &markers);
    CloseDataFile(stream);
    if (ReplaceClipMarkers(current.id, markers, "Import Markers"))
        FinishClipCommand({current.id});
}

void CTimelineView::OnExportMarkers()
{
    CComponent current;
    if (!g_pProject || !GetFocusedComponent(&current))
        return;
    // The proposed name comes from the media file, so a clip playing take1.avi is offered
    // take1.MRK.
    char media[MAX_PATH] = {};
    ExtractFileName(current.mediaPath, media);
    const std::string proposed = ReplaceFileNameExtension(media, ".MRK");
    const std::string folder = MiscFolder();
    std::string path;
    if (!AskClipFileName(this, true, "Export MRK File", "Markers File", "*.MRK", folder.c_str(), &path,
                         proposed.c_str()))
        return;
    // Always a marker file, whatever name was typed: never over the media.
    path = ReplaceFileNameExtension(path, ".MRK");
    if (ReplaceFileSafely(path.c_str(), false, [&current](FILE* stream) { return current.m_Markers.ExportText(stream); }) != 0)
        AfxMessageBox(("The markers could not be written.\n" + path).c_str(), MB_OK | MB_ICONSTOP);
}

void CTimelineView::OnAddSceneMarkers()
{
    // The wait below dispatches messages, so this command can arrive again while a run is still
    // going. The flag turns the second one away.
    if (!g_pProject || m_SceneDetectRunning)
        return;
    CComponentList selected;
    if (GetSelectedComponents(&selected, FALSE) == 0)
        return;
    const std::string detector = FindSceneChangeDetector();
    if (detector.empty()) {
        AfxMessageBox("The scene-change detector is not installed.", MB_OK | MB_ICONSTOP);
        return;
    }
    // From here on the loop is left only by break, never by return, so that the flag and the
    // status line are reset below.
    m_SceneDetectRunning = 1;
    SayStatus("Looking for scene changes... (Esc cancels)");
    std::vector<int64_t> ids = ClipIdsOf(&selected);
    for (int32_t i = 0; const CComponent* clip = selected.GetAt(i); ++i) {
        if (clip->type != COMPONENT_VIDEO && clip->type != COMPONENT_IMAGE)
            continue;
        const std::string output = NewSceneMarkerFile();
        if (output.empty()) {
            AfxMessageBox("No file for the scene changes can be made in the project's temporary folder.",
                          MB_OK | MB_ICONSTOP);
            break;
        }
        // The time limit holds for each clip, not for the whole run: 10 * 60 * 1000 is 600000 ms,
        // so three clips may take up to half an hour.
        const int code = RunSceneChangeDetector(detector, MapToHostPath(clip->mediaPath), output,
                                                kSceneDetectTimeoutMs, PumpWhileWaiting);
        CMarkerPointList markers;
        // Stays -1 when the detector fails or its output cannot be opened, so one test below
        // covers both. A result of 0 is not a failure and still replaces the clip's markers.
        int read = -1;
        if (code == 0) {
            if (FILE* stream = fopen(output.c_str(), "rb")) {
                read = ImportMarkerText(stream, clip->sourceDuration, &markers);
                fclose(stream);
            }
        }
        // Removed before any of the exits below, so a cancelled or failed run leaves no temporary
        // file behind.
        unlink(output.c_str());
        // Cancelling ends the whole run without a message. Clips already done keep their new
        // markers.
        if (code == DETECTOR_CANCELLED)
            break;
        if (read < 0) {
            const std::string why = code == DETECTOR_TIMED_OUT ? "The scene-change detector took too long."
                                                               : "The scene-change detector failed.";
            AfxMessageBox((why + "\n" + RECORD_TEXT(clip->mediaPath)).c_str(), MB_OK | MB_ICONSTOP);
            continue;
        }
        // Each clip is a separate edit, so a run over three clips is undone in three steps.
        ReplaceClipMarkers(clip->id, markers, "Add Markers on Scene Changes");
    }
    SayStatus("Ready");
    m_SceneDetectRunning = 0;
    FinishClipCommand(ids);
}

void CTimelineView::OnSplitOnMarkPoints()
{
    CComponent current;
    if (!g_pProject || !g_pPlayKernel || !GetFocusedComponent(&current) || current.m_Markers.GetCount() == 0)
        return;
    RunClipEdit(g_pProject, g_pPlayKernel, m_Timeline.id, "Split on Mark Points", nullptr,
                [&](CTimeline& work) { return SplitClipOnMarkers(&work, current.id) > 0; });
    // The result of the split is not looked at, so the drag state is reset and the view refreshed
    // even when nothing was split.
    g_DragContext.blocked = 0;
    g_EditState = EDIT_STATE_IDLE;
    ShowEditedTimeline();
    UnselectAll();
}

void CTimelineView::OnCopyMarkersToRuler()
{
    CComponent current;
    if (!g_pProject || !g_pPlayKernel || !GetFocusedComponent(&current) || current.m_Markers.GetCount() == 0)
        return;
    // The ruler markers are fetched again first, so that the undo copy and the new numbers start
    // from what the project holds now.
    g_pProject->GetTimelineMarkers(&m_Timeline);
    CTimeline before;
    // Has to be copied before the loop, which inserts straight into the view's own timeline.
    before = m_Timeline;
    const double end = ClipEndMs(current);
    bool added = false;
    for (int32_t i = 0; const CMarkerPoint* m = current.m_Markers.GetAt(i); ++i) {
        // The cast drops the fraction, so clip markers at 1200.2 and 1200.9 both become 1200. The
        // second then finds the first on the ruler and is skipped, as are markers outside the
        // clip's span.
        const auto t = static_cast<int64_t>(MarkerTimelineTime(current, static_cast<double>(m->time)));
        if (static_cast<double>(t) < current.start || static_cast<double>(t) > end || m_Timeline.m_Markers.FindAtTime(t))
            continue;
        auto* marker = new CMarkerPoint;
        marker->time = t;
        // Each marker is inserted before the next number is taken, so with 7 as the highest the
        // new ones get 8, 9 and so on.
        marker->number = m_Timeline.m_Markers.GetMaxNumber() + 1;
        m_Timeline.m_Markers.InsertSorted(marker);
        added = true;
    }
    // Nothing was inserted, so no undo entry is made and the project stays untouched.
    if (!added)
        return;
    g_pProject->PushUndo(&before, "Copy Mark Points", 1);
    g_pProject->SetTimelineMarkers(&m_Timeline);
    PostToHost(ID_TIMELINE2_MARK_CHANGE);
}
