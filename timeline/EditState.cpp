#include "timeline/EditState.h"

std::atomic<int> g_EditState{0};
HighlightRange g_HighlightRange;

void HighlightRange::Clear()
{
    CLightLockHolder hold(lock);
    active = pending = 0;
    startMs = endMs = lengthMs = 0;
}
