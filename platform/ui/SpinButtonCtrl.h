#pragma once
// Up-down (spin) controls: a range and position, an optional buddy window
// (the window before it with UDS_AUTOBUDDY) whose text shows the position
// (UDS_SETBUDDYINT), UDN_DELTAPOS that the parent may refuse, then
// WM_VSCROLL/WM_HSCROLL with SB_THUMBPOSITION.

#include "platform/ui/CommonControlTypes.h"
#include "platform/ui/Wnd.h"

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    CSpinButtonCtrl();
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);
    int GetPos() const;   // LOWORD position, HIWORD non-zero when the buddy's text is not a number
    int SetPos32(int pos);
    int GetPos32(BOOL* error = nullptr) const;
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    int SetBase(int base);
};

LRESULT UiUpDownProc(HWND h, UINT m, WPARAM w, LPARAM l);
