#pragma once
// How the window calls reach the C++ objects of CWnd and back. Internal.

#include "platform/ui/WindowRecord.h"
#include "platform/ui/WinUser.h"

class CWnd;

// The object being created on this thread: CWnd::CreateEx sets it so that the
// new window's first messages already reach the object.
void UiSetCreatingWnd(CWnd* wnd);
CWnd* UiTakeCreatingWnd();
CWnd* UiMakeWrapper(const UiWindowClass* cls);
void UiAttachObject(CWnd* wnd, HWND hwnd);
void UiDetachObject(CWnd* wnd);

// Runs one message through the window's object (or its class procedure).
LRESULT UiCallWindow(UiWindow* w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UiDispatchToObject(CWnd* wnd, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What the host (Qt) does each time the loop goes round: take its input
// events and show what was drawn. Set by the presenter; null when headless
// without an application object.
using UiHostPump = void (*)();
void UiSetHostPump(UiHostPump pump);
void UiRunHostPump();
