/*
 * Maps export commands to stored format numbers, remembers the chosen one in the registry, and
 * writes timelines as playout files. The registry functions share one helper.
 */
#include "editing/ExportCommands.h"

#include "model/ProjectBackups.h"
#include "model/RecordText.h"
#include "model/RegistryHelper.h"

#include <cstring>
#include <iterator>
#include <memory>

namespace {

// formatName does not identify an entry, as "avi" stands for both 0 and 3; command and storedValue
// differ in each.
const ExportFormat kFormats[] = {
    {33346, 0, "avi"},  {33342, 1, "bmp"},  {33172, 2, "dps"},   {33171, 3, "avi"}, {33415, 4, "flv"},
    {33416, 5, "M2TS"}, {33418, 6, "MP3"},  {33417, 7, "MP4"},   {33173, 8, "mpg"}, {33412, 9, "mov"},
    {33344, 10, "Tga"}, {33339, 12, "wav"}, {33175, 13, "wmv"},  {33414, 14, "Xdcam"},
};

CRegistryHelper& ExportRegistry()
{
    static CRegistryHelper helper;
    helper.SetBaseKey(HKEY_CURRENT_USER, "Software");
    return helper;
}

} // namespace

const ExportFormat* GetExportFormats(int32_t* count)
{
    if (count != nullptr)
        *count = static_cast<int32_t>(std::size(kFormats));
    return kFormats;
}

const ExportFormat* FindExportFormat(uint32_t command)
{
    for (const ExportFormat& format : kFormats)
        if (format.command == command)
            return &format;
    return nullptr;
}

int32_t ReadExportFormat() { return ExportRegistry().GetDword("Tessaro", kExportDeviceValue, -1); }

bool StoreExportFormat(int32_t storedValue)
{
    return ExportRegistry().SetDword("Tessaro", kExportDeviceValue, storedValue);
}

std::string PlayoutFileName(const char* chosen)
{
    std::string name = chosen != nullptr ? chosen : "";
    const size_t separator = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    // A dot counts only after the last separator: "C:\a.b\show" keeps its folder and gains
    // ".QdOa", while "C:\a.b\show.avi" becomes "C:\a.b\show.QdOa".
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
        name.erase(dot);
    return name + kPlayoutExtension;
}

int WritePlayoutFile(const CTimeline& timeline, const std::string& path)
{
    auto copy = std::make_unique<CTimeline>();
    // A path as long as the field is refused too, since the closing zero needs a byte. The test
    // precedes any copying or writing.
    if (path.empty() || path.size() >= sizeof copy->name)
        return PLAYOUT_PATH_TOO_LONG;
    *copy = timeline;
    SetRecordText(copy->name, sizeof copy->name, path.c_str());
    // The copy is what gets written, so the caller's timeline keeps its own name.
    const int written = ReplaceFileSafely(path.c_str(), false, [&](FILE* stream) { return copy->Write(stream); });
    return written == 0 ? PLAYOUT_WRITTEN : PLAYOUT_WRITE_FAILED;
}
