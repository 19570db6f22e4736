#pragma once
#include "model/LightLock.h"
#include "model/RecordIO.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// The shape of every model list: owned elements, a change counter, an outer
// lock for owners around traversals and copies, and an inner lock that each
// of the list's own operations takes. Outer before inner.
template <class T>
class CLockedList : public CObject {
public:
    CLockedList() = default;
    ~CLockedList() override { RemoveAll(); }
    CLockedList(const CLockedList&) = delete;
    CLockedList& operator=(const CLockedList&) = delete;

    void RemoveAll()
    {
        CLightLockHolder hold(m_InnerLock);
        for (T* item : m_Items)
            delete item;
        m_Items.clear();
        m_Items.shrink_to_fit();
        ++m_ChangeCounter;
    }

    // The list takes ownership.
    int Add(T* item)
    {
        CLightLockHolder hold(m_InnerLock);
        m_Items.push_back(item);
        ++m_ChangeCounter;
        return 0;
    }

    // Valid only while the caller keeps the list from changing.
    T* GetAt(int32_t index) const
    {
        CLightLockHolder hold(m_InnerLock);
        if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
            return nullptr;
        return m_Items[static_cast<size_t>(index)];
    }

    bool RemoveAt(int32_t index)
    {
        T* item = nullptr;
        {
            CLightLockHolder hold(m_InnerLock);
            if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
                return false;
            item = m_Items[static_cast<size_t>(index)];
            m_Items.erase(m_Items.begin() + index);
            ++m_ChangeCounter;
        }
        delete item;
        return true;
    }

    // Removes the element without deleting it: the caller takes ownership.
    // Null when the index is outside the list.
    T* Detach(int32_t index)
    {
        CLightLockHolder hold(m_InnerLock);
        if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
            return nullptr;
        T* item = m_Items[static_cast<size_t>(index)];
        m_Items.erase(m_Items.begin() + index);
        ++m_ChangeCounter;
        return item;
    }

    // Inserts before index (appends when index is at or past the end).
    void InsertAt(int32_t index, T* item)
    {
        CLightLockHolder hold(m_InnerLock);
        if (index < 0 || static_cast<size_t>(index) >= m_Items.size())
            m_Items.push_back(item);
        else
            m_Items.insert(m_Items.begin() + index, item);
        ++m_ChangeCounter;
    }

    int32_t GetCount() const
    {
        CLightLockHolder hold(m_InnerLock);
        return static_cast<int32_t>(m_Items.size());
    }
    int32_t GetSize() const { return GetCount(); }
    bool IsEmpty() const { return GetCount() == 0; }

    // The position of the member, or -1.
    int32_t IndexOf(const T* item) const
    {
        CLightLockHolder hold(m_InnerLock);
        for (size_t i = 0; i < m_Items.size(); ++i)
            if (m_Items[i] == item)
                return static_cast<int32_t>(i);
        return -1;
    }

    // The first member with the id, or null.
    T* FindById(int64_t id) const
    {
        CLightLockHolder hold(m_InnerLock);
        for (T* item : m_Items)
            if (item != nullptr && item->id == id)
                return item;
        return nullptr;
    }

    // Removes and deletes the first member with the id; 0 either way.
    int RemoveById(int64_t id)
    {
        T* doomed = nullptr;
        {
            CLightLockHolder hold(m_InnerLock);
            for (size_t i = 0; i < m_Items.size(); ++i) {
                if (m_Items[i] != nullptr && m_Items[i]->id == id) {
                    doomed = m_Items[i];
                    m_Items.erase(m_Items.begin() + static_cast<ptrdiff_t>(i));
                    ++m_ChangeCounter;
                    break;
                }
            }
        }
        delete doomed;
        return 0;
    }

    // Every non-null member in list order; -1 when any member's write failed.
    int Write(FILE* stream) const
    {
        if (stream == nullptr)
            return -1;
        CLightLockHolder hold(m_InnerLock);
        int result = 0;
        for (T* item : m_Items)
            if (item != nullptr && item->Write(stream) != 0)
                result = -1;
        return result;
    }

    // Reads count members at the stream's position; never fails on a damaged
    // file. A member whose record cannot be read is kept with its defaults,
    // so a file cut short gives the missing members their defaults. A count
    // from the file is held against the bytes left before anything is made:
    // past the end of the file no more members are made than the rest of it
    // could have held, or kMaxMissingMembers when that is more. -1 only for a
    // null stream.
    int Read(FILE* stream, int32_t count)
    {
        if (stream == nullptr)
            return -1;
        RemoveAll();
        const bool fits = CountFitsInStream(stream, count, kMinSizedRecordBytes);
        CLightLockHolder hold(m_InnerLock);
        try {
            for (int32_t i = 0; i < count; ++i) {
                if (!fits && i >= kMaxMissingMembers && BytesLeftInStream(stream) == 0)
                    break;
                std::unique_ptr<T> item(new T);
                item->Read(stream);
                m_Items.push_back(item.get());
                item.release();
            }
        } catch (const std::bad_alloc&) {
        }
        ++m_ChangeCounter;
        return 0;
    }

    // Exchanges the elements with a private list of the caller (a list just
    // read), so no other thread can hold its lock.
    void SwapItems(CLockedList& other)
    {
        if (&other == this)
            return;
        CLightLockHolder hold(m_InnerLock);
        CLightLockHolder holdOther(other.m_InnerLock);
        m_Items.swap(other.m_Items);
        ++m_ChangeCounter;
        ++other.m_ChangeCounter;
    }

    // Replaces this list's elements by copies of the source's (T::operator=).
    // The source is not locked here: the caller holds its outer lock.
    void CopyItemsFrom(const CLockedList& source)
    {
        if (&source == this)
            return;
        AssignItems(source.m_Items, [](const T* item) { return item; });
    }

    // Makes the list hold, in order, copies of the non-null items that
    // itemOf(x) gives for each x of items. The members already here are
    // assigned over by position and only the missing ones are made, so a
    // copy into a list that held much the same costs little more than its
    // changes; the list ends equal to a fresh copy either way.
    template <class Items, class ItemOf>
    void AssignItems(const Items& items, ItemOf itemOf)
    {
        std::vector<T*> surplus;
        {
            CLightLockHolder hold(m_InnerLock);
            size_t kept = 0;
            for (const auto& x : items) {
                const T* item = itemOf(x);
                if (item == nullptr)
                    continue;
                if (kept == m_Items.size())
                    m_Items.push_back(nullptr);
                if (m_Items[kept] == nullptr)
                    m_Items[kept] = new T;
                *m_Items[kept] = *item;
                ++kept;
            }
            surplus.assign(m_Items.begin() + static_cast<ptrdiff_t>(kept), m_Items.end());
            m_Items.resize(kept);
            ++m_ChangeCounter;
        }
        for (T* item : surplus)
            delete item;
    }

    int32_t m_ChangeCounter = 0;
    mutable CLightLock m_OuterLock;
    mutable CLightLock m_InnerLock;

protected:
    std::vector<T*> m_Items;
};
