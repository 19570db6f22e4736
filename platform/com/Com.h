#pragma once
// The COM layer in one include: GUIDs, IUnknown, the class registry, the task
// allocator and structured storage.

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Storage.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/Unknown.h"
