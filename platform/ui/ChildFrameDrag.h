#pragma once
// Moving and sizing captioned child windows (MDI children) with the mouse.
// Internal to platform/ui.

#include "platform/ui/UiTypes.h"

// A press on a captioned child's title strip or edge, and the moves and
// release of that drag (screen coordinates); answers whether it took the input.
bool UiChildFrameMouse(UINT message, POINT screen);
