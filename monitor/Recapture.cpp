/*
 * Points a timeline's tape clips at new media files, trims them to the used range plus handles,
 * and writes the resulting capture list as text. BuildRecaptureList changes the clips themselves
 * and fills a RecaptureObjList; WriteBatchList then turns that list into a file. The build goes
 * over the clips three times, with each clip's recaptureState carrying the choice from one pass to
 * the next. The list owns its entries and guards them with its own lock.
 */
#include "monitor/Recapture.h"

#include "model/Component.h"
#include "model/FileUtils.h"
#include "model/ProjectBackups.h"
#include "model/RecordText.h"
#include "model/Timecode.h"
#include "model/Timeline.h"
#include "model/Track.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

namespace {

// A value of the list on one line: control characters would start lines of
// their own in the capture tool's reading, so they become blanks.
std::string OneLine(const CString& text)
{
    std::string line = text.GetString();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return line;
}

CString ClockText(double ms, double rate)
{
    CTimecode tc;
    tc.SetFrameRate(rate);
    tc.SetMilliseconds(ms);
    CString text;
    tc.FormatClock(&text);
    return text;
}

template <typename Visit>
void ForEachClip(CTimeline& timeline, Visit visit)
{
    // The counts are read once before each loop, so a visitor may change a clip's fields but must
    // not add or remove tracks or clips. Empty slots are skipped.
    for (int32_t t = 0, tracks = timeline.m_Tracks.GetCount(); t < tracks; ++t)
        if (CTrack* track = timeline.m_Tracks.GetAt(t))
            for (int32_t c = 0, clips = track->m_Components.GetCount(); c < clips; ++c)
                if (CComponent* clip = track->m_Components.GetAt(c))
                    visit(*clip);
}

// The recapture file of a clip: the DPS folder, the old name with its entry
// number, the old extension in lower case (".dva" becomes ".dps").
bool RecapturePath(const CString& folder, const char* oldPath, int entry, char* out, size_t size)
{
    char name[MAX_PATH], extension[MAX_PATH];
    ExtractFileName(oldPath, name);
    StripExtension(name);
    ExtractExtension(oldPath, extension);
    for (char* p = extension; *p; ++p)
        *p = char(std::tolower(static_cast<unsigned char>(*p)));
    // Compared after lower-casing, so ".DVA" matches too; other extensions stay as they are.
    if (std::string(extension) == ".dva")
        std::snprintf(extension, sizeof extension, ".dps");
    char numbered[MAX_PATH + 8];
    // With "Shot.DVA" and entry 7 this gives "Shot_0007.dps". The number keeps clips with the same
    // old file name apart.
    std::snprintf(numbered, sizeof numbered, "%s_%04d%s", name, entry, extension);
    return JoinPath(out, size, folder.GetString(), numbered) == 0;
}

}  // namespace

RecaptureObjList::~RecaptureObjList()
{
    RemoveAll();
}

void RecaptureObjList::Add(RecaptureObj* entry)
{
    // From here the list owns the entry and RemoveAll deletes it, so the caller must not.
    CLightLockHolder hold(m_Lock);
    m_Items.push_back(entry);
}

int RecaptureObjList::GetCount()
{
    CLightLockHolder hold(m_Lock);
    return int(m_Items.size());
}

// The entry still belongs to the list: the pointer holds only until RemoveAll, which a new build
// calls first.
RecaptureObj* RecaptureObjList::GetAt(int index)
{
    CLightLockHolder hold(m_Lock);
    return index >= 0 && index < int(m_Items.size()) ? m_Items[size_t(index)] : nullptr;
}

void RecaptureObjList::RemoveAll()
{
    CLightLockHolder hold(m_Lock);
    for (RecaptureObj* entry : m_Items)
        delete entry;
    m_Items.clear();
}

int RecaptureObjList::WriteBatchList(const char* path, const RecaptureListHeader* header)
{
    if (!path || !*path || !header)
        return -1;
    std::string text;
    auto line = [&](const std::string& s) { text += s + "\r\n"; };
    {
        // The lock covers only the building of the text. The file is written after it is released,
        // so a slow disk holds up no user of the list.
        CLightLockHolder hold(m_Lock);
        if (m_Items.empty())
            return -1;
        line("[DPS BATCH CAPTURE LIST]");
        line("VERSION=" + OneLine(header->version));
        line("");
        line("DVA_DIR=" + OneLine(header->dvaFolder));
        line("DPS_DIR=" + OneLine(header->dpsFolder));
        line("WAVE_DIR=" + OneLine(header->waveFolder));
        line("");
        // Sections count from 0: three entries give BATCH_COUNT=3 with CLIP_0 to CLIP_2.
        line("BATCH_COUNT=" + std::to_string(m_Items.size()));
        line("");
        for (size_t i = 0; i < m_Items.size(); ++i) {
            const RecaptureObj& e = *m_Items[i];
            line("[CLIP_" + std::to_string(i) + "]");
            line("REEL_CHECK=" + std::to_string(e.m_ReelCheck));
            line("REEL_NAME=" + OneLine(e.m_ReelName));
            line("NAME=" + OneLine(e.m_Name));
            line("TITLE=" + OneLine(e.m_Title));
            line("SOURCE_IN=" + OneLine(e.m_SourceIn));
            line("SOURCE_OUT=" + OneLine(e.m_SourceOut));
            line("CLIP_TYPE=" + OneLine(e.m_ClipType));
            line("AUDIO_SETTING=" + OneLine(e.m_AudioSetting));
            line("VIDEO_SETTING=" + OneLine(e.m_VideoSetting));
            line("NOTE=" + OneLine(e.m_Note));
            line("STATUS=" + OneLine(e.m_Status));
            line("");
        }
    }
    return ReplaceFileSafely(path, false, [&](FILE* stream) {
        return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? 0 : -1;
    });
}

