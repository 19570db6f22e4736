#pragma once
// A bar along an edge of a frame made from a dialog template. Its controls
// show the frame's commands: their update handlers run at idle time and their
// clicks go to the frame.

#include "platform/ui/Wnd.h"

#define CBRS_ALIGN_LEFT 0x1000L
#define CBRS_ALIGN_TOP 0x2000L
#define CBRS_ALIGN_RIGHT 0x4000L
#define CBRS_ALIGN_BOTTOM 0x8000L
#define CBRS_TOP CBRS_ALIGN_TOP
#define CBRS_BOTTOM CBRS_ALIGN_BOTTOM
#define CBRS_LEFT CBRS_ALIGN_LEFT
#define CBRS_RIGHT CBRS_ALIGN_RIGHT
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_SIZE_DYNAMIC 0x0040L
#define CBRS_GRIPPER 0x00400000L

class CFrameWnd;

class CDialogBar : public CWnd {
    DECLARE_DYNAMIC(CDialogBar)
public:
    CDialogBar() = default;
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    CSize m_sizeDefault{0, 0};
    DWORD m_dwStyle = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL m_bAutoDisable = TRUE;
};
