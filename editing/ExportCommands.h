#pragma once
// The export commands: the formats only remember which one was chosen (the
// renderers are not part of this program), and the movie range goes to the
// playout system as a timeline file.

#include "model/Timeline.h"

#include <cstdint>
#include <string>

constexpr const char* kExportDeviceValue = "lastExportDevice";
constexpr const char* kPlayoutExtension = ".QdOa";

struct ExportFormat {
    uint32_t command;
    int32_t storedValue;
    const char* formatName;
};

// The fourteen formats in menu order; 11 is used by none.
const ExportFormat* GetExportFormats(int32_t* count);
// The format of a command id; null for another id.
const ExportFormat* FindExportFormat(uint32_t command);

// "lastExportDevice" under HKEY_CURRENT_USER "Software\Tessaro"; -1 when none is stored.
int32_t ReadExportFormat();
bool StoreExportFormat(int32_t storedValue);

// The chosen name with its file name's extension replaced by ".QdOa".
std::string PlayoutFileName(const char* chosen);

enum : int32_t {
    PLAYOUT_WRITTEN = 0,
    PLAYOUT_PATH_TOO_LONG = 1,   // the path does not fit the timeline's name field: nothing written
    PLAYOUT_WRITE_FAILED = 2,    // the old file, if any, stays as it was
};

// Writes a copy of `timeline`, movie range included, whose name field holds
// the path, to a new file beside `path` that then takes its place.
int WritePlayoutFile(const CTimeline& timeline, const std::string& path);
