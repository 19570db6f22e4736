#pragma once
#include <cstdint>
#include <cstdio>

// Durability of saved files: what a save has written reaches the disk before
// it takes the place of the previous content.

// Flushes the stream and asks the disk to keep its bytes; -1 on any failure.
int SyncStream(FILE* stream);
// Makes the renames and links inside the folder that holds path durable.
int SyncFolderOf(const char* path);
// A second name for the file (a hard link), or a synced copy where the file
// system has no links; the destination must not exist. -1 on failure.
int LinkOrCopyFile(const char* from, const char* to);
// Whether both paths name the same file on disk (one is a link of the other).
bool IsSameFile(const char* a, const char* b);
// The size and a 64-bit digest of a file's bytes; false when it cannot be read.
bool DigestFile(const char* path, int64_t* size, uint64_t* digest);
