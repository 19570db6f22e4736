#pragma once
// Marks clips whose media file is missing. The marks are for the editor's
// working copy: a check result is never stored in the project, so a drive
// that is away for a moment does not leave the saved timeline offline.

#include "model/ComponentList.h"
#include "model/Timeline.h"

// Sets the offline byte of each listed video, audio and image clip with a
// media path: 1 when its file is missing, else 0. Answers how many are
// offline; -1 for a null list.
int MarkOfflineComponents(CComponentList* clips);

// The same over every clip of `timeline`, each file tested once however many
// clips use it (paths compared without regard to case); DMX clips are never
// offline. Answers how many clips are offline; -1 for a null timeline.
int CheckOfflineMedia(CTimeline* timeline);
