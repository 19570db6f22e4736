/*
 * Tests media files on disk and writes the result to the clips' offline bytes, either for one clip
 * list or for a whole timeline. Both entry points share one rule for which clips have a file, and
 * both hold the list locks during the disk tests; the timeline run locks the tracks before the
 * clips of each track.
 */
#include "editing/OfflineMedia.h"

#include "model/Track.h"
#include "platform/win32/File.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>

namespace {

bool HasMediaFile(const CComponent& clip)
{
    const int32_t type = clip.type;
    return (type == COMPONENT_VIDEO || type == COMPONENT_AUDIO || type == COMPONENT_IMAGE) && clip.mediaPath[0] != 0;
}

std::string PathOf(const CComponent& clip)
{
    // The path field may be full with no terminating zero, so the read stops at the field's size.
    return std::string(clip.mediaPath, strnlen(clip.mediaPath, sizeof clip.mediaPath));
}

// The layer maps stored paths to the host's before it looks.
bool FileMissing(const std::string& path) { return _access(path.c_str(), 0) != 0; }

} // namespace

int MarkOfflineComponents(CComponentList* clips)
{
    if (clips == nullptr)
        return -1;
    CLightLockHolder hold(clips->m_OuterLock);
    int offline = 0;
    for (int32_t i = 0; CComponent* clip = clips->GetAt(i); ++i) {
        if (!HasMediaFile(*clip))
            continue;
        clip->offline = FileMissing(PathOf(*clip)) ? 1 : 0;
        offline += clip->offline;
    }
    return offline;
}

int CheckOfflineMedia(CTimeline* timeline)
{
    if (timeline == nullptr)
        return -1;
    std::map<std::string, bool> missing;   // by path in lower case
    int offline = 0;
    CLightLockHolder hold(timeline->m_Tracks.m_OuterLock);
    for (int32_t t = 0; CTrack* track = timeline->m_Tracks.GetAt(t); ++t) {
        CLightLockHolder holdClips(track->m_Components.m_OuterLock);
        for (int32_t i = 0; CComponent* clip = track->m_Components.GetAt(i); ++i) {
            if (clip->type == COMPONENT_DMX) {
                clip->offline = 0;
            } else if (HasMediaFile(*clip)) {
                const std::string path = PathOf(*clip);
                std::string key = path;
                std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
                auto found = missing.find(key);
                // One disk test serves all spellings of a path that differ only in case; the first
                // spelling met is the one tested.
                if (found == missing.end())
                    found = missing.emplace(key, FileMissing(path)).first;
                clip->offline = found->second ? 1 : 0;
            }
            // A clip that neither branch touched keeps its old mark and still counts;
            // MarkOfflineComponents leaves such clips out of its count.
            offline += clip->offline != 0 ? 1 : 0;
        }
    }
    return offline;
}
