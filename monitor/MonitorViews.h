#pragma once
// The views of the trim preview, multicam preview and VU meter frames. Each
// frame makes its view when its window is created, before the kernel's Init
// opens the outputs that draw into the previews.

#include "platform/ui/Mfc.h"

// Creates the view that belongs to this frame (by its class) as the frame's
// pane; FALSE when the frame has none or the view could not be made.
BOOL CreateMonitorFrameView(CFrameWnd* frame);

// The preview panel's poll thread and the VU meter threads read the kernel
// and the program's frame rate, which change while the kernel starts and
// stops. The application stops them before it takes the kernel down or
// starts it, and starts them again once the kernel is up; windows made while
// they are stopped start theirs then. UI thread only.
void StopMonitorThreads();
void StartMonitorThreads();
bool MonitorThreadsMayRun();

// Stops the threads for as long as it lives, or until Release. Holds nest
// (a message box inside an opening may open again): the threads start when
// the outermost one lets go.
class MonitorThreadsHold {
public:
    MonitorThreadsHold();
    ~MonitorThreadsHold() { Release(); }
    void Release();
    MonitorThreadsHold(const MonitorThreadsHold&) = delete;
    MonitorThreadsHold& operator=(const MonitorThreadsHold&) = delete;

private:
    bool m_Held = true;
};
