#pragma once
// Rebars: bands side by side, each holding a child window (a toolbar) with a
// gripper, a text and a background bitmap that stays fixed to the rebar when
// RBBS_FIXEDBMP is set. Commands and notifications of the children go on to
// the rebar's parent.

#include "platform/ui/ControlBar.h"

class CBitmap;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
public:
    CReBar();
    BOOL Create(CWnd* parent, DWORD ctrlStyle = RBS_BANDBORDERS,
                DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP,
                UINT id = AFX_IDW_REBAR);
    BOOL AddBar(CWnd* bar, const char* text = nullptr, CBitmap* background = nullptr,
                DWORD style = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    BOOL AddBar(CWnd* bar, COLORREF fore, COLORREF back, const char* text = nullptr, DWORD style = RBBS_GRIPPERALWAYS);
    UINT GetBandCount() const;
    BOOL GetBandInfo(UINT band, REBARBANDINFO* info) const;
    BOOL SetBandInfo(UINT band, const REBARBANDINFO* info);
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
};

LRESULT UiReBarProc(HWND h, UINT m, WPARAM w, LPARAM l);
