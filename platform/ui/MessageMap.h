/*
 * Builds static tables that tie messages, notification codes and id ranges to member functions.
 * DECLARE_MESSAGE_MAP goes in the class; BEGIN_MESSAGE_MAP opens a function holding the table, the
 * ON_ macros add rows, and END_MESSAGE_MAP closes it and links it to the base class's map. A
 * dispatcher can start from the virtual GetMessageMap, scan the rows up to the end marker and
 * follow baseMap for what is not found. A row's sig is the only record of its handler's real type,
 * so it must agree with the cast used to store the pointer.
 */
#pragma once
// Message maps: each class lists the messages and commands it handles with the
// handler's exact signature. The macros check the signature at compile time
// (a static_cast to the expected member type) and store one kind tag, so the
// dispatcher unpacks wParam/lParam the same way for every class.

#include "platform/ui/UiTypes.h"

class CCmdTarget;
class CWnd;
class CCmdUI;

// A common storage type only. A handler must be cast back to the member type named by its sig
// before it is called, since calling it through this type is undefined.
typedef void (CCmdTarget::*UI_PMSG)();

// Equal-looking signatures keep separate tags where the class or the meaning differs: UiSig_cmd
// and UiSig_vv are both void (), but the first is stored from a CCmdTarget member and the second
// from a CWnd member. A new tag needs a matching case wherever handlers are called.
enum UiSig : int {
    // Zero marks the closing row of a table, so no real handler may use it.
    UiSig_end = 0,
    UiSig_cmd,          // void ()                          commands, control notifications
    UiSig_cmdRange,     // void (UINT id)                    command ranges
    UiSig_cmdEx,        // BOOL (UINT id)                    commands that may let the route go on
    UiSig_cmdUI,        // void (CCmdUI*)                    update-UI handlers
    UiSig_notify,       // void (NMHDR*, LRESULT*)           WM_NOTIFY and reflected notifications
    UiSig_lwl,          // LRESULT (WPARAM, LPARAM)          ON_MESSAGE
    UiSig_vv,           // void ()                           close, destroy, paint, mouse leave
    UiSig_is,           // int (LPCREATESTRUCT)              WM_CREATE
    UiSig_vwii,         // void (UINT, int, int)             WM_SIZE
    UiSig_vii,          // void (int, int)                   WM_MOVE
    UiSig_vpos,         // void (WINDOWPOS*)                 WM_WINDOWPOSCHANGED/CHANGING
    UiSig_bD,           // BOOL (CDC*)                       WM_ERASEBKGND
    UiSig_hDWw,         // HBRUSH (CDC*, CWnd*, UINT)        WM_CTLCOLOR
    UiSig_vOWNER,       // void (int, LPDRAWITEMSTRUCT)      WM_DRAWITEM
    UiSig_vwwx,         // void (UINT code, UINT pos, CScrollBar*)  WM_HSCROLL/WM_VSCROLL
    UiSig_vw,           // void (UINT_PTR)                   WM_TIMER
    UiSig_bWww,         // BOOL (CWnd*, UINT, UINT)          WM_SETCURSOR
    UiSig_vW,           // void (CWnd*)                      WM_SETFOCUS/WM_KILLFOCUS/WM_CAPTURECHANGED
    UiSig_vwww,         // void (UINT, UINT, UINT)           keys and characters
    UiSig_vWp,          // void (CWnd*, CPoint)              WM_CONTEXTMENU
    UiSig_vwp,          // void (UINT, CPoint)               mouse buttons, move, hover
    UiSig_bwsp,         // BOOL (UINT, short, CPoint)        WM_MOUSEWHEEL
    UiSig_vwWb,         // void (UINT, CWnd*, BOOL)          WM_ACTIVATE
    UiSig_vbh,          // void (BOOL, DWORD)                WM_ACTIVATEAPP
    UiSig_vbWW,         // void (BOOL, CWnd*, CWnd*)         WM_MDIACTIVATE
    UiSig_vDROP,        // void (HDROP)                      WM_DROPFILES
    UiSig_vbw,          // void (BOOL, UINT)                 WM_SHOWWINDOW
    UiSig_vMINMAX,      // void (MINMAXINFO*)                WM_GETMINMAXINFO
    UiSig_wv,           // UINT ()                           WM_GETDLGCODE
    UiSig_vwl,          // void (UINT, LPARAM)               WM_SYSCOMMAND
    UiSig_vb,           // void (BOOL)                       WM_ENABLE
    UiSig_iWww,         // int (CWnd*, UINT, UINT)           WM_MOUSEACTIVATE
};

