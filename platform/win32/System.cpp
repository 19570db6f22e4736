/*
 * Answers Win32 calls for key state, screen metrics, screen-saver switches, message boxes, memory
 * blocks and libraries on a POSIX host. Setters fill process-wide state and the queries read it
 * back, so none of them asks the display itself. Keys, switches and hooks are atomics, while the
 * metrics and the block table each have a mutex. Memory requests go to mmap and munmap, library
 * requests to dlopen and its relatives, and a message box goes to the installed hook or to stderr.
 */
#include "platform/win32/System.h"

#include "platform/win32/Path.h"

#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <sys/mman.h>

namespace {

// Indexed by virtual-key code; static storage starts every key as up.
std::atomic<bool> g_keys[256];

std::mutex g_metricsLock;
// An index missing here reads as 0, which a caller cannot tell from a metric that was set to 0.
std::map<int, int> g_metrics = {
    {SM_CXSCREEN, 1920}, {SM_CYSCREEN, 1080}, {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CYCAPTION, 23},
    {SM_CXBORDER, 1}, {SM_CYBORDER, 1}, {SM_CXDLGFRAME, 3}, {SM_CYDLGFRAME, 3}, {SM_CYVTHUMB, 17},
    {SM_CXHTHUMB, 17}, {SM_CXICON, 32}, {SM_CYICON, 32}, {SM_CXCURSOR, 32}, {SM_CYCURSOR, 32},
    {SM_CYMENU, 20}, {SM_CXFULLSCREEN, 1920}, {SM_CYFULLSCREEN, 1017}, {SM_CYVSCROLL, 17},
    {SM_CXHSCROLL, 17}, {SM_CXMIN, 136}, {SM_CYMIN, 39}, {SM_CXSIZE, 36}, {SM_CYSIZE, 22},
    {SM_CXFRAME, 4}, {SM_CYFRAME, 4}, {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4}, {SM_CXEDGE, 2},
    {SM_CYEDGE, 2}, {SM_CXSMICON, 16}, {SM_CYSMICON, 16}, {SM_CXMAXIMIZED, 1928}, {SM_CYMAXIMIZED, 1048},
    {SM_CXVIRTUALSCREEN, 1920}, {SM_CYVIRTUALSCREEN, 1080}, {SM_CMONITORS, 1},
};

// The desktop's own screen-saver settings are not ours to change: the
// switches live in the process, and the hook asks the desktop to hold its
// screen saver off while they say so.
std::atomic<BOOL> g_screenSaverActive{TRUE};
std::atomic<ScreenSaverHook> g_screenSaverHook{nullptr};
std::atomic<BOOL> g_lowPowerActive{TRUE};

int StderrMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
    return DefaultMessageBoxAnswer(type);
}
// Null selects StderrMessageBox.
std::atomic<MessageBoxHook> g_messageBox{nullptr};

std::mutex g_blocksLock;
std::map<uintptr_t, size_t> g_blocks;   // VirtualAlloc blocks and their sizes

}  // namespace

// The cast makes 0x8000 the negative value -32768, so both a sign test and a mask with 0x8000
// detect a held key. The low bit is never set, and codes outside 0 to 255 read as up.
SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return g_keys[virtualKey].load() ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }

// Stores the key itself first, then derives the common code from the pair. A common code such as
// VK_SHIFT reported directly takes the default branch and leaves the left and right entries as
// they were.
void SetKeyStateForInput(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey > 255) return;
    g_keys[virtualKey] = down;
    int common = 0, other = 0;
    switch (virtualKey) {
        case VK_LSHIFT: common = VK_SHIFT; other = VK_RSHIFT; break;
        case VK_RSHIFT: common = VK_SHIFT; other = VK_LSHIFT; break;
        case VK_LCONTROL: common = VK_CONTROL; other = VK_RCONTROL; break;
        case VK_RCONTROL: common = VK_CONTROL; other = VK_LCONTROL; break;
        case VK_LMENU: common = VK_MENU; other = VK_RMENU; break;
        case VK_RMENU: common = VK_MENU; other = VK_LMENU; break;
        default: return;
    }
    // The common key stays down while either side is held: with both Shift keys down, releasing
    // the left gives false || true, so VK_SHIFT still reads as down.
    g_keys[common] = down || g_keys[other].load();
}

int GetSystemMetrics(int index) {
    std::lock_guard<std::mutex> lock(g_metricsLock);
    auto it = g_metrics.find(index);
    return it == g_metrics.end() ? 0 : it->second;
}

