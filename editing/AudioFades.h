#pragma once
// The sound that goes with the automatic dissolves: fades over an edited
// range are cleared, and the sound of two overlapping pictures crossfades
// as the pictures dissolve. The linked sound clips are looked up in
// `timeline`; every sound clip changed is put in `changed` (one entry per
// id), so the caller writes them back once.

#include "model/ComponentList.h"
#include "model/Timeline.h"

// Removes the audio-dissolve fades of the clips of `clips` lying in `range`
// over that range: of a sound clip its own, of a picture the fades of the
// sound clips linked to it. 0 for a null list or with the setting off, -1
// for a null range.
int ApplyAutoAudioDissolve(const CTimeline* timeline, CComponentList* clips, CComponentList* changed,
                           const CComponentRange* range);

// Where a clip of `upper` and one of `lower` overlap (neither inside the
// other), the sound linked to the one that ends fades out and the sound of
// the one that starts fades in over the overlap. Answers the count of
// `changed`; nothing with "isAutoAudioDissolve" off.
int ApplyAutoAudioCrossfades(const CTimeline* timeline, const CComponentList* upper, const CComponentList* lower,
                             CComponentList* changed);

// Writes every clip of `changed` over the clip with its id in `timeline`.
int WriteChangedComponents(CTimeline* timeline, CComponentList* changed);
