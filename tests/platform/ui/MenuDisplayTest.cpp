// On a real X display (xvfb-run with QT_QPA_PLATFORM=xcb): a click on a menu
// bar title, made by the X server's test extension, opens the popup and a
// second click picks an item. Without a display the test skips.

#include "platform/ui/Compositor.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/Presenter.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "tests/platform/ui/demo_resource.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <vector>

void RegisterUiTestResources();

namespace {

std::vector<UINT> g_commands;

class CDisplayFrame : public CFrameWnd {
public:
    afx_msg void OnCommandSeen(UINT id) { g_commands.push_back(id); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDisplayFrame, CFrameWnd)
    ON_COMMAND_RANGE(ID_DEMO_NEW, ID_DEMO_PANEL, OnCommandSeen)
END_MESSAGE_MAP()

// The few calls of the X client library and its test extension this test
// makes, looked up at run time so the build needs neither.
struct XTest {
    void* x11 = nullptr;
    void* xtst = nullptr;
    void* display = nullptr;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*button)(void*, unsigned, int, unsigned long) = nullptr;
    bool Open()
    {
        x11 = dlopen("libX11.so.6", RTLD_NOW);
        xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return false;
        openDisplay = (void* (*)(const char*))dlsym(x11, "XOpenDisplay");
        closeDisplay = (int (*)(void*))dlsym(x11, "XCloseDisplay");
        flush = (int (*)(void*))dlsym(x11, "XFlush");
        motion = (int (*)(void*, int, int, int, unsigned long))dlsym(xtst, "XTestFakeMotionEvent");
        button = (int (*)(void*, unsigned, int, unsigned long))dlsym(xtst, "XTestFakeButtonEvent");
        if (!openDisplay || !closeDisplay || !flush || !motion || !button)
            return false;
        display = openDisplay(nullptr);
        return display != nullptr;
    }
    ~XTest()
    {
        if (display)
            closeDisplay(display);
    }
    void Click(POINT at)
    {
        motion(display, -1, at.x, at.y, 0);
        button(display, 1, 1, 10);
        button(display, 1, 0, 60);
        flush(display);
    }
};

TEST(MenuDisplay, AClickOnATitleOpensThePopupAndASecondClickPicksAnItem)
{
    const char* platform = getenv("QT_QPA_PLATFORM");
    if (!platform || strcmp(platform, "xcb") != 0 || !getenv("DISPLAY"))
        GTEST_SKIP() << "needs a real X display: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    UiTestApp ui;
    XTest x;
    if (!x.Open())
        GTEST_SKIP() << "the X display or its test extension (libXtst) is not available";
    UiTestHooks::SetUnattended(false);   // the popup runs its own window on the display
    CWinApp app{"Display"};
    RegisterProgramResources();
    RegisterUiTestResources();
    CDisplayFrame* frame = new CDisplayFrame;
    ASSERT_TRUE(frame->LoadFrame(IDR_DEMO, WS_OVERLAPPEDWINDOW));
    app.m_pMainWnd = frame;
    frame->MoveWindow(40, 40, 480, 300);
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(ui.PumpUntil([] {
        for (QWindow* w : QGuiApplication::topLevelWindows())
            if (w->isExposed())
                return true;
        return false;
    }, 5000)) << "the frame's window was shown on the display";
    ui.Pump(300);

    RECT title, wr;
    ASSERT_TRUE(UiMenuBarItemRect(frame->m_hWnd, 1, &title));   // "Play"
    frame->GetWindowRect(&wr);
    HWND popup = nullptr;
    bool openAfterRelease = false;
    UiTestHooks::DrivePopupMenu([&](HWND h) {
        popup = h;
        // Let the release of the click on the title arrive; the popup stays.
        const auto until = GetTickCount() + 300;
        while (GetTickCount() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            MSG m;
            while (PeekMessageA(&m, h, 0, 0, PM_REMOVE))
                DispatchMessageA(&m);
        }
        openAfterRelease = IsWindow(h) && IsWindowVisible(h);
        if (const char* work = getenv("TESSARO_TEST_WORK"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString(work) + "/menu-display-open.png");
        RECT r;
        GetWindowRect(h, &r);
        x.Click(POINT{r.left + 40, r.top + 2 + 20 * 1 + 10});   // "Camera 1"
    });
    g_commands.clear();
    x.Click(POINT{wr.left + (title.left + title.right) / 2, wr.top + (title.top + title.bottom) / 2});
    ui.PumpUntil([] { return !g_commands.empty(); }, 5000);
    EXPECT_NE(popup, nullptr) << "the click on the title opened the popup";
    EXPECT_TRUE(openAfterRelease) << "the release on the title left it open";
    EXPECT_EQ(g_commands, std::vector<UINT>{ID_DEMO_CAM1});
    EXPECT_FALSE(IsWindow(popup));
    // The cursor the program sets shows over its window on the display.
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    EXPECT_TRUE(ui.PumpUntil([&] { return UiPresenter::CursorShape(frame->m_hWnd) == Qt::SizeHorCursor; }, 2000));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    ui.SaveScreenPng("menu-display.png");
    frame->DestroyWindow();
    ui.Pump();
    delete frame;
}

}  // namespace