void SetSystemMetricForDisplay(int index, int value) {
    std::lock_guard<std::mutex> lock(g_metricsLock);
    g_metrics[index] = value;
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT) {
    switch (action) {
        case SPI_GETSCREENSAVEACTIVE:
            if (!pvParam) return FALSE;
            *static_cast<BOOL*>(pvParam) = g_screenSaverActive.load();
            return TRUE;
        case SPI_SETSCREENSAVEACTIVE:
            // Any nonzero uiParam is stored as exactly TRUE.
            g_screenSaverActive = uiParam ? TRUE : FALSE;
            // The hook runs on the calling thread after the store, so a query made inside it sees
            // the new state. It runs on each set, even one that repeats the present value.
            if (ScreenSaverHook hook = g_screenSaverHook.load()) hook(uiParam ? TRUE : FALSE);
            return TRUE;
        case SPI_GETLOWPOWERACTIVE:
            if (!pvParam) return FALSE;
            *static_cast<BOOL*>(pvParam) = g_lowPowerActive.load();
            return TRUE;
        case SPI_SETLOWPOWERACTIVE:
            g_lowPowerActive = uiParam ? TRUE : FALSE;
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}

int DefaultMessageBoxAnswer(UINT type) {
    // Rows follow the MB_ type values 0 to 5 and columns the button order; a 0 means the box has
    // no such button.
    static const int kButtons[][3] = {
        {IDOK, 0, 0},          {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0},    {IDRETRY, IDCANCEL, 0},
    };
    UINT kind = type & MB_TYPEMASK;
    // An unknown type is treated as a plain OK box, which also keeps the row index inside the
    // table.
    if (kind > 5) kind = 0;
    // MB_DEFBUTTON2 is 0x100 and becomes column 1. MB_YESNO | MB_DEFBUTTON2 therefore answers
    // IDNO, while MB_YESNO | MB_DEFBUTTON3 meets the 0 in column 2 and answers IDYES.
    UINT wanted = (type & MB_DEFMASK) >> 8;
    // A default beyond the box's buttons falls back to the first, as Windows does.
    if (wanted > 2 || kButtons[kind][wanted] == 0) wanted = 0;
    return kButtons[kind][wanted];
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    // Loaded once, so a hook removed by another thread between the test and the call cannot turn
    // into a null call.
    MessageBoxHook hook = g_messageBox.load();
    return (hook ? hook : StderrMessageBox)(owner, text, caption, type);
}

// Handing back the old hook lets a caller put it back later.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) { return g_messageBox.exchange(hook); }

ScreenSaverHook SetScreenSaverHook(ScreenSaverHook hook) { return g_screenSaverHook.exchange(hook); }

BOOL MessageBeep(UINT) { return TRUE; }

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD allocationType, DWORD protect) {
    // The host picks the place: a requested address is refused, and so is a type with neither
    // commit nor reserve.
    if (size == 0 || address || !(allocationType & (MEM_COMMIT | MEM_RESERVE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Memory that is only reserved, or committed with a protection other than the two below, stays
    // inaccessible.
    int prot = PROT_NONE;
    if (allocationType & MEM_COMMIT) {
        if (protect == PAGE_READWRITE) prot = PROT_READ | PROT_WRITE;
        else if (protect == PAGE_READONLY) prot = PROT_READ;
    }
    void* block = ::mmap(nullptr, size, prot, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_blocksLock);
    // munmap needs the length, but VirtualFree is called with size 0, so the size has to be
    // remembered here.
    g_blocks[reinterpret_cast<uintptr_t>(block)] = size;
    return block;
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD freeType) {
    // Held across both munmap and erase. Once unmapped, the address may be given to another
    // thread's VirtualAlloc, whose new record must not go in before the old one is erased.
    std::lock_guard<std::mutex> lock(g_blocksLock);
    auto it = g_blocks.find(reinterpret_cast<uintptr_t>(address));
    if (it == g_blocks.end() || !(freeType & MEM_RELEASE) || size != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ::munmap(address, it->second);
    g_blocks.erase(it);
    return TRUE;
}

HMODULE LoadLibraryA(LPCSTR path) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A bare name goes to dlopen as it is, so the loader searches its usual places; a name with
    // either kind of slash is a path and is mapped first.
    std::string host = std::string(path).find_first_of("\\/") == std::string::npos ? path : MapToHostPath(path);
    // RTLD_NOW makes unresolved functions fail here rather than at their first call.
    void* module = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "LoadLibrary %s: %s\n", path, ::dlerror());
        SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return static_cast<HMODULE>(module);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
    if (!module || !name) return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(module, name));
}

BOOL FreeLibrary(HMODULE module) { return module && ::dlclose(module) == 0 ? TRUE : FALSE; }

void OutputDebugStringA(LPCSTR text) {
    // No line break is added; the text must bring its own.
    if (text) std::fputs(text, stderr);
}
