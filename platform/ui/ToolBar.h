#pragma once

#include <string>
// Toolbars: buttons by command id drawn from image lists (normal, hot while
// the pointer is over a button, disabled), separators, padding, the command
// sent to the frame on a click, update handlers that enable and check the
// buttons at idle time, and tooltips and fly-by status texts taken from the
// commands' prompt strings ("status text\ntooltip").

#include "platform/ui/ControlBar.h"

class CImageList;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
                  UINT id = AFX_IDW_TOOLBAR);
    // Buttons from the toolbar resource, images from the bitmap of the same number when there is one.
    BOOL LoadToolBar(UINT resourceId);
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);
    int GetCount() const;
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    // The tooltip of the button under the pointer ("" when none).
    CString GetTipText() const;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

LRESULT UiToolbarProc(HWND h, UINT m, WPARAM w, LPARAM l);
LRESULT UiToolTipWindowProc(HWND h, UINT m, WPARAM w, LPARAM l);
// Shows a tip with the text in anchor's top-level window, above its other
// children, at a screen point; answers the tip's window. The tip shown
// before goes; this one goes when the pointer leaves anchor or a key is
// pressed.
HWND UiShowTipWindow(HWND anchor, POINT screen, const std::string& text);
// Hides the tip when it is still the one on show (a stale handle is left alone).
void UiHideTipWindow(HWND tip);
void UiHideAnyTipWindow();
// The tooltip text of a command: the part of its prompt string after '\n'.
std::string UiCommandTipText(UINT id);
std::string UiCommandStatusText(UINT id);
