/*
 * Growable arrays on top of std::vector, presented through signed indexes and the class library's
 * call names. Plain access asserts its index and then goes straight to the vector, while the
 * growing calls lengthen the vector first and fill any gap with value-initialised elements. The
 * named arrays fix the element type, and CTypedPtrArray wraps a pointer array so that callers see
 * their own pointer type while the base stores the untyped one. Whatever lengthens or shortens the
 * vector can move its elements, so references, iterators and GetData pointers must be fetched
 * again afterwards.
 */
#pragma once
// CArray and the typed arrays of the class library. Indexes are not checked by
// GetAt/SetAt/operator[] beyond an ASSERT, as in the library; the growing calls
// (SetSize, SetAtGrow, InsertAt) take any non-negative index.

#include "platform/afx/Diagnostics.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    // This is -1 for an empty array, so a loop running up to and including it does nothing.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // A negative size counts as 0. Added elements are value-initialised, so numbers and pointers
    // start as zero; the growth step is ignored because the vector picks its own capacity.
    void SetSize(INT_PTR newSize, INT_PTR /*growBy*/ = -1) {
        m_items.resize(newSize > 0 ? static_cast<size_t>(newSize) : 0);
    }
    // Removing elements keeps the vector's capacity; this asks for the surplus to be given back,
    // and may move the elements.
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(INT_PTR index) const { ASSERT(InRange(index)); return m_items[index]; }
    TYPE& GetAt(INT_PTR index) { ASSERT(InRange(index)); return m_items[index]; }
    void SetAt(INT_PTR index, ARG_TYPE element) { ASSERT(InRange(index)); m_items[index] = element; }
    TYPE& ElementAt(INT_PTR index) { ASSERT(InRange(index)); return m_items[index]; }
    const TYPE& ElementAt(INT_PTR index) const { ASSERT(InRange(index)); return m_items[index]; }
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }

    // Setting index 5 in an array of 2 resizes it to 6: elements 2 to 4 are value-initialised and
    // element 5 gets the value. A negative index is ignored.
    void SetAtGrow(INT_PTR index, ARG_TYPE element) {
        if (index < 0) return;
        if (index >= GetSize()) m_items.resize(static_cast<size_t>(index) + 1);
        m_items[index] = element;
    }
    INT_PTR Add(ARG_TYPE element) { m_items.push_back(element); return GetSize() - 1; }
    // Returns the index of the first appended element, which is the old size.
    INT_PTR Append(const CArray& other) {
        INT_PTR old = GetSize();
        if (&other == this) {
            // A vector must not be given its own iterators as the range to insert, so appending an
            // array to itself goes through a copy.
            std::vector<TYPE> copy(m_items);
            m_items.insert(m_items.end(), copy.begin(), copy.end());
        } else {
            m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        }
        return old;
    }
    void Copy(const CArray& other) { if (&other != this) m_items = other.m_items; }
    void InsertAt(INT_PTR index, ARG_TYPE element, INT_PTR count = 1) {
        if (index < 0 || count <= 0) return;
        TYPE value = element;   // the element may live in this array
        // An index past the end first pads the array up to it. With 2 elements, index 5 and count
        // 3, the size goes to 5 and then to 8. At an index equal to the size nothing is padded and
        // the insert is an append.
        if (index >= GetSize()) m_items.resize(static_cast<size_t>(index));
        m_items.insert(m_items.begin() + index, static_cast<size_t>(count), value);
    }
    void InsertAt(INT_PTR startIndex, const CArray* other) {
        if (!other || startIndex < 0) return;
        // The copy is taken before the resize because other may be this same array. A start index
        // past the end pads the array even when other is empty.
        std::vector<TYPE> copy(other->m_items);
        if (startIndex >= GetSize()) m_items.resize(static_cast<size_t>(startIndex));
        m_items.insert(m_items.begin() + startIndex, copy.begin(), copy.end());
    }
    // Removes what lies inside the array of [index, index + count).
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        if (index < 0 || count <= 0 || index >= GetSize()) return;
        // The end is cut back to the size: with 5 elements, index 3 and count 10 it becomes 5, and
        // two elements go.
        INT_PTR end = index + count > GetSize() ? GetSize() : index + count;
        m_items.erase(m_items.begin() + index, m_items.begin() + end);
    }

    typename std::vector<TYPE>::iterator begin() { return m_items.begin(); }
    typename std::vector<TYPE>::iterator end() { return m_items.end(); }
    typename std::vector<TYPE>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<TYPE>::const_iterator end() const { return m_items.end(); }

private:
    bool InRange(INT_PTR index) const { return index >= 0 && index < GetSize(); }
    std::vector<TYPE> m_items;
};

// The pointer arrays hold bare addresses. Removing an element or destroying the array does not
// delete the object it points to.
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CStringArray : public CArray<CString, const CString&> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

// BASE_CLASS is one of the pointer arrays and TYPE the pointer type callers want. The casts do no
// run-time check, so what goes in must really be of that type. Calls not redeclared here, such as
// InsertAt and SetAtGrow, still take the base's element type.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    TYPE GetAt(INT_PTR index) const { return static_cast<TYPE>(BASE_CLASS::GetAt(index)); }
    // A reference to the base's pointer cannot convert to a TYPE reference by static_cast, so the
    // stored slot itself is viewed as a TYPE. This lets array[i] = p write into the base array.
    TYPE& ElementAt(INT_PTR index) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(index)); }
    void SetAt(INT_PTR index, TYPE element) { BASE_CLASS::SetAt(index, element); }
    INT_PTR Add(TYPE element) { return BASE_CLASS::Add(element); }
    TYPE operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
};
