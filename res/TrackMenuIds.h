// Menu resources of the track windows and clip items, shared by
// TrackMenus.rc and TrackMenus_it.rc.
#pragma once

#define IDR_MENU_EFFECT_TRACK 154
#define IDR_MENU_AUDIO_CLIP 195
#define IDR_MENU_CLIP 196
#define IDR_MENU_TRACK 197
