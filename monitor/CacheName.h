#pragma once
// Names of the media caches' files. A name is the media file's stem, cut to
// safe characters, and a SHA-256 digest of the full path, the file's size
// and its modification time: it never leaves the cache folder, two files
// never share one, and a changed file gets a new name and so a new entry.

#include <cstdint>
#include <string>

// Size and modification time of a stored path; false when it is not a file.
bool GetMediaStamp(const char* mediaPath, int64_t* size, int64_t* modified);
// "<stem>_<32 hex digits><tail>" for the media file (tail e.g. "_0000000025.jpg"),
// or "" when the file cannot be looked at.
std::string MakeCacheFileName(const char* mediaPath, const char* tail);
// The folder (a trailing separator is added when missing) joined with the name.
std::string JoinCachePath(const std::string& folder, const std::string& name);
