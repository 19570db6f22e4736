#pragma once
// The values of level points (the volume handles of audio clips, the values
// of DMX clips, the keys of effect curves): the range each clip type allows,
// shared by the commands, the drags and the dialogs, and the commands that
// set, nudge, invert, clear and delete the selected points of clip copies.
// The editor view writes the copies back under one undo entry.

#include "model/Component.h"
#include "model/ComponentList.h"

#include <cstdint>

enum LevelCommand {
    LEVEL_SET_MIN,          // selected points to 0
    LEVEL_SET_DEFAULT,      // selected points to the default level
    LEVEL_CLEAR_ALL,        // plain points removed, anchors to the default level
    LEVEL_INVERT,           // selected points mirrored about the inversion level
    LEVEL_DELETE_SELECTED,  // selected plain points removed
    LEVEL_UP,               // selected points one up
    LEVEL_DOWN,             // selected points one down
    LEVEL_SET_VALUE,        // selected points to a given value
};

constexpr float kDefaultAudioLevel = 80.0f;
constexpr float kDmxValueMax = 255.0f;
// DMX channels are 0-based; a universe has 512 of them.
constexpr int32_t kDmxChannelMax = 511;

// The highest value a level point of the clip takes: 255 for DMX clips, the
// clip's level scale (100 when it is not positive) for the others. The
// curve's top edge shows this value.
float LevelValueMax(const CComponent& clip);
// The level that Invert mirrors about: 255 for DMX clips, 80 for the others.
float LevelInversionValue(const CComponent& clip);
// The length the clip's curve spans, ms: its anchors belong at 0 and here.
int64_t LevelCurveLength(const CComponent& clip);
// The level of the default envelope: 0 for DMX clips, 80 for the others.
float LevelDefaultValue(const CComponent& clip);

// Applies the command to the points of one clip; answers whether any point
// changed. `value` is read by LEVEL_SET_VALUE only.
bool ApplyLevelCommand(CComponent* clip, LevelCommand command, float value);
// The same on every listed clip; answers how many clips changed.
int ApplyLevelCommand(CComponentList* clips, LevelCommand command, float value);
// Whether any point of the listed clips is selected.
bool AnyLevelPointSelected(const CComponentList* clips);

// Gives `to` the envelope of `from`, its times scaled from the length of
// `from`'s curve to that of `to`'s, anchors at `to`'s ends.
void CopyEnvelopeRefitted(const CComponent& from, CComponent* to);

// The DMX channel stored for a 1-based channel typed in the dialog.
int32_t DmxChannelFromAnswer(int answer);
