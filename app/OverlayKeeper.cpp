/*
 * Keeps the preview frames above their siblings by looking again and again on a timer. Enable
 * creates a hidden window and starts its timer; each tick calls KeepPreviewsOnTop, and the answer,
 * together with the kernel's state, sets the pace of the next ticks. Disable stops the timer but
 * keeps the window for the next Enable. KeepPreviewsOnTop holds no state of its own and can be
 * called without a keeper.
 */
#include "app/OverlayKeeper.h"

#include "app/ChildFrames.h"
#include "app/PollPace.h"
#include "kernel/AppPlayKernel.h"
#include "platform/ui/Mfc.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT_PTR kKeepTimer = 1;

// The keeper's own hidden window: its timer runs the keeping on the thread
// that owns the frames.
class COverlayKeeperWnd : public CWnd {
protected:
    afx_msg void OnTimer(UINT_PTR id)
    {
        if (id != kKeepTimer)
            return;
        // With nothing to raise for a while and nothing playing, it looks less often.
        const bool playing = g_pPlayKernel && g_pPlayKernel->GetState() == KERNEL_PLAYING;
        // The raising stands first in the condition, so it also runs while the kernel plays. At
        // 100 ms, ten quiet looks add up to 1000 ms and the timer slows to 250 ms; one busy look
        // brings 100 ms back. Setting the same timer id again replaces the running timer.
        if (const UINT period = m_Pace.Next(KeepPreviewsOnTop() || playing))
            SetTimer(kKeepTimer, period, nullptr);
    }

public:
    CPollPace m_Pace{kOverlayKeeperPeriodMs};
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COverlayKeeperWnd, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class COverlayKeeper final : public IOverlayKeeper {
public:
    ~COverlayKeeper()
    {
        if (m_Window.m_hWnd)
            m_Window.DestroyWindow();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IOverlayKeeper)
            return ComHandOut<IOverlayKeeper>(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_Refs.Add(); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object is gone after the delete.
        const ULONG left = m_Refs.Drop();
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE IsEnabled(LONG* enabled) override
    {
        if (!enabled)
            return E_POINTER;
        *enabled = m_Enabled ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved2() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE Enable() override
    {
        if (!m_Window.m_hWnd && !m_Window.CreateEx(0, "UiWindow", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr))
            return E_FAIL;
        // Starts at the pace's current period, not always the fast one: Next reports only changes,
        // so the timer and the pace must agree. A second Enable leaves the running timer alone.
        if (!m_Enabled && !m_Window.SetTimer(kKeepTimer, m_Window.m_Pace.Period(), nullptr))
            return E_FAIL;
        m_Enabled = true;
        KeepPreviewsOnTop();
        return S_OK;
    }

    // The windows stay where they are; only the keeping ends.
    HRESULT STDMETHODCALLTYPE Disable() override
    {
        if (m_Enabled && m_Window.m_hWnd)
            m_Window.KillTimer(kKeepTimer);
        m_Enabled = false;
        return S_OK;
    }

private:
    ComRefCount m_Refs;
    COverlayKeeperWnd m_Window;
    bool m_Enabled = false;
};

}  // namespace

void RegisterOverlayKeeperClass()
{
    CoRegisterClassFactoryFunction(CLSID_OverlayKeeper,
                                   []() -> IUnknown* { return static_cast<IOverlayKeeper*>(new COverlayKeeper); });
}

bool KeepPreviewsOnTop()
{
    std::vector<HWND> wanted;
    for (CWnd* frame : {static_cast<CWnd*>(g_pPreviewTrimFrame), static_cast<CWnd*>(g_pPreviewMulticamFrame)})
        if (frame && frame->m_hWnd && ::IsWindow(frame->m_hWnd) && ::IsWindowVisible(frame->m_hWnd))
            wanted.push_back(frame->m_hWnd);
    if (wanted.empty())
        return false;
    HWND parent = ::GetParent(wanted.front());
    if (!parent)
        return false;
    // The kept frames in Z order (the top first), and whether a visible
    // sibling lies above one of them.
    std::vector<HWND> kept;
    bool covered = false;
    // The walk ends once all wanted frames are found, so a sibling below the lowest of them does
    // not count as covering.
    for (HWND h = ::GetWindow(parent, GW_CHILD); h && kept.size() < wanted.size(); h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (std::find(wanted.begin(), wanted.end(), h) != wanted.end())
            kept.push_back(h);
        else if (::IsWindowVisible(h))
            covered = true;
    }
    // With nothing in the way the Z order is left untouched, and the answer false lets the timer
    // slow down.
    if (!covered)
        return false;
    // Raised from the lowest up, because each raise goes to the very top: for A above B, B goes
    // first and then A, which leaves A above B.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        ::SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return true;
}
