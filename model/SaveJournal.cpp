/*
 * Makes a save of several files recoverable when it is interrupted. CommitJournaledSave writes a
 * journal of the new contents, by size and digest, and only then lets the stage put the files in
 * place. RecoverInterruptedSave later compares the files on disk with the journal's current and
 * previous entries, and either finishes the save from its staged files, puts the earlier contents
 * back from backups, or reports a mix. Decisions rest on content and not on file times, so
 * recovery can run again after being interrupted itself.
 */
#include "model/SaveJournal.h"

#include "model/FileSync.h"
#include "model/FileUtils.h"
#include "model/ProjectBackups.h"
#include "platform/win32/Win32.h"

#include <strings.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// ReadEntries compares the whole first line with this, so a journal with any other title counts as
// no journal.
const char kJournalTitle[] = "Tessaro save journal 1";

bool SamePath(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

bool IsAbsolute(const std::string& path)
{
    // A drive letter counts even without a slash after it, so "C:x" is absolute too; joining it to
    // the folder would give no usable path.
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool HasExtension(const std::string& name, const char* extension)
{
    const size_t n = strlen(extension);
    // The name must be longer than its extension, so ".Qdt" alone fails, and what stands before
    // the extension must pass as a file base name.
    return name.size() > n && strcasecmp(name.c_str() + name.size() - n, extension) == 0
        && IsSafeFileBaseName(name.substr(0, name.size() - n).c_str());
}

// A path as the journal stores it names one of the project's own files: the
// project file beside the journal, or a timeline or repository file in its
// folder. Anything else (absolute, "..", another project's files) does not.
bool IsOwnFile(const std::string& stored, const std::string& projectFileName)
{
    if (IsAbsolute(stored))
        return false;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // Both slashes separate: "Database\Timeline\A.Qdt" gives three parts. A doubled slash
        // gives an empty part, which breaks the count or the name checks below.
        const size_t cut = stored.find_first_of("\\/", start);
        parts.push_back(stored.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos)
            break;
        start = cut + 1;
    }
    if (parts.size() == 1)
        return SameName(parts[0], projectFileName.c_str()) && IsSafeFileBaseName(parts[0].c_str());
    return parts.size() == 3 && SameName(parts[0], "Database")
        && ((SameName(parts[1], "Timeline") && HasExtension(parts[2], ".Qdt"))
            || (SameName(parts[1], "Repository") && HasExtension(parts[2], ".Qdr")));
}

// The project file's name for the journal's: "Demo.Jnl" belongs to "Demo.mul".
std::string ProjectFileNameOf(const std::string& journalPath)
{
    std::string name = journalPath.substr(FolderOfPath(journalPath).size());
    const size_t dot = name.rfind('.');
    // The last dot is the one cut, so "Demo.v2.Jnl" gives "Demo.v2.mul".
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".mul";
}

// Paths below the journal's folder are kept relative, so a moved project
// keeps its journal; the two may name the folder in different forms.
std::string Relative(const std::string& folder, const std::string& path)
{
    // With folder "C:\P\" the path "C:\P\Database\Timeline\A.Qdt" is stored as
    // "Database\Timeline\A.Qdt".
    if (path.size() > folder.size() && PathStartsWith(path.c_str(), folder))
        return path.substr(folder.size());
    // The plain prefix did not fit, so both are compared again as host paths. The added slash
    // keeps folder "/p/Demo" from matching "/p/Demo2/x".
    std::string hostFolder = MapToHostPath(folder.c_str());
    if (hostFolder.empty() || hostFolder.back() != '/')
        hostFolder += '/';
    const std::string hostPath = MapToHostPath(path.c_str());
    // A path outside the folder is stored whole; if it is absolute, ReadEntries will class it as
    // foreign and the journal as void.
    if (hostPath.size() <= hostFolder.size() || hostPath.compare(0, hostFolder.size(), hostFolder) != 0)
        return path;
    std::string rest = hostPath.substr(hostFolder.size());
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return rest;
}

bool Matches(const std::string& path, const CSaveJournalEntry& entry)
{
    int64_t size = 0;
    uint64_t digest = 0;
    // A file that cannot be digested does not match, so a caller that must tell a missing file
    // from a changed one has to check for its existence as well.
    return DigestFile(path.c_str(), &size, &digest) && size == entry.size && digest == entry.digest;
}

// The result points into the given vector and is valid only while that vector is not changed.
const CSaveJournalEntry* Find(const std::vector<CSaveJournalEntry>& entries, const std::string& path)
{
    for (const CSaveJournalEntry& entry : entries)
        if (SamePath(entry.path, path))
            return &entry;
    return nullptr;
}

void WriteEntries(std::ostream& out, const char* kind, const std::vector<CSaveJournalEntry>& entries,
                  const std::string& folder)
{
    for (const CSaveJournalEntry& entry : entries) {
        char line[64];
        // ReadEntries parses these fields in this order and demands a digest of exactly 16 digits,
        // hence the zero padding. The longest result is 41 characters, within the buffer.
        snprintf(line, sizeof line, " %d %" PRId64 " %016" PRIx64 " ", entry.rotateBackups ? 1 : 0, entry.size,
                 entry.digest);
        out << kind << line << Relative(folder, entry.path) << "\n";
    }
}

// Puts a copy of the backup in place of the file without touching the backup.
bool RestoreFrom(const std::string& backup, const std::string& path)
{
    // The copy is made under the staged name and renamed at the end, so a crash during copying
    // cannot leave a half-written project file.
    const std::string staged = CProjectSaveStage::StagedPathOf(path);
    DeleteFileA(staged.c_str());
    if (!CopyFileA(backup.c_str(), staged.c_str(), FALSE))
        return false;
    FILE* copy = OpenDataFile(staged.c_str(), 1);
    // The content is synced before the rename; otherwise the new name could reach the disk ahead
    // of the data it stands for.
    const bool synced = copy != nullptr && SyncStream(copy) == 0;
    CloseDataFile(copy);
    if (!synced || !MoveFileExA(staged.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(staged.c_str());
        return false;
    }
    SyncFolderOf(path.c_str());
    return true;
}

std::string BackupOf(const std::string& path, const char* ext)
{
    char backup[MAX_PATH];
    // An empty string means that no backup name could be formed, and RestorePreviousSave then
    // skips this extension.
    return MakeSiblingPath(path.c_str(), ext, backup) == 0 ? std::string(backup) : std::string();
}

} // namespace

std::string CSaveJournal::PathFor(const char* projectPath)
{
    char path[MAX_PATH];
    // Callers must check for an empty result: a save is refused on it, while recovery takes it as
    // nothing to mend.
    if (projectPath == nullptr || MakeSiblingPath(projectPath, ".Jnl", path) != 0)
        return {};
    return path;
}

int CSaveJournal::Read(const char* journalPath)
{
    m_Generation = 0;
    m_Current.clear();
    m_Previous.clear();
    m_Foreign.clear();
    const int result = ReadEntries(journalPath);
    // Entries gathered before a failure are dropped so that nobody acts on half a list. m_Foreign
    // stays, because recovery reports it for -2, and m_Generation keeps the number read, so that
    // Next counts on from it.
    if (result != 0) {
        m_Current.clear();
        m_Previous.clear();
    }
    return result;
}

int CSaveJournal::ReadEntries(const char* journalPath)
{
    if (journalPath == nullptr || !FileExists(journalPath))
        return -1;
    // The stream opens host paths, so the program's form of the path is mapped first.
    std::ifstream in(MapToHostPath(journalPath), std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kJournalTitle)
        return -1;
    const std::string folder = FolderOfPath(journalPath);
    const std::string projectFileName = ProjectFileNameOf(journalPath);
    bool ended = false;
    // Lines may come in any order up to "end"; what follows that line is ignored.
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "generation") {
            fields >> m_Generation;
            continue;
        }
        CSaveJournalEntry entry;
        int rotate = 0;
        std::string digest;
        fields >> rotate >> entry.size >> digest;
        if (fields.fail())
            return -1;
        std::string path;
        // The path is the rest of the line, so names with spaces survive; only the one space
        // written as separator is removed.
        std::getline(fields, path);
        if (!path.empty() && path[0] == ' ')
            path.erase(0, 1);
        // Sixteen digits are just what 64 bits hold, so the conversion below cannot overflow.
        if ((kind != "file" && kind != "previous") || path.empty() || digest.size() != 16)
            return -1;
        entry.rotateBackups = rotate != 0;
        entry.digest = strtoull(digest.c_str(), nullptr, 16);
        if (!IsOwnFile(path, projectFileName)) {
            // Reading goes on after a foreign path so that the caller gets the full list of them.
            // A malformed line further down still turns the result into -1.
            m_Foreign.push_back(path);
            continue;
        }
        // The two are joined without a separator, so folder has to bring its own at the end;
        // Relative cuts paths on the same terms.
        entry.path = folder + path;
        (kind == "file" ? m_Current : m_Previous).push_back(entry);
    }
    // Without the "end" line the journal was cut short. This is tested before the foreign paths,
    // so a truncated journal gives -1 and not -2.
    if (!ended)
        return -1;
    return m_Foreign.empty() ? 0 : -2;
}

