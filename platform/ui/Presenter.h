#pragma once
// Shows each visible top-level window in a Qt widget of its own and turns the
// widget's input into window messages. Installed by the application object
// (and by UiTestApp); while installed, every message loop pumps Qt's events.

#include "platform/ui/UiTypes.h"

class UiPresenter {
public:
    static void Install();
    static void Uninstall();
    static bool Installed();
    // Brings the widgets up to date at once (tests, screenshots).
    static void Present();
    // The cursor a window's widget shows (what SetCursor set last), or the
    // arrow when the window has no widget.
    static int CursorShape(HWND hwnd);
};
