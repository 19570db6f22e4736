/*
 * Borrows a window's DC handle on construction and returns it on destruction. Each constructor
 * passes the handle to AdoptHandle, which ties it to the new object, and each destructor detaches
 * it before giving it back. A null CWnd passes a null window handle on.
 */
#include "platform/ui/PaintDC.h"
#include "platform/ui/DcEngine.h"
#include "platform/ui/Wnd.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

namespace {
// The erase inside BeginPaint may already have made a temporary wrapper for
// the handle; the DC object being built takes its place.
void AdoptHandle(CDC* dc, HDC h)
{
    dc->Attach(h);
    if (h->object != dc) {
        if (h->ownsObject) {
            CDC* temporary = h->object;
            // Cleared first, so the temporary's destructor finds no handle to release.
            temporary->m_hDC = temporary->m_hAttribDC = nullptr;
            delete temporary;
        }
        h->object = dc;
        // The DC object belongs to its creator, so the handle must not own it.
        h->ownsObject = false;
    }
}
}  // namespace

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    if (HDC h = ::BeginPaint(m_hWnd, &m_ps)) {
        AdoptHandle(this, h);
    }
}

CPaintDC::~CPaintDC()
{
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    if (HDC h = ::GetDC(m_hWnd)) {
        AdoptHandle(this, h);
    }
}

CClientDC::~CClientDC()
{
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    if (HDC h = ::GetWindowDC(m_hWnd)) {
        AdoptHandle(this, h);
    }
}

CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}
