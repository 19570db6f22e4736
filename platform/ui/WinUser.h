#pragma once
// The window calls under their Win32 names: windows, messages, painting, focus,
// input state, timers. Every call is safe from any thread: calls on a window
// that belongs to another thread are run on that thread.

#include "platform/ui/UiTypes.h"

#include <functional>

struct UiWindowClass {
    const char* name;
    WNDPROC proc;          // the class's own window procedure (DefWindowProc for plain windows)
    HBRUSH background;     // erases the client area on WM_ERASEBKGND; null leaves it
    HCURSOR cursor;
    UINT dlgCode;          // what the dialog manager asks of the class
    // Makes the object of a window created without one (controls of templates),
    // of the class's own C++ type so that casts such as (CButton*)GetDlgItem(id)
    // hold; null: a plain CWnd.
    class CWnd* (*makeObject)() = nullptr;
};

// Window classes: the standard controls are registered by the layer itself.
bool RegisterUiClass(const UiWindowClass& cls);
const UiWindowClass* FindUiClass(const char* name);
// Whether a class of that name is registered (without registering the standard ones).
bool FindUiClassRegistered(const char* name);

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int cx, int cy, HWND parent, HMENU menuOrId, HUIINSTANCE instance,
                     void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowEnabled(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
HWND GetParent(HWND hwnd);
HWND SetParent(HWND hwnd, HWND newParent);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetAncestorTopLevel(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
int SetDlgCtrlID(HWND hwnd, int id);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthA(HWND hwnd);
BOOL SetWindowTextA(HWND hwnd, const char* text);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
HWND WindowFromPoint(POINT screen);
HWND ChildWindowFromPoint(HWND parent, POINT client);
DWORD GetWindowLongStyle(HWND hwnd);
DWORD GetWindowLongExStyle(HWND hwnd);
void SetWindowLongStyle(HWND hwnd, DWORD style);
const char* GetUiClassName(HWND hwnd);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);
// Non-client edges (menu bar, borders) of a window, in pixels.
void GetWindowMargins(HWND hwnd, RECT* margins);

// Messages.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL GetMessageA(MSG* msg, HWND filter, UINT first, UINT last);
BOOL PeekMessageA(MSG* msg, HWND filter, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);
// Sleeps until a message or a call arrives, or the time passes (modal loops' idle wait).
void UiWaitForMessage(DWORD maxMs);
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL InSendMessage();
DWORD GetMessageTime();
// Serves the calls other threads are waiting on; answers whether any ran.
bool ServeWindowCalls();
// Runs body on the thread of hwnd: at once when already there; else waits a
// bounded time for it to start (see MessageQueue::SetCallTimeout).
LRESULT RunOnWindowThread(HWND hwnd, const std::function<LRESULT()>& body);
// Runs body on the thread of hwnd later, in order with other such calls.
void PostToWindowThread(HWND hwnd, std::function<LRESULT()> body);
bool IsWindowThread(HWND hwnd);

// Painting.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL UpdateWindow(HWND hwnd);
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// Something was drawn into a window's picture: its top-level window shows it next.
void MarkWindowDrawn(HWND hwnd);

// Focus, activation, capture.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Timers.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, void* unused);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Pointer and keyboard.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* pt);
void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, uintptr_t extra);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);
// Feeds one input event into the window system as the presenter or a test
// does: key state, pointer position, capture and hit testing follow Win32.
void InjectMouse(UINT message, POINT screen, UINT keyFlags, short wheel = 0);
void InjectKey(UINT message, UINT vk, UINT repeatAndFlags = 1);
// A typed character with no key code of its own, as a Unicode code point.
void InjectChar(UINT codePoint);
void SetInputKeyState(int vk, bool down);
bool IsInputKeyDown(int vk);
// The key state as of the key messages this program has taken from its queue,
// as the keyboard state of a Win32 thread: a key's modifiers are those held
// when it was pressed, however far the desktop's events ran ahead.
bool IsQueueKeyDown(int vk);
void UiNoteKeyMessageTaken(const MSG& msg);
// Keyboard input waits in the queue for whichever window has the keyboard when
// it is taken, as on Win32: a click queued before a key gives its focus first.
// kUiKeyboardInput stands for that window in the queue until then.
extern const HWND kUiKeyboardInput;
// The window that has the keyboard now: the open menu, the focus, else the active window.
HWND UiKeyboardTarget();

// The character the translate step makes of a key with the keys held now; 0 for none.
UINT UiCharOfKey(UINT vk);

// Dialog manager helpers.
BOOL IsDialogMessageA(HWND dialog, MSG* msg);
// Hands a key to the control it is for when that control takes it (WM_GETDLGCODE);
// answers whether it did. Panels and form views call it before the frame's accelerators.
BOOL UiDispatchKeyToControl(HWND container, MSG* msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL EndDialog(HWND dialog, INT_PTR result);
