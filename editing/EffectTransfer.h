#pragma once
// Giving a clip the effects of another: the copies are refitted from the
// window the reference clip saw of them onto the target's.

#include "model/Component.h"

// Replaces (or with `append` extends) the effects of `target` by copies of
// `source`'s, taken as seen by `reference`; the effects of types 12 and 13
// are neither removed nor copied. `source` is copied first, so it may be
// `target`'s own list.
void CopyEffectsToClip(const CEffectList& source, const CComponent& reference, CComponent* target, bool append);
