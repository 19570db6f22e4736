/*
 * Gives window code its shared vocabulary: opaque handles, number constants and plain records,
 * with no functions or storage of its own. A message travels as an MSG or as the arguments of a
 * WNDPROC; its two parameters hold packed words, handled by the macros here, or the address of one
 * of the records. Constants come in families, and a number is meaningful only within its family,
 * so one value can stand for different things to different controls. Some families are flags to
 * combine, others plain numbers under a mask, and the two need different tests.
 */
#pragma once
// Handles, messages, styles and records of the window system, under the names
// the program's window code uses. Values follow the ones such code was written
// against, so numbers kept in settings or resource scripts mean the same here.

#include "platform/win32/Win32.h"
#include <cstdint>

// Declared but not defined here, so code using this header can pass the handles around and compare
// them, but not look inside.
struct UiWindow;      // opaque window record behind an HWND
struct UiGdiObject;   // pen, brush, font, bitmap or region behind an HGDIOBJ
struct UiDcHandle;
struct UiMenuHandle;
struct UiAccelTable;
struct UiCursorHandle;

// The drawing object handles are all one pointer type. The compiler accepts a pen where a brush is
// wanted, and overloads cannot tell them apart.
typedef UiGdiObject* HGDIOBJ;
typedef UiGdiObject* HPEN;
typedef UiGdiObject* HBRUSH;
typedef UiGdiObject* HFONT;
typedef UiGdiObject* HBITMAP;
typedef UiGdiObject* HRGN;
typedef UiDcHandle* HDC;
typedef UiMenuHandle* HMENU;
typedef UiAccelTable* HACCEL;
typedef UiCursorHandle* HCURSOR;
// Same type as HCURSOR, so an icon and a cursor are interchangeable to the compiler.
typedef UiCursorHandle* HICON;
typedef void* HDROP;
typedef HINSTANCE HUIINSTANCE;   // resources live in the program; the instance is a token

// The arguments are window, message, wParam and lParam; what the last two and the result mean
// depends on the message.
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#ifndef LOWORD
// Goes through uintptr_t so that pointers and 64-bit parameters are accepted; bits above the low
// 32 are ignored by both macros.
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#endif
#ifndef MAKELONG
// The first argument is the low word: MAKELONG(0x1234, 0x5678) is 0x56781234. Each part is cut to
// 16 bits first, so a negative low part cannot spill into the high one.
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
#endif
#ifndef MAKEWPARAM
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The step through DWORD stops a set top bit from being sign-extended into the upper half of a
// 64-bit parameter. The point (-5, 10) packs to 0x000AFFFB, and GET_X_LPARAM reads -5 back from
// it, where LOWORD would give 65531.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#endif
#ifndef GET_X_LPARAM
// Points in messages are signed 16-bit: a drag left of a window gives negative x.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#endif
// Signed, with the sign giving the direction: a high word of 0xFF88 is -120, one notch towards the
// user. Finer wheels send less than WHEEL_DELTA at a time, so handlers should add up the parts.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define WHEEL_DELTA 120
// Hides a 16-bit number in a string pointer; a larger id loses its upper bits, 70000 becoming
// 4464. Such a pointer must never be read as text.
#define MAKEINTRESOURCE(i) ((const char*)(uintptr_t)(WORD)(i))
// Has to be asked before a name is read as text. A null pointer passes as well, as number 0.
#define IS_INTRESOURCE(p) ((((uintptr_t)(p)) >> 16) == 0)

