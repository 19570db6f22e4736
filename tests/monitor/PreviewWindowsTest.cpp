// The trim and multicam previews inside their child frames: the kernel gets
// their picture areas before its Init and the picture sizes on every resize;
// without a preview output the picture area says so; a destroyed preview is
// forgotten by the kernel.

#include "MonitorTestSupport.h"
#include "app/ChildFrames.h"
#include "monitor/PreviewMulticamView.h"
#include "monitor/PreviewTool.h"
#include "monitor/PreviewTrimView.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "res/resource.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

struct Previews : ::testing::Test {
    UiTestApp ui;
    KernelSpy kernel;
    CMDIFrameWnd* main = nullptr;

    void SetUp() override
    {
        RegisterProgramResources();
        main = new CMDIFrameWnd;
        main->m_bAutoDelete = TRUE;   // deleted with its window
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME));
        main->MoveWindow(0, 0, 1000, 700, TRUE);
        main->ShowWindow(SW_SHOW);
        ui.Pump();
    }
    void TearDown() override
    {
        main->DestroyWindow();
        ui.Pump();
    }
    template <class View>
    View* ViewOf(CFrameWnd* frame)
    {
        return frame ? dynamic_cast<View*>(frame->GetActiveView()) : nullptr;
    }
};

TEST_F(Previews, TrimPreviewHandsTheKernelItsPictureAreaAndSize)
{
    CMDIChildWnd* frame = main->CreateNewChild(RUNTIME_CLASS(CPreviewTrimFrame), IDR_CHILDFRAME);
    ASSERT_NE(frame, nullptr);
    auto* view = ViewOf<CPreviewTrimView>(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(kernel.Called("SetPreviewWindow"));
    EXPECT_EQ(kernel.previewWnd, view->m_Picture.m_hWnd) << "the picture area, a child of the view";
    EXPECT_TRUE(::IsChild(view->m_hWnd, kernel.previewWnd));
    ASSERT_NE(g_pPreviewTool, nullptr);
    EXPECT_TRUE(kernel.Called("Pause")) << "opening the trim preview pauses";

    // Table: view client size -> the picture size the kernel hears.
    RECT panel;
    g_pPreviewTool->GetWindowRect(&panel);
    const int h = panel.bottom - panel.top;
    struct Case { int cx, cy; };
    for (const Case c : {Case{400, 300}, Case{640, 480}, Case{300, 60}}) {
        kernel.ClearCalls();
        view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.cx, c.cy));
        const int b = std::max(c.cy - h, 100);
        EXPECT_TRUE(kernel.Called("SetPreviewWindowRect " + std::to_string(c.cx + 2) + "x" + std::to_string(b + 2)))
            << c.cx << "x" << c.cy;
        RECT picture, tool;
        view->m_Picture.GetWindowRect(&picture);
        g_pPreviewTool->GetWindowRect(&tool);
        EXPECT_EQ(picture.bottom - picture.top, b);
        EXPECT_EQ(tool.top - picture.top, b) << "the panel sits below the picture";
    }
    frame->MDIDestroy();
    ui.Pump();
    EXPECT_EQ(kernel.previewWnd, nullptr) << "a destroyed picture area is not drawn into";
    EXPECT_EQ(g_pPreviewTool, nullptr);
}

TEST_F(Previews, MulticamPreviewReportsAtLeastAHundredPixels)
{
    CMDIChildWnd* frame = main->CreateNewChild(RUNTIME_CLASS(CPreviewMulticamFrame), IDR_CHILDFRAME);
    auto* view = ViewOf<CPreviewMulticamView>(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(kernel.multicamWnd, view->m_Picture.m_hWnd);
    struct Case { int cx, cy, reported; };
    for (const Case c : {Case{500, 300, 302}, Case{320, 40, 102}}) {
        kernel.ClearCalls();
        view->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.cx, c.cy));
        EXPECT_TRUE(kernel.Called("SetMulticamWindowRect " + std::to_string(c.cx + 2) + "x" + std::to_string(c.reported)))
            << c.cx << "x" << c.cy;
    }
    frame->MDIDestroy();
    ui.Pump();
    EXPECT_EQ(kernel.multicamWnd, nullptr);
}

// With no preview output (the null device has none) the area is black with a
// line of text, never left blank without a reason; the view's repaint does not erase it.
TEST_F(Previews, WithoutAPreviewOutputThePictureAreaSaysSo)
{
    CMDIChildWnd* frame = main->CreateNewChild(RUNTIME_CLASS(CPreviewMulticamFrame), IDR_CHILDFRAME);
    auto* view = ViewOf<CPreviewMulticamView>(frame);
    ASSERT_NE(view, nullptr);
    frame->MoveWindow(0, 0, 480, 320, TRUE);
    ui.Pump();
    view->Invalidate(TRUE);
    ui.Pump();
    EXPECT_FALSE(view->m_Picture.HasDeviceWindow());
    const std::string png = ui.SavePng(view->m_Picture, "multicam-no-output.png");
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    int black = 0, text = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 10 && qGreen(p) < 10 && qBlue(p) < 10)
                ++black;
            else if (qRed(p) > 100)
                ++text;
        }
    EXPECT_GT(black, image.width() * image.height() * 9 / 10);
    EXPECT_GT(text, 30) << "the message is written";

    // Seen in the whole view: nothing of the template's markers covers the area.
    QImage whole(QString::fromStdString(ui.SavePng(*view, "multicam-view-no-output.png")));
    ASSERT_FALSE(whole.isNull());
    for (const QPoint at : {QPoint(20, 20), QPoint(whole.width() / 3, whole.height() / 3), QPoint(whole.width() - 20, whole.height() - 20)})
        EXPECT_LT(qRed(whole.pixel(at)), 10) << at.x() << "," << at.y();
}

}  // namespace