// One row of a table. Rows for a single id store it in both id and lastId, so a range test covers
// single ids and ranges alike; window message rows leave code and both ids at 0.
struct UI_MSGMAP_ENTRY {
    UINT message;       // WM_COMMAND / WM_NOTIFY for commands, or the window message
    UINT code;          // control notification code (16 bits kept)
    UINT id;            // first control or command id
    UINT lastId;        // last id of a range
    // Holds a UiSig value and decides how pfn must be cast back.
    int sig;
    UI_PMSG pfn;
};

// The base is stored as a function, not as a pointer to its map, so the base's table is reached
// when the function is called and no static initialization order between source files matters.
struct UI_MSGMAP {
    const UI_MSGMAP* (*baseMap)();
    const UI_MSGMAP_ENTRY* entries;
};

#define afx_msg
// Equal to BN_CLICKED, which is also 0, so ON_COMMAND and ON_BN_CLICKED with the same id and
// handler produce identical rows.
#define CN_COMMAND 0
// The update rows store 0xFFFF, the low 16 bits of this value, so a comparison has to cut the
// constant to 16 bits first.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// Leaves the access level at private, so members declared after it need their own access label.
// The override requires a base class with a virtual GetMessageMap of the same signature.
#define DECLARE_MESSAGE_MAP()                                    \
protected:                                                       \
    static const UI_MSGMAP* GetThisMessageMap();                 \
    const UI_MSGMAP* GetMessageMap() const override;             \
private:

// Leaves the function and the array open, so only ON_ rows may stand between this and
// END_MESSAGE_MAP. GetMessageMap is virtual and finds the map of the object's actual class, while
// the static GetThisMessageMap names one particular class, which is what the link to a base needs.
// The two typedefs let the later macros refer to the classes without being given their names.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                         \
    const UI_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const UI_MSGMAP* theClass::GetThisMessageMap()                     \
    {                                                                  \
        typedef theClass ThisClass;                                    \
        typedef baseClass TheBaseClass;                                \
        static const UI_MSGMAP_ENTRY entries_[] = {

// Adds the closing row, needed because the table's length is stored nowhere. Naming
// TheBaseClass::GetThisMessageMap makes the build fail if the base given has no message map.
#define END_MESSAGE_MAP()                                              \
            {0, 0, 0, 0, UiSig_end, nullptr}                           \
        };                                                             \
        static const UI_MSGMAP map_ = {&TheBaseClass::GetThisMessageMap, &entries_[0]}; \
        return &map_;                                                  \
    }

// The static_cast selects the matching overload and rejects a handler with other parameters or
// another return type; the reinterpret_cast then drops the type. It works only inside a message
// map, where ThisClass is defined, and the class must derive non-virtually from the class named in
// type.
#define UI_PMSG_OF(type, member) reinterpret_cast<UI_PMSG>(static_cast<type>(&ThisClass::member))
// Window messages are told apart by number alone, so code and ids stay 0. The trailing comma lets
// rows follow each other without separators.
#define UI_WM_ENTRY(msg, sig, type, member) {msg, 0, 0, 0, sig, UI_PMSG_OF(type, member)},

