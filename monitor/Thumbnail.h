#pragma once
// One thumbnail entry: the record kept in the cache index ("ThumbNail.tmb"),
// its picture and its references. The waveform entries share the record's
// layout, so the state is read at the same place in both.

#include "model/LightLock.h"
#include "platform/ui/UiTypes.h"

#include <cstdint>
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

    CLightLock m_Lock;
    Gdiplus::Image* m_Picture = nullptr;
    Gdiplus::ImageAttributes* m_Attributes = nullptr;
    int m_LastStatus = 0;
    int m_RefCount = 0;
    int m_IdleCount = 0;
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
