/*
 * Lends a project's files to an external program and takes them back, and also counts camera
 * angles and shifts clips by source timecode. RunMulticamRoundTrip drives the exchange: SetAside
 * copies the files, the exchange file is rewritten, the child process runs, PutBack restores the
 * files, and only then may a result be imported. The state folder on disk is the shared record,
 * and its state file vouches for the copies: it is written after them and deleted before them.
 * FindLeftover and Recover work from that folder alone, so a later process can finish an
 * interrupted round trip.
 */
#include "editing/MulticamRoundTrip.h"

#include "model/ComponentTypes.h"
#include "model/FileUtils.h"
#include "model/ProjectBackups.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The companions of the project file a save or the tool may replace.
const char* const kKeptExtensions[] = {".mul", ".Bk1", ".Bk2", ".Jnl"};
constexpr const char* kStateFileName = "RoundTrip.txt";

bool CountsAsAngle(int32_t type, bool countAudio)
{
    return type == COMPONENT_VIDEO || type == COMPONENT_IMAGE || (countAudio && type == COMPONENT_AUDIO);
}

// Either kind of separator at the end of the folder is accepted, and an empty folder gives the
// bare name.
std::string InFolder(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        return folder + "\\" + name;
    return folder + name;
}

// An empty result means that no path could be formed; SetAside and PutBackFiles count it as a
// failure.
std::string SiblingOf(const std::string& projectFile, const char* extension)
{
    char out[MAX_PATH];
    if (MakeSiblingPath(projectFile.c_str(), extension, out) != 0)
        return std::string();
    return out;
}

// The copies have a fixed base name whatever the project is called, so a state folder holds one
// project's files at a time and the real path has to come from the state file.
std::string KeptCopy(const std::string& stateFolder, const char* extension)
{
    return InFolder(stateFolder, std::string("Project") + extension);
}

