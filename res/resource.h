// Resource ids of the program, shared by the English and Italian scripts.
// Add new ids here; keep dialog ids, control ids and command ids apart.
#pragma once
#include "CommandIds.h"

// Framework strings and the frames.
#define IDR_MAINFRAME 192
#define IDR_CHILDFRAME 121
#define IDR_INTERNAL_COMMANDS 143
#define AFX_IDS_APP_TITLE 0xE000
#define AFX_IDS_IDLEMESSAGE 0xE001
#define AFX_IDP_FAILED_TO_OPEN_DOC 0xE12D

// Messages.
#define IDS_CONFIRM_CLOSE 15
#define IDS_OLE_INIT_FAILED 100
#define IDS_SOCKETS_INIT_FAILED 104
#define IDS_PROJECT_SAVED_AT 154
#define IDS_VIRTUAL_CLIPS_FOUND 157
#define IDS_FRAME_LOST 158
#define IDS_PROJECT_NOT_SAVED 159
#define IDS_PROJECT_FILE_MISSING 160
#define IDS_ALREADY_STARTED 161
#define IDS_WARNING_CAPTION 162
#define IDS_DISCARD_CHANGES 163
#define IDS_TITLE_TIMELINE 164
#define IDS_TITLE_PREVIEW 165
#define IDS_TITLE_MULTICAM 166
#define IDS_TITLE_VUMETER 167
#define IDS_STILL_NOT_WRITTEN 168
#define IDS_AUTOSAVE_FAILED 169
#define IDS_VERSION_NOT_SAVED 170

// Status bar panes; their strings set the panes' widths.
#define ID_INDICATOR_BACKUP 401
#define ID_INDICATOR_SAVE 402
#define ID_INDICATOR_DEVICE 403

// Pictures.
#define IDB_TRANSPORT 300
#define IDC_RAZOR 301
#define IDB_TRACK_ICONS 234
#define IDB_TOOLBAR_NORMAL 248
#define IDB_TOOLBAR_HOT 249
#define IDB_TOOLBAR_DISABLED 250
#define IDB_ABOUT 152

// Cursors of the editor windows.
#define IDC_CUR_MOVE 104
#define IDC_CUR_TRIM_IN 105
#define IDC_CUR_TRIM_OUT 106
#define IDC_CUR_NO_MOVE 107
#define IDC_CUR_SELECT 108
#define IDC_CUR_TRACK_SIZE 109
#define IDC_CUR_RAZOR 160
#define IDC_CUR_GROUP_MOVE 161
#define IDC_CUR_LEVEL_LINE 1087
#define IDC_CUR_RULER 1090
#define IDC_CUR_ZOOM 1093
#define IDC_CUR_SPARE1 1096
#define IDC_CUR_VAR_SPEED 1100
#define IDC_CUR_KEY_POINT 1101
#define IDC_CUR_INSERT 1102
#define IDC_CUR_SPARE2 1103
#define IDC_CUR_LEVEL_POINT 1104

// Dialogs and their controls.
#define IDD_WARNING_DIALOG 11166
#define IDC_WARNING_TEXT 1409
#define IDD_ABOUTBOX 501
#define IDC_ABOUT_VERSION 193
#define IDC_ABOUT_PICTURE 1410
