// Ids of the external multicam round trip, the offline-clip and external
// application commands and the export commands, shared by ExternalTools.rc
// and ExternalTools_it.rc.
#pragma once

// Commands.
#define ID_EXTERNAL_MULTICAM               33516
#define ID_ALIGN_CLIPS_BY_TIMECODE         33517
#define ID_RESTORE_SELECTED                33189
#define ID_RESTORE_ALL                     33190
#define ID_UPDATE_CURRENT_STATUS           33390
// Thumbnails have the higher number and waveforms the lower, the reverse of their order here; a
// range over both must start at ID_REFRESH_WAVEFORMS.
#define ID_REFRESH_THUMBNAILS              33720
#define ID_REFRESH_WAVEFORMS               33719
// The export ids are scattered and listed roughly by format name, so map each one explicitly. A
// range from 33171 to 33175 would also catch 33174, which has no name here, and one from 33412 to
// 33418 would catch 33413.
#define ID_EXPORT_AVI_UNCOMPRESSED         33346
#define ID_EXPORT_BMP_SEQUENCE             33342
#define ID_EXPORT_DPS_DVA                  33172
#define ID_EXPORT_AVI_DV                   33171
#define ID_EXPORT_FLV                      33415
#define ID_EXPORT_M2TS                     33416
#define ID_EXPORT_MP3                      33418
#define ID_EXPORT_MP4                      33417
#define ID_EXPORT_MPG                      33173
#define ID_EXPORT_QUICKTIME                33412
#define ID_EXPORT_TGA_SEQUENCE             33344
#define ID_EXPORT_WAV                      33339
#define ID_EXPORT_WMV                      33175
#define ID_EXPORT_MXF_XDCAM                33414
#define ID_EXPORT_MOVIE_RANGE_AIRVANE      33671

// Strings.
#define IDS_SELECT_MULTIPLE_LEVELS         33458
// This string and the next lie among the command numbers: 33673 is also
// ID_PLAYER_RESTART_TIMELINE. A string id is looked up only in the string table, so it sends no
// command.
#define IDS_EXPORTED_TO_AIRVANE            33672
#define IDS_EXPORT_TO_AIRVANE              33673
#define IDS_FILE_NOT_FOUND                 20450
#define IDS_EXCHANGE_NOT_WRITTEN           20451
#define IDS_EXCHANGE_NOT_PUT_BACK          20452
#define IDS_TOOL_NOT_STARTED               20453
#define IDS_EXCHANGE_LEFT_OVER             20454
#define IDS_ALIGN_NEGATIVE_START           20455
#define IDS_OPEN_EXTERNALLY                20456
#define IDS_OPEN_EXTERNALLY_WAIT           20457
#define IDS_OPEN_EXTERNALLY_REFUSED        20458
#define IDS_PLAYOUT_PATH_TOO_LONG          20459
#define IDS_PLAYOUT_NOT_WRITTEN            20460
#define IDS_EXCHANGE_RECOVERY_FAILED       20461
#define IDS_WARNING_DOTS                   20462
#define IDS_ERROR_CAPTION                  20463

// The box shown while the external tool runs.
#define IDD_TOOL_RUNNING                   20470
// A control id has to be unique only within its own dialog.
#define IDC_TOOL_RUNNING_TEXT              20471
