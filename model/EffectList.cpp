/*
 * Empties an effect list, optionally sparing two effect types.
 */
#include "model/EffectList.h"

#include <vector>

void CEffectList::RemoveAll(uint8_t keep)
{
    if (keep == 0) {
        RemoveAll();
        return;
    }
    // Kept effects retain their order, null entries are dropped, and the change counter rises even
    // if nothing was deleted.
    CLightLockHolder hold(m_InnerLock);
    std::vector<CEffect*> kept;
    for (CEffect* effect : m_Items) {
        if (effect != nullptr && (effect->type == 12 || effect->type == 13))
            kept.push_back(effect);
        else
            delete effect;
    }
    m_Items.swap(kept);
    ++m_ChangeCounter;
}