// ---- commands ----
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), UiSig_cmd, UI_PMSG_OF(void (CCmdTarget::*)(), memberFxn)},
// Both ends belong to the range, and the handler receives the id so that one function can serve
// them all.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), UiSig_cmdRange, UI_PMSG_OF(void (CCmdTarget::*)(UINT), memberFxn)},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), UiSig_cmdEx, UI_PMSG_OF(BOOL (CCmdTarget::*)(UINT), memberFxn)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, 0xFFFF, (UINT)(id), (UINT)(id), UiSig_cmdUI, UI_PMSG_OF(void (CCmdTarget::*)(CCmdUI*), memberFxn)},
// The handler gets only the CCmdUI pointer, so it has to learn from that object which id of the
// range is being updated.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, 0xFFFF, (UINT)(id), (UINT)(idLast), UiSig_cmdUI, UI_PMSG_OF(void (CCmdTarget::*)(CCmdUI*), memberFxn)},
// The cast to WORD matches the 16 bits that WM_COMMAND has for a notification code in the high
// half of wParam.
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, (WORD)(code), (UINT)(id), (UINT)(id), UiSig_cmd, UI_PMSG_OF(void (CCmdTarget::*)(), memberFxn)},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    {WM_COMMAND, (WORD)(code), (UINT)(id), (UINT)(idLast), UiSig_cmdRange, UI_PMSG_OF(void (CCmdTarget::*)(UINT), memberFxn)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
// Common control codes are negative numbers held in a UINT: NM_CLICK is -2, or 0xFFFFFFFE, and is
// stored as 0xFFFE. The code from an NMHDR must be cut the same way before it is compared.
#define ON_NOTIFY(code, id, memberFxn) \
    {WM_NOTIFY, (WORD)(code), (UINT)(id), (UINT)(id), UiSig_notify, UI_PMSG_OF(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn) \
    {WM_NOTIFY, (WORD)(code), (UINT)(id), (UINT)(idLast), UiSig_notify, UI_PMSG_OF(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
// For a control class that handles its own notifications. The offset keeps these rows apart from
// WM_NOTIFY rows for the control's children, and the ids are 0 because the control itself is the
// source.
#define ON_NOTIFY_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_NOTIFY, (WORD)(code), 0, 0, UiSig_notify, UI_PMSG_OF(void (CCmdTarget::*)(NMHDR*, LRESULT*), memberFxn)},
#define ON_CONTROL_REFLECT(code, memberFxn) \
    {WM_REFLECT_BASE + WM_COMMAND, (WORD)(code), 0, 0, UiSig_cmd, UI_PMSG_OF(void (CCmdTarget::*)(), memberFxn)},
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
// The cast names CWnd, so unlike the command macros this one needs a window class. The handler
// gets wParam and lParam unpacked by nobody and must decode them itself.
#define ON_MESSAGE(message, memberFxn) \
    {(UINT)(message), 0, 0, 0, UiSig_lwl, UI_PMSG_OF(LRESULT (CWnd::*)(WPARAM, LPARAM), memberFxn)},

// ---- window messages ----
#define ON_WM_CREATE() UI_WM_ENTRY(WM_CREATE, UiSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
// The handler names are fixed by these macros, so a class that adds a row must declare or inherit
// a member with exactly that name and signature.
#define ON_WM_CLOSE() UI_WM_ENTRY(WM_CLOSE, UiSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_DESTROY() UI_WM_ENTRY(WM_DESTROY, UiSig_vv, void (CWnd::*)(), OnDestroy)
// The last message a window receives, which makes its handler the usual place for final cleanup of
// the window object.
#define ON_WM_NCDESTROY() UI_WM_ENTRY(WM_NCDESTROY, UiSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_PAINT() UI_WM_ENTRY(WM_PAINT, UiSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_SIZE() UI_WM_ENTRY(WM_SIZE, UiSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() UI_WM_ENTRY(WM_MOVE, UiSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_WINDOWPOSCHANGED() UI_WM_ENTRY(WM_WINDOWPOSCHANGED, UiSig_vpos, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
// Sent before the change takes effect, so the handler can alter the proposed position or size
// through the pointer.
#define ON_WM_WINDOWPOSCHANGING() UI_WM_ENTRY(WM_WINDOWPOSCHANGING, UiSig_vpos, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_ERASEBKGND() UI_WM_ENTRY(WM_ERASEBKGND, UiSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// Expands to seven rows because Win32 sends a separate message for each kind of control. They
// share one handler, whose UINT argument tells the kinds apart.
#define ON_WM_CTLCOLOR() \
    {WM_CTLCOLOREDIT, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)}, \
    {WM_CTLCOLORBTN, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)}, \
    {WM_CTLCOLORSTATIC, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)}, \
    {WM_CTLCOLORDLG, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)}, \
    {WM_CTLCOLORLISTBOX, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)}, \
    {WM_CTLCOLORSCROLLBAR, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)}, \
    {WM_CTLCOLORMSGBOX, 0, 0, 0, UiSig_hDWw, UI_PMSG_OF(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)},
