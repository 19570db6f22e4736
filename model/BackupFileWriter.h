#pragma once
#include <cstdio>
#include <functional>

// Saves a file without losing the previous state: the writer fills a new file
// beside the old one, synced to disk; only when every write succeeded do the
// generations move on (the old ".Bk1" to ".Bk2", the old file linked or copied
// to ".Bk1" while it stays in place) and the new file is renamed over the old
// one. On any failure the old file and its backups stay as they were; -1.
// The backups replace the file's extension: "a.Qdt" keeps "a.Bk1".
int WriteFileWithBackups(const char* path, const std::function<int(FILE*)>& writer);

// The backup path of a file: its extension replaced by ext (".Bk1").
int MakeBackupPath(const char* path, const char* ext, char* out);
