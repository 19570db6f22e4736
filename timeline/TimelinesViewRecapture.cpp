// Batch recapture: a copy of the active timeline whose tape-based video
// points at new files in a recapture folder, and the capture list for them.

#include "timeline/TimelinesView.h"

#include "model/FileUtils.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Timecode.h"
#include "model/Timeline.h"
#include "monitor/TimelineRecaptureDialog.h"
#include "platform/ui/Mfc.h"
#include "res/MonitorIds.h"
#include "timeline/TimelineDialog.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Shown for a name that is not a plain file name, and also for one too long for the timeline's
// name field or for the full path.
constexpr UINT kBadNameString = 2602;   // "Please enter a file name without folders..."

CString ClockText(double ms)
{
    CTimecode tc;
    tc.SetMilliseconds(ms);
    CString text;
    tc.FormatClock(&text);
    return text;
}

void Warn(CWnd* owner, UINT stringId, const char* caption, UINT icon)
{
    CString text;
    text.LoadString(stringId);
    owner->MessageBox(text, caption, MB_OK | icon);
}

// "RECAP_yyyymmdd_hhmmss", with a suffix when an earlier recapture in the same
// second took the name, so two runs never share folders or lists.
std::string FreeRecaptureName(const char* avFolder, const char* audioFolder, const char* miscFolder)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char base[64];
    std::snprintf(base, sizeof base, "RECAP_%04d%02d%02d_%02d%02d%02d", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    // The first try has no suffix and the second gets "_2", up to "_999".
    for (int n = 1; n < 1000; ++n) {
        std::string name = base;
        if (n > 1)
            name += "_" + std::to_string(n);
        char av[MAX_PATH], audio[MAX_PATH], list[MAX_PATH];
        // A path that does not fit ends the search at once, since a suffix would make it longer
        // still. The caller treats the empty answer as a failure.
        if (JoinPath(av, sizeof av, avFolder, name.c_str()) != 0 ||
            JoinPath(audio, sizeof audio, audioFolder, name.c_str()) != 0 ||
            JoinPath(list, sizeof list, miscFolder, (name + ".brt").c_str()) != 0)
            return {};
        // One name serves the video folder, the audio folder and the list file, so it counts as
        // free only when none of the three exists.
        if (!FileExists(av) && !FileExists(audio) && !FileExists(list))
            return name;
    }
    return {};
}

bool MakeFolder(const char* parent, const std::string& name, CString* out)
{
    // CreateDirectoryA fails on an existing folder, so one that appeared after the name was picked
    // is not reused. The result is set only on success and ends in a backslash.
    char path[MAX_PATH];
    if (JoinPath(path, sizeof path, parent, name.c_str()) != 0 || !CreateDirectoryA(path, nullptr))
        return false;
    *out = CString(path) + "\\";
    return true;
}

}  // namespace

int CTimelinesView::BuildRecaptureList(CTimeline* timeline, const RecaptureListHeader* header)
{
    int existing = 0;
    // The leading colons call the free function; without them this method would call itself.
    // Existing media leads to a warning but does not change the answer.
    const int result = ::BuildRecaptureList(timeline, header, &m_RecaptureList, &existing);
    if (existing > 0)
        Warn(this, IDS_RECAPTURE_MEDIA_EXIST, " Warning..", MB_ICONWARNING);
    return result;
}

