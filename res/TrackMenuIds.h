// Menu resources of the track windows and clip items, shared by
// TrackMenus.rc and TrackMenus_it.rc.
#pragma once

#define IDR_MENU_EFFECT_TRACK 154
#define IDR_MENU_AUDIO_CLIP 195
#define IDR_MENU_CLIP 196
#define IDR_MENU_TRACK 197
// The menus of the DMX and effect-curve items (LevelMenus.rc).
#define IDR_MENU_DMX_CLIP 148
#define IDR_MENU_DMX_CLIP_COMPACT 150
#define IDR_MENU_EFFECT_CURVE 155
