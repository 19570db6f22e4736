#pragma once
// Stored attributes of clips that do not move them: play direction, scaling,
// enable and disable, panning and mute, clip gain, the link of the level
// handles, link groups, audio/video sync and the split of a clip's sound
// channels. Each edit reads the project's timeline afresh and changes the
// clips it names by id, field by field, so what changed meanwhile (a cut
// made while a dialog was open) is kept; nothing changed makes no undo entry.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>
#include <functional>
#include <vector>

class CProject;
class PlayKernel;

constexpr const char* kReverseUndoLabel = "Reverse change";
constexpr const char* kClipScaleUndoLabel = "Clip Scale";
constexpr const char* kDisableClipUndoLabel = "Disable Clip change";
constexpr const char* kPanningUndoLabel = "Panning change";
constexpr const char* kClipGainUndoLabel = "Clip Volume Change";
constexpr const char* kLinkLevelsUndoLabel = "Link levels change";
constexpr const char* kLinkUndoLabel = "Link";
constexpr const char* kUnlinkUndoLabel = "Unlink";
constexpr const char* kUnsyncUndoLabel = "Unsink";
constexpr const char* kResyncUndoLabel = "ReSink";
constexpr const char* kSplitAudioUndoLabel = "Split Audio";

// The ids of the clips of a list, in its order.
std::vector<int64_t> ClipIdsOf(CComponentList* clips);

// Copies of every clip of `timeline` with its run-time track index whose id
// is listed in `ids`; appends.
int CollectClipsById(const CTimeline* timeline, const std::vector<int64_t>& ids, CComponentList* out);

// Lets `change` alter every clip of the project's timeline `timelineId` whose
// id is in `ids`; it answers whether it changed the clip. The undo entry
// `label` holds the timeline from before, and is made only when a clip
// changed. `written`, when given, receives copies of the changed clips as
// written. `accept`, when given, may still refuse the whole edit after the
// changes. Answers 1 when written, 0 when nothing changed or refused, -1
// without a project or the timeline.
int ChangeProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const char* label,
                       const std::vector<int64_t>& ids, const std::function<bool(CComponent&)>& change,
                       CComponentList* written = nullptr, const std::function<bool()>& accept = nullptr);

// Whether the clip shows a picture of an angle's kind: video, image, title, live.
bool IsPictureClip(int32_t type);

// Switches the clips of `ids` of the current clip's kind (sound, or the
// picture kinds) on (`disabled` 0) or off, with the sound linked to a
// picture. A picture switched on takes the other angles off air over its
// span, cutting their clips at its edges, so two angles are never on air
// at one time. `flagged` receives the clips whose enable bytes changed.
int SetProjectClipsDisabled(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                            int32_t currentType, int disabled, CComponentList* flagged);

// Puts the clips of `ids` into one new link group (`link`), numbered one
// above the largest of the project, or out of any (0).
int SetProjectClipsGroup(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                         bool link);

// Marks the clips of `ids` that carry picture and sound as out of sync.
int UnsyncProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids);

enum : int32_t {
    RESYNC_DONE = 0,
    RESYNC_NOT_UNSYNCED = 1,   // the clip is in sync already
    RESYNC_ALONE = 2,          // the clip has no link partner
    RESYNC_COLLISION = 3,      // a partner would overlap a clip outside the group: nothing changed
};

// Puts the unsynced members of `current`'s link group back in sync: they take
// its place, trim and speed. Tested against every clip outside the group
// before anything is written. `group` receives the group as written (or as
// it would collide). Answers a RESYNC_* outcome, or -1 without a project.
int ResyncProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const CComponent& current,
                       CComponentList* group);

// Splits the sound of the clips of `ids` that still play their media's sound
// as a whole: a picture keeps no sound of its own, a sound clip plays its own
// channel; both leave their link group.
int SplitProjectAudioChannels(CProject* project, PlayKernel* kernel, int64_t timelineId,
                              const std::vector<int64_t>& ids, CComponentList* written);
