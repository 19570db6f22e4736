/*
 * A doubly linked list whose elements are named by POSITION, a pointer to an empty base that each
 * node derives from. Callers get a POSITION from the head, the tail, a search or an insertion, and
 * walk with GetNext or GetPrev until it turns null. Both ends and the count are kept in step by
 * every insertion and removal, with null links marking the ends. Elements do not move in memory,
 * so a POSITION stays good until its own element is removed.
 */
#pragma once
// CList and the pointer lists of the class library, with POSITION as the
// opaque place of an element.

#include "platform/afx/Diagnostics.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"

struct __POSITION {};
typedef __POSITION* POSITION;

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
    // Deriving from __POSITION lets a node pointer convert to POSITION implicitly and lets Node()
    // cast it back. The constructor takes prev before next, the reverse of the field order.
    struct CNode : __POSITION {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
        CNode(CNode* prev, CNode* next, ARG_TYPE value) : pNext(next), pPrev(prev), data(value) {}
    };

public:
    // The block size is accepted and ignored: each node is its own allocation.
    explicit CList(INT_PTR /*blockSize*/ = 10) {}
    // A list owns its nodes. A memberwise copy would share them, and both destructors would delete
    // the same chain.
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    // The list must not be empty for this and the other head and tail accessors; the ASSERT
    // reports but does not stop the access.
    TYPE& GetHead() { ASSERT(m_head); return m_head->data; }
    const TYPE& GetHead() const { ASSERT(m_head); return m_head->data; }
    TYPE& GetTail() { ASSERT(m_tail); return m_tail->data; }
    const TYPE& GetTail() const { ASSERT(m_tail); return m_tail->data; }

    POSITION AddHead(ARG_TYPE value) {
        // In an empty list there is no old head to link back, so the assignment below sets m_tail
        // instead and the single node becomes both ends. AddTail mirrors this.
        CNode* node = new CNode(nullptr, m_head, value);
        (m_head ? m_head->pPrev : m_tail) = node;
        m_head = node;
        ++m_count;
        return node;
    }
    POSITION AddTail(ARG_TYPE value) {
        CNode* node = new CNode(m_tail, nullptr, value);
        (m_tail ? m_tail->pNext : m_head) = node;
        m_tail = node;
        ++m_count;
        return node;
    }
    void AddTail(const CList* other) {
        if (!other) return;
        // When a list is added to itself, each step gives the walk another node to visit. The
        // count taken beforehand stops it after the original elements.
        INT_PTR n = other->m_count;   // the other list may be this one
        CNode* node = other->m_head;
        for (INT_PTR i = 0; i < n && node; ++i, node = node->pNext) AddTail(node->data);
    }
    void AddHead(const CList* other) {
        if (!other) return;
        INT_PTR n = other->m_count;
        // Walking from the tail keeps the order: putting 1, 2 in front of 8, 9 adds 2 and then 1,
        // giving 1, 2, 8, 9.
        CNode* node = other->m_tail;
        for (INT_PTR i = 0; i < n && node; ++i, node = node->pPrev) AddHead(node->data);
    }
    // The value is copied out first because RemoveAt deletes the node that holds it.
    TYPE RemoveHead() { ASSERT(m_head); TYPE value = m_head->data; RemoveAt(m_head); return value; }
    TYPE RemoveTail() { ASSERT(m_tail); TYPE value = m_tail->data; RemoveAt(m_tail); return value; }
    void RemoveAll() {
        for (CNode* node = m_head; node;) {
            // The link must be read before the node is deleted.
            CNode* next = node->pNext;
            delete node;
            node = next;
        }
        m_head = m_tail = nullptr;
        m_count = 0;
    }

    POSITION GetHeadPosition() const { return m_head; }
    POSITION GetTailPosition() const { return m_tail; }
    // The element at pos; pos moves to the next one (null after the tail).
    TYPE& GetNext(POSITION& pos) { CNode* node = Node(pos); pos = node->pNext; return node->data; }
    const TYPE& GetNext(POSITION& pos) const { CNode* node = Node(pos); pos = node->pNext; return node->data; }
    TYPE& GetPrev(POSITION& pos) { CNode* node = Node(pos); pos = node->pPrev; return node->data; }
    const TYPE& GetPrev(POSITION& pos) const { CNode* node = Node(pos); pos = node->pPrev; return node->data; }
    TYPE& GetAt(POSITION pos) { return Node(pos)->data; }
    const TYPE& GetAt(POSITION pos) const { return Node(pos)->data; }
    void SetAt(POSITION pos, ARG_TYPE value) { Node(pos)->data = value; }

    // The position must be non-null and belong to this list, and is dead afterwards. To remove
    // while walking, save the position, call GetNext to move on, then remove the saved one.
    void RemoveAt(POSITION pos) {
        CNode* node = Node(pos);
        (node->pPrev ? node->pPrev->pNext : m_head) = node->pNext;
        (node->pNext ? node->pNext->pPrev : m_tail) = node->pPrev;
        delete node;
        --m_count;
    }
    POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
        if (!pos) return AddHead(value);
        CNode* at = Node(pos);
        // The new node and its predecessor are linked while at->pPrev still names that
        // predecessor. Overwriting at->pPrev first would make the new node point to itself.
        // InsertAfter has the same order with pNext.
        CNode* node = new CNode(at->pPrev, at, value);
        (at->pPrev ? at->pPrev->pNext : m_head) = node;
        at->pPrev = node;
        ++m_count;
        return node;
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
        if (!pos) return AddTail(value);
        CNode* at = Node(pos);
        CNode* node = new CNode(at, at->pNext, value);
        (at->pNext ? at->pNext->pPrev : m_tail) = node;
        at->pNext = node;
        ++m_count;
        return node;
    }
    // The first element equal to value after startAfter (from the head when null).
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        // The search begins behind startAfter, so passing the last result back finds the next
        // match. In 7, 3, 7 the first call for 7 gives the first element and a second call from
        // there gives the third.
        CNode* node = startAfter ? Node(startAfter)->pNext : m_head;
        for (; node; node = node->pNext)
            if (node->data == value) return node;
        return nullptr;
    }
    // Walks from the head, so the cost grows with the index. An index outside the list gives null.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_count) return nullptr;
        CNode* node = m_head;
        while (index-- > 0) node = node->pNext;
        return node;
    }

private:
    static CNode* Node(POSITION pos) { return static_cast<CNode*>(pos); }
    CNode* m_head = nullptr;
    CNode* m_tail = nullptr;
    INT_PTR m_count = 0;
};

// The pointer lists delete their nodes but not the objects the stored pointers refer to.
class CPtrList : public CList<void*, void*> {
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CObList : public CList<CObject*, CObject*> {
public:
    explicit CObList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
class CStringList : public CList<CString, const CString&> {
public:
    explicit CStringList(INT_PTR blockSize = 10) : CList(blockSize) {}
};
