/*
 * Sets up the dissolve effect and rebuilds its single key group whenever the duration is set.
 */
#include "model/EffectDissolve.h"

#include "model/RecordText.h"

CEffectDissolve::CEffectDissolve()
{
    type = 1;
    SetRecordText(name, sizeof name, "Dissolve");
    duration = 10000;
    paramBytes[0x60 - 0x5F] = 232;
    paramBytes[0x64 - 0x5F] = 0;
}

int CEffectDissolve::SetDuration(int64_t newDuration)
{
    // Old groups go first so repeated calls leave just one; the duration comes before AddKeyGroup,
    // which places the end anchor there.
    m_KeyGroups.RemoveAll();
    duration = newDuration;
    AddKeyGroup("DISSOLVE", 0.0f, 100.0f, 0.0f, 100.0f);
    return 0;
}