int BuildRecaptureList(CTimeline* timeline, const RecaptureListHeader* header, RecaptureObjList* list, int* existing)
{
    // Set before the checks, so a caller reads 0 even when the build returns -1.
    if (existing)
        *existing = 0;
    if (!timeline || !header || !list)
        return -1;
    list->RemoveAll();
    int entry = 1;
    // Marks left from earlier must go first, because the last pass trims every clip whose state is
    // 1 or 2.
    ForEachClip(*timeline, [](CComponent& clip) { clip.recaptureState = 0; });

    ForEachClip(*timeline, [&](CComponent& clip) {
        const double mediaStart = clip.mediaStartTimecode;
        if (clip.type != COMPONENT_VIDEO || RECORD_TEXT(clip.tapeName).empty() || mediaStart <= 0)
            return;
        char path[MAX_PATH];
        if (!RecapturePath(header->dpsFolder, RECORD_TEXT(clip.mediaPath).c_str(), entry, path, sizeof path))
            return;   // a path too long for the clip's record is never cut into it
        // Counted up only once the path fits, so skipped clips leave no gap in the file numbers.
        ++entry;
        SetRecordText(clip.mediaPath, sizeof clip.mediaPath, path);
        if (existing && FileExists(path))
            ++*existing;
        clip.offline = 1;
        clip.recaptureState = 1;
        CRecaptureEntry retarget{};
        retarget.clipId = clip.id;
        std::snprintf(retarget.path, sizeof retarget.path, "%s", path);
        timeline->RetargetForRecapture(&retarget);
    });

    const int handles = std::clamp(header->handlesIndex, 0, kMaxRecaptureHandles);
    // Until a clip tells its own rate, timecodes count at the project's.
    double rate = g_DefaultFrameRate > 0 ? g_DefaultFrameRate : 25.0;
    ForEachClip(*timeline, [&](CComponent& clip) {
        const int state = clip.recaptureState;
        if (state != 1 && state != 2)
            return;
        const double frameDuration = clip.frameDuration;
        // frameDuration is in units of 100 ns: 400000 gives 25 frames per second. As rate lives
        // outside the visitor, a clip without a duration takes the rate of the last clip that had
        // one.
        if (frameDuration > 0)
            rate = 10000000.0 / frameDuration;
        const double frameMs = 1000.0 / rate;
        // The old values are copied first, since the assignments below overwrite the fields they
        // are worked out from.
        const double trimIn = clip.trimIn, duration = clip.duration, mediaStart = clip.mediaStartTimecode;
        const double handleMs = handles * frameMs;
        // The head handle can't reach back before the old media start. At 25 fps, 10 handles are
        // 400 ms: a trimIn of 1000 gives a head of 400 and moves the media start 600 later, while
        // a trimIn of 200 gives 200 and leaves the start alone. Media start plus trimIn stays the
        // same, so the clip still opens on the same picture.
        const double head = std::min(handleMs, trimIn);
        clip.mediaStartTimecode = mediaStart + trimIn - head;
        clip.trimIn = head;
        clip.sourceIn = 0;
        const double sourceDuration = clip.sourceDuration;
        clip.sourceDuration = std::min(sourceDuration, head + duration + handleMs);
        // Both states are trimmed, but only state 1, set above on the tape video clips, gets an
        // entry.
        if (state == 1) {
            auto* obj = new RecaptureObj;
            obj->m_ReelName = RECORD_TEXT(clip.tapeName).c_str();
            char name[MAX_PATH];
            // Taken from the new path, so the entry's name carries the number and matches the file
            // the clip now points at.
            ExtractFileName(RECORD_TEXT(clip.mediaPath).c_str(), name);
            StripExtension(name);
            obj->m_Name = name;
            obj->m_Note = RECORD_TEXT(clip.note).c_str();
            obj->m_Title = RECORD_TEXT(clip.title).c_str();
            obj->m_AudioSetting = "48K-16b";
            const double newStart = clip.mediaStartTimecode, newLength = clip.sourceDuration;
            obj->m_SourceIn = ClockText(newStart, rate);
            // Start plus length, so the out point is the end of the range, tail handle included.
            obj->m_SourceOut = ClockText(newStart + newLength, rate);
            list->Add(obj);
        }
        clip.recaptureState = 0;
    });
    return 0;
}
