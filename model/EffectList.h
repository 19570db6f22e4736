#pragma once
#include "model/Effect.h"
#include "model/LockedList.h"

class CEffectList : public CLockedList<CEffect> {
public:
    using CLockedList<CEffect>::RemoveAll;
    // With keep set, the effects of types 12 and 13 stay.
    void RemoveAll(uint8_t keep);
};