int CSaveJournal::Write(const char* journalPath) const
{
    if (journalPath == nullptr || journalPath[0] == '\0')
        return -1;
    const std::string folder = FolderOfPath(journalPath);
    std::ostringstream out;
    out << kJournalTitle << "\n" << "generation " << m_Generation << "\n";
    WriteEntries(out, "file", m_Current, folder);
    WriteEntries(out, "previous", m_Previous, folder);
    out << "end\n";
    // The text is complete in memory before the stage opens a file, so one length check on the
    // write covers all of it.
    const std::string text = out.str();
    CProjectSaveStage stage;
    if (stage.Write(journalPath, false, [&](FILE* stream) {
            return fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : -1;
        }) != 0)
        return -1;
    return stage.Commit();
}

CSaveJournal CSaveJournal::Next(const std::vector<CProjectSaveStage::StagedFile>& files, bool replacesAll) const
{
    CSaveJournal next;
    next.m_Generation = m_Generation + 1;
    // The save described so far becomes the one to fall back to. With A and B current and only a
    // new A staged, previous is A, B and current is new A, B; with replacesAll, current is new A
    // alone.
    next.m_Previous = m_Current;
    if (!replacesAll)
        next.m_Current = m_Current;
    for (const CProjectSaveStage::StagedFile& file : files) {
        CSaveJournalEntry entry{file.path, file.rotateBackups, file.size, file.digest};
        bool replaced = false;
        // Entries added in this loop are searched too, so a path staged twice keeps one entry, the
        // later one.
        for (CSaveJournalEntry& old : next.m_Current)
            if (SamePath(old.path, file.path)) {
                old = entry;
                replaced = true;
            }
        if (!replaced)
            next.m_Current.push_back(entry);
    }
    return next;
}

