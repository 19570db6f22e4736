#pragma once
// One thumbnail entry: the record kept in the cache index ("ThumbNail.tmb"),
// its picture and its references. The waveform entries share the record's
// layout, so the state is read at the same place in both.

#include "model/LightLock.h"
#include "platform/ui/UiTypes.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <vector>

namespace Gdiplus {
class Image;
class ImageAttributes;
}

enum ThumbnailState { THUMBNAIL_NEW = 0, THUMBNAIL_QUEUED = 1, THUMBNAIL_BUILDING = 2, THUMBNAIL_READY = 3 };

// Clip kinds of the requests.
enum ThumbnailKind {
    THUMB_KIND_NONE = 0, THUMB_KIND_VIDEO = 1, THUMB_KIND_AUDIO = 2, THUMB_KIND_EFFECT = 3, THUMB_KIND_IMAGE = 4,
    THUMB_KIND_TITLE = 5, THUMB_KIND_DMX = 6, THUMB_KIND_MOVIE = 7, THUMB_KIND_SEGMENT = 8, THUMB_KIND_LIVE = 9,
    THUMB_KIND_EFFECT_EDIT = 10,
};

// The state is read without the entry lock (clip items poll it), so it is
// stored and loaded atomically: a reader that sees "ready" sees the result too.
inline void SetEntryState(int32_t* state, int32_t value) { __atomic_store_n(state, value, __ATOMIC_RELEASE); }
inline int32_t LoadEntryState(const int32_t* state) { return __atomic_load_n(state, __ATOMIC_ACQUIRE); }

struct CThumbnailData {
    uint32_t m_Size = 744;
    int32_t m_State = THUMBNAIL_NEW;
    double m_Frame = -1.0;
    char m_Path[260] = {};
    int32_t m_Kind = 0;
    int32_t m_Zero1 = 0;
    int32_t m_Zero2 = 0;
    char m_Zero[260] = {};
    uint8_t m_Reserved[196] = {};
};
static_assert(sizeof(CThumbnailData) == 744, "index record layout");

class CThumbnail : public CThumbnailData {
public:
    CThumbnail();
    ~CThumbnail();
    CThumbnail(const CThumbnail&) = delete;
    CThumbnail& operator=(const CThumbnail&) = delete;

    // -1 without DC, rectangle or picture; the picture scaled into the rectangle.
    int Draw(HDC dc, RECT* rect, BOOL grey);
    // Replaces the picture (the entry owns the new one).
    void SetPicture(Gdiplus::Image* picture);
    Gdiplus::Image* GetPicture() const { return m_Picture; }
    // m_Picture greyed, made once; null when it cannot be made.
    Gdiplus::Image* GreyPicture();

    CLightLock m_Lock;
    Gdiplus::Image* m_Picture = nullptr;
    Gdiplus::ImageAttributes* m_Attributes = nullptr;
    Gdiplus::Image* m_GreyPicture = nullptr;   // m_Picture through m_Attributes, made at its first grey draw
    int m_LastStatus = 0;
    int m_RefCount = 0;
    int m_IdleCount = 0;
    uint32_t m_LastDrawn = 0;   // the server's draw count when it was last drawn
};

// A locked list of owned entries.
template <class Entry>
class CEntryList {
public:
    ~CEntryList() { RemoveAll(); }
    void RemoveAll()
    {
        for (Entry* e : m_Entries)
            delete e;
        m_Entries.clear();
        ++m_Changes;
    }
    bool Contains(const Entry* e) const
    {
        for (const Entry* x : m_Entries)
            if (x == e)
                return true;
        return false;
    }
    std::vector<Entry*> m_Entries;
    int m_Changes = 0;
    CLightLock m_Lock;
};
using CThumbnailList = CEntryList<CThumbnail>;

// The header of a cache index file ("ThumbNail.tmb", "waveforms.wft").
struct CCacheIndexHeader {
    uint32_t m_HeaderSize = 212;
    uint32_t m_Count = 0;
    uint32_t m_Version = 1;
    uint8_t m_Zero[200] = {};
};
static_assert(sizeof(CCacheIndexHeader) == 212, "index header layout");

constexpr uint32_t CACHE_INDEX_MAX_RECORDS = 30000;

// Reads a cache index into header and list: at most 30000 records, each its
// u32 length (at most the record's size) and that many bytes over a default
// record; a record that cannot be read leaves its entry default. -1 when the
// header cannot be read or its count is negative.
template <class Entry, class Record>
int ReadCacheIndex(std::istream& in, CCacheIndexHeader* header, CEntryList<Entry>* list)
{
    CCacheIndexHeader read;
    if (!in.read(reinterpret_cast<char*>(&read), sizeof read) || int32_t(read.m_Count) < 0)
        return -1;
    read.m_Count = std::min(read.m_Count, CACHE_INDEX_MAX_RECORDS);
    *header = read;
    CLightLockHolder hold(list->m_Lock);
    list->RemoveAll();
    for (uint32_t i = 0; i < read.m_Count; ++i) {
        auto* entry = new Entry();
        list->m_Entries.push_back(entry);
        uint32_t length = 0;
        if (!in.read(reinterpret_cast<char*>(&length), sizeof length) || length > sizeof(Record))
            continue;
        Record record;
        if (in.read(reinterpret_cast<char*>(&record), length)) {
            static_cast<Record&>(*entry) = record;
            entry->m_Path[sizeof entry->m_Path - 1] = 0;
        }
    }
    return 0;
}
