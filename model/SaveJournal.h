#pragma once
#include "model/ProjectSaveStage.h"

#include <cstdint>
#include <string>
#include <vector>

// The save journal: a small text file beside the project file (its extension
// replaced by ".Jnl") naming every file of the last save with the size and
// digest of its content, and those of the save before it. A save writes it,
// synced, after all its new files are staged and before any of them takes
// its place, so a load can tell a project whose files come from two saves
// and bring it back to one complete save. The project, timeline and
// repository files keep their formats; a project without a journal loads as
// it always did.
struct CSaveJournalEntry {
    std::string path;      // as the program names it
    bool rotateBackups = false;
    int64_t size = 0;
    uint64_t digest = 0;
};

class CSaveJournal {
public:
    static std::string PathFor(const char* projectPath);

    // 0, or -1 when there is no journal or it is not one. A journal names
    // only the project's own files: its project file beside it and the
    // timeline and repository files in their folders; one that names any
    // other file is void (-2, its entries in m_Foreign).
    int Read(const char* journalPath);
    // Written beside the journal, synced, renamed over it; -1 on failure.
    int Write(const char* journalPath) const;

    // The journal of a save that stages these files after the save this
    // journal describes; files it does not stage keep their entries.
    CSaveJournal Next(const std::vector<CProjectSaveStage::StagedFile>& files, bool replacesAll) const;

    uint64_t m_Generation = 0;
    std::vector<CSaveJournalEntry> m_Current;
    std::vector<CSaveJournalEntry> m_Previous;
    std::vector<std::string> m_Foreign;

private:
    int ReadEntries(const char* journalPath);
};

enum : int32_t {
    SAVE_CONSISTENT = 0,     // nothing to mend
    SAVE_COMPLETED = 1,      // an interrupted save was put in place from its new files
    SAVE_RESTORED = 2,       // the save before it was restored from the backups
    SAVE_MIXED = -1,         // files of two saves that could not be brought back to one
    SAVE_JOURNAL_VOID = -2,  // the journal names files that are not the project's: left untouched
};

// Checks the files named by the journal beside the project file and mends an
// interrupted save; files lists the files that were put back (or, for
// SAVE_MIXED, those that do not belong to the last save). SAVE_*.
int RecoverInterruptedSave(const char* projectPath, std::vector<std::string>* files);

// Stages, journals and commits one save: the journal beside projectPath
// describes the new files before any of them is put in place. replacesAll:
// the save writes every file of the project. -1 when the journal could not be
// written (nothing is put in place) or a commit failed.
int CommitJournaledSave(CProjectSaveStage& stage, const char* projectPath, bool replacesAll);
