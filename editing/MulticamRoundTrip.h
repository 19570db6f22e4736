#pragma once
// The round trip with the external multicam tool and the alignment of angles
// by their source timecode. The tool is this program started on the
// project's own ".mul", rewritten to name only the capture timeline; the
// project file and its backups are kept aside meanwhile, so whatever the
// tool does (saves, crashes, is stopped) the project is put back as it was.

#include "model/ComponentList.h"
#include "model/Project.h"
#include "platform/win32/Win32.h"

#include <functional>
#include <string>

constexpr const char* kExternalMulticamTool = "Tessaro.bin";
// Set in the tool's environment: the program started there is a round-trip child.
constexpr const char* kRoundTripChildVariable = "TESSARO_ROUND_TRIP_CHILD";
constexpr const char* kMulticamUndoLabel = "Tessaro Changes";
constexpr const char* kAlignUndoLabel = "MatchFrame";

// The number of runs of equal track index among the clips of the counted
// kinds: video and image, and audio too when countAudio is set. Clips of
// other kinds neither start nor break a run.
int CountAngles(CComponentList* clips, bool countAudio);

enum : int32_t {
    ALIGN_DONE = 0,
    ALIGN_NEGATIVE_START = 1,   // a clip would start before 0: nothing moved
    ALIGN_COLLISION = 2,        // two moved clips would overlap on one track: nothing moved
};

// Moves every selected video, audio and image copy other than the current
// clip so that it shows the current clip's source timecode at every time.
// Other kinds keep their place. Answers an ALIGN_* outcome; the copies are
// changed only with ALIGN_DONE.
int AlignClipsToTimecode(const CComponent& current, CComponentList* selected);

// The project file and its ".Bk1", ".Bk2" and ".Jnl" companions kept in a
// state folder while the tool runs. The state folder also names the project,
// so a program that ended during a round trip can put them back at its next
// start.
class CMulticamExchangeFiles {
public:
    explicit CMulticamExchangeFiles(std::string stateFolder);
    ~CMulticamExchangeFiles();
    CMulticamExchangeFiles(const CMulticamExchangeFiles&) = delete;
    CMulticamExchangeFiles& operator=(const CMulticamExchangeFiles&) = delete;

    // Copies the files aside; -1 (nothing kept) when a copy failed or the
    // state folder still holds the files of an earlier round trip.
    int SetAside(const char* projectFile);
    // Puts every file back as it was (a file that did not exist is removed)
    // and forgets the state; -1 when one could not be put back, the state
    // then stays for the next start.
    int PutBack();

    // The project file of a round trip that did not finish; false for none.
    static bool FindLeftover(const std::string& stateFolder, std::string* projectFile);
    // Puts the leftover files back; 0, -1 on failure.
    static int Recover(const std::string& stateFolder);
    // Forgets a leftover without putting anything back.
    static void Discard(const std::string& stateFolder);

private:
    std::string m_StateFolder;
    bool m_Pending = false;
};

// The state folder beside the program.
std::string MulticamStateFolder();

// The exchange path: the project folder and the project's name with ".mul".
int GetExchangeFilePath(const CProject* project, std::string* out);

enum : int32_t {
    ROUND_TRIP_DONE = 0,
    ROUND_TRIP_TOOL_MISSING = 1,     // nothing changed
    ROUND_TRIP_SET_ASIDE_FAILED = 2, // nothing changed
    ROUND_TRIP_WRITE_FAILED = 3,     // the exchange file could not be written; the project was put back
    ROUND_TRIP_START_FAILED = 4,     // the tool did not start; the project was put back
    ROUND_TRIP_PUT_BACK_FAILED = 5,  // the project files could not all be put back; nothing imported
};

// Starts the tool of the program folder on the exchange path as one
// argument, with the round-trip mark in its environment and the program
// folder as its working directory. TRUE when it started.
BOOL StartExternalMulticamTool(const char* programFolder, const char* exchangePath, PROCESS_INFORMATION* out);
// The exit code of a tool that ended normally; -1 while it runs, or when a
// signal ended it.
int GetExternalToolResult(HANDLE process);

// The whole round trip on the project's timeline of `view`: the files set
// aside, the exchange file written, one undo entry, the tool started and
// waited for through `wait` (which returns once the process ended, or after
// it ended it), the files put back and, for an exit code of 128 or 129 after
// a normal exit, the result imported. *exitCode receives the tool's code
// (-1 when none counts). Answers a ROUND_TRIP_* outcome.
int RunMulticamRoundTrip(CProject* project, const CTimeline* view, CComponentList* selection,
                         const char* programFolder, const std::string& stateFolder,
                         const std::function<void(HANDLE)>& wait, int* exitCode);
