// Command ids of the program: the visible menus, toolbar and keys, and the
// internal vocabulary the windows notify each other with (WM_COMMAND,
// lParam 0). The vocabulary is also kept as the hidden menu 143 of the
// resource scripts, whose item texts are the commands' names.
#pragma once

// Standard commands of the class library.
#ifndef ID_FILE_NEW
#define ID_FILE_NEW 0xE100
#endif
#ifndef ID_FILE_SAVE
// The guard skips this definition when the class library's header has already supplied the name,
// so a source may include both.
#define ID_FILE_SAVE 0xE103
#endif
#ifndef ID_FILE_MRU_FILE1
// The guard tests only the first name, so both ends of the range come from here or neither does.
// The recent files take 16 consecutive ids: an entry's index is its id minus ID_FILE_MRU_FILE1, so
// 0xE112 is index 2 and 0xE11F is index 15.
#define ID_FILE_MRU_FILE1 0xE110
#define ID_FILE_MRU_FILE16 0xE11F
#endif
#ifndef ID_EDIT_COPY
#define ID_EDIT_COPY 0xE122
#endif
#ifndef ID_EDIT_UNDO
// Undo and redo share one guard: a header that defined ID_EDIT_UNDO without ID_EDIT_REDO would
// leave redo undefined.
#define ID_EDIT_UNDO 0xE12B
#define ID_EDIT_REDO 0xE12C
#endif
#ifndef ID_WINDOW_CASCADE
// The skipped value 0xE134 is not free for a new command: the class library uses it for tiling
// windows vertically.
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_WINDOW_SPLIT 0xE135
#endif
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#endif
#ifndef ID_HELP_INDEX
#define ID_HELP_INDEX 0xE143
#define ID_CONTEXT_HELP 0xE145
#define ID_HELP 0xE146
#define ID_DEFAULT_HELP 0xE147
#endif

// Menus, toolbar and accelerators of the main frame.
#define ID_ESCAPE                                    32768
// The program's own commands sit between 0x8000 and 0xDFFF, below the class library's block at
// 0xE000; ID_PREV_SEGMENT and ID_NEXT_SEGMENT are the exceptions. A new id must also fit in 16
// bits, because WM_COMMAND carries it in the low word of wParam.
#define ID_WINDOW_PRESETS                            32771
#define ID_PREFERENCES                               32810
#define ID_VUMETER_WINDOW                            32919
#define ID_PREVIEW_WINDOW                            32920
#define ID_ZOOM_TOOL                                 32921
#define ID_TIMELINE_WINDOW                           32924
#define ID_CLIP_INFO                                 32925
#define ID_FRAME_NEXT                                33043
#define ID_FRAME_PREV                                33044
#define ID_GO_TO_START                               33064
#define ID_OPEN_WITH_EXTERNAL_APP                    33110
#define ID_TIMELINE_DEVICE_SETTINGS                  33112
#define ID_BATCH_RECAPTURE                           33469
#define ID_PRINT_TO_TAPE                             33479
#define ID_FIND_TARGET                               33274
#define ID_LEVEL_UP                                  33309
#define ID_LEVEL_DOWN                                33310
#define ID_ZOOM_IN                                   33311
#define ID_ZOOM_OUT                                  33312
#define ID_FILE_IMPORT                               33537
#define ID_FILE_EXPORT                               33538
#define ID_MULTICAM_WINDOW                           42768
#define ID_SAVE_AND_EXIT                             42779
// This and ID_NEXT_SEGMENT have the numbers of the transport panel controls IDC_TT_PREV_SEGMENT
// and IDC_TT_NEXT_SEGMENT in TimelineToolIds.h, which is why they lie far below the other
// commands. A button click sends WM_COMMAND with the control's id, so button, menu and key can
// arrive under one number. Change both headers together.
#define ID_PREV_SEGMENT                              1062
#define ID_NEXT_SEGMENT                              1070

