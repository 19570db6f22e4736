#pragma once
// What the window system keeps of one window. Internal to the layer: the
// program reaches windows through HWND and CWnd only.

#include "platform/ui/UiTypes.h"

#include <QImage>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CWnd;
class MessageQueue;
struct UiWindowClass;

// Per-class state of a standard control (check state, scroll range, text caret...).
struct UiControlData {
    virtual ~UiControlData() = default;
};

struct UiWindow {
    static constexpr uint32_t kMagic = 0x57494E44;
    uint32_t magic = kMagic;

    const UiWindowClass* cls = nullptr;
    CWnd* wnd = nullptr;                   // the C++ object that receives the messages
    std::unique_ptr<CWnd> wrapper;         // made for windows created without one
    UiWindow* parent = nullptr;            // child windows only
    UiWindow* owner = nullptr;             // top-level windows: the owner
    // Z order from the top: a new child goes to the bottom, so a template's
    // controls run in template order (GW_CHILD is the first one).
    std::vector<UiWindow*> children;

    RECT rect{};                           // window rectangle: parent client or screen coordinates
    RECT margins{};                        // non-client edges: left, top (menu bar), right, bottom
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    std::string text;
    HFONT font = nullptr;
    HMENU menu = nullptr;                  // top-level windows: the menu bar
    HCURSOR cursor = nullptr;
    bool destroying = false;
    bool created = false;
    UINT showState = SW_SHOWNORMAL;        // minimised/maximised state of top-level windows
    RECT normalRect{};

    // Client-area picture (whole window, client at the margins' offset); it keeps
    // what was drawn until something draws over it.
    QImage picture;
    std::recursive_mutex pictureLock;

    bool needsPaint = false;
    bool needsErase = false;
    RECT updateRect{};                     // client coordinates

    std::thread::id thread;
    std::shared_ptr<MessageQueue> queue;
    std::unique_ptr<UiControlData> control;

    SCROLLINFO ownScroll[2]{};            // the window's own bars (WS_HSCROLL, WS_VSCROLL)

    DWORD hoverTime = 0;                   // TrackMouseEvent
    DWORD trackFlags = 0;
    DWORD hoverStart = 0;
    bool hoverFired = false;
};

inline HWND ToHandle(UiWindow* w) { return reinterpret_cast<HWND>(w); }
