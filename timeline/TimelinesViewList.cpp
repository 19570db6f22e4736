// The timeline list commands of the tab view: timeline files opened and
// duplicated into the project, timelines closed, deleted and moved between
// tabs, and the first timeline exported to and imported from a ".Qdml" file.

#include "timeline/TimelinesView.h"

#include "app/MainFrm.h"
#include "app/XFileDialog.h"
#include "editing/ClipDialogSupport.h"
#include "editing/NewTimelineDialog.h"
#include "kernel/AppPlayKernel.h"
#include "model/FileSync.h"
#include "model/FileUtils.h"
#include "model/Project.h"
#include "model/ProjectBackups.h"
#include "model/RecordFiles.h"
#include "model/RecordText.h"
#include "model/TimelineFileCheck.h"
#include "res/CommandIds.h"
#include "res/TimelineFilesIds.h"
#include "timeline/TimelineDialog.h"

#include <strings.h>

#include <ctime>
#include <string>
#include <unordered_set>

namespace {

// RemoveActiveTimeline returns for a timeline of this kind before it asks anything, so neither
// Close nor Delete has an effect on it.
constexpr uint8_t kProtectedTimelineKind = 21;
// The callers' name buffers and the array reference in PrepareFileDialog share this size, which
// includes the terminating null.
constexpr size_t kDialogNameBuffer = 200;

// Without a line break find answers npos and substr keeps the whole text. A string "Open", line
// break, "Opens a file" gives "Open".
std::string Text(UINT id)
{
    CString text;
    text.LoadString(id);
    std::string s = (const char*)text;
    // A command's string also holds its tooltip after a line break.
    return s.substr(0, s.find('\n'));
}

// Empty when there is no project or it cannot name its folder. The failure messages append the
// file name straight to this text.
std::string TimelineFolder()
{
    char folder[MAX_PATH] = {};
    return g_pProject && g_pProject->GetTimelineFolder(folder) == 0 ? folder : "";
}

// The process's current folder, put back on every way out of a command
// that shows a file dialog.
class CurrentFolderKeeper {
public:
    CurrentFolderKeeper() { SaveCurrentDir(m_Folder, &m_Drive); }
    ~CurrentFolderKeeper() { RestoreCurrentDir(m_Folder, m_Drive); }
    // A copy would run the destructor a second time and set the folder back once more, at a moment
    // nobody chose.
    CurrentFolderKeeper(const CurrentFolderKeeper&) = delete;
    CurrentFolderKeeper& operator=(const CurrentFolderKeeper&) = delete;

private:
    char m_Folder[MAX_PATH] = {};
    int32_t m_Drive = 0;
};

// The open and save dialogs of the list commands start in the timeline
// folder with the pattern in their name field.
void PrepareFileDialog(CFileDialog& dialog, char (&name)[kDialogNameBuffer], const char* pattern,
                       const std::string& folder, const std::string& title)
{
    SetRecordText(name, sizeof name, pattern);
    // The dialog structure stores bare pointers. The name buffer, folder and title must therefore
    // outlive DoModal, which is why the callers hold them in named locals instead of passing
    // temporaries.
    dialog.m_ofn.lpstrFile = name;
    // Because the parameter is a reference to an array, sizeof gives the full 200 bytes; with a
    // plain pointer it would give the size of the pointer.
    dialog.m_ofn.nMaxFile = sizeof name;
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    dialog.m_ofn.lpstrTitle = title.c_str();
}

// The open, duplicate and import commands call this before their file dialog, so playback is not
// running while the project's timelines change. Without a kernel it does nothing.
void StopKernel()
{
    if (g_pPlayKernel)
        g_pPlayKernel->Stop();
}

void ShowFailure(CWnd* owner, UINT textId, const std::string& path)
{
    const std::string text = Text(textId) + "\n" + path;
    owner->MessageBox(text.c_str(), "Error", MB_OK | MB_ICONSTOP);
}

// The chosen file's own name, without folder and extension, made a plain
// file name: the name stored inside the file is never used for a path.
std::string SafeBaseName(const char* path)
{
    char name[MAX_PATH];
    ExtractFileName(path, name);
    StripExtension(name);
    return MakeSafeRecordName(name, "Timeline");
}

// Unlike SafeBaseName this does not clean the name. It is meant for paths that were already built
// from a cleaned name, such as the result of MakeFreeTimelinePath.
std::string BaseNameOf(const std::string& path)
{
    char name[MAX_PATH];
    ExtractFileName(path.c_str(), name);
    StripExtension(name);
    return name;
}

// folder + name + ".Qdt", numbered "_N" while a file of the folder or a
// timeline of the project has that name (both without regard to case);
// answers 1 when a number was added, 0 when not, -1 when no name fits.
int MakeFreeTimelinePath(const std::string& name, std::string* path)
{
    char candidate[MAX_PATH];
    if (BuildRecordFilePath(TimelineFolder().c_str(), name.c_str(), ".Qdt", ".Qdt", candidate) != 0)
        return -1;
    // This first step deals with files in the folder. The loop below deals with names held by
    // timelines of the project, which the folder test alone would not find.
    int changed = g_pProject->MakeUniqueTimelineFileName(candidate);
    // Numbers are added to the plain name, so the tries run "Cut_1", "Cut_2" and not "Cut_1_2". If
    // "Cut" has no file but a project timeline is called that, the first pass tries "Cut_1" and,
    // when it is free, the answer is 1.
    for (int number = 1; changed >= 0 && g_pProject->TimelineNameExists(candidate) && number < 100000; ++number) {
        const std::string numbered = name + "_" + std::to_string(number);
        if (BuildRecordFilePath(TimelineFolder().c_str(), numbered.c_str(), ".Qdt", ".Qdt", candidate) != 0)
            return -1;
        // The numbered name goes through the folder test again, which may alter it, so the loop
        // condition then repeats the project test on the final candidate.
        changed = g_pProject->MakeUniqueTimelineFileName(candidate) < 0 ? -1 : 1;
    }
    // The loop also ends when the numbers run out, so the name is tested once more. The caller's
    // path is written only after this point and keeps its old value on failure.
    if (changed < 0 || g_pProject->TimelineNameExists(candidate))
        return -1;
    *path = candidate;
    return changed;
}

// Packed ids are copied out, never bound to a reference.
void CollectIds(const CTimeline& timeline, std::unordered_set<int64_t>* ids)
{
    ids->insert(int64_t{timeline.id});
    // Locks are taken from the outside in: the track list, then the clip list of one track.
    // SharesProjectIds already holds the project's timeline list at this point for the project's
    // own timelines, so code that nests these locks must keep the same order.
    CLightLockHolder tracks(timeline.m_Tracks.m_OuterLock);
    for (int32_t t = 0; t < timeline.m_Tracks.GetCount(); ++t) {
        const CTrack* track = timeline.m_Tracks.GetAt(t);
        if (!track)
            continue;
        ids->insert(int64_t{track->id});
        CLightLockHolder clips(track->m_Components.m_OuterLock);
        for (int32_t c = 0; c < track->m_Components.GetCount(); ++c)
            if (const CComponent* clip = track->m_Components.GetAt(c))
                ids->insert(int64_t{clip->id});
    }
}

// Whether the timeline shares an id (its own, a track's or a clip's) with
// a timeline of the project other than the one with skipId; edits and the
// kernel find clips by id, so such a timeline would be tied to the other.
bool SharesProjectIds(const CTimeline& timeline, int64_t skipId)
{
    // The timeline must not be in the project's list yet, unless skipId names it; otherwise it
    // would match its own ids. Opening passes 0, importing passes the id of the timeline about to
    // be replaced.
    std::unordered_set<int64_t> used;
    {
        // The ids are copied out under the lock, so the comparison further down runs without it.
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        for (int32_t i = 0; i < g_pProject->m_Timelines.GetCount(); ++i)
            if (const CTimeline* other = g_pProject->m_Timelines.GetAt(i); other && other->id != skipId)
                CollectIds(*other, &used);
    }
    std::unordered_set<int64_t> own;
    CollectIds(timeline, &own);
    // An id of 0 does not count as shared, so two timelines with unset ids are not taken for
    // relatives.
    for (int64_t id : own)
        if (id != 0 && used.count(id) != 0)
            return true;
    return false;
}

bool HasExtension(const std::string& path, const char* ext)
{
    // The path must be longer than the extension, which also keeps the subtraction from wrapping.
    // "a.QDML" matches ".Qdml" from offset 1, while ".Qdml" alone does not count as having the
    // extension.
    const size_t n = strlen(ext);
    return path.size() > n && strcasecmp(path.c_str() + path.size() - n, ext) == 0;
}

}  // namespace