// Application commands: projects, timeline files, settings, presets, stills.
#define ID_OPEN_PROJECT                              32806
#define ID_CLOSE_PROJECT                             32807
#define ID_SAVE_PROJECT                              32808
#define ID_TIMELINE_FILE_OPEN                        32788
#define ID_TIMELINE_IMPORT                           32834
#define ID_TIMELINE_EXPORT                           32835
#define ID_TIMELINE_INFO                             32836
#define ID_STILL_EXPORT_BMP                          32916
#define ID_MOVIE_OUTPUT                              32917
#define ID_LOG_WINDOW                                32923
#define ID_RESTORE_CURRENT_PRESET                    33115
// First of 20 consecutive ids, one for each preset slot. The slot is the id minus this value:
// 33130 gives slot 5, and 33144 gives the last slot, 19.
#define ID_RESTORE_PRESET_FIRST                      33125
#define ID_RESTORE_PRESET_LAST                       33144
// The delete range has the same length as the restore range and starts right after it, so the
// delete id of a slot is its restore id plus 20: slot 5 is 33130 to restore and 33150 to delete.
// Neither range can grow in place: 33145 is already taken here, and 33165 is
// ID_PLAYER_INITIAL_CURSOR_POS.
#define ID_DELETE_PRESET_FIRST                       33145
#define ID_DELETE_PRESET_LAST                        33164
#define ID_SET_DEFAULT_PRESET                        33167
#define ID_SAVE_PRESET_AS                            33169
// The still formats cannot be handled as one range: GIF, JPG and TIF are consecutive, but BMP is
// 32916, far below them.
#define ID_STILL_EXPORT_GIF                          33329
#define ID_STILL_EXPORT_JPG                          33330
#define ID_STILL_EXPORT_TIF                          33331
#define ID_CUSTOMIZED_FOLDERS                        33477
#define ID_LIVE_SETTINGS                             33497

// The internal vocabulary, group by group.

// TIMELINE
#define ID_TIMELINE_START_SET_IN                     32843
// The six set-in and set-out ids run in the order start, end, update, with in before out in each
// pair. Do not take the numeric order for the order in which a drag would send them: update has
// the highest numbers.
#define ID_TIMELINE_START_SET_OUT                    32844
#define ID_TIMELINE_END_SET_IN                       32845
#define ID_TIMELINE_END_SET_OUT                      32846
#define ID_TIMELINE_UPDATE_SET_IN                    32847
#define ID_TIMELINE_UPDATE_SET_OUT                   32848
// The three move ids have the same numbers as ID_REPOSITORY_START_MOVE, ID_REPOSITORY_END_MOVE and
// ID_REPOSITORY_UPDATE_MOVE. A window that can receive both kinds must tell them apart by
// something other than the id, and one switch cannot have a case for each name, since duplicate
// case values do not compile.
#define ID_TIMELINE_START_MOVE                       32849
#define ID_TIMELINE_END_MOVE                         32850
#define ID_TIMELINE_UPDATE_MOVE                      32851
#define ID_TIMELINE_START_MULTI_SEL                  32858
#define ID_TIMELINE_UPDATE_MULTI_SEL                 32859
// Shared with ID_REPOSITORY_END_MULTI_SEL, although the start and update ids differ: 32858 and
// 32859 here, 32874 and 32875 for the repository. The end command alone therefore does not say
// which selection was started.
#define ID_TIMELINE_END_MULTI_SEL                    32860
#define ID_TIMELINE_PASTEFROMREP                     32879
#define ID_TIMELINE_START_RESIZE_TRACK               32890
#define ID_TIMELINE_END_RESIZE_TRACK                 32891
#define ID_TIMELINE_MOVE_RESIZE_TRACK                32892
#define ID_TIMELINE_UPDATE_SCISSOR                   32934
#define ID_TIMELINE_END_SCISSOR                      32935
#define ID_TIMELINE_UPDATE_MOVE_GROUP                32936
#define ID_TIMELINE_END_MOVE_GROUP                   32937
#define ID_TIMELINE_GROUP_MOVE_TOOL                  32933
#define ID_TIMELINE_UPDATE_START_MOVE                32942
#define ID_TIMELINE_UPDATE_TIMELINE                  32968
#define ID_TIMELINE_UPDATE_PARENT_SELECTION          32989
#define ID_TIMELINE_UPDATE_MAIN_EDIT_EFFECT          33006
#define ID_TIMELINE_UPDATE_FROM_TRIM_CLIP            33028
// The _VAR_ ids repeat the order of the plain set-in and set-out group, each 186 higher: 32843
// becomes 33029 and 32848 becomes 33034. Keep the two groups in step if either is renumbered.
#define ID_TIMELINE_START_SET_VAR_IN                 33029
#define ID_TIMELINE_START_SET_VAR_OUT                33030
#define ID_TIMELINE_END_SET_VAR_IN                   33031
#define ID_TIMELINE_END_SET_VAR_OUT                  33032
#define ID_TIMELINE_UPDATE_SET_VAR_IN                33033
#define ID_TIMELINE_UPDATE_SET_VAR_OUT               33034
#define ID_TIMELINE_UPDATE_TIMELINE_LIST             33211
#define ID_TIMELINE_MOVE_CLIP_NEXT_FRAME             33219
#define ID_TIMELINE_MOVE_CLIP_PREV_FRAME             33220
// The numbers 33454 to 33457 are also the string ids of the fade captions in ClipCommandIds.h.
// Strings and commands are looked up separately, so the overlap is no conflict.
#define ID_TIMELINE_VIDEO_FADE_IN_ONLY               33454
#define ID_TIMELINE_VIDEO_FADE_OUT_ONLY              33455
#define ID_TIMELINE_AUDIO_FADE_IN_ONLY               33456
#define ID_TIMELINE_AUDIO_FADE_OUT_ONLY              33457
#define ID_TIMELINE_PLAY_TO_NEXT_MARK                33507
#define ID_TIMELINE_CENTER_TIMELINE_CURSOR           33544
#define ID_TIMELINE_TRIM_INON_PLAYHEAD               33548
#define ID_TIMELINE_TRIM_OUTON_PLAYHEAD              33549

