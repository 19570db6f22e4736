/*
 * Stores one clip as a file and reads it back. Reading runs in two passes over the same bytes:
 * Walk follows the stored records and checks them without building a clip, then CComponent::Read
 * builds it. The records come in a fixed order: clip, level points, effects with their key groups
 * and curves, markers. The checking functions that return text answer null when all is well,
 * otherwise the reason that reaches the caller. Writing goes through WriteClipFile, which changes
 * a copy and leaves the given clip alone.
 */
#include "editing/EffectFile.h"

#include "editing/ClipFileNames.h"

#include "model/FileUtils.h"
#include "model/IdGenerator.h"
#include "model/ProjectBackups.h"
#include "model/RecordText.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// An effect file holds one clip: far below this.
constexpr int64_t kMaxFileBytes = 16 * 1024 * 1024;
// These caps hold even where the file is large enough for more members, which bounds the loops
// below.
constexpr int32_t kMaxLevelPoints = 200000;
constexpr int32_t kMaxEffects = 256;
constexpr int32_t kMaxKeyGroups = 64;
constexpr int32_t kMaxMarkers = 10000;
constexpr int32_t kFirstEffectType = 1;
constexpr int32_t kLastEffectType = 29;

// Walks the stored form over the file's bytes: every size and count is
// checked before it is followed.
class Walker {
public:
    // Only a reference is kept, so the bytes must outlive the walker.
    explicit Walker(const std::vector<unsigned char>& bytes) : m_Bytes(bytes) {}

    // m_Pos is moved only after a check against what is left, so it cannot pass the end and this
    // unsigned subtraction cannot wrap.
    size_t Left() const { return m_Bytes.size() - m_Pos; }
    bool AtEnd() const { return m_Pos == m_Bytes.size(); }

    // A sized record of at most ownSize bytes; `record` gets what is stored
    // (the rest zero).
    bool Record(void* record, uint32_t ownSize)
    {
        // The size prefix does not count itself: a prefix of 12 is followed by 12 bytes, and the
        // position moves by 16. After a failure the position may already be past the prefix, so a
        // walk cannot go on from there.
        uint32_t size = 0;
        if (Left() < sizeof size)
            return false;
        memcpy(&size, &m_Bytes[m_Pos], sizeof size);
        m_Pos += sizeof size;
        if (size == 0 || size > ownSize || size > Left())
            return false;
        // Clearing first gives the fields beyond a short record a defined value of zero, which the
        // later checks rely on.
        memset(record, 0, ownSize);
        memcpy(record, &m_Bytes[m_Pos], size);
        m_Pos += size;
        return true;
    }

    bool Skip(size_t n)
    {
        if (n > Left())
            return false;
        m_Pos += n;
        return true;
    }

    // A count of members of at least 5 bytes each that the rest can hold.
    bool Count(int32_t count, int32_t cap) const
    {
        // Five bytes are the four of the size prefix plus at least one of content, since Record
        // refuses size 0. With 100 bytes left, a count of 20 passes and 21 does not. The product
        // is taken in 64 bits so that it cannot overflow.
        return count >= 0 && count <= cap && static_cast<int64_t>(count) * 5 <= static_cast<int64_t>(Left());
    }

private:
    const std::vector<unsigned char>& m_Bytes;
    size_t m_Pos = 0;
};

// A field without a zero byte inside its width would make string functions read on into the next
// field.
bool Ends(const char* field, size_t width) { return memchr(field, 0, width) != nullptr; }

bool Finite(double v) { return std::isfinite(v); }

bool WalkPoints(Walker& w, int32_t count)
{
    if (!w.Count(count, kMaxLevelPoints))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        CLevelPointData point;
        if (!w.Record(&point, sizeof point) || !std::isfinite(point.value))
            return false;
    }
    return true;
}

