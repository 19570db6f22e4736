#pragma once
// The cursors of the editor windows, loaded once at start-up and kept in
// globals for every window to use.

#include "platform/ui/Mfc.h"

extern HCURSOR g_hArrowCursor;       // the system arrow, restored after every drag
extern HCURSOR g_hMoveCursor;        // 104 moving clips
extern HCURSOR g_hTrimInCursor;      // 105 a clip's in point
extern HCURSOR g_hTrimOutCursor;     // 106 a clip's out point
extern HCURSOR g_hNoMoveCursor;      // 107 a blocked move
extern HCURSOR g_hSelectCursor;      // 108 rubber band, ruler drags
extern HCURSOR g_hTrackSizeCursor;   // 109 track height
extern HCURSOR g_hRazorCursor;       // 160
extern HCURSOR g_hGroupMoveCursor;   // 161
extern HCURSOR g_hLevelLineCursor;   // 1087
extern HCURSOR g_hRulerCursor;       // 1090
extern HCURSOR g_hZoomCursor;        // 1093
extern HCURSOR g_hSpareCursor1;      // 1096
extern HCURSOR g_hVarSpeedCursor;    // 1100
extern HCURSOR g_hKeyPointCursor;    // 1101
extern HCURSOR g_hInsertCursor;      // 1102
extern HCURSOR g_hSpareCursor2;      // 1103
extern HCURSOR g_hLevelPointCursor;  // 1104

// Loads what is not loaded yet; a second call loads only missing cursors.
void LoadCursorSet();
// Releases every cursor and clears the globals.
void ReleaseCursorSet();
// How many of the 18 globals hold a cursor.
int CountLoadedCursors();