// TIMELINE2
#define ID_TIMELINE2_ZOOM_CHANGE                     32819
// This and ID_TIMELINE2_UNSELECT_SINGLE share their numbers with ID_REPOSITORY_UNSELECT_ALL and
// ID_REPOSITORY_UNSELECT_SINGLE.
#define ID_TIMELINE2_UNSELECT_MULTIPLE               32878
#define ID_TIMELINE2_UNSELECT_SINGLE                 32877
#define ID_TIMELINE2_CHANGE_DURATION                 32837
#define ID_TIMELINE2_MARK_CHANGE                     32840
#define ID_TIMELINE2_UPDATE_CURSOR                   32841
#define ID_TIMELINE2_CHANGE_VOLUME                   32969
#define ID_TIMELINE2_ID_RECENT_FILE                  32992
// A separate command from ID_GO_TO_START, 33064, in the main frame's group: a handler for one does
// not receive the other.
#define ID_TIMELINE2_GO_TO_START                     33058
#define ID_TIMELINE2_GO_TO_END                       33059
#define ID_TIMELINE2_GO_PAGE_NEXT                    33061
#define ID_TIMELINE2_GO_PAGE_PREV                    33062
#define ID_TIMELINE2_SET_RULE_MARKER                 33239
#define ID_TIMELINE2_SET_CLIP_MARKER                 33241
#define ID_TIMELINE2_KEY_EDITOR_FORCE_UPDATE         33281
#define ID_TIMELINE2_COPY_TO_REPOSITORY              33284
#define ID_TIMELINE2_GLOBAL_ADD_LEVEL                33291
#define ID_TIMELINE2_GLOBAL_DEL_LEVEL                33290
#define ID_TIMELINE2_GLOBAL_DEL_ALL_LEV              33298
#define ID_TIMELINE2_GLOBAL_CUT_LEVEL                33299
#define ID_TIMELINE2_GLOBAL_COPY_LEV                 33300
#define ID_TIMELINE2_GLOBAL_PASTE_LEV                33301
#define ID_TIMELINE2_GLOBAL_UNDO_LEV                 33302
#define ID_TIMELINE2_GLOBAL_REDO_ALL_LEV             33303
// The suffix is the id itself, and it is all that separates this name from
// ID_TIMELINE2_GLOBAL_UNDO_LEV, 33302. Dropping it still compiles but sends a different command.
#define ID_TIMELINE2_GLOBAL_UNDO_LEV_33304           33304
#define ID_TIMELINE2_REPOSITORY_START_MOVE_BEGIN     33323
#define ID_TIMELINE2_SELECT_ALL_T_CTRL_A             33336
#define ID_TIMELINE2_SET_MARK_IN                     33352
#define ID_TIMELINE2_SET_MARK_OUT                    33353
#define ID_TIMELINE2_SET_MOVIE_IN                    33356
#define ID_TIMELINE2_SET_MOVIE_OUT                   33357
#define ID_TIMELINE2_UPDATE_TIME_BAND                33392
#define ID_TIMELINE2_CLIP_VOLUME_CHANGED             33411
#define ID_TIMELINE2_START_HIGH_LIGHT_SET            33421
#define ID_TIMELINE2_END_HIGH_LIGHT_SET              33423
#define ID_TIMELINE2_START_HIGH_LIGHT_PLAY           33425
#define ID_TIMELINE2_UPDATE_HIGH_LIGHT_SET           33427
#define ID_TIMELINE2_CLEAR_HIGH_LIGHT_SET            33430
#define ID_TIMELINE2_UPDATE_RELATIVE_TC              33471
#define ID_TIMELINE2_OPEN_PRINT_TO_TAPE              33481
#define ID_TIMELINE2_SEND_ZOOM_IN                    33494
#define ID_TIMELINE2_SEND_ZOOM_OUT                   33495
#define ID_TIMELINE2_GOTO_SELECTED_TIMECODE          33573

