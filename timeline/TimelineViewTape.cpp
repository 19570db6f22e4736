// Print to tape from the editor view.

#include "timeline/TimelineView.h"

#include "monitor/PrintToTapeDialog.h"
#include "platform/ui/Mfc.h"

// Opens the print dialog with the marks and the movie range of the timeline just reloaded.
// Fractions are cut off, and the movie's end is start plus length: 1000 and 5000 give 6000.
void CTimelineView::OnOpenPrintToTape()
{
    BeginWaitCursor();
    ReloadTimeline(FALSE);
    PrintToTapeDialog dialog;
    const double markIn = m_Timeline.markIn, markOut = m_Timeline.markOut;
    const double movieStart = m_Timeline.movieStart, movieLength = m_Timeline.movieLength;
    dialog.m_MarkIn = int64_t(markIn);
    dialog.m_MarkOut = int64_t(markOut);
    dialog.m_MovieIn = int64_t(movieStart);
    dialog.m_MovieOut = int64_t(movieStart + movieLength);
    EndWaitCursor();
    dialog.DoModal();
}
