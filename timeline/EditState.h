#pragma once
// Editor state that the playback kernel reads or clears from its own threads.

#include <atomic>
#include <cstdint>

#include "model/LightLock.h"

// The editor's drag state; it holds EDIT_STATE_DRAGGING while the user drags
// clips. The kernel's tick thread reads it on every tick and Prepare clears it.
constexpr int EDIT_STATE_DRAGGING = 4;
extern std::atomic<int> g_EditState;

// The editor's highlighted range, set by "StartHighLightSet" and cleared by
// "ClearHighLightSet"; the kernel clears it when play reaches a play-to-mark
// target. Writers and readers on different threads take the lock.
struct HighlightRange {
    CLightLock lock;
    int64_t active = 0;
    int64_t pending = 0;
    double startMs = 0;
    double endMs = 0;
    double lengthMs = 0;

    void Clear();
};
extern HighlightRange g_HighlightRange;
