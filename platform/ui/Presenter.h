#pragma once
// Shows each visible top-level window in a Qt widget of its own and turns the
// widget's input into window messages. Installed by the application object
// (and by UiTestApp); while installed, every message loop pumps Qt's events.

class UiPresenter {
public:
    static void Install();
    static void Uninstall();
    static bool Installed();
    // Brings the widgets up to date at once (tests, screenshots).
    static void Present();
};
