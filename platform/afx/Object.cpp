/*
 * Keeps a linked list of class records and answers questions about an object's class from it. Each
 * AFX_CLASSINIT object pushes one record during static initialisation, and FromName later searches
 * the list under the same lock. Derivation tests do not use the list: they follow base-class
 * pointers from record to record. The records are linked in place, not copied, so they must live
 * as long as the list is searched.
 */
#include "platform/afx/Object.h"

#include <cstring>
#include <mutex>

// The root of the hierarchy: its null base ends the walk in IsDerivedFrom, and its null creator
// makes CreateObject return null.
CRuntimeClass CObject::classCObject = {"CObject", (int)sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};

namespace {
// Classes register from static initialisers of many sources; the list head is
// a function-local so its order against them does not matter.
struct ClassList {
    std::mutex lock;
    CRuntimeClass* head = nullptr;
};
ClassList& Classes() {
    static ClassList list;
    return list;
}
const AFX_CLASSINIT g_initCObject(&CObject::classCObject);
}  // namespace

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* newClass) {
    ClassList& list = Classes();
    std::lock_guard<std::mutex> guard(list.lock);
    // New records go to the front, so of two classes with the same name the one registered later
    // is found.
    newClass->m_pNextClass = list.head;
    list.head = newClass;
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    if (!base) return FALSE;
    // Records are compared by address, not by name, and a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className) {
    if (!className) return nullptr;
    ClassList& list = Classes();
    std::lock_guard<std::mutex> guard(list.lock);
    for (CRuntimeClass* c = list.head; c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
    return nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCSTR className) {
    // FromName has released the lock by the time the object is created, so a constructor may
    // itself look up classes without blocking on it.
    CRuntimeClass* c = FromName(className);
    return c ? c->CreateObject() : nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

// GetRuntimeClass is virtual, so the test starts from the object's actual class when that class
// declares its own record.
BOOL CObject::IsKindOf(const CRuntimeClass* type) const { return GetRuntimeClass()->IsDerivedFrom(type); }

CObject* AfxDynamicDownCast(CRuntimeClass* type, CObject* object) {
    return object && object->IsKindOf(type) ? object : nullptr;
}
