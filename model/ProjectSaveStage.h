#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The files of one save, each written beside its final path first. Commit
// puts them all in place only after every one was written, so a save that
// fails anywhere leaves the files of the last good save as they were.
class CProjectSaveStage {
public:
    CProjectSaveStage() = default;
    ~CProjectSaveStage() { Discard(); }
    CProjectSaveStage(const CProjectSaveStage&) = delete;
    CProjectSaveStage& operator=(const CProjectSaveStage&) = delete;

    // Writes path + "~" through the writer (0 for success), flushed and
    // checked. A path staged twice keeps the later content. -1 on failure.
    int Write(const char* path, bool rotateBackups, const std::function<int(FILE*)>& writer);
    // Rotates the backups of each file that asks for it, then moves each new
    // file into place; -1 when any move failed.
    int Commit();
    // Deletes the new files that were not committed.
    void Discard();

private:
    struct StagedFile {
        std::string path;
        std::string stagedPath;
        bool rotateBackups;
    };
    std::vector<StagedFile> m_Files;
};
