// Command and string ids of the editor view's delete, cut, slice and gap
// commands, shared by EditDelete.rc and EditDelete_it.rc.
#pragma once

// Commands.
#define ID_TIMELINE_DELETE                 32938
#define ID_TIMELINE_REMOVE_VIDEO           33195
#define ID_TIMELINE_REMOVE_AUDIO           33196
#define ID_TIMELINE_SLICE                  33326
#define ID_TIMELINE_DELETE_GAP             33616
#define ID_TIMELINE_RIPPLE_DELETE          33618
#define ID_TIMELINE_RIPPLE_DELETE_SINGLE   33619
#define ID_TIMELINE_DELETE_GAP_SINGLE      33620

// Strings.
#define IDS_OBJECT_COLLISION               133
