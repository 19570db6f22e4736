/*
 * Pastes a copied block of clips at a given time, keeping the gaps between them. The copy is
 * shifted, stripped of clips without a fitting track, then tested against the timeline's clips,
 * and what remains is added. The timeline's length is raised before the test and put back if
 * nothing gets added.
 */
#include "editing/ClipPaste.h"

#include "editing/ClipCollision.h"
#include "editing/ClipMoveEdit.h"
#include "editing/ComponentUpkeep.h"

#include <algorithm>
#include <limits>

PasteResult PasteClips(CTimeline* timeline, CComponentList* clipboard, double atMs, PlayKernel* kernel)
{
    PasteResult result;
    if (timeline == nullptr || clipboard == nullptr)
        return result;
    CComponentList block;
    CopyClipList(&block, clipboard);
    if (block.GetCount() == 0)
        return result;
    double first = std::numeric_limits<double>::max(), last = std::numeric_limits<double>::lowest();
    for (int32_t i = 0; const CComponent* c = block.GetAt(i); ++i) {
        first = std::min(first, +c->start);
        last = std::max(last, +c->stop);
    }
    // Clips at 2000 to 3000 and 5000 to 6000 pasted at 10000 give a shift of 8000 and a length of
    // 4000.
    const double shift = atMs - first, length = last - first;
    for (int32_t i = 0; CComponent* c = block.GetAt(i); ++i) {
        c->start += shift;
        c->stop += shift;
        // A clip whose track is gone goes nowhere.
        if (timeline->m_Tracks.GetAt(c->m_TrackIndex) == nullptr || !timeline->m_Tracks.GetAt(c->m_TrackIndex)->CanHold(c->type))
            c->m_TrackIndex = -1;
    }
    for (int32_t i = 0; CComponent* c = block.GetAt(i);)
        if (c->m_TrackIndex < 0) {
            block.RemoveAt(i);
            ++result.removed;
        } else {
            ++i;
        }
    const double oldLength = timeline->length;
    // Grows by the whole block length, not just to its end: 12000 with a block ending at 14000
    // becomes 16000.
    if (timeline->length <= atMs + length)
        timeline->length += length;
    CComponentList others;
    CComponentList none;
    // The empty exclude list makes every clip an obstacle, including the originals the block was
    // copied from, which an exclusion by id could skip.
    CollectClipsNotIn(timeline, &none, &others);
    result.removed += RemoveCollidingComponents(timeline, &block, &others, true);
    if (block.GetCount() == 0) {
        timeline->length = oldLength;
        return result;
    }
    result.pasted = AddComponentsToTimeline(timeline, &block, true, kernel);
    if (result.pasted == 0)
        timeline->length = oldLength;
    return result;
}
