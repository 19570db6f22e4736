// Resource ids of the timeline window, shared by its English and Italian scripts.
#pragma once

// Dialog templates.
#define IDD_TIMELINES_VIEW 124
#define IDD_TIMELINE_DIALOG 128
#define IDD_TIMELINE_VIEW 138
#define IDD_TIMELINE_ZOOM 139
#define IDD_TIMELINE_TIME_BAND 140
#define IDD_TIMELINE_TOOL 142

// Controls of the tab view.
#define IDC_TIMELINE_TABS 1001
#define IDC_TRANSPORT_PLACE 1006
#define IDC_DIALOG_PLACE 1009

// Controls of the timeline dialog.
#define IDC_TIMELINE_SCROLL 1011
#define IDC_VIEW_PLACE 1013
#define IDC_RULER_PLACE 1015
#define IDC_ZOOM_PLACE 1032
#define IDC_TIMELINE_LENGTH 1033

// Messages of the movie range commands.
#define IDS_INVALID_POINT 149
#define IDS_INVALID_IN_OUT 150
#define IDS_TIMELINE_WARNING_CAPTION 151

// Base texts of the Undo and Redo menu items.
#define IDS_TIMELINE_UNDO 57646
#define IDS_TIMELINE_REDO 57647

// The time ruler: its context menu and the message of a failed chapter export.
#define IDR_TIMELINE_RULER_MENU 177
#define IDS_CHAPTERS_NOT_WRITTEN 2100
