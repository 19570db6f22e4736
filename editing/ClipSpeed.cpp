/*
 * Recomputes clip timing in whole frames and writes it back as one edit. ChangeProjectSpeed works
 * on copies of the chosen clips: ApplyClipSpeed retimes each copy, copies that now collide with
 * the remaining clips are dropped, and the survivors are written to the timeline. Collisions are
 * tested only once all the copies have their new timing, since the chosen clips change together.
 */
#include "editing/ClipSpeed.h"

#include "editing/ClipAttributes.h"
#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "editing/EditFrames.h"

#include <algorithm>
#include <cmath>

bool ApplyClipSpeed(CComponent* clip, double s, bool keepDuration)
{
    const int64_t S = EditFrameOf(clip->start), E = EditFrameOf(clip->stop);
    const int64_t D = EditFrameOf(clip->duration);
    clip->speed = static_cast<float>(s);
    if (!keepDuration) {
        // The same media frames take D / s frames on the timeline. Adding 0.4999 before truncation
        // rounds to nearest with an exact half going down: 101 frames at 2.0 give 50.9999, so 50.
        clip->stop = EditMsOf(S + static_cast<int64_t>(static_cast<double>(D) / s + 0.4999));
        return false;
    }
    // What the media holds after the trim in is all a clip can play.
    const int64_t available = EditFrameOf(clip->sourceDuration) - EditFrameOf(clip->trimIn);
    int64_t U = static_cast<int64_t>(static_cast<double>(E - S) * s + 0.4999);
    const bool clamped = U > available;
    if (clamped) {
        U = available;
        // With 120 frames available, a 100-frame clip at 2.0 wants 200, is cut to 120 and ends 60
        // frames after its start.
        clip->stop = EditMsOf(S + std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(U) / s + 0.4999)));
    }
    U = std::max<int64_t>(U, 1);
    clip->duration = EditMsOf(U);
    return clamped;
}

int ChangeProjectSpeed(CProject* project, PlayKernel* kernel, int64_t timelineId, const std::vector<int64_t>& ids,
                       const ClipSpeedChange& change, CComponentList* written, ClipSpeedOutcome* outcome)
{
    // The lower bound keeps s at 0.01 or above, so the divisions by s cannot hit zero.
    const double s = std::clamp(change.percent, 1.0f, 20000.0f) / 100.0;
    ClipSpeedOutcome result;
    CComponentRange range{0, 0};
    CTimeline after;
    CComponentList copies;
    const int edited = RunClipEdit(project, kernel, timelineId, kSpeedUndoLabel, &range, [&](CTimeline& timeline) {
        CollectClipsById(&timeline, ids, &copies);
        copies.GetTimeRange(&range, 0, 0);
        const CComponentRange before = range;
        std::vector<int64_t> clamped;
        for (int32_t i = 0; CComponent* clip = copies.GetAt(i); ++i) {
            if (change.setFrameMode)
                clip->fieldSelection = static_cast<uint8_t>(change.frameMode);
            if (change.setTrimmer)
                clip->bindSetting3AE = change.trimmer;
            const int64_t id = clip->id;
            if (ApplyClipSpeed(clip, s, change.keepDuration != 0))
                clamped.push_back(id);
        }
        CComponentList others;
        CollectClipsNotIn(&timeline, &copies, &others);
        result.collided = RemoveCollidingComponents(&timeline, &copies, &others, false);
        // Counted after the collision pass, so a clip that kept its old speed is not also reported
        // as clamped.
        for (int64_t id : clamped)
            result.clamped += copies.FindById(id) != nullptr ? 1 : 0;
        if (copies.GetCount() == 0)
            return false;
        copies.GetTimeRange(&range, before.from, before.to);
        return WriteClipsToTimeline(&timeline, &copies, false) > 0;
    }, &after);
    if (outcome != nullptr)
        *outcome = result;
    if (edited == 1 && written != nullptr)
        CollectClipsById(&after, ClipIdsOf(&copies), written);
    return edited;
}
