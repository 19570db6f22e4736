#pragma once
// The base of the frame's bars (toolbar, rebar, status bar): a bar style
// (alignment, borders, tooltips), the size it asks of the frame, and the
// idle-time update of the commands it shows.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Wnd.h"

class CFrameWnd;
class CCmdTarget;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar() = default;
    DWORD m_dwStyle = 0;
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    DWORD GetBarStyle() const { return m_dwStyle; }
    BOOL m_bAutoDelete = FALSE;
    // The size the bar wants along its edge: the full length when stretch is set.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
    // Runs the update handlers of the bar's commands (target null: the bar's owner).
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The frame above the bar (through a rebar), or null.
    CFrameWnd* GetDockingFrame() const;
    // Where commands and their update handlers go: the frame, else the parent.
    CCmdTarget* CommandTarget(CFrameWnd* target) const;
    // Sends WM_COMMAND to the command window (the frame, else the parent).
    void SendCommand(UINT id) const;

protected:
    DWORD BarStyleFromWindowStyle(DWORD style) const { return style & 0xFFFF; }
};

// Places a bar along its edge of the area left in a frame's client, and
// shrinks the area by it. Answers false for windows that are not such bars
// (or are hidden), leaving the area as it was. The frame's layout calls it for
// each child.
bool UiLayoutControlBar(CWnd* child, RECT& area);
