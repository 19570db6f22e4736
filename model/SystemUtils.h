#pragma once
#include "platform/win32/Win32.h"

#include <cstdint>

extern int32_t g_ScreenWidth;
extern int32_t g_ScreenHeight;

// 1 while the key is held.
int IsKeyDown(int32_t virtualKey);
void QueryScreenSize();
int IsScreenSaverActive();
void DisableScreenSaver();
void EnableScreenSaver();

// One committed read-write block of count buffers of (size + extra) bytes,
// each raised to a multiple of alignment; null on failure.
void* AllocBuffers(int32_t count, int32_t size, int32_t extra, int32_t alignment);
void FreeBuffers(void** block);
// Allocations and releases so far.
int32_t GetAllocBuffersCount();
int32_t GetFreeBuffersCount();
