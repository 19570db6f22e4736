#pragma once
// The Win32-shaped system services: the one header system code includes.

#include "platform/win32/Clock.h"
#include "platform/win32/File.h"
#include "platform/win32/Path.h"
#include "platform/win32/Process.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Sync.h"
#include "platform/win32/System.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Types.h"
