/*
 * Copies effects from one list to a clip and refits their key points when the two clips show
 * different windows. The copies are finished and the source lock released before the target's list
 * is locked or emptied, which is what lets both be the same list.
 */
#include "editing/EffectTransfer.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A speed of 0 counts as 1, which also keeps the divisions below defined.
double SpeedOf(const CComponent& clip) { return clip.speed == 0.0f ? 1.0 : static_cast<double>(clip.speed); }
int64_t Ms(double v) { return static_cast<int64_t>(std::trunc(v)); }
bool KeptApart(int32_t type) { return type == 12 || type == 13; }

} // namespace

void CopyEffectsToClip(const CEffectList& source, const CComponent& reference, CComponent* target, bool append)
{
    if (target == nullptr)
        return;
    std::vector<std::unique_ptr<CEffect>> copies;
    {
        CLightLockHolder hold(source.m_OuterLock);
        for (int32_t i = 0; const CEffect* effect = source.GetAt(i); ++i) {
            if (KeptApart(effect->type))
                continue;
            auto copy = std::make_unique<CEffect>();
            *copy = *effect;
            copies.push_back(std::move(copy));
        }
    }
    // Windows are measured in playing time: trimIn 1000 and duration 4000 at speed 2 give a start
    // of 500 and a length of 2000.
    const int64_t rt = Ms(reference.trimIn / SpeedOf(reference)), rd = Ms(reference.duration / SpeedOf(reference));
    const int64_t tt = Ms(target->trimIn / SpeedOf(*target)), td = Ms(target->duration / SpeedOf(*target));
    const bool still = target->type == COMPONENT_IMAGE || target->type == COMPONENT_LIVE;
    // Image and live clips end at their own duration; others at their source length in playing
    // time.
    const int64_t tEnd = still ? Ms(target->duration) : Ms(target->sourceDuration / SpeedOf(*target));
    CLightLockHolder hold(target->m_Effects.m_OuterLock);
    if (!append)
        target->m_Effects.RemoveAll(static_cast<uint8_t>(1));
    for (auto& copy : copies) {
        // With equal windows the points stay exactly as copied.
        if (rd != td || rt != tt)
            for (int32_t g = 0; CKeyGroup* group = copy->m_KeyGroups.GetAt(g); ++g)
                group->m_Points.ExtractRange(rt, rd, tt, td, tEnd);
        target->m_Effects.Add(copy.release());
    }
    target->effectCount = target->m_Effects.GetCount();
}
