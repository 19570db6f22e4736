// Resource ids of the repository panel and the repository commands, shared
// by Repository.rc and Repository_it.rc.
#pragma once

// Commands.
#define ID_WINDOW_REPOSITORY                 33761
#define ID_REPOSITORY_SHOW_GRID              33762
#define ID_REPOSITORY_SHOW_TILES             33763

// Menus.
#define IDR_REPOSITORY_PANEL_MENU            11771

// Strings.
#define IDS_COLLIDED_OBJECTS                 143
#define IDS_TITLE_REPOSITORY                 11772
#define IDS_REPOSITORY_NO_TRACK              11773
#define IDS_PASTE_NO_TRACK                   11774
#define IDS_REPOSITORY_DEFAULT_NAME          11775