// ---- messages ----
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// Never dispatched to a window: it ends a message loop, with the exit code in wParam.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
// lParam is the address of an NMHDR, often the head of a longer record; the code field says which.
#define WM_NOTIFY 0x004E
#define WM_CONTEXTMENU 0x007B
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MENUSELECT 0x011F
#define WM_CUT 0x0300
#define WM_COPY 0x0301
#define WM_PASTE 0x0302
#define WM_CLEAR 0x0303
#define WM_UNDO 0x0304
#define EM_CANUNDO 0x00C6
#define EM_UNDO 0x00C7
#define EM_EMPTYUNDOBUFFER 0x00CD
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_CTLCOLORMSGBOX 0x0132
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_MDIACTIVATE 0x0222
#define WM_DROPFILES 0x0233
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
// Controls number their own messages from here, so the receiver's class decides the meaning:
// WM_USER + 5 is TBM_SETPOS to a slider and TTM_DELTOOL to a tooltip.
#define WM_USER 0x0400
// The two internal values below lie in this range, at 0xBC00 and at 0x8000 + 0x3F00 = 0xBF00, so
// private messages numbered from WM_APP must keep clear of them.
#define WM_APP 0x8000
// Messages a parent hands back to the child that sent them (reflection).
#define WM_REFLECT_BASE 0xBC00
// Internal: a marshalled call from another thread waiting in the queue.
#define WM_UI_MARSHAL (WM_APP + 0x3F00)
#define WM_IDLEUPDATECMDUI 0x0363

// control colour kinds, as OnCtlColor receives them
#define CTLCOLOR_MSGBOX 0
// These kinds run in step with the messages: WM_CTLCOLOREDIT less WM_CTLCOLORMSGBOX is 1, and
// WM_CTLCOLORSTATIC less it is 6. Keep both lists in the same order.
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// ---- window styles ----
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Holds the bits of WS_BORDER and WS_DLGFRAME together, so test it with (style & WS_CAPTION) ==
// WS_CAPTION; a plain border alone would pass a nonzero test.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// Same bit as WS_GROUP, and WS_MAXIMIZEBOX the same as WS_TABSTOP. Whether the window is a child
// control or a framed window decides which is meant.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L
#define WS_EX_APPWINDOW 0x00040000L
#define WS_EX_MDICHILD 0x00000040L
// The lowest int, a value no real position or size would take.
#define CW_USEDEFAULT ((int)0x80000000)

// dialog styles
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
// Two flags at once, 0x48, so it too must be compared whole.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// button styles and messages
#define BS_PUSHBUTTON 0x0L
#define BS_DEFPUSHBUTTON 0x1L
#define BS_CHECKBOX 0x2L
#define BS_AUTOCHECKBOX 0x3L
#define BS_RADIOBUTTON 0x4L
#define BS_3STATE 0x5L
#define BS_AUTO3STATE 0x6L
#define BS_GROUPBOX 0x7L
#define BS_AUTORADIOBUTTON 0x9L
#define BS_OWNERDRAW 0xBL
// The low four bits hold one kind as a number, not flags. Mask and compare: BS_AUTORADIOBUTTON (9)
// shares a bit with BS_DEFPUSHBUTTON (1) without being one.
#define BS_TYPEMASK 0xFL
#define BS_LEFTTEXT 0x20L
#define BS_BITMAP 0x80L
#define BS_LEFT 0x100L
#define BS_RIGHT 0x200L
// Both BS_LEFT and BS_RIGHT set, so look for centring before either side.
#define BS_CENTER 0x300L
#define BS_PUSHLIKE 0x1000L
#define BS_FLAT 0x8000L
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_SETSTYLE 0x00F4
#define BM_CLICK 0x00F5
#define BM_GETIMAGE 0x00F6
#define BM_SETIMAGE 0x00F7
#define IMAGE_BITMAP 0
#define STM_SETIMAGE 0x0172
#define STM_GETIMAGE 0x0173
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BST_INDETERMINATE 2
// A bit added to the check value: a ticked box held down reads 1 + 4 = 5. Mask with 3 to get the
// tick alone.
#define BST_PUSHED 4
#define BST_FOCUS 8
// Zero is also the code a menu choice carries in WM_COMMAND; a control's message is told apart by
// the window handle in lParam.
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BN_SETFOCUS 6
#define BN_KILLFOCUS 7

