/*
 * Checks the clip list's removal by id, time extent, sorting, searching and copying, and the
 * selective clearing of an effect list. Clips are made with new and handed to a list, which
 * deletes them when it goes away unless they were detached first. Order is compared through a
 * string of titles.
 */
#include "model/ComponentList.h"
#include "model/EffectList.h"

#include "ModelTestSupport.h"

#include <string>

using namespace modeltest;

namespace {

// The caller owns the clip until it is added to a list. Its id comes from the constructor, so
// tests read it from the object.
CComponent* Clip(double start, double stop, const char* title = "", int32_t type = COMPONENT_VIDEO)
{
    auto* clip = new CComponent;
    clip->start = start;
    clip->stop = stop;
    clip->type = type;
    SetRecordText(clip->title, sizeof clip->title, title);
    return clip;
}

// Each title is followed by a space, the last one too, so expected strings end with a space.
std::string Titles(const CComponentList& list)
{
    std::string titles;
    for (int32_t i = 0; i < list.GetCount(); ++i)
        titles += RECORD_TEXT(list.GetAt(i)->title) + " ";
    return titles;
}

} // namespace

TEST(ComponentList, RemoveByIdFollowsLinksOnlyWhenAsked)
{
    for (uint8_t withLinked : {uint8_t{0}, uint8_t{1}}) {
        // Each pass needs a new list and new clips, because the removal deletes some of them.
        CComponentList list;
        CComponent* video = Clip(0, 1000, "V");
        CComponent* audio = Clip(0, 1000, "A", COMPONENT_AUDIO);
        video->linkedId = audio->id;
        audio->linkedId = video->id;
        list.Add(video);
        list.Add(audio);
        list.Add(Clip(0, 1000, "other"));
        list.RemoveById(video->id, withLinked);
        EXPECT_EQ(Titles(list), withLinked ? "other " : "A other ") << int(withLinked);
    }
}

TEST(ComponentList, ExtentAndRange)
{
    CComponentList list;
    CComponentRange range{-1, -1};
    int64_t earliest = -1, latest = -1;
    list.GetExtent(&earliest, &latest);
    EXPECT_EQ(earliest, 0);
    EXPECT_EQ(latest, 0);
    list.GetTimeRange(&range, 0, 0);
    // The unary plus makes a temporary value, because EXPECT_EQ takes references and a packed
    // field cannot be bound to one.
    EXPECT_EQ(+(range.from), -1);   // an empty list leaves the record

    list.Add(Clip(2000.2, 5000.9));
    list.Add(Clip(1000.7, 3000));
    // The extent runs from the smallest start to the largest stop with fractions cut off: 1000.7
    // gives 1000 and 5000.9 gives 5000. A range request of 0, 0 means this extent, while 500, 9000
    // is taken as given.
    list.GetExtent(&earliest, &latest);
    EXPECT_EQ(earliest, 1000);
    EXPECT_EQ(latest, 5000);
    list.GetTimeRange(&range, 0, 0);
    EXPECT_EQ(+(range.from), 1000);
    EXPECT_EQ(+(range.to), 5000);
    list.GetTimeRange(&range, 500, 9000);
    EXPECT_EQ(+(range.from), 500);
    EXPECT_EQ(+(range.to), 9000);
    EXPECT_EQ(list.GetTimeRange(nullptr, 0, 0), -1);
}

TEST(ComponentList, SortIsStableAndKeyed)
{
    CComponentList list;
    list.Add(Clip(0, 1, "b"));
    list.Add(Clip(0, 1, "A"));
    list.Add(Clip(0, 1, "a"));
    // Key 8 leaves the order alone but is still remembered in m_SortKey.
    list.Sort(8, 0);
    EXPECT_EQ(Titles(list), "b A a ");
    EXPECT_EQ(+(list.m_SortKey), 8);
    // Key 1 compares titles without regard to case, so "A" and "a" are equal and keep their
    // earlier order.
    list.Sort(1, 3);
    EXPECT_EQ(Titles(list), "A a b ");
    EXPECT_EQ(+(list.m_SortParam), 3);
    list.GetAt(0)->type = 9;
    // Key 2 sorts by type: the 9 sends "A" to the end, while "a" and "b" tie and stay in place.
    list.Sort(2, 0);
    EXPECT_EQ(Titles(list), "a b A ");
}

TEST(ComponentList, CollectByIdsMatchesIdsAndLinks)
{
    CComponentList list;
    CComponent* video = Clip(0, 1, "V");
    CComponent* audio = Clip(0, 1, "A", COMPONENT_AUDIO);
    CComponent* unlinked = Clip(0, 1, "U");
    audio->linkedId = video->id;
    audio->unsynced = 1;
    list.Add(video);
    list.Add(audio);
    list.Add(unlinked);
    std::vector<CComponent*> found;
    // The audio clip is found through its linkedId, as its own id differs. A type of 0 filters
    // nothing.
    list.CollectByIds(video->id, 0, 0, &found);
    EXPECT_EQ(found, (std::vector<CComponent*>{video, audio}));
    found.clear();
    list.CollectByIds(video->id, 0, COMPONENT_VIDEO, &found);   // the unsynced audio must be video too
    EXPECT_EQ(found, (std::vector<CComponent*>{video}));
    found.clear();
    list.CollectByIds(12345, 0, 0, &found);   // id2 0 and linked 0 match nothing
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(list.CollectByIds(1, 2, 0, nullptr), -1);
}

TEST(ComponentList, DetachHandsOverAndCopyIsDeep)
{
    CComponent* kept = nullptr;
    {
        // The inner scope destroys the list, so the detached clip is read after its former owner
        // is gone.
        CComponentList list;
        list.Add(Clip(0, 1, "x"));
        list.Add(Clip(0, 1, "y"));
        kept = list.GetAt(0);
        EXPECT_EQ(list.DetachAt(0), 0);
        EXPECT_EQ(list.DetachAt(5), -1);

        CComponentList copy;
        copy = list;
        ASSERT_EQ(copy.GetCount(), 1);
        EXPECT_NE(copy.GetAt(0), list.GetAt(0));
        // A copied clip is a new object with the same id, so an id does not tell a copy from its
        // source.
        EXPECT_EQ(+(copy.GetAt(0)->id), +(list.GetAt(0)->id));
    }
    EXPECT_EQ(RECORD_TEXT(kept->title), "x");   // the list did not delete it
    delete kept;
}

TEST(ComponentList, EffectRemoveAllCanKeepTypes12And13)
{
    CEffectList effects;
    // Kept and removed types alternate, so a removal that skips an element after deleting one
    // would show.
    for (int32_t type : {1, 12, 5, 13}) {
        auto* effect = new CEffect;
        effect->type = type;
        effects.Add(effect);
    }
    effects.RemoveAll(1);
    ASSERT_EQ(effects.GetCount(), 2);
    EXPECT_EQ(+(effects.GetAt(0)->type), 12);
    EXPECT_EQ(+(effects.GetAt(1)->type), 13);
    effects.RemoveAll(0);
    EXPECT_EQ(effects.GetCount(), 0);
}