// Takes a timeline made with new; the callers neither delete it nor touch it afterwards. It must
// already have its final name and ids, because saving follows at once.
void CTimelinesView::AddReadTimeline(CTimeline* timeline)
{
    g_pProject->AddTimeline(timeline);
    const int saved = g_pProject->SaveAllTimelines(nullptr);
    // The tabs are refreshed even when saving failed, since the timeline is in the project by
    // then. The message comes last, so it appears over the updated view.
    OnUpdate(nullptr, 0, nullptr);
    if (saved != 0)
        ShowFailure(this, IDS_TIMELINE_FILE_NOT_WRITTEN, TimelineFolder() + RECORD_TEXT(timeline->name) + ".Qdt");
}

void CTimelinesView::OnOpenTimeline()
{
    if (!g_pProject)
        return;
    BeginWaitCursor();
    StopKernel();
    CurrentFolderKeeper keepFolder;
    const std::string folder = TimelineFolder();
    const std::string title = Text(IDS_OPEN_TIMELINE_FILE);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, nullptr, this);
    char name[kDialogNameBuffer];
    PrepareFileDialog(dialog, name, "*.Qdt", folder, title);
    if (dialog.DoModal() != IDOK) {
        EndWaitCursor();
        return;
    }
    const std::string path = (const char*)dialog.GetPathName();
    // Tested before anything is read: a name the project already holds is refused here, not
    // numbered as OnDuplicateTimeline would do.
    if (g_pProject->TimelineNameExists(path.c_str())) {
        MessageBox(Text(IDS_TIMELINE_ALREADY_OPEN).c_str(), "Error", MB_OK | MB_ICONWARNING);
    } else if (FileExists(path.c_str())) {
        // Both failure branches below delete this object, and the success branch hands it to
        // AddReadTimeline. A new branch has to do one or the other.
        auto* timeline = new CTimeline;
        // A file of the timeline folder that the project does not hold is
        // taken back under its own name; a file from elsewhere never takes
        // the place of one of the folder.
        const std::string base = SafeBaseName(path.c_str());
        char own[MAX_PATH];
        std::string kept;
        int named = -1;
        // A file that is already the folder's own file for this name keeps its path.
        // MakeFreeTimelinePath would see that very file as a clash and turn "Cut" into a numbered
        // name.
        if (BuildRecordFilePath(folder.c_str(), base.c_str(), ".Qdt", ".Qdt", own) == 0 && IsSameFile(own, path.c_str())) {
            kept = own;
            named = 0;
        } else {
            named = MakeFreeTimelinePath(base, &kept);
        }
        if (ReadWholeTimelineFile(path.c_str(), timeline) != 0) {
            delete timeline;
            ShowFailure(this, IDS_TIMELINE_FILE_UNREADABLE, path);
        } else if (named < 0) {
            delete timeline;
            ShowFailure(this, IDS_TIMELINE_FILE_NOT_WRITTEN, folder + base + ".Qdt");
        } else {
            // The name stored in the file is replaced by the one chosen above, because saving and
            // the failure message go by this field.
            SetRecordText(timeline->name, sizeof timeline->name, BaseNameOf(kept).c_str());
            // Ids are kept when nothing clashes, so a timeline that was closed comes back with the
            // ids it had.
            if (SharesProjectIds(*timeline, 0))
                timeline->AssignNewIds();
            AddReadTimeline(timeline);
        }
    }
    EndWaitCursor();
}

