/*
 * Tests a frame window with a toolbar inside a rebar and a status bar, from button states and
 * clicks to layout and painting. The fixture registers strings and a toolbar resource, builds the
 * bars and lays them out, so positions are valid before a test moves the mouse or clicks. Mouse
 * input is aimed at the frame and has to reach the button through the rebar, while the resulting
 * command travels back up to the frame's handlers. Button states and indicator texts come from
 * update handlers, which run when a test sends WM_IDLEUPDATECMDUI.
 */
#include "platform/ui/Mfc.h"
#include "platform/ui/UiTestApp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// ID_NOBODY has no handler in the frame's message map, so its button must end up disabled.
constexpr UINT ID_PLAY = 33001, ID_STOP = 33002, ID_LOOP = 33003, ID_NOBODY = 33004;
// ID_MISSING has no entry in kStrings, which makes SetIndicators fail.
constexpr UINT ID_TIME = 401, ID_MODE = 402, ID_MISSING = 409;

// In a command's string the part before the newline is the status bar prompt and the part after it
// the tooltip. Indicator strings are the pane's first text and also decide its width.
const UiStringRes kStrings[] = {
    {(int)ID_PLAY, "Play the timeline\nPlay"},
    {(int)ID_STOP, "Stop playing\nStop"},
    {(int)ID_TIME, "00:00:00:00"},
    {(int)ID_MODE, "EDIT"},
};
// A 0 stands for a separator, so these are two buttons with a gap between them.
const int kToolbarButtons[] = {(int)ID_PLAY, 0, (int)ID_STOP};
const UiToolbarRes kToolbars[] = {{31100, 26, 24, kToolbarButtons, 3}};
// The counts 4 and 1 must follow the sizes of kStrings and kToolbars.
const UiResourceTable kTable{UiLanguage_English, nullptr, 0, nullptr, 0, kStrings, 4, nullptr, 0, nullptr, 0, kToolbars, 1};

// A frame that records what reaches it: the number of play commands and each WM_SETMESSAGESTRING.
// Its handlers decide which buttons are enabled or checked.
class CBarFrame : public CFrameWnd {
public:
    int plays = 0;
    std::vector<WPARAM> messages;   // WM_SETMESSAGESTRING while the pointer is over buttons
    // Differs from the resource's "EDIT", so a test can tell the update handler's text from the
    // initial one.
    const char* mode = "LIVE";
    afx_msg void OnPlay() { ++plays; }
    // Does nothing, but its entry in the map gives ID_STOP a command handler. The button is
    // therefore disabled by OnUpdateStop and not for want of a handler.
    afx_msg void OnStop() {}
    afx_msg void OnUpdateStop(CCmdUI* ui) { ui->Enable(FALSE); }
    afx_msg void OnUpdateLoop(CCmdUI* ui) { ui->SetCheck(1); }
    afx_msg void OnUpdateMode(CCmdUI* ui) { ui->SetText(mode); }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override
    {
        if (m == WM_SETMESSAGESTRING)
            messages.push_back(w);
        // Still passes the message on, so recording it does not take away the frame's own
        // handling.
        return CFrameWnd::WindowProc(m, w, l);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CBarFrame, CFrameWnd)
    ON_COMMAND(ID_PLAY, OnPlay)
    ON_COMMAND(ID_STOP, OnStop)
    ON_UPDATE_COMMAND_UI(ID_STOP, OnUpdateStop)
    ON_UPDATE_COMMAND_UI(ID_LOOP, OnUpdateLoop)
    ON_UPDATE_COMMAND_UI(ID_MODE, OnUpdateMode)
END_MESSAGE_MAP()

// Four 16 x 16 images side by side on a magenta mask: red, green, blue, grey discs.
QImage Strip()
{
    QImage strip(64, 16, QImage::Format_RGB32);
    strip.fill(QColor(255, 0, 255));
    QPainter p(&strip);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkGray};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.setPen(Qt::NoPen);
        // Each disc is 12 pixels wide and set in by 2, which leaves magenta on every side of its
        // 16-pixel cell. The third one, for example, starts at x = 2 * 16 + 2 = 34.
        p.drawEllipse(QRect(i * 16 + 2, 2, 12, 12));
    }
    return strip;
}

