#pragma once
// The run-time members of a clip copy that the editor view's selection and
// collections fill in (never saved).

#include "model/Component.h"

enum : int32_t {
    CLIP_UNSELECTED = 0,
    CLIP_SELECTED = 1,
    CLIP_CURRENT = 2,   // the clip clicked last
};

inline int32_t& ClipSelState(CComponent& clip) { return clip.m_EditorValues[0]; }
inline int32_t& ClipTrackKind(CComponent& clip) { return clip.m_Spare0; }
// The track-disabled marker: the track's disabled byte when collected.
inline int32_t& ClipTrackDisabled(CComponent& clip) { return clip.m_Disabled; }
