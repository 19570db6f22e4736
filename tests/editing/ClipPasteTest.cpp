// Paste of the clip clipboard: the block lands at the given time on its
// tracks with fresh ids and its links kept among the copies, the timeline
// grows only when something is pasted, colliding clips are left out.

#include "CutTestSupport.h"
#include "editing/ClipAttributes.h"
#include "editing/ClipPaste.h"
#include "editing/EditFrames.h"
#include "model/Track.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace cuttest;

namespace {

void Clipboard(const CTimeline& timeline, CComponentList* out)
{
    std::vector<int64_t> ids;
    for (int32_t t = 0; const CTrack* track = timeline.m_Tracks.GetAt(t); ++t)
        for (int32_t i = 0; const CComponent* c = track->m_Components.GetAt(i); ++i)
            ids.push_back(+c->id);
    CollectClipsById(&timeline, ids, out);
}

TEST(ClipPaste, BlockPastTheEndGrowsTheTimelineByItsLength)
{
    std::unique_ptr<CTimeline> timeline(
        NewTimeline("VA", {{0, "a", 0, 50, true, 1}, {1, "a", 0, 50, true, 1}}));
    timeline->length = EditMsOf(100);
    CComponentList clipboard;
    Clipboard(*timeline, &clipboard);
    const PasteResult r = PasteClips(timeline.get(), &clipboard, EditMsOf(75), nullptr);
    EXPECT_EQ(r.pasted, 2);
    EXPECT_EQ(r.removed, 0);
    EXPECT_EQ(+timeline->length, EditMsOf(150));
    EXPECT_EQ(Describe(*timeline), "V: a[0,50)+ a[75,125)+@0 | A: a[0,50)+ a[75,125)+@0");
    // The copies are linked to each other, not to the clips they came from.
    const CComponent* video = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(1);
    const CComponent* sound = timeline->m_Tracks.GetAt(1)->m_Components.GetAt(1);
    const CComponent* original = timeline->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    EXPECT_NE(+video->id, +original->id);
    EXPECT_TRUE(sound->linkedId == video->id || video->linkedId == sound->id);
}

TEST(ClipPaste, NothingPastedLeavesTheTimelineAsItWas)
{
    std::unique_ptr<CTimeline> timeline(NewTimeline("V", {{0, "a", 0, 50, true}}));
    timeline->length = EditMsOf(60);
    CComponentList clipboard;
    Clipboard(*timeline, &clipboard);
    const PasteResult r = PasteClips(timeline.get(), &clipboard, EditMsOf(25), nullptr);
    EXPECT_EQ(r.pasted, 0);
    EXPECT_EQ(r.removed, 1);
    EXPECT_EQ(+timeline->length, EditMsOf(60));
    EXPECT_EQ(Describe(*timeline), "V: a[0,50)+");
}

} // namespace
