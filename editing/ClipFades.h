#pragma once
// Fades of clips: a sound clip fades on its own level envelope, a picture
// through a dissolve effect whose key curve "DISSOLVE" carries the fade.
// Lengths are timeline milliseconds; the curves run in the clip's media
// time, so a length is stretched by the clip's speed. The automatic fade
// fades overlapping sound clips against each other. Every command reads the
// project's timeline afresh and changes the clips it names by id.

#include "model/ComponentList.h"
#include "model/Timeline.h"

#include <cstdint>
#include <vector>

class CProject;
class PlayKernel;

constexpr const char* kFadeUndoLabel = "Fade change";
constexpr const char* kAutoFadeUndoLabel = "Auto Fade change";

enum : int32_t {
    FADE_BOTH_SIDES = 0,
    FADE_IN_ONLY = 1,       // the fade-out a clip has stays
    FADE_OUT_ONLY = 2,      // the fade-in a clip has stays
};

enum : int32_t {
    FADE_DONE = 0,
    FADE_NOTHING = 1,       // no clip of the command's kind among them
    FADE_TOO_LONG = 2,      // a fade would pass the clip's other end: nothing changed
};

// Where a clip's used media starts in its media, and what of its media
// follows the used part (below 5 ms counts as none), whole ms. The media's
// length is its source duration; stills and titles have only what they use,
// and so have live clips unless `liveBySource`.
int64_t FadeHeadHandle(const CComponent& clip);
int64_t FadeTailHandle(const CComponent& clip, bool liveBySource);

// Gives `clip`'s envelope a fade-in and a fade-out as `sides` says
// (lengths in timeline ms, 0 for none). Answers false, the envelope
// unchanged, when a fade would not fit the clip.
bool FadeClipAudio(CComponent* clip, int64_t fadeIn, int64_t fadeOut, int32_t sides);

// Replaces the first dissolve of `clip` by a fade dissolve of the two lengths.
bool FadeClipVideo(CComponent* clip, int64_t fadeIn, int64_t fadeOut, int32_t sides);

// Fades the sound clips of `ids` (`video` false) or the pictures (`video`
// true) of timeline `timelineId`, with one undo entry "Fade change" when a
// clip changed and none when any fade is too long. `written` receives the
// clips as written. Answers a FADE_* outcome, -1 without a project.
int FadeProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                     bool video, int64_t fadeIn, int64_t fadeOut, int32_t sides, CComponentList* written);

// Each sound clip of `ids` fades out where a clip of the others on another
// track (not its own link partner) starts inside it and ends after it, and
// fades in where one starts before it and ends inside it, over the overlap;
// a clip inside another, or holding another, keeps a flat envelope. One
// undo entry "Auto Fade change".
int AutoFadeProjectClips(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                         CComponentList* written);
