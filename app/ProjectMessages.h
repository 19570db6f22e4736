#pragma once
// What the messages about a project that would not open or save say: the
// file, the system's reason, and a backup lying beside it.

#include <string>

// Why the project file at storedPath cannot be opened, as a person reads it
// ("No such file or directory", "it is a folder", "it is not a project file
// or it is damaged").
std::string OpenFailureReason(const char* storedPath);

// Why a save into the project at storedPath failed: the system's error the
// save left (error, 0 for none), else what the project folder tells (read
// only, full).
std::string SaveFailureReason(const char* storedPath, int error);

// The ".Bk1" backup beside a project file (stored path), when there is one
// and it is not the file itself; empty otherwise.
std::string BackupBeside(const char* storedPath);
