// The preview transport panel: its buttons reach the kernel's operations
// without touching the play range, its faces and loop switch follow the
// kernel's status from a UI-thread timer, Space plays and pauses while every
// other key goes on to the frame, and the timecode shows the presented frame.

#include "MonitorTestSupport.h"
#include "model/Timecode.h"
#include "monitor/PreviewTool.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"
#include "res/MonitorIds.h"
#include "res/Resources.h"

#include <gtest/gtest.h>

namespace {

struct Tool : ::testing::Test {
    UiTestApp ui;
    KernelSpy kernel;
    CFrameWnd host;
    std::unique_ptr<CPreviewTool> tool;

    void SetUp() override
    {
        RegisterProgramResources();
        ASSERT_TRUE(host.Create(nullptr, "host", WS_OVERLAPPEDWINDOW, RECT{0, 0, 600, 120}));
        host.ShowWindow(SW_SHOW);
        tool = std::make_unique<CPreviewTool>(&host);
        tool->m_Timeline.length = 8000;
        tool->ShowChild(&host);
        ui.Pump();
        kernel.ClearCalls();
    }
    void TearDown() override
    {
        tool.reset();
        host.DestroyWindow();
        ui.Pump();
    }
    bool PlayFaceShown() { return tool->m_PlayButton.IsWindowVisible() && !tool->m_PauseButton.IsWindowVisible(); }
};

TEST_F(Tool, ButtonsReachTheKernelAndKeepThePlayRange)
{
    struct Case { UINT button; const char* call; bool playFace; };
    const Case cases[] = {
        {IDC_TOOL_PLAY, "PlayTimeline 0", false},
        {IDC_TOOL_PAUSE, "Pause", true},
        {IDC_TOOL_PLAY, "PlayTimeline 0", false},
        {IDC_TOOL_FORWARD_FRAME, "StepForward", true},
        {IDC_TOOL_BACK_FRAME, "StepBackward", true},
        {IDC_TOOL_NEXT_SEGMENT, "Pause", true},
        {IDC_TOOL_PREV_SEGMENT, "Pause", true},
    };
    for (const Case& c : cases) {
        kernel.ClearCalls();
        tool->SendMessage(WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED), 0);
        EXPECT_TRUE(kernel.Called(c.call)) << c.button;
        EXPECT_EQ(PlayFaceShown(), c.playFace) << c.button;
        EXPECT_FALSE(kernel.CalledStartingWith("SetRange")) << c.button << " must keep the range the timeline set";
    }
    // The timeline window's hand-over is what sets the range.
    kernel.ClearCalls();
    EXPECT_EQ(tool->ApplyPlayRange(), 0);
    EXPECT_TRUE(kernel.Called("SetRange 8000"));
}

TEST_F(Tool, FacesAndLoopSwitchFollowTheKernel)
{
    kernel.Show(KERNEL_PLAYING, 0);
    EXPECT_TRUE(ui.PumpUntil([&] { return !PlayFaceShown(); })) << "another panel started playing";
    kernel.Show(KERNEL_PAUSED, 0);
    EXPECT_TRUE(ui.PumpUntil([&] { return PlayFaceShown(); }));

    // A loop switched on elsewhere shows here, and one press switches the kernel's loop off.
    kernel.PlayKernel::SetLoop(1);
    EXPECT_TRUE(ui.PumpUntil([&] { return tool->m_LoopButton.m_Pressed == 1; }));
    EXPECT_EQ(tool->m_Timeline.byte2C4, 0) << "the poll leaves the copy's flag";
    tool->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TOOL_LOOP, BN_CLICKED), 0);
    EXPECT_EQ(kernel.GetLoop(), 0);
    EXPECT_EQ(tool->m_LoopButton.m_Pressed, 0);
}

TEST_F(Tool, SpacePlaysAndPausesOtherKeysReachTheFrame)
{
    MSG msg{tool->m_PlayButton.m_hWnd, WM_KEYDOWN, VK_SPACE, 0};
    EXPECT_TRUE(tool->PreTranslateMessage(&msg));
    EXPECT_TRUE(kernel.Called("PlayTimeline 0"));
    EXPECT_TRUE(tool->PreTranslateMessage(&msg));
    EXPECT_TRUE(kernel.Called("Pause"));
    for (UINT vk : {UINT('1'), UINT('9'), UINT('J'), UINT('K'), UINT('L'), UINT(VK_LEFT), UINT(VK_RIGHT)}) {
        MSG key{tool->m_PlayButton.m_hWnd, WM_KEYDOWN, vk, 0};
        EXPECT_FALSE(tool->PreTranslateMessage(&key)) << "key " << vk << " goes on to the accelerators";
        MSG character{tool->m_PlayButton.m_hWnd, WM_CHAR, vk, 0};
        EXPECT_FALSE(tool->PreTranslateMessage(&character)) << "char " << vk;
    }
}

TEST_F(Tool, TimecodeShowsThePresentedFrame)
{
    // The frame rate is the program's, set before the poll runs: the poll stops here while the table changes it.
    tool->OnHideChild();
    const double savedRate = g_DefaultFrameRate;
    struct Case { double fps; double presentedMs; double offsetMs; const char* text; };
    const Case cases[] = {
        {25, 0, 0, "00:00:00:00"},
        {25, 1040, 0, "00:00:01:01"},
        {25, 3600000, 0, "01:00:00:00"},
        {25, 40, 36000000, "10:00:00:01"},
        {29.97, 1001, 0, "00:00:01:00"},
        {29.97, 60060, 0, "00:01:00:00"},
    };
    for (const Case& c : cases) {
        g_DefaultFrameRate = c.fps;
        tool->m_Timeline.startOffset = c.offsetMs;
        tool->ApplyPlayRange();
        kernel.Show(KERNEL_PAUSED, c.presentedMs);
        tool->UpdateFromKernel();
        EXPECT_STREQ(tool->PolledText().GetString(), c.text) << c.presentedMs << " ms at " << c.fps;
    }
    // The control takes the text on the UI thread.
    tool->ApplyPolledStatus();
    EXPECT_EQ(tool->m_Timecode.m_Text, CString("00:01:00:00"));
    ui.Pump();
    ui.SavePng(*tool, "preview-tool.png");
    g_DefaultFrameRate = savedRate;
}

}  // namespace
