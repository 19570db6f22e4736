#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The files of one save, each written beside its final path first. Commit
// puts them all in place only after every one was written, so a save that
// fails anywhere leaves the files of the last good save as they were; at
// every moment of a commit each file holds either its old or its new content.
class CProjectSaveStage {
public:
    struct StagedFile {
        std::string path;
        std::string stagedPath;
        bool rotateBackups;
        int64_t size;
        uint64_t digest;
    };

    CProjectSaveStage() = default;
    ~CProjectSaveStage() { Discard(); }
    CProjectSaveStage(const CProjectSaveStage&) = delete;
    CProjectSaveStage& operator=(const CProjectSaveStage&) = delete;

    // Writes StagedPathOf(path) through the writer (0 for success), flushed,
    // synced to disk and checked. A path staged twice keeps the later
    // content. -1 on failure.
    int Write(const char* path, bool rotateBackups, const std::function<int(FILE*)>& writer);
    // Per file: keeps the backup generations when asked (the file stays in
    // place) and renames the new file over it; then syncs the folders. -1
    // when any step failed (that file keeps its old content).
    int Commit();
    // Makes the names of the staged (or committed) files durable, each folder once.
    void SyncFolders() const;
    // Deletes the new files that were not committed.
    void Discard();

    const std::vector<StagedFile>& GetFiles() const { return m_Files; }

    static std::string StagedPathOf(const std::string& path) { return path + "~"; }
    // Puts one staged file in place, as Commit does, without the folder sync.
    static int CommitFile(const std::string& stagedPath, const std::string& path, bool rotateBackups);

private:
    std::vector<StagedFile> m_Files;
};
