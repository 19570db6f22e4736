/*
 * Wraps Win32 calls for key state, screen size, screen saver and page allocation. QueryScreenSize
 * must run before the two screen globals hold anything but zero. AllocBuffers and FreeBuffers
 * belong together, as the block comes from VirtualAlloc and not from the heap.
 */
#include "model/SystemUtils.h"

#include <atomic>

int32_t g_ScreenWidth = 0;
int32_t g_ScreenHeight = 0;

namespace {
// Counts calls to AllocBuffers, failed ones included, while g_FreeCount counts only real releases.
std::atomic<int32_t> g_AllocCount{0};
std::atomic<int32_t> g_FreeCount{0};
constexpr int64_t kMaxBlockBytes = 0x7FFFFFFF;

void ShowAllocError(const char* text)
{
    MessageBoxA(nullptr, text, "AllocBuffers Error", MB_OK | MB_ICONERROR);
}
}

int IsKeyDown(int32_t virtualKey)
{
    // The top bit tells that the key is down now; the other bits are masked off.
    return (static_cast<uint16_t>(GetAsyncKeyState(virtualKey)) & 0x8000) != 0 ? 1 : 0;
}

void QueryScreenSize()
{
    g_ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
}

int IsScreenSaverActive()
{
    BOOL active = FALSE;
    if (!SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0))
        return 0;
    return active ? 1 : 0;
}

namespace {
BOOL IsLowPowerActive()
{
    BOOL active = FALSE;
    if (!SystemParametersInfoA(SPI_GETLOWPOWERACTIVE, 0, &active, 0))
        return FALSE;
    return active;
}
}

void DisableScreenSaver()
{
    // The setting is written only when it differs, which spares other windows a needless change
    // broadcast.
    if (IsScreenSaverActive())
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
    if (IsLowPowerActive())
        SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
}

void EnableScreenSaver()
{
    if (!IsScreenSaverActive())
        SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
    if (!IsLowPowerActive())
        SystemParametersInfoA(SPI_SETLOWPOWERACTIVE, TRUE, nullptr, SPIF_SENDCHANGE);
}

void* AllocBuffers(int32_t count, int32_t size, int32_t extra, int32_t alignment)
{
    g_AllocCount.fetch_add(1);
    int64_t stride = static_cast<int64_t>(size) + extra;
    // Size 1000 with extra 20 and alignment 512 gives 1020, which is 508 past a multiple, so 4 are
    // added to make 1024.
    if (alignment > 1 && stride % alignment != 0)
        stride += alignment - stride % alignment;
    // This only warns: a count above 1000 is still allocated, while a negative one fails below and
    // shows a second message.
    if (count < 0 || count > 1000)
        ShowAllocError("iNumBuffers Memory Error!");
    // The product is checked in 64 bits: a negative or overflowing size must
    // never reach the allocator as a small block.
    const int64_t bytes = static_cast<int64_t>(count) * stride;
    void* block = nullptr;
    if (count > 0 && stride > 0 && bytes <= kMaxBlockBytes)
        block = VirtualAlloc(nullptr, static_cast<SIZE_T>(bytes), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (block == nullptr)
        ShowAllocError("Out of Memory Error!");
    return block;
}

void FreeBuffers(void** block)
{
    if (block == nullptr || *block == nullptr)
        return;
    // MEM_RELEASE requires a size of 0 and frees the whole block.
    VirtualFree(*block, 0, MEM_RELEASE);
    *block = nullptr;
    g_FreeCount.fetch_add(1);
}

int32_t GetAllocBuffersCount() { return g_AllocCount.load(); }
int32_t GetFreeBuffersCount() { return g_FreeCount.load(); }
