/*
 * Converts the head of a repository's block to a column layout and back, and supplies the grid's
 * header and cell texts. Reading copies the bytes out and checks them as a whole before the
 * widths, order and visibility reach the caller; writing stores what it is given, so the check
 * falls to the next read. A column is known by its number throughout: the default widths, the
 * headers and the cases of RepositoryCellText must keep the same order.
 */
#include "monitor/RepositoryLayout.h"

#include "model/RecordText.h"
#include "model/Timecode.h"

#include <cstdio>
#include <cstring>

namespace {

// Columns 0 and 1 have no width, so they don't show by default although they count as visible.
constexpr int32_t kDefaultWidths[kRepositoryColumns] = {0,  0,   220, 90, 90,  90, 60,  90,  240, 60,
                                                        60, 60,  90,  60, 90,  100, 60, 160, 300, 600};
constexpr int32_t kMaxColumnWidth = 4000;

const char* const kHeaders[kRepositoryColumns] = {
    "",       "Icon",    "Title",   "Trim In", "Trim Out", "Duration",   "Frames", "File Duration", "Reel Name",
    "Used",   "Type",    "FPS",     "Dim XY",  "AR",       "Interl.",    "Bitrate", "Depth",        "Audio Type",
    "Notes",  "File Path"};

#pragma pack(push, 1)
// The layout as the block holds it, from its first byte.
struct StoredLayout {
    // Packed, so columnCount starts at byte 1 and the whole takes 1 + 4 + 80 + 20 + 20 = 125
    // bytes. Moving or resizing a field, or changing kRepositoryColumns, makes layouts already
    // stored unreadable.
    uint8_t grid;
    int32_t columnCount;
    int32_t widths[kRepositoryColumns];
    uint8_t order[kRepositoryColumns];
    uint8_t visible[kRepositoryColumns];
};
#pragma pack(pop)
static_assert(sizeof(StoredLayout) <= kRepositoryBlockSize);

bool IsSound(const StoredLayout& s)
{
    // Also turns down a block written with another number of columns.
    if (s.columnCount != kRepositoryColumns)
        return false;
    bool seen[kRepositoryColumns] = {};
    for (int i = 0; i < kRepositoryColumns; ++i) {
        // order must name each column exactly once, as the grid uses its values as indexes; an
        // order starting 0, 0 fails at the second entry. The range test stands before the look-up
        // in seen, which would otherwise be read out of bounds.
        if (s.widths[i] < 0 || s.widths[i] > kMaxColumnWidth || s.visible[i] > 1 || s.order[i] >= kRepositoryColumns
            || seen[s.order[i]])
            return false;
        seen[s.order[i]] = true;
    }
    return true;
}

std::string Timecode(const CComponent& clip, double ms)
{
    CTimecode tc;
    // A clip without a frame duration is formatted at CTimecode's own starting rate.
    if (clip.frameDuration > 0)
        tc.SetFrameRate(10000000.0 / clip.frameDuration);
    tc.SetMilliseconds(ms);
    char text[16] = {};
    tc.FormatText(text);
    return text;
}

std::string Printed(const char* format, auto... values)
{
    char text[128];
    // Text beyond 127 characters is cut off, so this is for short values, not for titles or paths.
    snprintf(text, sizeof text, format, values...);
    return text;
}

} // namespace

RepositoryLayout::RepositoryLayout()
{
    for (int i = 0; i < kRepositoryColumns; ++i) {
        widths[i] = kDefaultWidths[i];
        order[i] = static_cast<uint8_t>(i);
        visible[i] = 1;
    }
}

RepositoryLayout ReadRepositoryLayout(const CRepository& repository)
{
    StoredLayout stored;
    memcpy(&stored, repository.m_Block, sizeof stored);
    RepositoryLayout layout;
    // Taken before the check, so the choice of grid or tiles survives unsound columns. Values
    // other than 1 mean tiles.
    layout.grid = stored.grid == 1 ? 1 : 0;
    if (!IsSound(stored))
        return layout;
    memcpy(layout.widths, stored.widths, sizeof layout.widths);
    memcpy(layout.order, stored.order, sizeof layout.order);
    memcpy(layout.visible, stored.visible, sizeof layout.visible);
    return layout;
}

