#pragma once
// The non-window core of the class library: objects with run-time classes,
// strings, collections, geometry and diagnostics.

#include "platform/win32/Win32.h"

#include "platform/afx/Array.h"
#include "platform/afx/Diagnostics.h"
#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/Point.h"
#include "platform/afx/Rect.h"
#include "platform/afx/String.h"