void CTimelinesView::OnDuplicateTimeline()
{
    if (!g_pProject)
        return;
    BeginWaitCursor();
    CurrentFolderKeeper keepFolder;
    const std::string folder = TimelineFolder();
    CXFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, nullptr,
                        this);
    dialog.m_Kind = XFILE_KIND_TIMELINES;
    dialog.m_Caption = Text(IDS_OPEN_TIMELINE_FILE).c_str();
    SetRecordText(dialog.m_InitialFolder, sizeof dialog.m_InitialFolder, folder.c_str());
    StopKernel();
    if (dialog.DoModal() != IDOK) {
        EndWaitCursor();
        return;
    }
    // The chosen files are handled one by one. An unreadable file, a cancelled name or a failed
    // path drops that file and the loop goes on with the next.
    for (POSITION pos = dialog.GetStartPosition(); pos;) {
        const std::string chosen = (const char*)dialog.GetNextPathName(pos);
        if (!FileExists(chosen.c_str()))
            continue;
        auto* timeline = new CTimeline;
        if (ReadWholeTimelineFile(chosen.c_str(), timeline) != 0) {
            delete timeline;
            ShowFailure(this, IDS_TIMELINE_FILE_UNREADABLE, chosen);
            continue;
        }
        // New ids are given without a check, unlike in OnOpenTimeline, since the chosen file may
        // well belong to a timeline that is open in the project.
        timeline->AssignNewIds();
        std::string path;
        int changed = MakeFreeTimelinePath(SafeBaseName(chosen.c_str()), &path);
        // Runs until the name needs no number. With "Cut" taken, the dialog proposes "Cut_1";
        // typing "Cut" again answers 1 and brings the dialog back, while accepting "Cut_1" answers
        // 0 and ends the loop.
        while (changed == 1) {
            NewTimelineDialog naming(0, this);
            naming.m_Folder = folder.c_str();
            naming.m_FileName = BaseNameOf(path).c_str();
            naming.m_Title = RECORD_TEXT(timeline->description).c_str();
            naming.m_Note = RECORD_TEXT(timeline->text3).c_str();
            naming.m_StartTime = ClockTextOf(timeline->startOffset);
            naming.m_Duration = ClockTextOf(timeline->length);
            if (naming.DoModal() != IDOK) {
                // Differs from the -1 of MakeFreeTimelinePath so that a cancel drops the timeline
                // below without an error message.
                changed = -2;
                break;
            }
            // The entries are stored in the timeline before the name is tested, so another round
            // of the dialog shows what the user typed.
            SetRecordText(timeline->description, sizeof timeline->description, naming.m_Title);
            SetRecordText(timeline->text3, sizeof timeline->text3, naming.m_Note);
            timeline->startOffset = ClockTextMilliseconds(naming.m_StartTime);
            timeline->length = ClockTextMilliseconds(naming.m_Duration);
            // The typed name passes the same cleaning as a file's name, so a folder typed with it
            // does not lead out of the timeline folder.
            changed = MakeFreeTimelinePath(SafeBaseName((const char*)naming.m_FileName), &path);
        }
        if (changed < 0) {
            if (changed == -1)
                ShowFailure(this, IDS_TIMELINE_FILE_NOT_WRITTEN, chosen);
            delete timeline;
            continue;
        }
        SetRecordText(timeline->name, sizeof timeline->name, BaseNameOf(path).c_str());
        // Added before the next file is looked at, so two chosen files with the same base name
        // from different folders do not end up with one name.
        AddReadTimeline(timeline);
    }
    EndWaitCursor();
}

