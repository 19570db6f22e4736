// Resource ids of the clip value, clip choice and clip information dialogs
// and of the timeline and DMX dialogs, shared by ClipDialogs.rc and
// ClipDialogs_it.rc. Control ids repeat between dialogs: each name says
// which dialog it belongs to.
#pragma once

// Dialogs.
#define IDD_NEW_TIMELINE 144
#define IDD_CLIP_INFO 152
#define IDD_MOVIE_EDIT 153
#define IDD_DMX_SET_CHANNEL 160
#define IDD_DMX_SET_VALUE 161
#define IDD_CLIP_SPEED 11120
#define IDD_CLIP_REVERSE 11122
#define IDD_CLIP_LEVEL_LINK 11126
#define IDD_CLIP_FADE 11127
#define IDD_CLIP_SCALE 11133
#define IDD_CLIP_RESTORE 11134
#define IDD_CLIP_FIELD_MODE 11146
#define IDD_CLIP_MUTE 11155
#define IDD_CLIP_REPLACE 11157
#define IDD_CLIP_PANNING 11158
#define IDD_CLIP_ASPECT_RATIO 20184
#define IDD_GOTO_SEL_TC 20191
#define IDD_CLIP_TRANSITION_DUR 20192
#define IDD_CLIP_VOLUME 20195

// Strings.
#define IDS_TIMELINE_RECAPTURE 7
#define IDS_FILE_ALREADY_EXISTS 2600
#define IDS_WARNING_TITLE 2601
#define IDS_BAD_TIMELINE_NAME 2602
#define IDS_FADE_CAPTION_AUDIO 2603
#define IDS_FADE_CAPTION_VIDEO 2604
#define IDS_FADE_CAPTION_DMX 2605
#define IDS_SET_REF_TIME 2606
#define IDS_OBJECT_DIRECTORY 2607
#define IDS_NOT_A_TIMECODE 2608
#define IDS_BAD_MOVIE_TIME 2609

// Buttons shared by several dialogs (the standard OK 1 and Cancel 2 besides).
#define IDC_BUTTON_RESET 3
#define IDC_BUTTON_CLEAR 3
#define IDC_BUTTON_CURRENT 4

// Radio and check buttons: each dialog numbers its own from 1249.
#define IDC_OPTION_1 1249
#define IDC_OPTION_2 1250
#define IDC_OPTION_3 1251
#define IDC_OPTION_4 1252
#define IDC_OPTION_5 1253
#define IDC_OPTION_6 1254
#define IDC_OPTION_7 1255
#define IDC_OPTION_8 1256

// Clip speed.
#define IDC_SPEED_NEW 1113
#define IDC_SPEED_CURRENT 1116
#define IDC_SPEED_TRIM_VALUE 1120
#define IDC_SPEED_SPIN 1231
#define IDC_SPEED_KEEP_DUR 1252
#define IDC_SPEED_SAVE_DEFAULT 1253
#define IDC_SPEED_BOTH_FIELDS 1249
#define IDC_SPEED_FIELD1 1250
#define IDC_SPEED_FIELD2 1251
#define IDC_SPEED_PROGRESSIVE 1254

// Sliders of the speed, gain and panning dialogs.
#define IDC_VALUE_SLIDER 1042

// Fades and transition length.
#define IDC_FADE_IN 1113
#define IDC_FADE_OUT 1114
#define IDC_TRANSITION_DURATION 1113
#define IDC_SAVE_DEFAULT 1253

// Gain and panning.
#define IDC_GAIN_VALUE 1113
#define IDC_PAN_MUTE 1254
#define IDC_PAN_LEFT 1449
#define IDC_PAN_RIGHT 1141

// Restore.
#define IDC_RESTORE_FILENAME 1113
#define IDC_RESTORE_RETRY_DIR 1114
#define IDC_RESTORE_CURRENT_PATH 1115
#define IDC_RESTORE_BROWSE 1359

// Aspect ratio.
#define IDC_ASPECT_X 1113
#define IDC_ASPECT_Y 1116

// Clip information.
#define IDC_INFO_EXPLORE 3
#define IDC_INFO_FIELD_MODE 4
#define IDC_INFO_ASPECT 5
#define IDC_INFO_TL_DURATION 1033
#define IDC_INFO_DURATION 1088
#define IDC_INFO_FILE_NAME 1114
#define IDC_INFO_FILE_TYPE 1117
#define IDC_INFO_QUALITY 1121
#define IDC_INFO_FIELDS 1125
#define IDC_INFO_BITS 1140
#define IDC_INFO_INTERLACE 1141
#define IDC_INFO_AR 1142
#define IDC_INFO_DIM 1158
#define IDC_INFO_AUDIO 1159
#define IDC_INFO_TITLE 1160
#define IDC_INFO_NOTE 1161
#define IDC_INFO_TAPE 1162
#define IDC_INFO_INITIAL_TC 1163
#define IDC_INFO_FPS 1164
#define IDC_INFO_SOURCE_IN 1165
#define IDC_INFO_SOURCE_OUT 1166
#define IDC_INFO_SOURCE_DURATION 1167
#define IDC_INFO_SOURCE_FRAMES 1168
#define IDC_INFO_TRIM_IN 1169
#define IDC_INFO_TRIM_OUT 1170
#define IDC_INFO_REL_IN 1171
#define IDC_INFO_FRAMES 1172
#define IDC_INFO_EFFECTS 1173
#define IDC_INFO_SPEED 1174
#define IDC_INFO_TL_START 1175
#define IDC_INFO_TL_STOP 1176
#define IDC_INFO_REL_OUT 1177
#define IDC_INFO_TL_FRAMES 1178

// Timeline, movie, go-to and DMX dialogs.
#define IDC_TL_FILE_NAME 1079
#define IDC_TL_TITLE 1082
#define IDC_TL_NOTE 1084
#define IDC_TL_INFO 1085
#define IDC_START_TIME 1086
#define IDC_DURATION_TIME 1088
#define IDC_STOP_TIME 1092
#define IDC_GOTO_TIMECODE 1086
#define IDC_DMX_CHANNEL 1086
#define IDC_DMX_VALUE 1158
