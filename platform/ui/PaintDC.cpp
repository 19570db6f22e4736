#include "platform/ui/PaintDC.h"
#include "platform/ui/DcEngine.h"
#include "platform/ui/Wnd.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    if (HDC h = ::BeginPaint(m_hWnd, &m_ps)) {
        Attach(h);
        h->object = this;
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
        Attach(h);
        h->object = this;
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
        Attach(h);
        h->object = this;
    }
}

CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    ::ReleaseDC(m_hWnd, h);
}
