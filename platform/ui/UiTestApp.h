#pragma once
// What a UI test needs: a Qt application on the offscreen platform, the
// layer's hooks in unattended mode, input simulation on our own queue, a
// message pump, and pictures of windows as PNG files.

#include "platform/ui/TestHooks.h"
#include "platform/ui/UiTypes.h"

#include <functional>
#include <memory>
#include <string>

class CWnd;

class UiTestApp {
public:
    UiTestApp();
    ~UiTestApp();
    UiTestApp(const UiTestApp&) = delete;
    UiTestApp& operator=(const UiTestApp&) = delete;

    // Runs the message loop until nothing is waiting (posted, sent, paint), or the time is up.
    void Pump(int maxMs = 200);
    // Runs the loop until the condition holds or the time is up; answers the condition.
    bool PumpUntil(const std::function<bool()>& done, int maxMs = 2000);

    // Input as a person gives it, through the queue (pre-translation and accelerators apply).
    void Click(HWND hwnd, POINT client = POINT{-1, -1}, bool right = false);
    void Click(CWnd& wnd, POINT client = POINT{-1, -1}, bool right = false);
    void Click(CWnd& parent, int controlId);
    void DoubleClick(HWND hwnd, POINT client);
    void MouseMove(HWND hwnd, POINT client);
    void MouseDown(HWND hwnd, POINT client, bool right = false);
    void MouseUp(HWND hwnd, POINT client, bool right = false);
    void KeyPress(UINT vk, bool ctrl = false, bool shift = false, bool alt = false);
    void KeyPress(HWND focus, UINT vk, bool ctrl = false, bool shift = false, bool alt = false);
    void TypeText(const std::string& text);

    // The window as it would be seen, written as a PNG under TESSARO_TEST_WORK
    // (or the working folder); answers the full path, empty on failure.
    std::string SavePng(HWND hwnd, const std::string& fileName);
    std::string SavePng(CWnd& wnd, const std::string& fileName);
    // The whole screen as the display shows it (the presenter's Qt windows), when there is one.
    std::string SaveScreenPng(const std::string& fileName);
};
