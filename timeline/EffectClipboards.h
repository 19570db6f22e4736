#pragma once
// What "Copy Video Effects", "Copy Transition" and the effect files left for
// the paste commands.

#include "model/Component.h"

extern CComponent g_CopiedEffectsClip;
extern CComponent g_CopiedTransitionClip;
// 1 when the copied clip lay on an effect track.
extern int g_TransitionCopied;
