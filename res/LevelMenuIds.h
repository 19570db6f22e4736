// Command ids of the level-point and DMX value commands of the editor view,
// shared by LevelMenus.rc, LevelMenus_it.rc and TrackMenus*.rc.
#pragma once

#define ID_LEVEL_SELECT_ALL_VALUES       32958
#define ID_LEVEL_DELETE_SELECTED_VALUES  32959
#define ID_LEVEL_INVERT_VALUES           32961
#define ID_DMX_SET_CHANNEL               32966
#define ID_DMX_SET_VALUES                32967
#define ID_LEVEL_CLEAR_ALL_HANDLES       33025
#define ID_LEVEL_SET_HANDLES_DEFAULT     33027
#define ID_DMX_DELETE_ALL_VALUES         33365
#define ID_LEVEL_SET_HANDLES_MIN         33447
