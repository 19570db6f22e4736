#pragma once
#include "model/Effect.h"

// The dissolve: type 1, "Dissolve", 10000 ms; one key group "DISSOLVE" from
// 0 to 100 once SetDuration has run.
class CEffectDissolve : public CEffect {
public:
    CEffectDissolve();
    int SetDuration(int64_t duration) override;
};