void WriteRepositoryLayout(CRepository* repository, const RepositoryLayout& layout)
{
    if (repository == nullptr)
        return;
    StoredLayout stored;
    stored.grid = layout.grid;
    stored.columnCount = layout.columnCount;
    memcpy(stored.widths, layout.widths, sizeof stored.widths);
    memcpy(stored.order, layout.order, sizeof stored.order);
    memcpy(stored.visible, layout.visible, sizeof stored.visible);
    // Replaces only the layout's bytes; the rest of the block stays as it was.
    memcpy(repository->m_Block, &stored, sizeof stored);
}

// A type lying between title and live has a tile but no row, so the two views can differ in
// length.
bool HasGridRow(int32_t type) { return (type >= COMPONENT_VIDEO && type <= COMPONENT_TITLE) || type == COMPONENT_LIVE; }

bool HasTile(int32_t type) { return type >= COMPONENT_VIDEO && type <= COMPONENT_LIVE; }

int CountGridRows(const CComponentList& clips)
{
    int rows = 0;
    for (int32_t i = 0; const CComponent* clip = clips.GetAt(i); ++i)
        rows += HasGridRow(clip->type) ? 1 : 0;
    return rows;
}

const char* RepositoryColumnHeader(int column)
{
    // A column out of range gives an empty text, not null.
    return column >= 0 && column < kRepositoryColumns ? kHeaders[column] : "";
}

std::string RepositoryCellText(const CComponent& clip, int column)
{
    // The clip's in point as a source timecode: a media start of 3600000 ms with a trimIn of 1000
    // gives 01:00:01. The out point adds the duration to it.
    const double in = clip.mediaStartTimecode + clip.trimIn;
    switch (column) {
    case 2: return RECORD_TEXT(clip.title);
    case 3: return Timecode(clip, in);
    case 4: return Timecode(clip, in + clip.duration);
    case 5: return Timecode(clip, clip.duration);
    case 6: {
        CTimecode tc;
        if (clip.frameDuration > 0)
            tc.SetFrameRate(10000000.0 / clip.frameDuration);
        tc.SetMilliseconds(clip.duration);
        // Padded to four digits: 2000 ms at 25 fps shows as "0050".
        return Printed("%04d", static_cast<int>(tc.GetFrames()));
    }
    case 7: return Timecode(clip, clip.sourceDuration);
    case 8: return RECORD_TEXT(clip.tapeName);
    case 9: return clip.inUse ? "Used" : "Unused";
    case 10: {
        const std::string path = RECORD_TEXT(clip.mediaPath);
        const size_t dot = path.rfind('.');
        return dot == std::string::npos ? std::string() : path.substr(dot + 1);
    }
    // A frame duration of 333667 shows as "29.97".
    case 11: return clip.frameDuration > 0 ? Printed("%2.2f", 10000000.0 / clip.frameDuration) : std::string();
    case 12: return clip.width > 0 && clip.height > 0 ? Printed("%d x %d", clip.width, clip.height) : std::string();
    case 13: return clip.aspectX != 0 && clip.aspectY != 0 ? Printed("%d/%d", clip.aspectX, clip.aspectY) : std::string();
    case 14: return clip.fieldMode == 1 ? "Field1" : clip.fieldMode == 2 ? "Field2" : "Progr.";
    case 15: return std::string();   // the record keeps no bit rate
    case 16: return clip.videoBitDepth > 0 ? Printed("%d", clip.videoBitDepth) : std::string();
    case 17:
        // 48000 Hz, two channels and 16 bits show as "48.0 kHz,Channel 2,Bits 16".
        return clip.audioChannels > 0 ? Printed("%2.1f kHz,Channel %d,Bits %d", clip.audioSampleRate / 1000.0,
                                                clip.audioChannels, clip.audioBitsPerSample)
                                      : std::string();
    case 18: return RECORD_TEXT(clip.note);
    case 19: return RECORD_TEXT(clip.mediaPath);
    default: return std::string();
    }
}