#define ON_WM_DRAWITEM() UI_WM_ENTRY(WM_DRAWITEM, UiSig_vOWNER, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_HSCROLL() UI_WM_ENTRY(WM_HSCROLL, UiSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() UI_WM_ENTRY(WM_VSCROLL, UiSig_vwwx, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_TIMER() UI_WM_ENTRY(WM_TIMER, UiSig_vw, void (CWnd::*)(UINT_PTR), OnTimer)
// A TRUE result means the cursor has been set and stops further processing.
#define ON_WM_SETCURSOR() UI_WM_ENTRY(WM_SETCURSOR, UiSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_SETFOCUS() UI_WM_ENTRY(WM_SETFOCUS, UiSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() UI_WM_ENTRY(WM_KILLFOCUS, UiSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_KEYDOWN() UI_WM_ENTRY(WM_KEYDOWN, UiSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() UI_WM_ENTRY(WM_KEYUP, UiSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() UI_WM_ENTRY(WM_CHAR, UiSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() UI_WM_ENTRY(WM_SYSKEYDOWN, UiSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_CONTEXTMENU() UI_WM_ENTRY(WM_CONTEXTMENU, UiSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_LBUTTONDOWN() UI_WM_ENTRY(WM_LBUTTONDOWN, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() UI_WM_ENTRY(WM_LBUTTONUP, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
// In Win32 only windows whose class has CS_DBLCLKS get double-click messages; others see a second
// button-down.
#define ON_WM_LBUTTONDBLCLK() UI_WM_ENTRY(WM_LBUTTONDBLCLK, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() UI_WM_ENTRY(WM_RBUTTONDOWN, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() UI_WM_ENTRY(WM_RBUTTONUP, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() UI_WM_ENTRY(WM_RBUTTONDBLCLK, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() UI_WM_ENTRY(WM_MBUTTONDOWN, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() UI_WM_ENTRY(WM_MBUTTONUP, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MOUSEMOVE() UI_WM_ENTRY(WM_MOUSEMOVE, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
// In Win32, hover and leave messages come only after a TrackMouseEvent request, which has to be
// renewed once they have been delivered.
#define ON_WM_MOUSEHOVER() UI_WM_ENTRY(WM_MOUSEHOVER, UiSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseHover)
#define ON_WM_MOUSELEAVE() UI_WM_ENTRY(WM_MOUSELEAVE, UiSig_vv, void (CWnd::*)(), OnMouseLeave)
// The distance is a signed short so that direction survives: one notch toward the user is -120,
// carried as 0xFF88 in the high half of wParam.
#define ON_WM_MOUSEWHEEL() UI_WM_ENTRY(WM_MOUSEWHEEL, UiSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_ACTIVATE() UI_WM_ENTRY(WM_ACTIVATE, UiSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_ACTIVATEAPP() UI_WM_ENTRY(WM_ACTIVATEAPP, UiSig_vbh, void (CWnd::*)(BOOL, DWORD), OnActivateApp)
#define ON_WM_MDIACTIVATE() UI_WM_ENTRY(WM_MDIACTIVATE, UiSig_vbWW, void (CWnd::*)(BOOL, CWnd*, CWnd*), OnMDIActivate)
#define ON_WM_DROPFILES() UI_WM_ENTRY(WM_DROPFILES, UiSig_vDROP, void (CWnd::*)(HDROP), OnDropFiles)
#define ON_WM_SHOWWINDOW() UI_WM_ENTRY(WM_SHOWWINDOW, UiSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_GETMINMAXINFO() UI_WM_ENTRY(WM_GETMINMAXINFO, UiSig_vMINMAX, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_GETDLGCODE() UI_WM_ENTRY(WM_GETDLGCODE, UiSig_wv, UINT (CWnd::*)(), OnGetDlgCode)
// Win32 uses the low four bits of the command internally, so a handler should compare (id &
// 0xFFF0) with the SC_ constants.
#define ON_WM_SYSCOMMAND() UI_WM_ENTRY(WM_SYSCOMMAND, UiSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_ENABLE() UI_WM_ENTRY(WM_ENABLE, UiSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_CAPTURECHANGED() UI_WM_ENTRY(WM_CAPTURECHANGED, UiSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
// Takes the same arguments as the WM_SETCURSOR handler but has its own tag, because its result is
// an MA_ code and not a yes or no.
#define ON_WM_MOUSEACTIVATE() UI_WM_ENTRY(WM_MOUSEACTIVATE, UiSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