// The file's content replaced by source's in one rename, so it is never half written.
bool CopyInPlace(const std::string& source, const std::string& target)
{
    // The staged copy lies beside the target so that the final move is a rename within one folder.
    // When the copy fails, the partial file is removed and the target keeps its old content.
    const std::string staged = target + "~";
    if (CopyFileChunked(staged.c_str(), source.c_str()) != 0) {
        DeleteFile(staged.c_str());
        return false;
    }
    return MoveFileEx(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

// The state file: the project file, then per kept extension 1 when the file existed.
struct ExchangeState {
    std::string projectFile;
    // Runs parallel to kKeptExtensions, so the size and order of both must agree; entry 0 is the
    // project file itself.
    bool existed[4] = {};
};

// One line for the path, then one digit per extension in the order of kKeptExtensions. A project
// with only its ".mul" and ".Bk1" gives 1, 1, 0, 0.
int WriteState(const std::string& stateFolder, const ExchangeState& state)
{
    const std::string path = InFolder(stateFolder, kStateFileName);
    return ReplaceFileSafely(path.c_str(), false, [&](FILE* stream) {
        if (std::fprintf(stream, "%s\n", state.projectFile.c_str()) < 0)
            return -1;
        for (bool existed : state.existed)
            if (std::fprintf(stream, "%d\n", existed ? 1 : 0) < 0)
                return -1;
        return 0;
    });
}

// All or nothing: a missing path or a flag that is not 0 or 1 fails the whole read, so a truncated
// file does not count as a round trip to recover.
bool ReadState(const std::string& stateFolder, ExchangeState* state)
{
    const std::string path = InFolder(stateFolder, kStateFileName);
    if (!FileExists(path.c_str()))
        return false;
    FILE* stream = OpenDataFile(path.c_str(), 1);
    if (stream == nullptr)
        return false;
    char line[MAX_PATH + 2] = {};
    bool good = std::fgets(line, sizeof line, stream) != nullptr;
    if (good) {
        line[std::strcspn(line, "\r\n")] = 0;
        state->projectFile = line;
        good = !state->projectFile.empty();
    }
    for (bool& existed : state->existed) {
        char flag[8] = {};
        // After the first failure nothing more is read and the remaining flags become false.
        good = good && std::fgets(flag, sizeof flag, stream) != nullptr && (flag[0] == '0' || flag[0] == '1');
        existed = good && flag[0] == '1';
    }
    CloseDataFile(stream);
    return good;
}

// Carries on after a failure so that as many files as possible return. The kept copies are not
// touched here, which lets a failed attempt be repeated.
int PutBackFiles(const std::string& stateFolder, const ExchangeState& state)
{
    int result = 0;
    for (size_t i = 0; i < std::size(kKeptExtensions); ++i) {
        const std::string target = SiblingOf(state.projectFile, kKeptExtensions[i]);
        if (target.empty()) {
            result = -1;
            continue;
        }
        // A file that was there gets its old content back; one that appeared since SetAside is
        // deleted.
        if (state.existed[i]) {
            if (!CopyInPlace(KeptCopy(stateFolder, kKeptExtensions[i]), target))
                result = -1;
        } else if (FileExists(target.c_str()) && !DeleteFile(target.c_str())) {
            result = -1;
        }
    }
    return result;
}

void ForgetState(const std::string& stateFolder)
{
    // The state file goes first: without it nothing is offered for recovery.
    DeleteFile(InFolder(stateFolder, kStateFileName).c_str());
    for (const char* extension : kKeptExtensions)
        DeleteFile(KeptCopy(stateFolder, extension).c_str());
}

} // namespace

// The result depends on list order: counted clips on tracks 0, 0, 1, 0 make three runs, not two.
int CountAngles(CComponentList* clips, bool countAudio)
{
    if (clips == nullptr)
        return 0;
    CLightLockHolder hold(clips->m_OuterLock);
    int angles = 0;
    bool any = false;
    int32_t lastTrack = 0;
    for (int32_t i = 0; i < clips->GetCount(); ++i) {
        const CComponent* clip = clips->GetAt(i);
        if (!CountsAsAngle(clip->type, countAudio))
            continue;
        // Without the any flag, a first clip on track 0 would match the initial lastTrack and its
        // run would be missed.
        if (!any || clip->m_TrackIndex != lastTrack)
            ++angles;
        any = true;
        lastTrack = clip->m_TrackIndex;
    }
    return angles;
}

// Works in two stages: new places are computed and checked first, and written to the clips only
// when none was refused. Spans that merely touch do not collide, so one clip may stop at 185 where
// another on its track starts.
int AlignClipsToTimecode(const CComponent& current, CComponentList* selected)
{
    if (selected == nullptr)
        return ALIGN_DONE;
    CLightLockHolder hold(selected->m_OuterLock);
    const double reference = std::trunc(current.mediaStartTimecode);
    const double currentStart = current.start;
    const double currentTrimIn = current.trimIn;
    const int64_t currentId = current.id;

    struct Place {
        CComponent* clip;
        double start;
        double stop;
    };
    std::vector<Place> moved;
    for (int32_t i = 0; i < selected->GetCount(); ++i) {
        CComponent* copy = selected->GetAt(i);
        if (!CountsAsAngle(copy->type, true) || copy->id == currentId)
            continue;
        // Example: the current clip has start 100, trimIn 10 and timecode 1000; the copy has
        // trimIn 5 and timecode 1040. Then d is -40 and the new start is 100 + 40 + 5 - 10 = 135.
        // At 135 both show source timecode 1045.
        const double d = std::trunc(reference - copy->mediaStartTimecode);
        // The stop is rebuilt from this whole length, so a fractional part of the old duration is
        // dropped.
        const double length = std::trunc(copy->stop - copy->start);
        const double start = currentStart - d + copy->trimIn - currentTrimIn;
        if (start < 0)
            return ALIGN_NEGATIVE_START;
        moved.push_back({copy, start, start + length});
    }
    // The moved clips meet each other as well as the clips that stay.
    for (size_t a = 0; a < moved.size(); ++a)
        for (size_t b = a + 1; b < moved.size(); ++b)
            if (moved[a].clip->m_TrackIndex == moved[b].clip->m_TrackIndex && moved[a].start < moved[b].stop
                && moved[b].start < moved[a].stop)
                return ALIGN_COLLISION;
    for (const Place& place : moved) {
        place.clip->start = place.start;
        place.clip->stop = place.stop;
    }
    return ALIGN_DONE;
}

CMulticamExchangeFiles::CMulticamExchangeFiles(std::string stateFolder) : m_StateFolder(std::move(stateFolder)) {}

// Covers an owner that leaves early. The result is lost here, but after a failure the state stays
// on disk for Recover.
CMulticamExchangeFiles::~CMulticamExchangeFiles()
{
    if (m_Pending)
        PutBack();
}

int CMulticamExchangeFiles::SetAside(const char* projectFile)
{
    if (projectFile == nullptr || *projectFile == 0 || m_Pending)
        return -1;
    // Copies kept from a round trip that could not be put back are never overwritten.
    if (FindLeftover(m_StateFolder, nullptr))
        return -1;
    CreateDirectory(m_StateFolder.c_str(), nullptr);
    ExchangeState state;
    state.projectFile = projectFile;
    for (size_t i = 0; i < std::size(kKeptExtensions); ++i) {
        const std::string file = SiblingOf(state.projectFile, kKeptExtensions[i]);
        if (file.empty())
            return -1;
        // For an absent file only the flag is recorded; it later tells PutBackFiles to delete
        // whatever has appeared under that name.
        state.existed[i] = FileExists(file.c_str());
        if (state.existed[i] && !CopyInPlace(file, KeptCopy(m_StateFolder, kKeptExtensions[i]))) {
            ForgetState(m_StateFolder);
            return -1;
        }
    }
    // The backups may be absent, but the project file must exist. The state file is written last,
    // so a program that ends while copying leaves nothing that FindLeftover would report; the
    // originals are still unchanged then.
    if (!state.existed[0] || WriteState(m_StateFolder, state) != 0) {
        ForgetState(m_StateFolder);
        return -1;
    }
    m_Pending = true;
    return 0;
}

// Without a pending round trip this answers 0, so calling it again does no harm.
int CMulticamExchangeFiles::PutBack()
{
    if (!m_Pending)
        return 0;
    // Cleared before the attempt, so the destructor does not repeat a failed one; Recover can
    // still do so from the state folder.
    m_Pending = false;
    return Recover(m_StateFolder);
}

bool CMulticamExchangeFiles::FindLeftover(const std::string& stateFolder, std::string* projectFile)
{
    ExchangeState state;
    if (!ReadState(stateFolder, &state))
        return false;
    if (projectFile != nullptr)
        *projectFile = state.projectFile;
    return true;
}

// The copies are deleted only once every file is back. After a failure they remain together with
// the state file.
int CMulticamExchangeFiles::Recover(const std::string& stateFolder)
{
    ExchangeState state;
    if (!ReadState(stateFolder, &state))
        return -1;
    if (PutBackFiles(stateFolder, state) != 0)
        return -1;
    ForgetState(stateFolder);
    return 0;
}

void CMulticamExchangeFiles::Discard(const std::string& stateFolder) { ForgetState(stateFolder); }

std::string MulticamStateFolder()
{
    char folder[MAX_PATH] = {};
    GetProgramFolder(folder);
    return InFolder(folder, "MulticamExchange");
}

int GetExchangeFilePath(const CProject* project, std::string* out)
{
    char folder[MAX_PATH];
    char name[MAX_PATH];
    if (project == nullptr || out == nullptr || project->GetProjectFolder(folder) != 0
        || project->GetProjectFileName(name) != 0)
        return -1;
    // Only the last extension is cut: "Show.v2.mul" becomes "Show.v2" before ".mul" is added
    // again.
    if (char* dot = std::strrchr(name, '.'))
        *dot = 0;
    *out = InFolder(folder, std::string(name) + ".mul");
    return 0;
}

BOOL StartExternalMulticamTool(const char* programFolder, const char* exchangePath, PROCESS_INFORMATION* out)
{
    if (programFolder == nullptr || exchangePath == nullptr || out == nullptr)
        return FALSE;
    const std::string tool = InFolder(programFolder, kExternalMulticamTool);
    std::memset(out, 0, sizeof *out);
    return CreateProcessWithArguments({tool, exchangePath}, {std::string(kRoundTripChildVariable) + "=1"},
                                      programFolder, out);
}

int GetExternalToolResult(HANDLE process)
{
    BOOL normal = FALSE;
    DWORD code = 0;
    // The code is read only after a normal end is confirmed, so a process that was ended cannot
    // pass for one that answered 128 or 129.
    if (!GetProcessEndedNormally(process, &normal) || !normal || !GetExitCodeProcess(process, &code))
        return -1;
    return static_cast<int>(code);
}

int RunMulticamRoundTrip(CProject* project, const CTimeline* view, CComponentList* selection,
                         const char* programFolder, const std::string& stateFolder,
                         const std::function<void(HANDLE)>& wait, int* exitCode)
{
    // Set first, so that every early return reports that no tool result counts.
    if (exitCode != nullptr)
        *exitCode = -1;
    if (project == nullptr || view == nullptr || selection == nullptr || programFolder == nullptr)
        return ROUND_TRIP_SET_ASIDE_FAILED;
    // Checked before anything is set aside, so a missing tool leaves the files and the state
    // folder alone.
    if (!FileExists(InFolder(programFolder, kExternalMulticamTool).c_str()))
        return ROUND_TRIP_TOOL_MISSING;
    std::string exchange;
    if (GetExchangeFilePath(project, &exchange) != 0)
        return ROUND_TRIP_SET_ASIDE_FAILED;

    // From a successful SetAside on, each return below calls PutBack itself to learn its result;
    // the destructor is the fallback.
    CMulticamExchangeFiles kept(stateFolder);
    if (kept.SetAside(exchange.c_str()) != 0)
        return ROUND_TRIP_SET_ASIDE_FAILED;
    // A failed put-back outranks the failure that led to it, because the project files are then
    // not as they were.
    if (project->WriteExternalEditorFile(view, selection) != 0)
        return kept.PutBack() == 0 ? ROUND_TRIP_WRITE_FAILED : ROUND_TRIP_PUT_BACK_FAILED;
    project->PushUndo(view, kMulticamUndoLabel, 1);

    PROCESS_INFORMATION process;
    if (!StartExternalMulticamTool(programFolder, exchange.c_str(), &process))
        return kept.PutBack() == 0 ? ROUND_TRIP_START_FAILED : ROUND_TRIP_PUT_BACK_FAILED;
    if (wait)
        wait(process.hProcess);
    else
        WaitForSingleObject(process.hProcess, INFINITE);
    // A wait given up on (Stop waiting) ends our child: its result never counts.
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0)
        EndChildProcess(process.hProcess, 2000);
    // Has to be read before the process handle is closed below.
    const int code = GetExternalToolResult(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exitCode != nullptr)
        *exitCode = code;

    // The files return before any import, and a failure here leaves the timeline without the
    // tool's changes.
    if (kept.PutBack() != 0)
        return ROUND_TRIP_PUT_BACK_FAILED;
    // Other codes, -1 included, import nothing yet still answer ROUND_TRIP_DONE; the caller tells
    // them apart through exitCode.
    if (code == 128 || code == 129)
        project->ApplyExternalEditorResult(view, selection, code);
    return ROUND_TRIP_DONE;
}
