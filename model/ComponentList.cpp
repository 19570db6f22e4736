/*
 * Copies, searches, removes, measures and sorts the clips of a list that holds them by pointer and
 * may contain null slots. The methods work under m_InnerLock, except CollectByIds, which relies on
 * the caller's lock. Removing by id deletes the clips, whereas detaching only drops the pointer.
 * Found or collected clips still belong to the list, so the caller must keep them from being
 * removed while it uses them.
 */
#include "model/ComponentList.h"

#include "model/SaturatingCast.h"
#include "model/RecordText.h"

#include <strings.h>

#include <vector>

namespace {

int CompareNoCase(const char* a, size_t widthA, const char* b, size_t widthB)
{
    return strcasecmp(GetRecordText(a, widthA).c_str(), GetRecordText(b, widthB).c_str());
}

// Takes its values by copy, because fields of a packed record may be unaligned and must not be
// bound to references.
template <class V>
bool Less(V a, V b) { return a < b; }

// Whether a comes strictly before b under the sort key.
bool ComesBefore(const CComponent& a, const CComponent& b, int32_t key)
{
    switch (key) {
    case 0: return CompareNoCase(a.mediaPath, sizeof a.mediaPath, b.mediaPath, sizeof b.mediaPath) < 0;
    case 1: return CompareNoCase(a.title, sizeof a.title, b.title, sizeof b.title) < 0;
    case 2: return Less<int32_t>(a.type, b.type);
    case 3: {
        // The high halves compare as signed and the low halves as unsigned, which gives the order
        // of the whole 64-bit ids. With equal high halves, a low half of 0x80000000 comes after 1,
        // where a signed comparison would put it first.
        const int64_t ia = a.id, ib = b.id;
        const int32_t highA = static_cast<int32_t>(ia >> 32), highB = static_cast<int32_t>(ib >> 32);
        if (highA != highB)
            return highA < highB;
        return static_cast<uint32_t>(ia) < static_cast<uint32_t>(ib);
    }
    case 4: return Less<double>(a.trimIn, b.trimIn);
    case 5: return Less<double>(a.duration - a.trimIn, b.duration - b.trimIn);
    case 6: return Less<double>(a.duration, b.duration);
    case 7: return CompareNoCase(a.tapeName, sizeof a.tapeName, b.tapeName, sizeof b.tapeName) < 0;
    case 9: return Less<double>(a.mediaStartTimecode, b.mediaStartTimecode);
    // With an unknown key no clip comes before another, so Sort leaves the order as it was.
    default: return false;
    }
}

} // namespace

CComponentList& CComponentList::operator=(const CComponentList& source)
{
    if (this == &source)
        return *this;
    RemoveAll();
    CLightLockHolder hold(m_InnerLock);
    // Starts with null in every slot, so that empty slots of the source stay empty and the
    // positions match.
    m_Items.assign(source.m_Items.size(), nullptr);
    for (size_t i = 0; i < source.m_Items.size(); ++i) {
        if (source.m_Items[i] == nullptr)
            continue;
        CComponent* copy = new CComponent;
        *copy = *source.m_Items[i];
        m_Items[i] = copy;
    }
    ++m_ChangeCounter;
    return *this;
}

CComponent* CComponentList::FindById(int64_t id) const
{
    CLightLockHolder hold(m_InnerLock);
    for (CComponent* clip : m_Items)
        if (clip != nullptr && clip->id == id)
            return clip;
    return nullptr;
}

int CComponentList::RemoveById(int64_t id, uint8_t withLinked)
{
    CLightLockHolder hold(m_InnerLock);
    int64_t remembered = 0;
    auto removeWhere = [&](auto matches) {
        for (size_t i = 0; i < m_Items.size();) {
            CComponent* clip = m_Items[i];
            if (clip != nullptr && matches(*clip)) {
                // The link has to be read before the clip is deleted, since the second pass needs
                // it.
                const int64_t linked = clip->linkedId;
                if (linked != 0)
                    remembered = linked;
                delete clip;
                // The next clip moves into slot i, so the index stays put after a removal.
                m_Items.erase(m_Items.begin() + static_cast<ptrdiff_t>(i));
                ++m_ChangeCounter;
            } else {
                ++i;
            }
        }
    };
    // The first pass takes the clip itself and, with withLinked, the clips that link to it. If
    // clip 7 links to 9 but 9 has no link back, this pass removes 7 and remembers 9, and the
    // second pass removes 9. Finding nothing still returns 0.
    removeWhere([&](const CComponent& c) { return c.id == id || (withLinked != 0 && c.linkedId == id); });
    if (withLinked != 0 && remembered != 0) {
        // The second pass may overwrite remembered when it deletes a clip, so it searches for a
        // fixed copy.
        const int64_t partner = remembered;
        removeWhere([&](const CComponent& c) { return c.id == partner; });
    }
    return 0;
}