struct Fixture {
    UiTestApp app;
    CBarFrame frame;
    CToolBar toolbar;
    CReBar rebar;
    CStatusBar status;
    CImageList normal;
    Fixture()
    {
        // Has to come before SetIndicators, which looks up the panes' strings.
        UiRegisterResourceTable(&kTable);
        EXPECT_TRUE(frame.Create(nullptr, "Bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 420, 240}));
        EXPECT_TRUE(toolbar.CreateEx(&frame, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
        // Tests rely on these positions: play 0, stop 1, separator 2, loop 3, nobody 4.
        const UINT buttons[] = {ID_PLAY, ID_STOP, ID_SEPARATOR, ID_LOOP, ID_NOBODY};
        EXPECT_TRUE(toolbar.SetButtons(buttons, 5));
        toolbar.SetBarStyle(toolbar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
        EXPECT_TRUE(normal.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 0));
        // Add returns the index of the first image it added, 0 in an empty list. Magenta is given
        // as the colour to treat as transparent.
        EXPECT_EQ(normal.Add(Strip(), RGB(255, 0, 255)), 0);
        toolbar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)normal.m_hImageList);
        toolbar.SendMessage(TB_SETPADDING, 0, MAKELPARAM(3, 0));
        EXPECT_TRUE(rebar.Create(&frame, RBS_BANDBORDERS,
                                 WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM));
        // Makes the rebar the toolbar's parent, so from here on the toolbar is placed by the rebar
        // and not by the frame.
        EXPECT_TRUE(rebar.AddBar(&toolbar, nullptr, nullptr, RBBS_FIXEDBMP | RBBS_GRIPPERALWAYS));
        EXPECT_TRUE(status.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP));
        const UINT indicators[] = {ID_SEPARATOR, ID_TIME, ID_MODE};
        EXPECT_TRUE(status.SetIndicators(indicators, 3));
        // Gives the bars their places, which ButtonPoint and the mouse tests depend on.
        Layout();
        app.Pump();
    }
    ~Fixture() { frame.DestroyWindow(); }
    // What the frame's layout does with each bar.
    RECT Layout()
    {
        RECT area;
        frame.GetClientRect(&area);
        // Each call puts one bar at its edge and takes that strip off area. What is returned is
        // the space left between the bars.
        for (CWnd* bar : {(CWnd*)&rebar, (CWnd*)&status})
            EXPECT_TRUE(UiLayoutControlBar(bar, area));
        return area;
    }
    POINT ButtonPoint(UINT id)
    {
        RECT r;
        toolbar.GetItemRect(toolbar.CommandToIndex(id), &r);
        // The button's rectangle is relative to the toolbar, which lies inside the rebar. Mapping
        // it to the frame makes its centre usable for input aimed at the frame.
        toolbar.MapWindowPoints(&frame, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
};

TEST(ToolBar, UpdateHandlersEnableAndCheckButtons)
{
    Fixture f;
    // TRUE asks for buttons without any handler to be disabled, which is what happens to
    // ID_NOBODY. ID_PLAY stays enabled because it has a command handler.
    f.toolbar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(f.toolbar.SendMessage(TB_ISBUTTONENABLED, ID_PLAY)) << "a handler and no update handler";
    EXPECT_FALSE(f.toolbar.SendMessage(TB_ISBUTTONENABLED, ID_STOP));
    EXPECT_TRUE(f.toolbar.SendMessage(TB_ISBUTTONCHECKED, ID_LOOP));
    EXPECT_FALSE(f.toolbar.SendMessage(TB_ISBUTTONENABLED, ID_NOBODY)) << "nobody handles it";
    EXPECT_EQ(f.toolbar.GetCount(), 5);
    EXPECT_EQ(f.toolbar.GetItemID(2), (UINT)ID_SEPARATOR);
    EXPECT_EQ(f.toolbar.CommandToIndex(ID_LOOP), 3);
    EXPECT_TRUE(f.toolbar.GetButtonStyle(1) & TBBS_DISABLED);
}

TEST(ToolBar, ButtonsFromTheResourceAndSizesFromTheImages)
{
    Fixture f;
    EXPECT_FALSE(f.toolbar.LoadToolBar(31199)) << "no such toolbar";
    ASSERT_TRUE(f.toolbar.LoadToolBar(31100));
    // Loading replaces the fixture's five buttons with the three of the resource.
    EXPECT_EQ(f.toolbar.GetCount(), 3);
    EXPECT_EQ(f.toolbar.GetItemID(1), (UINT)ID_SEPARATOR);
    EXPECT_EQ(f.toolbar.GetItemID(2), ID_STOP);
    UINT id, style;
    int image;
    f.toolbar.GetButtonInfo(2, id, style, image);
    // Play uses image 0, the separator none, so stop at button index 2 gets image 1.
    EXPECT_EQ(image, 1) << "separators take no image";
    // As the main frame sets them up: its image list of 26 x 26 images and a padding of 3 by 0.
    CImageList big;
    ASSERT_TRUE(big.Create(26, 26, ILC_COLOR32 | ILC_MASK, 0, 0));
    f.toolbar.SendMessage(TB_SETIMAGELIST, 0, (LPARAM)big.m_hImageList);
    f.toolbar.SendMessage(TB_SETPADDING, 0, MAKELPARAM(3, 0));
    const LRESULT size = f.toolbar.SendMessage(TB_GETBUTTONSIZE);
    // The padding is added to the image size: 26 + 3 = 29 wide and 26 + 0 = 26 high.
    EXPECT_EQ(LOWORD(size), 29);
    EXPECT_EQ(HIWORD(size), 26);
    // big is declared after the fixture and so is destroyed before it. Taking the list away keeps
    // the toolbar from holding a handle to a destroyed one.
    f.toolbar.SendMessage(TB_SETIMAGELIST, 0, 0);
}

TEST(ToolBar, ClicksReachTheFrameThroughTheRebar)
{
    Fixture f;
    // The stop button is disabled only once the update handlers have run, so this has to come
    // before the clicks.
    f.toolbar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    // The path under test depends on this: the toolbar's parent is the rebar, yet the command must
    // arrive at the frame.
    ASSERT_EQ(f.toolbar.GetParent(), &f.rebar);
    f.app.Click(f.frame.m_hWnd, f.ButtonPoint(ID_PLAY));
    f.app.Click(f.frame.m_hWnd, f.ButtonPoint(ID_STOP));   // disabled: nothing
    f.app.Pump();
    EXPECT_EQ(f.frame.plays, 1);
}

TEST(ToolBar, HoverShowsTheTooltipAndTheStatusText)
{
    Fixture f;
    f.app.MouseMove(f.frame.m_hWnd, f.ButtonPoint(ID_PLAY));
    f.app.Pump();
    EXPECT_STREQ(f.toolbar.GetTipText(), "Play");
    // The tip is shown in the frame, under the button.
    CWnd* tip = f.frame.GetWindow(GW_CHILD);
    ASSERT_NE(tip, nullptr);
    CString shown;
    tip->GetWindowText(shown);
    EXPECT_STREQ(shown, "Play");
    EXPECT_TRUE(tip->IsWindowVisible());
    // Kept as a plain handle, because the window behind it should be gone after the next move and
    // could then no longer be asked through tip.
    HWND tipWindow = tip->m_hWnd;
    ASSERT_FALSE(f.frame.messages.empty());
    EXPECT_EQ(f.frame.messages.back(), (WPARAM)ID_PLAY);
    EXPECT_EQ(UiCommandStatusText(ID_PLAY), "Play the timeline");
    // ID_LOOP has no entry in kStrings, so moving there must remove the old tip without showing a
    // new one.
    f.app.MouseMove(f.frame.m_hWnd, f.ButtonPoint(ID_LOOP));
    f.app.Pump();
    EXPECT_STREQ(f.toolbar.GetTipText(), "") << "a command without a prompt has no tip";
    EXPECT_FALSE(::IsWindow(tipWindow)) << "the old tip is gone";
}

TEST(ToolBar, BarsTakeTheirEdgesOfTheFrame)
{
    Fixture f;
    RECT client;
    f.frame.GetClientRect(&client);
    // Lays the bars out again to get the area they leave free, which must begin at the rebar's
    // bottom and end at the status bar's top.
    const RECT area = f.Layout();
    RECT rebar, status;
    f.rebar.GetWindowRect(&rebar);
    f.status.GetWindowRect(&status);
    f.frame.ScreenToClient(&rebar);
    f.frame.ScreenToClient(&status);
    EXPECT_EQ(rebar.top, 0);
    EXPECT_EQ(rebar.right, client.right);
    EXPECT_EQ(area.top, rebar.bottom);
    EXPECT_GE(rebar.bottom - rebar.top, 16 + 2) << "as tall as the toolbar's buttons";
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.bottom - status.top, 22);
    EXPECT_EQ(area.bottom, status.top);
    EXPECT_FALSE(UiLayoutControlBar(&f.toolbar, const_cast<RECT&>(area))) << "a bar inside a rebar is the rebar's";
    EXPECT_EQ(f.rebar.GetBandCount(), 1u);
    REBARBANDINFO band{};
    // fMask names the fields to fill in. Fields not asked for would keep the zeros from the
    // initialisation.
    band.fMask = RBBIM_STYLE | RBBIM_CHILD;
    ASSERT_TRUE(f.rebar.GetBandInfo(0, &band));
    EXPECT_EQ(band.hwndChild, f.toolbar.m_hWnd);
    EXPECT_EQ(band.fStyle, (UINT)(RBBS_FIXEDBMP | RBBS_GRIPPERALWAYS));
}

TEST(ReBar, AFixedBackgroundBitmapTilesFromTheRebarsCorner)
{
    UiTestApp app;
    CBarFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Band", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 300, 120}));
    // Four columns of colour, 4 pixels each, repeating every 16.
    uint32_t bits[16 * 16];
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bits[y * 16 + x] = colours[x / 4];
    CBitmap background;
    ASSERT_TRUE(background.CreateBitmap(16, 16, 1, 32, bits));
    CToolBar toolbar;
    ASSERT_TRUE(toolbar.CreateEx(&frame, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT));
    const UINT one[] = {ID_PLAY};
    toolbar.SetButtons(one, 1);
    CReBar rebar;
    ASSERT_TRUE(rebar.Create(&frame));
    ASSERT_TRUE(rebar.AddBar(&toolbar, nullptr, &background, RBBS_FIXEDBMP | RBBS_GRIPPERALWAYS));
    rebar.Invalidate();
    // Paints at once instead of waiting for the message loop, so the pixels read next are current.
    rebar.UpdateWindow();
    CDC* dc = rebar.GetDC();
    // Left of the gripper's dots, the bitmap as it lies from the rebar's corner.
    EXPECT_EQ(dc->GetPixel(1, 1), RGB(255, 0, 0));
    // x = 1 and x = 2 both fall in the red columns, and the rows do not differ.
    EXPECT_EQ(dc->GetPixel(2, 9), RGB(255, 0, 0));
    rebar.ReleaseDC(dc);
    // The transparent toolbar shows the band's bitmap where it has no button, at the rebar's phase.
    RECT bar;
    toolbar.GetWindowRect(&bar);
    // bar.left is now the toolbar's offset inside the rebar, which the phase calculation below
    // needs.
    rebar.ScreenToClient(&bar);
    toolbar.Invalidate();
    toolbar.UpdateWindow();
    CDC* tdc = toolbar.GetDC();
    // A point 3 pixels in from the right edge and near the top, clear of the single button at the
    // left.
    const int x = bar.right - bar.left - 3, y = 1;
    // Adding the toolbar's offset counts x from the rebar's corner, where the tiling begins. With
    // an offset of 10 and x = 40, for example, 50 % 16 = 2 and 2 / 4 = 0, which is red. A bitmap
    // tiled from the toolbar's own corner would have 40 % 16 = 8 there, which is blue.
    const uint32_t argb = colours[((bar.left + x) % 16) / 4];
    // The pixels are stored as 0xAARRGGBB, while RGB takes red, green and blue separately, so each
    // byte is shifted out.
    EXPECT_EQ(tdc->GetPixel(x, y), RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
    toolbar.ReleaseDC(tdc);
    EXPECT_FALSE(app.SavePng(frame, "rebar-band.png").empty());
    frame.DestroyWindow();
}

TEST(StatusBar, PanesFromIndicatorsAndTheirTexts)
{
    Fixture f;
    EXPECT_EQ(f.status.GetCount(), 3);
    EXPECT_EQ(f.status.CommandToIndex(ID_MODE), 2);
    UINT id, style;
    int width;
    f.status.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(id, (UINT)ID_SEPARATOR);
    EXPECT_TRUE(style & SBPS_STRETCH) << "the message pane takes the free width";
    int timeWidth, modeWidth;
    f.status.GetPaneInfo(1, id, style, timeWidth);
    f.status.GetPaneInfo(2, id, style, modeWidth);
    // "00:00:00:00" is a longer text than "EDIT", so its pane has to be wider.
    EXPECT_GT(timeWidth, modeWidth) << "panes are as wide as their id strings";
    RECT pane0, pane1, pane2;
    f.status.GetItemRect(0, &pane0);
    f.status.GetItemRect(1, &pane1);
    f.status.GetItemRect(2, &pane2);
    EXPECT_LT(pane0.right, pane1.left);
    EXPECT_LT(pane1.right, pane2.left);
    EXPECT_GT(pane0.right - pane0.left, pane1.right - pane1.left);

    EXPECT_TRUE(f.status.SetPaneText(1, " "));
    // A single blank must be kept as it is, neither trimmed nor replaced by the indicator's
    // string.
    EXPECT_STREQ(f.status.GetPaneText(1), " ");
    // There are three panes, so index 7 is refused with FALSE.
    EXPECT_FALSE(f.status.SetPaneText(7, "x"));
    f.status.SetPaneText(0, "Ready");
    f.status.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_STREQ(f.status.GetPaneText(2), "LIVE") << "the update handler sets the indicator's text";

    const UINT missing[] = {ID_SEPARATOR, ID_MISSING};
    EXPECT_FALSE(f.status.SetIndicators(missing, 2)) << "an indicator without a string";
    // The call fails, but the bar has already gone from three panes to the two that were asked
    // for. A caller cannot count on the old panes after a failure.
    EXPECT_EQ(f.status.GetCount(), 2);
}

TEST(ToolBar, LooksLikeAFrameWithBars)
{
    Fixture f;
    // Runs the update handlers first, so the picture shows the stop button disabled and the loop
    // button checked.
    f.toolbar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    f.status.SetPaneText(0, "Ready");
    f.status.SetPaneText(1, "00:01:02:03");
    f.status.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    // Puts the pointer over the play button, so the picture is taken with that button hovered.
    f.app.MouseMove(f.frame.m_hWnd, f.ButtonPoint(ID_PLAY));
    EXPECT_FALSE(f.app.SavePng(f.frame, "toolbar-frame.png").empty());
}

}  // namespace

// Checks the frame's own layout, where the other tests place the bars through the fixture's
// Layout.
TEST(ToolBar, FrameLayoutPlacesTheBars)
{
    Fixture f;
    RECT client;
    f.frame.GetClientRect(&client);
    // Both bars are moved away from their edges first. The fixture has already placed them
    // correctly, so without this the checks would pass even if RecalcLayout did nothing.
    f.rebar.MoveWindow(5, 50, 10, 10);
    f.status.MoveWindow(5, 70, 10, 10);
    f.frame.RecalcLayout();
    RECT rebar, status;
    f.rebar.GetWindowRect(&rebar);
    f.status.GetWindowRect(&status);
    // The rectangles are in screen coordinates and have to be converted before they can be
    // compared with the client area.
    f.frame.ScreenToClient(&rebar);
    f.frame.ScreenToClient(&status);
    EXPECT_EQ(rebar.top, 0);
    EXPECT_EQ(rebar.right, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.right, client.right);
}
