// Command and string ids of the editor view's clip attribute, fade and speed
// commands, shared by ClipCommands.rc, ClipCommands_it.rc and the menus.
#pragma once

// Commands.
#define ID_TIMELINE_REVERSE                  33038
#define ID_TIMELINE_CLIP_SCALE               33185
#define ID_TIMELINE_ENABLE_DISABLE_CLIP      33515
#define ID_TIMELINE_AUDIO_PANNING            33325
#define ID_TIMELINE_VOLUME_CLIP_GAIN         33624
#define ID_TIMELINE_LINK_LEVEL_HANDLES       33048
#define ID_TIMELINE_STROBE                   33039
#define ID_TIMELINE_LINK                     32912
#define ID_TIMELINE_UNLINK                   32913
#define ID_TIMELINE_UNSYNC                   32910
#define ID_TIMELINE_RESYNC                   32911
#define ID_TIMELINE_SPLIT_AUDIO_CHANNELS     33327
#define ID_TIMELINE_SET_REFERENCE_TC         33647
#define ID_TIMELINE_CLEAR_REFERENCE_TC       33649
#define ID_TIMELINE_CLIP_SPEED               33036
// Equals ID_TOOLBAR_TEST3 in CommandIds.h, just as ID_TIMELINE_VARIABLE_SPEED equals
// ID_TOOLBAR_TEST2. A receiver sees only the number, so it cannot tell the two names apart.
#define ID_TIMELINE_SPEED_CHANGE             32905
#define ID_TIMELINE_RAZOR                    32811
#define ID_TIMELINE_VARIABLE_SPEED           32908
#define ID_TIMELINE_AUDIO_FADE_DIALOG        33056
#define ID_TIMELINE_VIDEO_FADE_DIALOG        33389
// The two video fade ids are not a range: 33390 between them is ID_UPDATE_CURRENT_STATUS in
// ExternalToolsIds.h.
#define ID_TIMELINE_VIDEO_FADE_DEFAULTS      33391
#define ID_TIMELINE_AUDIO_AUTO_FADE          33434

// Strings.
#define IDS_FADE_TOO_LONG                    20450
#define IDS_SPEED_MEDIA_TOO_SHORT            20451
#define IDS_RESYNC_ALONE                     20452
// These four captions carry the numbers of the matching _FADE_IN_ONLY and _FADE_OUT_ONLY commands
// in CommandIds.h, 33454 to 33457, so a command's id can also load its caption. Renumber both
// sides together.
#define IDS_FADE_CAPTION_AUDIO_IN            33456
#define IDS_FADE_CAPTION_AUDIO_OUT           33457
#define IDS_FADE_CAPTION_VIDEO_IN            33454
#define IDS_FADE_CAPTION_VIDEO_OUT           33455
