#pragma once
// The window tree of the layer: live windows, the lock that guards their
// records, and the state shared by all windows (focus, capture, active window,
// the pointer). Internal to platform/ui.

#include "platform/ui/WindowRecord.h"

#include <atomic>
#include <thread>
#include <mutex>
#include <vector>

namespace uiwin {

std::recursive_mutex& TreeLock();

// The record of a live window, or null for a handle that was never a window or
// has been destroyed. Callers hold TreeLock while they use the record.
UiWindow* Lookup(HWND hwnd);
void Register(UiWindow* w);
void Unregister(UiWindow* w);
std::vector<UiWindow*> TopLevelWindows();   // in creation order
// Top-level windows in Z order, the top first: windows marked topmost above
// all, owned windows above their owner, the most recently raised above the rest.
std::vector<UiWindow*> TopLevelZOrder();
// Puts a top-level window on top (its owned windows stay above it).
void RaiseTopLevel(UiWindow* w);
void LowerTopLevel(UiWindow* w);
// Joins or leaves the top-level Z order (a window given a parent, or losing it).
void SetTopLevel(UiWindow* w, bool topLevel);
std::vector<UiWindow*> AllWindows();

// Client rectangle in the window's own picture (left/top are the margins).
RECT ClientAreaInPicture(const UiWindow* w);
POINT ClientOriginOnScreen(const UiWindow* w);
bool IsVisibleChain(const UiWindow* w);
bool IsEnabledChain(const UiWindow* w);
UiWindow* TopLevelOf(UiWindow* w);

struct SharedState {
    HWND focus = nullptr;
    HWND capture = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    HWND hover = nullptr;          // the window under the pointer
    HWND menu = nullptr;           // an open popup menu: it has the keyboard
    HCURSOR currentCursor = nullptr;
    int cursorShowCount = 0;
};
SharedState& State();
// The pointer position on the screen: written by the UI thread's input,
// read by any thread that posts a message (its MSG carries it).
POINT CursorPos();
void SetCursorPosState(POINT p);

// The thread that runs the program's windows (the application's or the test's).
void SetUiThread(std::thread::id id);
bool HasUiThread();
std::thread::id UiThread();

// Bumped whenever a picture changes; presenters compare it.
std::atomic<uint64_t>& DrawGeneration();
// How often this thread invalidated, drew into or rearranged windows: the
// message loop tells a timer tick that changed the screen from one that did not.
uint64_t ScreenChangesOnThisThread();
void NoteScreenChange();
// A window's picture was drawn into (bumps the generation).
void NoteWindowDrawn(UiWindow* w);
// Windows came, went, moved, were restacked or changed their frames: the
// presenter puts every picture together again (bumps the generation).
void NoteLayoutChanged();
// The windows drawn into since the last call, and whether the layout changed.
std::vector<HWND> TakeDrawnWindows(bool* layoutChanged);

// Resizes the picture to the window's size, keeping what was drawn.
void ResizePicture(UiWindow* w);

}  // namespace uiwin