// REPOSITORY
#define ID_REPOSITORY_UNSELECT_SINGLE                32877
#define ID_REPOSITORY_UNSELECT_ALL                   32878
#define ID_REPOSITORY_START_MOVE                     32849
#define ID_REPOSITORY_END_MOVE                       32850
#define ID_REPOSITORY_UPDATE_MOVE                    32851
#define ID_REPOSITORY_START_MULTI_SEL                32874
#define ID_REPOSITORY_UPDATE_MULTI_SEL               32875
#define ID_REPOSITORY_END_MULTI_SEL                  32860
#define ID_REPOSITORY_FOCUS_TO_TIMELINE              33077
#define ID_REPOSITORY_EXPORT_DROP                    33183
#define ID_REPOSITORY_START_TITLER                   33184
#define ID_REPOSITORY_UPDATE_REPOSITORY_LIST         33213
#define ID_REPOSITORY_END_REP_MOVE                   33468
#define ID_REPOSITORY_APPEND_FROM_REP                33510
#define ID_REPOSITORY_APPEND_DIS_FROM_REP            33511
#define ID_REPOSITORY_END_COL_RESIZE                 33555
#define ID_REPOSITORY_COPY_FROM_REPOSITORY           33610

// TOOLBAR
#define ID_TOOLBAR_TEST1                             32903
// The numbers do not follow the names: TEST2 is 32908 while TEST3 to TEST5 are 32905 to 32907, so
// an id cannot be computed from its suffix. TEST2 and TEST3 are also the clip commands
// ID_TIMELINE_VARIABLE_SPEED and ID_TIMELINE_SPEED_CHANGE.
#define ID_TOOLBAR_TEST2                             32908
#define ID_TOOLBAR_TEST3                             32905
#define ID_TOOLBAR_TEST4                             32906
#define ID_TOOLBAR_TEST5                             32907

// LEVEL
#define ID_LEVEL_ADDPOINT                            32943
#define ID_LEVEL_REMOVEPOINT                         32944
// Here start, update and end are numbered in that order, unlike ID_TIMELINE_START_MOVE and its
// companions, where end comes before update. Arithmetic on the ids of one group does not carry
// over to the other.
#define ID_LEVEL_STARTMOVE                           32945
#define ID_LEVEL_UPDATEMOVE                          32946
#define ID_LEVEL_ENDMOVE                             32947
#define ID_LEVEL_SETLEVEL                            32948
#define ID_LEVEL_UNSELECTALL                         32949
#define ID_LEVEL_UNSELECTSINGLE                      32950
#define ID_LEVEL_STARTADDPOINT                       32951
#define ID_LEVEL_STARTREMOVEPOINT                    32952
#define ID_LEVEL_UPDATE_LINK_TRK                     33054

// MARKER
#define ID_MARKER_REMOVEPOINT                        33260
#define ID_MARKER_STARTMOVE                          33257
#define ID_MARKER_UPDATEMOVE                         33258
#define ID_MARKER_ENDMOVE                            33259
#define ID_MARKER_GOTONEXT                           33264
#define ID_MARKER_GOTOPREV                           33265
// The _RL move ids are the plain marker move ids plus 18, in the same order: 33257 becomes 33275
// and 33259 becomes 33277.
#define ID_MARKER_RLSTARTMOVE                        33275
#define ID_MARKER_RLUPDATEMOVE                       33276
#define ID_MARKER_RLENDMOVE                          33277
#define ID_MARKER_UPDATEFROMMARK                     33487
#define ID_MARKER_EDITPOINT                          33608

// VUMETER
#define ID_VUMETER_CHANGE_MODE_CLIP                  32999
#define ID_VUMETER_CHANGE_MODE_LEVEL                 33000

