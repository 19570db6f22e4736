/*
 * Keeps the shared cursor handles in globals, with null meaning "not loaded". The table holds the
 * 17 resource cursors, and the system arrow is handled beside it in each function because it has
 * no resource id of its own here. Loading, releasing and counting all go by that null test, so
 * they can be called repeatedly and a load after a release fills the globals again.
 */
#include "app/CursorSet.h"

#include "res/resource.h"

HCURSOR g_hArrowCursor, g_hMoveCursor, g_hTrimInCursor, g_hTrimOutCursor, g_hNoMoveCursor, g_hSelectCursor,
    g_hTrackSizeCursor, g_hRazorCursor, g_hGroupMoveCursor, g_hLevelLineCursor, g_hRulerCursor, g_hZoomCursor,
    g_hSpareCursor1, g_hVarSpeedCursor, g_hKeyPointCursor, g_hInsertCursor, g_hSpareCursor2, g_hLevelPointCursor;

namespace {

struct CursorEntry {
    HCURSOR* cursor;
    int id;
};

// The resource cursors in their loading order.
const CursorEntry kCursors[] = {
    {&g_hTrimInCursor, IDC_CUR_TRIM_IN},       {&g_hTrimOutCursor, IDC_CUR_TRIM_OUT},
    {&g_hMoveCursor, IDC_CUR_MOVE},            {&g_hNoMoveCursor, IDC_CUR_NO_MOVE},
    {&g_hSelectCursor, IDC_CUR_SELECT},        {&g_hTrackSizeCursor, IDC_CUR_TRACK_SIZE},
    {&g_hRazorCursor, IDC_CUR_RAZOR},          {&g_hGroupMoveCursor, IDC_CUR_GROUP_MOVE},
    {&g_hLevelLineCursor, IDC_CUR_LEVEL_LINE}, {&g_hRulerCursor, IDC_CUR_RULER},
    {&g_hLevelPointCursor, IDC_CUR_LEVEL_POINT}, {&g_hZoomCursor, IDC_CUR_ZOOM},
    {&g_hSpareCursor1, IDC_CUR_SPARE1},        {&g_hVarSpeedCursor, IDC_CUR_VAR_SPEED},
    {&g_hKeyPointCursor, IDC_CUR_KEY_POINT},   {&g_hInsertCursor, IDC_CUR_INSERT},
    {&g_hSpareCursor2, IDC_CUR_SPARE2},
};

}  // namespace

void LoadCursorSet()
{
    if (!g_hArrowCursor)
        g_hArrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // A cursor that failed to load is still null and is tried again on the next call, while
    // handles already in use by windows are not replaced.
    for (const CursorEntry& e : kCursors)
        if (!*e.cursor)
            *e.cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(e.id));
}

void ReleaseCursorSet()
{
    // The window layer keeps cursor handles for the life of the process, so
    // releasing is letting go of them.
    for (const CursorEntry& e : kCursors)
        *e.cursor = nullptr;
    g_hArrowCursor = nullptr;
}

int CountLoadedCursors()
{
    // Gives 18 when every load succeeded, 17 from the table and the arrow.
    int count = g_hArrowCursor ? 1 : 0;
    for (const CursorEntry& e : kCursors)
        count += *e.cursor ? 1 : 0;
    return count;
}
