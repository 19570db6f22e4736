#pragma once
#include <cstdio>
#include <functional>

// Saves a file without losing the previous state: the writer fills a new file
// beside the old one; only when every write succeeded is the old file moved to
// ".Bk1" (the old ".Bk1" to ".Bk2") and the new one put in its place. On any
// failure the old file and its backups stay as they were; -1.
// The backups replace the file's extension: "a.Qdt" keeps "a.Bk1".
int WriteFileWithBackups(const char* path, const std::function<int(FILE*)>& writer);

// The backup path of a file: its extension replaced by ext (".Bk1").
int MakeBackupPath(const char* path, const char* ext, char* out);