int CComponentList::DetachAt(int32_t index)
{
    CLightLockHolder hold(m_InnerLock);
    if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
        return -1;
    m_Items.erase(m_Items.begin() + index);
    ++m_ChangeCounter;
    return 0;
}

int CComponentList::GetExtent(int64_t* earliest, int64_t* latest) const
{
    CLightLockHolder hold(m_InnerLock);
    int64_t low = 0, high = 0;
    bool first = true;
    for (const CComponent* clip : m_Items) {
        if (clip == nullptr)
            continue;
        const double s = clip->start, e = clip->stop;
        // The first clip sets both ends, otherwise a list starting at 1000 would report 0 as its
        // earliest time. A list without clips gives 0 and 0.
        if (first) {
            low = SaturatingInt64(s);
            high = SaturatingInt64(s);
            first = false;
        }
        // Both times are tried against both ends, so a clip whose stop lies before its start is
        // still covered.
        for (double v : {s, e}) {
            if (v < static_cast<double>(low))
                low = SaturatingInt64(v);
            if (v > static_cast<double>(high))
                high = SaturatingInt64(v);
        }
    }
    if (earliest != nullptr)
        *earliest = low;
    if (latest != nullptr)
        *latest = high;
    return 0;
}

int CComponentList::GetTimeRange(CComponentRange* range, int64_t from, int64_t to) const
{
    if (range == nullptr)
        return -1;
    CLightLockHolder hold(m_InnerLock);
    bool first = true;
    for (const CComponent* clip : m_Items) {
        if (clip == nullptr)
            continue;
        const int64_t s = SaturatingInt64(static_cast<double>(clip->start));
        const int64_t e = SaturatingInt64(static_cast<double>(clip->stop));
        // Only a clip sets the range outright. Without one the caller's values remain and are what
        // the widening below compares with, so they must be filled in beforehand.
        if (first) {
            range->from = s;
            range->to = e;
            first = false;
            continue;
        }
        if (s < range->from)
            range->from = s;
        if (e > range->to)
            range->to = e;
    }
    // Equal bounds mean no extra span. Otherwise the range only grows: clips over 1000 to 5000
    // with a span of 0 to 4000 give 0 to 5000.
    if (from != to) {
        if (from < range->from)
            range->from = from;
        if (to > range->to)
            range->to = to;
    }
    return 0;
}

int CComponentList::CollectByIds(int64_t id1, int64_t id2, int32_t type, std::vector<CComponent*>* out) const
{
    if (out == nullptr)
        return -1;
    for (CComponent* clip : m_Items) {
        if (clip == nullptr)
            continue;
        const int64_t id = clip->id;
        const int64_t linked = clip->linkedId;
        // A clip matches by its own id or by its link. The zero tests keep unlinked clips from
        // matching through their empty link, and an id2 of 0 from counting as an id.
        const bool matches = id == id1 || (linked != 0 && linked == id1) || (id2 != 0 && id2 == id)
            || (linked != 0 && id2 != 0 && linked == id2);
        if (!matches)
            continue;
        // The type narrows the result for unsynced clips only; a clip in sync is collected
        // whatever its type.
        if (clip->unsynced != 0 && type != 0 && clip->type != type)
            continue;
        // Clips are appended, and what out already held stays in front.
        out->push_back(clip);
    }
    return 0;
}

int CComponentList::Sort(int32_t key, int32_t parameter)
{
    m_SortKey = key;
    m_SortParam = parameter;
    CLightLockHolder hold(m_InnerLock);
    std::vector<CComponent*> remaining = m_Items;
    std::vector<CComponent*> ordered;
    ordered.reserve(remaining.size());
    while (!remaining.empty()) {
        // Each round moves the first of the smallest remaining clips to the result. Only a
        // strictly smaller clip replaces the pick, so equal clips keep their order: titles B, A, a
        // come out as A, a, B. A null slot is never compared, and one at the front is taken at
        // once.
        size_t pick = 0;
        for (size_t i = 1; i < remaining.size(); ++i) {
            if (remaining[i] == nullptr || remaining[pick] == nullptr)
                continue;
            if (ComesBefore(*remaining[i], *remaining[pick], key))
                pick = i;
        }
        ordered.push_back(remaining[pick]);
        remaining.erase(remaining.begin() + static_cast<ptrdiff_t>(pick));
    }
    m_Items.swap(ordered);
    return 0;
}