// static styles
#define SS_LEFT 0x0L
#define SS_CENTER 0x1L
#define SS_RIGHT 0x2L
#define SS_ICON 0x3L
#define SS_BLACKRECT 0x4L
#define SS_GRAYRECT 0x5L
#define SS_WHITERECT 0x6L
#define SS_BLACKFRAME 0x7L
#define SS_SIMPLE 0xBL
#define SS_LEFTNOWORDWRAP 0xCL
#define SS_OWNERDRAW 0xDL
#define SS_BITMAP 0xEL
#define SS_ETCHEDFRAME 0x12L
// Five bits here, against four for buttons, as SS_ETCHEDFRAME is 0x12.
#define SS_TYPEMASK 0x1FL
#define SS_NOTIFY 0x100L
#define SS_CENTERIMAGE 0x200L
#define SS_SUNKEN 0x1000L
#define SS_NOPREFIX 0x80L

// edit styles, messages and notifications
#define ES_LEFT 0x0L
#define ES_CENTER 0x1L
#define ES_RIGHT 0x2L
#define ES_MULTILINE 0x4L
#define ES_UPPERCASE 0x8L
#define ES_PASSWORD 0x20L
#define ES_AUTOVSCROLL 0x40L
#define ES_AUTOHSCROLL 0x80L
#define ES_READONLY 0x800L
#define ES_WANTRETURN 0x1000L
#define ES_NUMBER 0x2000L
#define EM_GETSEL 0x00B0
#define EM_SETSEL 0x00B1
#define EM_REPLACESEL 0x00C2
#define EM_LIMITTEXT 0x00C5
#define EM_SETREADONLY 0x00CF
#define EM_SETLIMITTEXT EM_LIMITTEXT
// Edit notifications reach the parent in the high word of WM_COMMAND's wParam, with the control id
// in the low word.
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

// combo box notification (the control itself comes later)
#define CBN_SELCHANGE 1
#define CBN_DBLCLK 2
#define CBN_EDITCHANGE 5
#define CBS_DROPDOWN 0x2L
// Contains the CBS_DROPDOWN bit, so compare both low bits to tell the two styles apart.
#define CBS_DROPDOWNLIST 0x3L
#define CBS_SORT 0x100L
#define CBS_HASSTRINGS 0x200L
#define LBS_NOTIFY 0x1L
#define LBS_SORT 0x2L

// scroll bars and sliders
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
// Horizontal and vertical names share numbers; which is meant follows from WM_HSCROLL or
// WM_VSCROLL.
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
#define SBS_HORZ 0x0L
#define SBS_VERT 0x1L
#define SIF_RANGE 0x1
#define SIF_PAGE 0x2
#define SIF_POS 0x4
#define SIF_DISABLENOSCROLL 0x8
#define SIF_TRACKPOS 0x10
// Makes 0x17; SIF_DISABLENOSCROLL is left out because it asks for a behaviour and names no field.
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)
#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_GETITEM (TCM_FIRST + 5)
#define TCM_SETITEM (TCM_FIRST + 6)
#define TCM_INSERTITEM (TCM_FIRST + 7)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TTM_ADDTOOL (WM_USER + 4)
#define TTM_DELTOOL (WM_USER + 5)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_UPDATETIPTEXT (WM_USER + 12)
#define TBS_HORZ 0x0
#define TBS_VERT 0x2
#define TBS_AUTOTICKS 0x1
#define TBS_NOTICKS 0x10
#define TBS_BOTH 0x8
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

// notifications
#define NM_FIRST 0u
// Unsigned wrap-around puts these at the top of the range: NM_CLICK is 0xFFFFFFFE. Compare them
// with the UINT code in NMHDR; widened to a signed 64-bit value they would not equal -2.
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
// Wraps to 0xFFFFFDDA, which makes TCN_SELCHANGE 0xFFFFFDD9, well apart from the NM_ codes.
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_BUTTONS 0x0100
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
// Says that the uId of a TOOLINFO is a window handle and not a number, which is why that field is
// pointer-sized.
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_RELAYEVENT (WM_USER + 7)