// Each effect is followed by its optional parameter block and then its key groups, each group by
// its points. The steps must keep this order, as each one starts where the last one stopped.
const char* WalkEffects(Walker& w, int32_t count)
{
    if (!w.Count(count, kMaxEffects))
        return "too many effects";
    for (int32_t i = 0; i < count; ++i) {
        CEffectData effect;
        if (!w.Record(&effect, sizeof effect))
            return "an effect record is damaged";
        if (effect.type < kFirstEffectType || effect.type > kLastEffectType)
            return "an effect is of an unknown type";
        if (!Ends(effect.name, sizeof effect.name))
            return "an effect name runs past its field";
        for (float p : effect.params)
            if (!std::isfinite(p))
                return "an effect value is not a number";
        // The block has no size prefix, so it is stepped over at its full fixed size.
        if (effect.blockFlag != 0 && !w.Skip(sizeof(CEffectParamBlock)))
            return "an effect's parameters are cut short";
        // Tested after the block is skipped, so the count is held against the bytes that really
        // remain for the groups.
        if (!w.Count(effect.keyGroupCount, kMaxKeyGroups))
            return "too many key groups";
        for (int32_t g = 0; g < effect.keyGroupCount; ++g) {
            CKeyGroupData group;
            if (!w.Record(&group, sizeof group))
                return "a key group is damaged";
            if (!std::isfinite(group.minimum) || !std::isfinite(group.maximum) ||
                !std::isfinite(group.startValue) || !std::isfinite(group.endValue))
                return "a key value is not a number";
            if (!WalkPoints(w, group.pointCount))
                return "a key curve is damaged";
        }
    }
    return nullptr;
}

const char* CheckClipRecord(const CComponentData& clip, EffectFileKind kind)
{
    if (!EffectFileHolds(kind, clip.type))
        return kind == EFFECT_FILE_TRANSITION ? "the file holds no transition" : "the file holds no video effects";
    if (!Ends(clip.title, sizeof clip.title) || !Ends(clip.mediaPath, sizeof clip.mediaPath) ||
        !Ends(clip.note, sizeof clip.note) || !Ends(clip.tapeName, sizeof clip.tapeName))
        return "a text runs past its field";
    // This comes before the time checks, which read the fields as doubles.
    if (clip.timesAreDoubles == 0)
        return "the file is of an older form";
    const double times[] = {clip.trimIn, clip.duration, clip.start, clip.stop, clip.mediaStartTimecode,
                            clip.sourceIn, clip.sourceDuration, clip.frameDuration};
    for (double t : times)
        if (!Finite(t))
            return "a time is not a number";
    // The durations are known to be finite by now, so the comparisons are meaningful. Other times
    // may be negative, and the speed is only required to be finite.
    if (!std::isfinite(clip.speed) || clip.duration < 0 || clip.sourceDuration < 0)
        return "the clip's times are out of range";
    return nullptr;
}

const char* Walk(const std::vector<unsigned char>& bytes, EffectFileKind kind)
{
    Walker w(bytes);
    CComponentData clip;
    if (!w.Record(&clip, sizeof clip) || clip.size == 0)
        return "the clip record is damaged";
    if (const char* bad = CheckClipRecord(clip, kind))
        return bad;
    if (!WalkPoints(w, clip.levelPointCount))
        return "the level curve is damaged";
    if (const char* bad = WalkEffects(w, clip.effectCount))
        return bad;
    if (!w.Count(clip.markerCount, kMaxMarkers))
        return "too many markers";
    for (int32_t i = 0; i < clip.markerCount; ++i) {
        CMarkerPointData marker;
        if (!w.Record(&marker, sizeof marker) || !Ends(marker.name, sizeof marker.name))
            return "a marker is damaged";
    }
    // Bytes left over mean that the counts and the content disagree, so the file is refused
    // although every record passed.
    if (!w.AtEnd())
        return "data follows the clip";
    return nullptr;
}

bool ReadAll(const char* path, std::vector<unsigned char>* bytes)
{
    FILE* stream = OpenDataFile(path, 1);
    if (stream == nullptr)
        return false;
    bool ok = fseek(stream, 0, SEEK_END) == 0;
    const long size = ok ? ftell(stream) : -1;
    // A failed seek or ftell leaves -1, which the size test rejects along with an empty file. The
    // cap is tested before the buffer is allocated.
    ok = ok && size > 0 && size <= kMaxFileBytes && fseek(stream, 0, SEEK_SET) == 0;
    if (ok) {
        bytes->resize(static_cast<size_t>(size));
        ok = fread(bytes->data(), 1, bytes->size(), stream) == bytes->size();
    }
    CloseDataFile(stream);
    return ok;
}

void Say(std::string* error, const std::string& text)
{
    // Callers that do not want the reason pass null.
    if (error != nullptr)
        *error = text;
}

} // namespace