void CTimelinesView::OnBatchRecapture()
{
    TimelineDialog* active = GetActiveDialog();
    if (!g_pProject || !active)
        return;
    // The dialog reloads its timeline first, so the copy taken next starts from the reloaded
    // state.
    active->ReloadTimeline(FALSE);
    auto copy = std::make_unique<CTimeline>();
    if (active->GetTimeline(copy.get()) != 0)
        return;

    char timelineFolder[MAX_PATH], avFolder[MAX_PATH], audioFolder[MAX_PATH], miscFolder[MAX_PATH];
    if (g_pProject->GetTimelineFolder(timelineFolder) != 0 || g_pProject->GetAvFolder(avFolder) != 0 ||
        g_pProject->GetAudioFolder(audioFolder) != 0 || g_pProject->GetMiscFolder(miscFolder) != 0)
        return;
    // Picked once before the dialog loop, so a retry shows the same list name, which is also the
    // one used for the folders.
    const std::string recapture = FreeRecaptureName(avFolder, audioFolder, miscFolder);
    if (recapture.empty()) {
        Warn(this, IDS_RECAPTURE_NOT_WRITTEN, " Warning..", MB_ICONERROR);
        return;
    }

    // Made outside the loop, so the title, note and handles choice are still there when a rejected
    // name brings the dialog back. The file name and the times are filled in anew.
    TimelineRecaptureDialog dialog;
    char path[MAX_PATH];
    for (;;) {
        char name[MAX_PATH] = {};
        g_pProject->MakeNewTimelineName(name, 0);
        const double start = copy->startOffset, length = copy->length;
        dialog.m_FileName = name;
        dialog.m_BatchListFileName = recapture.c_str();
        dialog.m_StartTime = ClockText(start);
        dialog.m_Duration = ClockText(length);
        if (dialog.DoModal() != IDOK)
            return;
        // The name becomes a file of the timeline folder: never a path of its own.
        const bool fits = dialog.m_FileName.GetLength() < int(sizeof(copy->name)) &&
                          JoinPath(path, sizeof path, timelineFolder, (dialog.m_FileName + ".Qdt").GetString()) == 0;
        if (!IsSafeFileBaseName(dialog.m_FileName) || !fits) {
            Warn(this, kBadNameString, "Warning", MB_ICONWARNING);
            continue;
        }
        // A free name is the sole way on from the loop; cancelling returns before any folder has
        // been made.
        if (!FileExists(path))
            break;
        Warn(this, IDS_TIMELINE_FILE_EXISTS, " Warning..", MB_ICONWARNING);
    }

    auto recaptured = std::make_unique<CTimeline>();
    *recaptured = *copy;
    // The copy still has the ids of the active timeline. It gets its own before the list is built
    // and before it joins the project, where clips are found by id.
    recaptured->AssignNewIds();

    RecaptureListHeader header;
    header.version = "0.03";
    if (!MakeFolder(avFolder, recapture, &header.dpsFolder) ||
        !MakeFolder(audioFolder, recapture, &header.waveFolder)) {
        Warn(this, IDS_RECAPTURE_NOT_WRITTEN, " Warning..", MB_ICONERROR);
        return;
    }
    // Both kinds of video file go to one folder, so just two folders are created.
    header.dvaFolder = header.dpsFolder;
    header.handlesIndex = dialog.m_HandlesIndex;
    // Works on the new timeline and fills m_RecaptureList, so the clips of the active timeline
    // keep their media.
    BuildRecaptureList(recaptured.get(), &header);

    SetRecordText(recaptured->name, sizeof recaptured->name, dialog.m_FileName);
    SetRecordText(recaptured->description, sizeof recaptured->description, dialog.m_Title);
    SetRecordText(recaptured->text3, sizeof recaptured->text3, dialog.m_Note);
    // release leaves recaptured null, so the name and texts have to be set before this line.
    g_pProject->AddTimeline(recaptured.release());
    g_pProject->SaveAllTimelines(nullptr);

    char listPath[MAX_PATH];
    // No list file is written when nothing needs capturing. The timeline is in the project by now,
    // so a failed write gives a warning and the view is still refreshed.
    if (m_RecaptureList.GetCount() > 0 &&
        (JoinPath(listPath, sizeof listPath, miscFolder, (recapture + ".brt").c_str()) != 0 ||
         m_RecaptureList.WriteBatchList(listPath, &header) != 0))
        Warn(this, IDS_RECAPTURE_NOT_WRITTEN, " Warning..", MB_ICONERROR);
    OnUpdate(nullptr, 0, nullptr);
}