// owner draw
#define ODT_MENU 1
#define ODT_LISTBOX 2
#define ODT_COMBOBOX 3
#define ODT_BUTTON 4
#define ODT_STATIC 5
#define ODT_TAB 101
#define ODA_DRAWENTIRE 0x1
#define ODA_SELECT 0x2
#define ODA_FOCUS 0x4
// Bits that can be set together, such as selected and focused at 0x0011; test each by itself.
#define ODS_SELECTED 0x0001
#define ODS_GRAYED 0x0002
#define ODS_DISABLED 0x0004
#define ODS_CHECKED 0x0008
#define ODS_FOCUS 0x0010
#define ODS_DEFAULT 0x0020
#define ODS_HOTLIGHT 0x0040
#define ODS_NOFOCUSRECT 0x0200

// ShowWindow and SetWindowPos
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
// The SWP_NO flags switch a part off, so a call with no flags moves, sizes, reorders and activates
// all at once.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOOWNERZORDER 0x0200
#define HWND_TOP ((HWND)0)
// Markers for a place in the stacking order, not windows; they must never be followed as pointers.
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define WPF_SETMINPOSITION 0x0001
#define WPF_RESTORETOMAXIMIZED 0x0002
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

// RedrawWindow
#define RDW_INVALIDATE 0x0001
#define RDW_ERASE 0x0004
#define RDW_ALLCHILDREN 0x0080
#define RDW_UPDATENOW 0x0100
#define RDW_ERASENOW 0x0200
#define RDW_FRAME 0x0400

// keyboard: the VK_ codes come from the system layer
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// accelerators
#define FVIRTKEY 0x01
// By the accelerator convention the key is a VK_ code when FVIRTKEY is set and a character
// otherwise.
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

// menus
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
// Zero, as are MF_ENABLED, MF_UNCHECKED and MF_STRING: they cannot be tested for and hold when the
// opposing bits are absent.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_BITMAP 0x0004
#define MF_OWNERDRAW 0x0100
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
// Same number as MF_CHANGE, just as MF_OWNERDRAW matches MF_APPEND and MF_DEFAULT matches
// MF_REMOVE; whether it is read as an action or a state depends on the call.
#define MF_HILITE 0x0080
#define MF_DEFAULT 0x1000
#define MF_RIGHTJUSTIFY 0x4000
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_LEFTALIGN 0x0000
#define TPM_CENTERALIGN 0x0004
#define TPM_RIGHTALIGN 0x0008
#define TPM_TOPALIGN 0x0000
#define TPM_VCENTERALIGN 0x0010
#define TPM_BOTTOMALIGN 0x0020
#define TPM_NONOTIFY 0x0080
#define TPM_RETURNCMD 0x0100

// message boxes (the win32 layer may name these already)
#ifndef MB_OK
#define MB_OK 0x0
#define MB_OKCANCEL 0x1
#define MB_ABORTRETRYIGNORE 0x2
#define MB_YESNOCANCEL 0x3
#define MB_YESNO 0x4
#define MB_RETRYCANCEL 0x5
#define MB_ICONHAND 0x10
#define MB_ICONQUESTION 0x20
// Icons are numbers in the second hex digit, not flags: 0x30 contains the bits of both 0x10 and
// 0x20, so mask with 0xF0 and compare.
#define MB_ICONEXCLAMATION 0x30
#define MB_ICONASTERISK 0x40
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0
#define MB_DEFBUTTON2 0x100
#define MB_DEFBUTTON3 0x200
#define MB_APPLMODAL 0x0
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define MB_TOPMOST 0x40000
#define MB_SETFOREGROUND 0x10000
#endif
#ifndef IDOK
// The single test on IDOK stands for the whole group, so a header that defines it must bring the
// others along.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif
// Shared by labels that are never looked up, so it does not single out one control.
#define IDC_STATIC (-1)

