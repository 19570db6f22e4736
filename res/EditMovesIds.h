// Resource ids of the clip move dialogs, shared by EditMoves.rc and EditMoves_it.rc.
#pragma once

#define IDD_CLIP_INSERT 11156

// The insert options, in the order of their values 0 to 6.
#define IDC_INSERT_RIPPLE_FOLLOWING 1249
#define IDC_INSERT_RIPPLE_EARLIER 1250
#define IDC_INSERT_SHIFT_FOLLOWING 1251
#define IDC_INSERT_SHIFT_EARLIER 1252
#define IDC_INSERT_TRIM_HEAD 1254
#define IDC_INSERT_TRIM_TAIL 1255
#define IDC_INSERT_TRIM_BOTH 1256

// The pictures beside the options 0 to 6.
#define IDB_INSERT_TRIM_BOTH 184
#define IDB_INSERT_RIPPLE_FOLLOWING 185
#define IDB_INSERT_SHIFT_FOLLOWING 186
#define IDB_INSERT_RIPPLE_EARLIER 187
#define IDB_INSERT_SHIFT_EARLIER 188
#define IDB_INSERT_TRIM_HEAD 189
#define IDB_INSERT_TRIM_TAIL 190
#define IDC_INSERT_PICTURE0 2400
#define IDC_INSERT_PICTURE1 2401
#define IDC_INSERT_PICTURE2 2402
#define IDC_INSERT_PICTURE3 2403
#define IDC_INSERT_PICTURE4 2404
#define IDC_INSERT_PICTURE5 2405
#define IDC_INSERT_PICTURE6 2406

// Commands of the editor view's trims that the shared list does not name yet.
#define ID_EXTEND_LEFT 32812
#define ID_EXTEND_RIGHT 32813
#define ID_MATCH_FRAME 32918
