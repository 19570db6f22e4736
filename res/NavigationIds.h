// Resource ids of the editor view's navigation commands, shared by
// Navigation.rc and Navigation_it.rc.
#pragma once

#define IDS_CURRENT_TIME_OUT_OF_RANGE 20401
#define IDS_NO_NEXT_MARKER 20402
