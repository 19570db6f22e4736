#pragma once
#include <cstdio>
#include <functional>

// Keeps two generations beside a file: its extension replaced by ".Bk1" holds
// the previous content, ".Bk2" the one before. With keepFile 0 the file itself
// becomes ".Bk1" (and no longer exists). 0; -1 for a null path.
int RotateBackups(const char* path, int keepFile);

// Moves the generations on while the file stays where readers expect it:
// ".Bk1" becomes ".Bk2", then ".Bk1" becomes a second name of the file (a
// link, or a copy). Renaming the new content over the file afterwards leaves
// the previous content in ".Bk1", so at no moment is the file missing. Does
// nothing when the file does not exist or ".Bk1" already is the file. -1 when
// a step failed.
int KeepBackupGenerations(const char* path);

// base + ext, where base is the path cut at its last "." (after the last
// separator); -1 when the result does not fit MAX_PATH.
int MakeSiblingPath(const char* path, const char* ext, char* out);

// Writes a file without ever leaving a half-written one in its place: the
// writer fills a new file beside it, every byte is flushed and checked, and
// only then does the new file take the old one's place, after RotateBackups
// when rotate is set. On any failure the old file and its backups stay as
// they were and the answer is -1. The writer answers 0 for success.
int ReplaceFileSafely(const char* path, bool rotate, const std::function<int(FILE*)>& writer);