void CTimelinesView::RemoveActiveTimeline(int8_t deleteFiles)
{
    TimelineDialog* dialog = GetActiveDialog();
    // The last timeline of the project cannot be removed, so tab 0 selected below still stands for
    // one.
    if (!g_pProject || !dialog || g_pProject->m_Timelines.GetCount() <= 1)
        return;
    // A copy, so the question and the removal do not depend on the dialog's own timeline while the
    // message box is open.
    CTimeline timeline;
    dialog->GetTimeline(&timeline);
    if (timeline.kind == kProtectedTimelineKind)
        return;
    const std::string question = Text(deleteFiles ? IDS_OBJECT_WILL_BE_DELETED : IDS_CONFIRM_CLOSE_TIMELINE) + " "
                                 + RECORD_TEXT(timeline.description) + " ?";
    if (MessageBox(question.c_str(), "Tessaro", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // When the project refuses, the tabs and the selection stay as they were.
    if (g_pProject->RemoveTimeline(&timeline, deleteFiles) != 0)
        return;
    // The old index may now lie past the last tab, so the selection goes to the first tab before
    // OnUpdate works with the shortened list.
    if (m_Tabs.m_hWnd)
        m_Tabs.SetCurSel(0);
    m_Selected = 0;
    SelectTab(0);
    OnUpdate(nullptr, 0, nullptr);
}

void CTimelinesView::OnCloseTimeline() { RemoveActiveTimeline(0); }

void CTimelinesView::OnDeleteTimeline() { RemoveActiveTimeline(1); }

void CTimelinesView::OnTabOrder(UINT id)
{
    TimelineDialog* dialog = GetActiveDialog();
    if (!g_pProject || !dialog)
        return;
    int64_t activeId = 0;
    {
        // This lock is released before the project's list is locked, so the two are not held
        // together.
        CLightLockHolder hold(dialog->m_TimelineLock);
        activeId = dialog->m_Timeline.id;
    }
    int32_t count = 0;
    int32_t index = -1;
    {
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        count = g_pProject->m_Timelines.GetCount();
        // The position comes from the id and not from m_Selected, since the move works on the
        // project's list.
        for (int32_t i = 0; i < count && index < 0; ++i)
            if (const CTimeline* t = g_pProject->m_Timelines.GetAt(i); t && t->id == activeId)
                index = i;
    }
    if (count <= 1 || index < 0)
        return;
    int32_t to = index;
    switch (id) {
    case ID_TAB_FIRST_POSITION: to = 0; break;
    case ID_TAB_MOVE_LEFT: to = index - 1; break;
    case ID_TAB_MOVE_RIGHT: to = index + 1; break;
    case ID_TAB_LAST_POSITION: to = count - 1; break;
    default: return;
    }
    // With three timelines, moving left from 0 gives -1 and moving right from 2 gives 3; both end
    // here, as does a move to the place it already has.
    if (to < 0 || to >= count || to == index)
        return;
    // Detached and inserted under the list's lock: the kernel's prepare
    // thread never meets the list half moved, and no timeline is freed.
    if (g_pProject->MoveTimeline(index, to) != 0)
        return;
    // The moved timeline now sits at this index. The project header, the tab control and
    // m_Selected all take it, so the same timeline stays selected after the move.
    g_pProject->m_Header.activeTab = to;
    if (m_Tabs.m_hWnd)
        m_Tabs.SetCurSel(to);
    m_Selected = to;
    SelectTab(to);
    OnUpdate(nullptr, 0, nullptr);
}

void CTimelinesView::OnExportTimelineFile()
{
    if (!g_pProject)
        return;
    CurrentFolderKeeper keepFolder;
    const std::string folder = TimelineFolder();
    const std::string title = Text(IDS_EXPORT_MULTICAM_TIMELINE);
    const std::string filter = title + "|*.Qdml||";
    CFileDialog dialog(FALSE, "Qdml", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter.c_str(), this);
    char name[kDialogNameBuffer];
    PrepareFileDialog(dialog, name, "*.Qdml", folder, title);
    if (dialog.DoModal() != IDOK)
        return;
    std::string path = (const char*)dialog.GetPathName();
    if (!HasExtension(path, ".Qdml")) {
        // The ending is appended, not exchanged: "Clip.txt" becomes "Clip.txt.Qdml".
        path += ".Qdml";
        // The dialog asked about the name as typed, not about this one.
        if (FileExists(path.c_str())) {
            char shown[MAX_PATH];
            ExtractFileName(path.c_str(), shown);
            const std::string question = std::string(shown) + " already exists.\nDo you want to replace it?";
            if (MessageBox(question.c_str(), title.c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
                return;
        }
    }
    CTimeline copy;
    bool any = false;
    {
        // The first timeline of the list is taken, whichever tab is active. It is copied under the
        // lock and written afterwards, so the list is not held during file work.
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        if (const CTimeline* first = g_pProject->m_Timelines.GetAt(0)) {
            copy = *first;
            any = true;
        }
    }
    if (!any)
        return;
    // The written timeline names its own file; a path the field cannot hold
    // whole is not written cut.
    int written = -1;
    // The strict comparison leaves room for the terminating null. A longer path leaves written at
    // -1 and ends in the failure message below.
    if (path.size() < sizeof copy.name) {
        SetRecordText(copy.name, sizeof copy.name, path.c_str());
        written = ReplaceFileSafely(path.c_str(), false, [&copy](FILE* stream) { return copy.Write(stream); });
    }
    if (written != 0) {
        ShowFailure(this, IDS_TIMELINE_FILE_NOT_WRITTEN, path);
        return;
    }
    g_pProject->SaveAllTimelines(nullptr);
    OnUpdate(nullptr, 0, nullptr);
    if (g_StatusBar.m_hWnd) {
        const time_t now = time(nullptr);
        tm local{};
        localtime_r(&now, &local);
        // The clock text takes eight characters and a null, as in "09:05:07".
        char clock[16];
        snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        g_StatusBar.SetPaneText(1, (" " + Text(IDS_MULTICAM_EXPORTED_AT) + clock).c_str());
    }
}

void CTimelinesView::OnImportTimelineFile()
{
    if (!g_pProject)
        return;
    BeginWaitCursor();
    StopKernel();
    CurrentFolderKeeper keepFolder;
    const std::string folder = TimelineFolder();
    const std::string title = Text(IDS_IMPORT_MULTICAM_TIMELINE);
    const std::string filter = title + "|*.Qdml||";
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
    char name[kDialogNameBuffer];
    PrepareFileDialog(dialog, name, "*.Qdml", folder, title);
    const bool chosen = dialog.DoModal() == IDOK;
    EndWaitCursor();
    const std::string path = chosen ? (const char*)dialog.GetPathName() : "";
    if (!chosen || !FileExists(path.c_str()))
        return;
    // The file is read into a local timeline, so an unreadable file or a cancelled question leaves
    // the project's timelines as they were.
    CTimeline read;
    if (ReadWholeTimelineFile(path.c_str(), &read) != 0) {
        ShowFailure(this, IDS_TIMELINE_FILE_UNREADABLE, path);
        return;
    }
    // This copy serves three ends: the text of the question, the identity the imported content
    // takes over, and the state that undo goes back to.
    CTimeline first;
    {
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        const CTimeline* own = g_pProject->m_Timelines.GetAt(0);
        if (!own)
            return;
        first = *own;
    }
    std::string question = Text(IDS_IMPORT_QUESTION);
    // Replaces the first placeholder only; a text without one is shown unchanged.
    if (const size_t at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, RECORD_TEXT(first.description));
    if (MessageBox(question.c_str(), title.c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // A file exported from another timeline of the project holds its clips' ids.
    if (SharesProjectIds(read, first.id))
        read.AssignNewIds();
    // The imported content keeps the place of the first timeline, with its name and texts. The
    // name matters most, since an exported file carries its own full path in that field.
    memcpy(read.name, first.name, sizeof read.name);
    memcpy(read.description, first.description, sizeof read.description);
    memcpy(read.text3, first.text3, sizeof read.text3);
    // Set after AssignNewIds, so the first timeline keeps its id whatever the renumbering did, and
    // the lookup below can rely on it.
    read.id = first.id;
    // Pushed before the overwrite, with the copy taken before the question.
    g_pProject->PushUndo(&first, "Import", 1);
    {
        // The list was unlocked while the question was open, so the first timeline is looked up
        // again and overwritten only if it still has the same id.
        CLightLockHolder hold(g_pProject->m_Timelines.m_OuterLock);
        CTimeline* own = g_pProject->m_Timelines.GetAt(0);
        if (own && own->id == first.id)
            *own = read;
    }
    ++g_pProject->m_Modified;
    const int saved = g_pProject->SaveAllTimelines(nullptr);
    OnUpdate(nullptr, 0, nullptr);
    if (saved != 0)
        ShowFailure(this, IDS_TIMELINE_FILE_NOT_WRITTEN, folder + RECORD_TEXT(first.name) + ".Qdt");
}