int CommitJournaledSave(CProjectSaveStage& stage, const char* projectPath, bool replacesAll)
{
    const std::string journalPath = CSaveJournal::PathFor(projectPath);
    if (journalPath.empty()) {
        stage.Discard();
        return -1;
    }
    CSaveJournal journal;
    const bool hadJournal = journal.Read(journalPath.c_str()) == 0;
    // A journal started from a partial save would name only some of the project's files, so such a
    // save is committed without one.
    if (!hadJournal && !replacesAll)
        return stage.Commit();   // nothing describes the project's files yet
    stage.SyncFolders();   // the new files' names last before the journal names them
    // Up to here no project file has been touched, so discarding the staged files leaves the
    // earlier save as it was. Once the journal is written, a failed or interrupted commit is left
    // for RecoverInterruptedSave to settle.
    if (journal.Next(stage.GetFiles(), replacesAll).Write(journalPath.c_str()) != 0) {
        stage.Discard();
        return -1;
    }
    return stage.Commit();
}

namespace {

// A file that holds neither save's content was written (or moved away) by
// someone else since and is left alone; one that still holds the earlier
// save's content, or is missing beside its new file, belongs to a save that
// did not finish.
std::vector<const CSaveJournalEntry*> FindUnfinished(const CSaveJournal& journal)
{
    // The pointers lead into journal.m_Current, so the journal must outlive the result and stay
    // unchanged.
    std::vector<const CSaveJournalEntry*> unfinished;
    for (const CSaveJournalEntry& entry : journal.m_Current) {
        if (Matches(entry.path, entry))
            continue;
        // A file that is new in this save has no earlier entry; it counts as unfinished only when
        // it is missing and its staged copy holds the recorded content.
        const CSaveJournalEntry* before = Find(journal.m_Previous, entry.path);
        const bool missing = !FileExists(entry.path.c_str());
        if ((missing && Matches(CProjectSaveStage::StagedPathOf(entry.path), entry))
            || (!missing && before != nullptr && Matches(entry.path, *before)))
            unfinished.push_back(&entry);
    }
    return unfinished;
}

// The new files were all written and synced before the journal named them:
// when each is still there, the save is finished from them.
bool FinishFromNewFiles(const std::vector<const CSaveJournalEntry*>& unfinished, std::vector<std::string>* files)
{
    // All staged files are checked before the first is moved, so this early return has changed
    // nothing and the way back through the backups stays open.
    for (const CSaveJournalEntry* entry : unfinished)
        if (!Matches(CProjectSaveStage::StagedPathOf(entry->path), *entry))
            return false;
    bool finished = true;
    for (const CSaveJournalEntry* entry : unfinished) {
        if (CProjectSaveStage::CommitFile(CProjectSaveStage::StagedPathOf(entry->path), entry->path,
                                          entry->rotateBackups)
            != 0)
            finished = false;
        SyncFolderOf(entry->path.c_str());
        files->push_back(entry->path);
    }
    return finished;
}

// Puts back, from the backups, the earlier content of every file the
// unfinished save had already put in place; false when one has no backup of
// that content (nothing is changed then) or could not be put back.
bool RestorePreviousSave(const CSaveJournal& journal, std::vector<std::string>* files)
{
    // Backups are looked up for every file first and copied afterwards, so a missing backup is
    // found before anything changes.
    std::vector<std::pair<std::string, std::string>> restores;   // backup, file
    for (const CSaveJournalEntry& entry : journal.m_Current) {
        const CSaveJournalEntry* before = Find(journal.m_Previous, entry.path);
        // Three kinds need no restoring: files without an earlier entry, files whose content is
        // the same in both saves, and files that do not hold the new content.
        if (before == nullptr || (before->size == entry.size && before->digest == entry.digest)
            || !Matches(entry.path, entry))
            continue;
        std::string from;
        // The digest decides which backup is used, not its number, so a further rotation that
        // moved the earlier content along does no harm.
        for (const char* ext : {".Bk1", ".Bk2"}) {
            const std::string backup = BackupOf(entry.path, ext);
            if (!backup.empty() && Matches(backup, *before)) {
                from = backup;
                break;
            }
        }
        if (from.empty())
            return false;
        restores.emplace_back(from, entry.path);
    }
    bool restored = true;
    for (const auto& [backup, path] : restores) {
        if (!RestoreFrom(backup, path))
            restored = false;
        files->push_back(path);
    }
    return restored;
}

} // namespace

