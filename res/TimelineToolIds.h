// Resource ids of the timeline window's transport panel and zoom panel,
// shared by Timeline.rc, TimelineTool.rc and their Italian scripts.
#pragma once

// Transport panel controls.
#define IDC_TT_LOOP 1059
#define IDC_TT_PREV_SEGMENT 1062
#define IDC_TT_BACK_FRAME 1064
#define IDC_TT_PLAY 1066
#define IDC_TT_FORWARD_FRAME 1068
#define IDC_TT_NEXT_SEGMENT 1070
#define IDC_TT_SET_MARK_IN 1071
#define IDC_TT_SET_MARK_OUT 1072
#define IDC_TT_GOTO_MARK_IN 1073
#define IDC_TT_GOTO_MARK_OUT 1074
#define IDC_TT_MARK_IN 1076
#define IDC_TT_MARK_OUT 1078
#define IDC_TT_PAUSE 1083
#define IDC_TT_SLIDER 1104
#define IDC_TT_TIMECODE 1105
#define IDC_TT_INFO_CAPTION 1106
#define IDC_TT_INFO_VALUES 1108
#define IDC_TT_MARK_DURATION 1131
#define IDC_TT_SEPARATOR1 1402
#define IDC_TT_SEPARATOR2 1403
#define IDC_TT_SEPARATOR3 1404
#define IDC_TT_SEPARATOR4 1405
#define IDC_TT_BUFFER_FILL 1424
#define IDC_TT_SHUTTLE 1434

// Zoom panel controls.
#define IDC_ZOOM_IN 1035
#define IDC_ZOOM_OUT 1037
#define IDC_ZOOM_SLIDER 1042
#define IDC_ZOOM_SCALE 1054

// Pictures drawn for these panels (the transport's other strips are the
// preview panel's, in MonitorIds.h).
#define IDB_TT_SET_MARK_IN 227
#define IDB_TT_SET_MARK_OUT 228
#define IDB_TT_GOTO_MARK_IN 229
#define IDB_TT_GOTO_MARK_OUT 230
#define IDB_ZOOM_IN 236
#define IDB_ZOOM_OUT 237

// Tooltips.
#define IDS_TIP_SET_MARK_IN 2200
#define IDS_TIP_SET_MARK_OUT 2201
#define IDS_TIP_GOTO_MARK_IN 2202
#define IDS_TIP_GOTO_MARK_OUT 2203
#define IDS_TIP_ZOOM_IN 2204
#define IDS_TIP_ZOOM_OUT 2205
