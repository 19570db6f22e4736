#pragma once
// The views of the trim preview, multicam preview and VU meter frames. Each
// frame makes its view when its window is created, before the kernel's Init
// opens the outputs that draw into the previews.

#include "platform/ui/Mfc.h"

// Creates the view that belongs to this frame (by its class) as the frame's
// pane; FALSE when the frame has none or the view could not be made.
BOOL CreateMonitorFrameView(CFrameWnd* frame);

// Stops the worker threads of the VU meter view of this frame, if it has one:
// they read the kernel, so they end before the kernel goes.
void StopMonitorThreads(CFrameWnd* frame);