int RecoverInterruptedSave(const char* projectPath, std::vector<std::string>* files)
{
    const std::string journalPath = CSaveJournal::PathFor(projectPath);
    if (journalPath.empty())
        return SAVE_CONSISTENT;
    DeleteFileA(CProjectSaveStage::StagedPathOf(journalPath).c_str());   // a journal that was never put in place
    std::vector<std::string> mended;
    // With a list of its own in place of null, the code below can add names without checking.
    if (files == nullptr)
        files = &mended;
    CSaveJournal journal;
    const int read = journal.Read(journalPath.c_str());
    if (read == -2) {
        *files = journal.m_Foreign;
        return SAVE_JOURNAL_VOID;
    }
    if (read != 0)
        return SAVE_CONSISTENT;
    // This destroys the new files, so it may run only when nothing is left to finish from them.
    auto removeLeftovers = [&] {
        for (const CSaveJournalEntry& entry : journal.m_Current)
            DeleteFileA(CProjectSaveStage::StagedPathOf(entry.path).c_str());
    };

    const std::vector<const CSaveJournalEntry*> unfinished = FindUnfinished(journal);
    if (unfinished.empty()) {
        removeLeftovers();
        return SAVE_CONSISTENT;
    }
    if (FinishFromNewFiles(unfinished, files))
        return SAVE_COMPLETED;

    // Drops the names added by an attempt to finish that failed partway.
    files->clear();
    if (!RestorePreviousSave(journal, files)) {
        // The journal and the staged files are kept here, so a later call can try again, for
        // instance once a locked file is free.
        files->clear();
        for (const CSaveJournalEntry* entry : unfinished)
            files->push_back(entry->path);
        return SAVE_MIXED;
    }
    removeLeftovers();
    // The restored save becomes the current one, with nothing before it. Under the old journal the
    // files would still look unfinished, and each later load would report another restore.
    CSaveJournal previous;
    previous.m_Generation = journal.m_Generation + 1;
    previous.m_Current = journal.m_Previous;
    previous.Write(journalPath.c_str());
    return SAVE_RESTORED;
}