// system commands are never routed to parents
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

// WM_SETCURSOR hit tests
#define HTERROR (-2)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2

// GetDlgCode answers
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
// Same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// TrackMouseEvent
#define TME_HOVER 0x1
#define TME_LEAVE 0x2
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF

// mouse_event
#define MOUSEEVENTF_MOVE 0x0001
#define MOUSEEVENTF_LEFTDOWN 0x0002
#define MOUSEEVENTF_LEFTUP 0x0004
#define MOUSEEVENTF_RIGHTDOWN 0x0008
#define MOUSEEVENTF_RIGHTUP 0x0010
#define MOUSEEVENTF_MIDDLEDOWN 0x0020
#define MOUSEEVENTF_MIDDLEUP 0x0040
#define MOUSEEVENTF_WHEEL 0x0800
#define MOUSEEVENTF_ABSOLUTE 0x8000

// PeekMessage
#define PM_NOREMOVE 0x0
// Without this flag the message stays queued, and a loop that peeks again would meet it again.
#define PM_REMOVE 0x1

// ---- records ----
struct MSG {
    // Null for messages posted to the thread and not to a window, WM_QUIT among them.
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt{};
};
typedef MSG* LPMSG;

struct CREATESTRUCT {
    void* lpCreateParams;
    HUIINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, so a positional initialiser must follow that
    // order.
    int cy, cx, y, x;
    LONG style;
    const char* lpszName;
    const char* lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT* LPCREATESTRUCT;

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x, y, cx, cy;
    // SWP_ bits; with SWP_NOMOVE set x and y carry no meaning, with SWP_NOSIZE cx and cy.
    UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    // The place to return to, kept apart from the current size so that a minimised or maximised
    // window can be restored.
    RECT rcNormalPosition;
};

struct MINMAXINFO {
    POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    // Pointer-sized, so an owner can find its own object while drawing.
    uintptr_t itemData;
};
typedef DRAWITEMSTRUCT* LPDRAWITEMSTRUCT;

// Longer notification records begin with this one, so a handler can read code first and then cast
// to the full type; it must stay their first member.
struct NMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
};
typedef NMHDR* LPNMHDR;

struct SCROLLINFO {
    UINT cbSize;
    // SIF_ bits choose which fields are read or filled; the others are left alone.
    UINT fMask;
    int nMin;
    // Inclusive by the scroll bar convention: with a range of 0 to 99 and nPage 10, the last
    // position is 99 - 10 + 1 = 90.
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;

struct TRIVERTEX {
    LONG x, y;
    uint16_t Red, Green, Blue, Alpha;   // 16-bit channels; the high byte counts
};
struct GRADIENT_RECT {
    // Indexes into the TRIVERTEX array given with the call, not coordinates.
    ULONG UpperLeft, LowerRight;
};
#define GRADIENT_FILL_RECT_H 0x0
#define GRADIENT_FILL_RECT_V 0x1

struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
typedef ACCEL* LPACCEL;

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

struct TCITEM {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    // Not const, since a get writes text into the caller's buffer, whose size is in cchTextMax; a
    // set only reads it.
    char* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};

struct TOOLINFO {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    const char* lpszText;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included, so step rows by this and not by width
    // times pixel size.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct LOGFONT {
    // By the font convention a negative value asks for character height and a positive one for
    // cell height, which includes internal leading.
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Room for 31 bytes and the terminator; a name with non-ASCII letters in UTF-8 fits fewer
    // characters.
    char lfFaceName[32];
};

struct TEXTMETRIC {
    // Height is ascent plus descent; external leading is extra space between lines and is not part
    // of it.
    LONG tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
    LONG tmAveCharWidth, tmMaxCharWidth, tmWeight;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    // The part that needs drawing, in client coordinates.
    RECT rcPaint;
};