const char* EffectFileExtension(EffectFileKind kind) { return kind == EFFECT_FILE_TRANSITION ? ".Efx" : ".MEfx"; }

bool EffectFileHolds(EffectFileKind kind, int32_t type)
{
    if (kind == EFFECT_FILE_TRANSITION)
        return type == COMPONENT_EFFECT;
    return type == COMPONENT_VIDEO || type == COMPONENT_IMAGE || type == COMPONENT_LIVE;
}

std::string EffectFileName(const std::string& chosen, EffectFileKind kind)
{
    return ReplaceFileNameExtension(chosen, EffectFileExtension(kind));
}

std::string EffectFileFolder(EffectFileKind kind)
{
    char folder[MAX_PATH] = {};
    if (kind == EFFECT_FILE_TRANSITION)
        GetTfxCustomFolder(folder);
    else
        GetMacroFolder(folder);
    if (folder[0] == 0)
        return {};
    if (!FileExists(folder)) {
        // The parents first: a fresh per-user program folder has none of them.
        std::string path = folder;
        // The search starts at index 3 to step over a drive prefix: "C:\A\B" first finds the
        // separator at index 4 and makes "C:\A"; the last folder is made after the loop. Results
        // are ignored because a parent may well exist; the final FileExists decides.
        for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1))
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        CreateDirectoryA(folder, nullptr);
    }
    return FileExists(folder) ? std::string(folder) : std::string();
}

int WriteEffectFile(const char* path, const CComponent& clip, EffectFileKind kind, std::string* error)
{
    // This check of the clip's type against the kind is all that separates this function from
    // WriteClipFile, which takes any type but COMPONENT_NONE.
    if (!EffectFileHolds(kind, clip.type)) {
        Say(error, "nothing to write");
        return -1;
    }
    return WriteClipFile(path, clip, kind == EFFECT_FILE_TRANSITION, error);
}

int WriteClipFile(const char* path, const CComponent& clip, bool transition, std::string* error)
{
    if (path == nullptr || path[0] == 0 || clip.type == COMPONENT_NONE) {
        Say(error, "nothing to write");
        return -1;
    }
    CComponent copy;
    copy = clip;
    copy.id = CIdGenerator::NewId(ID_KIND_COMPONENT);
    SetRecordText(copy.mediaPath, sizeof copy.mediaPath, path);
    char name[MAX_PATH] = {};
    ExtractFileName(path, name);
    SetRecordText(copy.title, sizeof copy.title, name);
    copy.start = 0;
    copy.stop = copy.duration;
    if (transition) {
        copy.sourceDuration = copy.duration;
        // The effect's duration is a whole number, so the fraction is cut: 1000.7 becomes 1000. A
        // transition without effects is written as it is.
        if (CEffect* first = copy.m_Effects.GetAt(0))
            first->duration = static_cast<int64_t>(std::trunc(copy.duration));
    }
    // The lambda writes the changed copy; any result other than 0 is reported to the caller as -1.
    const int written = ReplaceFileSafely(path, false, [&copy](FILE* stream) { return copy.Write(stream); });
    if (written != 0)
        Say(error, "the file could not be written");
    return written == 0 ? 0 : -1;
}

int ReadEffectFile(const char* path, EffectFileKind kind, CComponent* out, std::string* error)
{
    std::vector<unsigned char> bytes;
    if (out == nullptr || path == nullptr || !ReadAll(path, &bytes)) {
        Say(error, "the file cannot be read");
        return -1;
    }
    // The walk must come before Read, so that Read meets only sizes and counts that have been
    // checked.
    if (const char* bad = Walk(bytes, kind)) {
        Say(error, bad);
        return -1;
    }
    // The stream reads straight from the buffer, so Read sees the very bytes that were walked even
    // if the file changes meanwhile. The buffer has to live until fclose.
    FILE* stream = fmemopen(bytes.data(), bytes.size(), "rb");
    if (stream == nullptr) {
        Say(error, "the file cannot be read");
        return -1;
    }
    CComponent clip;
    const int read = clip.Read(stream);
    fclose(stream);
    // `out` is assigned only after this test, so a failed read leaves the caller's clip as it was.
    if (read != 0) {
        Say(error, "the clip record is damaged");
        return -1;
    }
    *out = clip;
    return 0;
}