// EFFECTEDITOR
#define ID_EFFECTEDITOR_EFFECT_CHANGE                33015
#define ID_EFFECTEDITOR_EFFECT_SELECT_CHANGE         33013
#define ID_EFFECTEDITOR_EFFECT_KEY_CHANGE            33012
#define ID_EFFECTEDITOR_EFFECT_CUR_LEVEL_CHANGE      33011
#define ID_EFFECTEDITOR_EFFECT_MAIN_SEL_CHANGE       33017
#define ID_EFFECTEDITOR_EFFECT_SEL_START             33020
#define ID_EFFECTEDITOR_EFFECT_FORCE_RELOAD          33395
#define ID_EFFECTEDITOR_EFFECT_TAB_SEL_CHANGE        33402

// SCOPE
#define ID_SCOPE_GO_ON                               33045
#define ID_SCOPE_GO_OFF                              33046

// PLAYER
#define ID_PLAYER_INITIAL_CURSOR_POS                 33165
#define ID_PLAYER_START_EXPORT_TOFILE                33180
#define ID_PLAYER_END_EXPORT_TOFILE                  33181
#define ID_PLAYER_CANCEL_EXPORT_TOFILE               33182
#define ID_PLAYER_RESTART_PREVIEW                    33209
#define ID_PLAYER_RESTART_TRIMWIN                    33210
// Enable is the higher number of the pair, and 33225 between them has no name in this list, so the
// two must be matched by name and not by stepping from one to the other.
#define ID_PLAYER_ENABLE_OVR_KEEPER                  33226
#define ID_PLAYER_DISABLE_OVR_KEEPER                 33224
#define ID_PLAYER_DMX_IN_EDIT_CHANGE                 33367
#define ID_PLAYER_RESTART_TIMELINE                   33673

// APPLICATION
#define ID_APPLICATION_AUTOSAVE                      33215
#define ID_APPLICATION_AUTOSAVE_TIMER                33217
// Not the same command as ID_PREFERENCES, 32810, in the main frame's group; each needs its own
// handler.
#define ID_APPLICATION_PREFERENCES                   33569
#define ID_APPLICATION_EXPORT_VIRT_KEY               33674

// DMX
#define ID_DMX_CHANGE_LINEAR_VALUE                   33371
#define ID_DMX_CHANGE_NEAR_POINT                     33372
#define ID_DMX_ADD_POINT_AT_CURSOR                   33373
#define ID_DMX_GO_PREV_POINT                         33378
#define ID_DMX_GO_NEXT_POINT                         33379
// The order flips here: the go commands put previous before next, the change commands put next
// before previous. Adding 2 to ID_DMX_GO_PREV_POINT therefore gives ID_DMX_CHANGE_NEXT_POINT, not
// the change command for the previous point.
#define ID_DMX_CHANGE_NEXT_POINT                     33380
#define ID_DMX_CHANGE_PREV_POINT                     33381

// MULTICAM
#define ID_MULTICAM_SEL_CAM1                         33522
// The nine camera ids are consecutive, so camera n is 33521 plus n: camera 2 is 33523 and camera 9
// is 33530. Keep them so if a handler covers them as a range.
#define ID_MULTICAM_SEL_CAM2                         33523
#define ID_MULTICAM_SEL_CAM3                         33524
#define ID_MULTICAM_SEL_CAM4                         33525
#define ID_MULTICAM_SEL_CAM5                         33526
#define ID_MULTICAM_SEL_CAM6                         33527
#define ID_MULTICAM_SEL_CAM7                         33528
#define ID_MULTICAM_SEL_CAM8                         33529
#define ID_MULTICAM_SEL_CAM9                         33530
#define ID_MULTICAM_MULTICAM_RELOAD_PRJ              33644

// TRIMWIN
#define ID_TRIMWIN_BUT1                              33596
#define ID_TRIMWIN_BUT2                              33597
#define ID_TRIMWIN_BUT3                              33598
// Button 4 is numbered after button 12, which shifts the rest: buttons 1 to 3 are 33595 plus n,
// buttons 5 to 12 are 33594 plus n, and button 4 is 33607. The ids fill 33596 to 33607 without a
// gap, but subtracting the first id gives the button's position only for the first three.
#define ID_TRIMWIN_BUT4                              33607
#define ID_TRIMWIN_BUT5                              33599
#define ID_TRIMWIN_BUT6                              33600
#define ID_TRIMWIN_BUT7                              33601
#define ID_TRIMWIN_BUT8                              33602
#define ID_TRIMWIN_BUT9                              33603
#define ID_TRIMWIN_BUT10                             33604
#define ID_TRIMWIN_BUT11                             33605
#define ID_TRIMWIN_BUT12                             33606
