// The skinned controls and panel bases, drawn headless; every state is also
// written as a PNG for a person to look at.

#include "app/ChildDialog.h"
#include "app/ColorScheme.h"
#include "app/GradientButton.h"
#include "app/MemDC.h"
#include "app/SkinnedControls.h"
#include "app/TCImageList.h"
#include "platform/ui/UiTestApp.h"
#include "res/Resources.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Gives the tests a frame window to put controls in and a way to compare what they paint. A test
// declares its Host first and its control or panel after it, so the control is destroyed while the
// frame still exists. It then sets a state, often by writing a field directly, and Shot repaints
// the window and returns the saved picture for pixel checks. The panel tests use PollingPanel,
// which counts its OnHideChild calls in a variable of the test.
struct Host {
    // Members are built in this order and destroyed in reverse, so the toolkit exists before the
    // application and the frame and outlives both.
    UiTestApp ui;
    CWinApp app{"SkinTest"};
    CFrameWnd frame;
    Host()
    {
        // Resources are registered before any control or panel asks for a bitmap, toolbar or
        // dialog template by its id.
        RegisterProgramResources();
        ResetColorScheme();
        EXPECT_TRUE(frame.Create(nullptr, "Skin", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 420, 260}));
        app.m_pMainWnd = &frame;
        ui.Pump();
    }
    ~Host()
    {
        // The frame is destroyed here, while the application and the toolkit still exist; the pump
        // then handles the messages this leaves behind.
        frame.DestroyWindow();
        ui.Pump();
    }
    QImage Shot(CWnd& wnd, const std::string& name)
    {
        // Fields such as m_Hover or m_SolidMode are set without a repaint, so without this the
        // picture could show the previous state.
        wnd.Invalidate();
        wnd.UpdateWindow();
        ui.Pump();
        return QImage(QString::fromStdString(ui.SavePng(wnd, name)));
    }
};

// The alpha byte is cut off, so an opaque 0xFFD2D2D2 compares as 0xD2D2D2.
QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }
// A COLORREF has red in its lowest byte and a QRgb has blue there. RGB(200, 40, 40) is 0x2828C8 as
// a COLORREF and becomes 0xC82828 here.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF; }

// A panel whose poll thread must stop before its own part is gone.
class PollingPanel : public CChildDialog {
public:
    PollingPanel(CWnd* host, int* stops) : CChildDialog(IDD_WARNING_DIALOG, host), m_Stops(stops) {}
    // Called from the base destructor, OnHideChild would resolve to the base version, because the
    // derived part is already gone by then.
    ~PollingPanel() override { DestroyChild(); }
    void OnHideChild() override { ++*m_Stops; }
    // Points to a counter owned by the test, which can therefore still be read after the panel is
    // destroyed.
    int* m_Stops;
};

}  // namespace

TEST(GradientButton, TextModeStates)
{
    Host h;
    GradientButton button;
    ASSERT_TRUE(button.Create("Play", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 110, 40}, &h.frame, 100));
    const QImage normal = h.Shot(button, "gradient-button-normal.png");
    // The button is 100 by 30 pixels, so y 0 is its first row and y 29 its last.
    EXPECT_EQ(At(normal, 50, 0), qRgb(210, 210, 210) & 0xFFFFFF) << "light at the top";
    EXPECT_LT(qRed(normal.pixel(50, 29)), 110) << "dark at the bottom";
    button.SetPressed(TRUE);
    const QImage pressed = h.Shot(button, "gradient-button-pressed.png");
    EXPECT_EQ(At(pressed, 50, 0), qRgb(210, 230, 240) & 0xFFFFFF);
    button.SetPressed(FALSE);
    button.SetEnabled(FALSE);
    EXPECT_EQ(button.m_Enabled, 0);
    h.Shot(button, "gradient-button-disabled.png");
    // The button is still disabled here, so the check below also shows that the solid colour is
    // used in that state.
    button.m_SolidMode = 1;
    button.m_SolidColor = RGB(200, 40, 40);
    const QImage solid = h.Shot(button, "gradient-button-solid.png");
    EXPECT_EQ(At(solid, 50, 15), qRgb(200, 40, 40) & 0xFFFFFF);
}

TEST(GradientButton, BitmapModeShowsTheFourImagesOfTheStrip)
{
    Host h;
    GradientButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 60, 60}, &h.frame, 101));
    ASSERT_TRUE(button.LoadBitmapStrip(IDB_TRANSPORT));
    RECT r;
    button.GetClientRect(&r);
    EXPECT_EQ(r.right, 24) << "resized to one image of the 96-pixel strip";
    // The pictures follow the state: 0 normal, 1 pressed, 2 under the mouse, 3 disabled.
    EXPECT_EQ(button.CurrentImage(0), 0);
    const QImage normal = h.Shot(button, "bitmap-button-normal.png");
    button.SetPressed(TRUE);
    EXPECT_EQ(button.CurrentImage(0), 1);
    const QImage pressed = h.Shot(button, "bitmap-button-pressed.png");
    EXPECT_NE(normal, pressed) << "another picture of the strip";
    button.SetPressed(FALSE);
    button.m_Hover = 1;
    EXPECT_EQ(button.CurrentImage(0), 2);
    h.Shot(button, "bitmap-button-hot.png");
    button.m_DisabledImage = 1;
    // m_Hover is still 1 and the draw state says selected, yet the answer is 3: the disabled
    // picture goes before both.
    EXPECT_EQ(button.CurrentImage(ODS_SELECTED), 3) << "the disabled image wins";
    h.Shot(button, "bitmap-button-disabled.png");
    // Text-mode presses do not apply in bitmap mode; SetPressed does.
    button.m_DisabledImage = 0;
    button.m_Hover = 0;
    h.ui.MouseDown(button.m_hWnd, POINT{5, 5});
    EXPECT_EQ(button.m_Pressed, 0);
    h.ui.MouseUp(button.m_hWnd, POINT{5, 5});
}

TEST(TCImageList, StripsAndSquares)
{
    Host h;
    CTCImageList none;
    EXPECT_FALSE(none.LoadStrip(IDB_TRACK_ICONS, 0, RGB(255, 0, 255))) << "a count of 0 makes no list";
    EXPECT_EQ(none.m_hImageList, nullptr);
    CTCImageList icons;
    // The caller gives the number of images and the width is worked out from the bitmap;
    // CreateSquare below goes the other way, taking a side of 26 and finding the count.
    ASSERT_TRUE(icons.LoadStrip(IDB_TRACK_ICONS, 4, RGB(255, 0, 255)));
    EXPECT_EQ(icons.GetImageCount(), 4);
    EXPECT_EQ(icons.m_ImageWidth, 16);
    CTCImageList toolbar;
    ASSERT_TRUE(toolbar.CreateSquare(IDB_TOOLBAR_NORMAL, 26, RGB(255, 0, 255)));
    EXPECT_EQ(toolbar.GetImageCount(), 36);
    const QImage first = toolbar.Image(0);
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0) << "the mask colour is transparent";
    EXPECT_FALSE(CTCImageList().CreateSquare(9999, 26, 0)) << "no such bitmap";
}

TEST(CustomCheckButton, TextInTheSchemeEnabledAndDisabled)
{
    Host h;
    CCustomCheckButton check;
    ASSERT_TRUE(check.Create("Loop the range", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{10, 10, 200, 30}, &h.frame, 102));
    const QImage enabled = h.Shot(check, "check-button-enabled.png");
    bool light = false;
    // One light pixel is enough, since the exact shape of the letters depends on the font. Both
    // loops stop at the first hit.
    for (int x = 16; x < 190 && !light; ++x)
        for (int y = 2; y < 18 && !light; ++y)
            light = qRed(enabled.pixel(x, y)) > 200 && qBlue(enabled.pixel(x, y)) > 200;
    EXPECT_TRUE(light) << "light text";
    EXPECT_EQ(At(enabled, 150, 2), Rgb(COLOR_BK_TEXT)) << "on the scheme's text background";
    check.EnableWindow(FALSE);
    // The ordinary window call is enough to bring the control's own flag up to date.
    EXPECT_EQ(check.m_Enabled, 0);
    const QImage disabled = h.Shot(check, "check-button-disabled.png");
    EXPECT_NE(enabled, disabled);
}

TEST(CustomTabCtrl, SelectedTabInGreenAndRightClickSelects)
{
    Host h;
    CCustomTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH | WS_CHILD | WS_VISIBLE, RECT{0, 40, 400, 80}, &h.frame, 103));
    // The fixed size makes the first tab cover x 0 to 119 and y 0 to 23, the area searched for
    // green below.
    tabs.SetItemSize(CSize(120, 24));
    tabs.InsertItem(0, "Timeline1");
    tabs.InsertItem(1, "Timeline2");
    tabs.SetCurSel(0);
    const QImage shot = h.Shot(tabs, "tab-control.png");
    bool green = false;
    for (int x = 0; x < 120 && !green; ++x)
        for (int y = 0; y < 24 && !green; ++y)
            green = At(shot, x, y) == (qRgb(90, 255, 90) & 0xFFFFFF);
    EXPECT_TRUE(green) << "the selected tab's text";
    RECT second;
    tabs.GetItemRect(1, &second);
    // A standard tab control changes its selection on the left button, so the move from 0 to 1
    // comes from this class.
    h.ui.Click(tabs.m_hWnd, POINT{second.left + 10, second.top + 5}, /*right*/ true);
    EXPECT_EQ(tabs.GetCurSel(), 1);
}

TEST(CustomSliderCtrlAndBars, DrawInTheToolbarColours)
{
    Host h;
    CCustomSliderCtrl slider;
    ASSERT_TRUE(slider.Create(TBS_HORZ | WS_CHILD | WS_VISIBLE, RECT{10, 100, 210, 130}, &h.frame, 104));
    slider.SetRange(0, 100);
    slider.SetPos(30);
    h.Shot(slider, "slider.png");
    EXPECT_EQ(slider.m_EraseMode, -1);

    CCustomToolBar toolbar;
    ASSERT_TRUE(toolbar.CreateEx(&h.frame, TBSTYLE_FLAT | TBSTYLE_TRANSPARENT));
    ASSERT_TRUE(toolbar.LoadToolBar(IDR_MAINFRAME));
    EXPECT_TRUE(toolbar.SetImageLists(26, IDB_TOOLBAR_NORMAL, IDB_TOOLBAR_HOT, IDB_TOOLBAR_DISABLED, RGB(255, 0, 255)));
    // Ids that have no bitmap make the call report failure; the toolbar can still be laid out and
    // drawn afterwards.
    EXPECT_FALSE(toolbar.SetImageLists(26, IDB_TOOLBAR_NORMAL, 9999, 0, RGB(255, 0, 255)));
    // The layout gives the toolbar its size in the frame, which the sample positions below are
    // taken from.
    h.frame.RecalcLayout();
    const QImage bar = h.Shot(toolbar, "toolbar.png");
    RECT r;
    toolbar.GetClientRect(&r);
    const int x = r.right - 3;
    EXPECT_GT(qRed(bar.pixel(x, 1)), qRed(bar.pixel(x, r.bottom - 2))) << "a vertical gradient, light to dark";
}

TEST(MemDC, DrawingLandsOnTheTargetAtTheSameCoordinates)
{
    Host h;
    CClientDC target(&h.frame);
    const RECT area{20, 20, 120, 80};
    {
        // The block ends the life of the memory DC, and its contents reach the target at that
        // point. Reading the pixel inside the block would be too early.
        CMemDC memory(&target, &area);
        // The square covers 30 to 39 in the target's coordinates. If positions counted from the
        // corner of the area at 20,20 instead, it would land at 50 to 59 and miss the pixel
        // checked.
        memory.FillSolidRect(30, 30, 10, 10, RGB(255, 0, 0));
    }
    EXPECT_EQ(target.GetPixel(35, 35), RGB(255, 0, 0));
}

TEST(ChildDialog, CreatedOnceShownAndHidden)
{
    Host h;
    int stops = 0;
    PollingPanel panel(&h.frame, &stops);
    panel.Hide();
    EXPECT_EQ(panel.m_Created, 0) << "hiding before creation only clears the flag";
    panel.ShowChild(nullptr);
    HWND first = panel.m_hWnd;
    panel.ShowChild(nullptr);
    EXPECT_EQ(panel.m_hWnd, first) << "created once";
    EXPECT_EQ(panel.m_Shown, 1);
    panel.SendMessage(WM_CLOSE);
    EXPECT_EQ(panel.m_Shown, 0);
    EXPECT_FALSE(panel.IsWindowVisible()) << "closing only hides";
    // A total of one means that the early Hide, before there was a window, did not count as a
    // stop.
    EXPECT_EQ(stops, 1);
}

TEST(ChildDialog, ReturnAndEscapeHideAFloatingPanelButNotAnEmbeddedOne)
{
    Host h;
    int stops = 0;
    PollingPanel floating(&h.frame, &stops);
    floating.ShowChild(nullptr);
    // The key as the message loop hands it to the panel's pre-translation.
    MSG escape{floating.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    // TRUE means that the key was consumed and goes no further to the window.
    EXPECT_TRUE(AfxPreTranslateMessage(&escape));
    h.ui.Pump();
    EXPECT_FALSE(floating.IsWindowVisible());
    EXPECT_EQ(stops, 1) << "its thread stopped first";

    PollingPanel embedded(&h.frame, &stops);
    // A parent passed to ShowChild embeds the panel and makes it not closable; with nullptr it
    // floats.
    embedded.ShowChild(&h.frame);
    EXPECT_EQ(embedded.m_Closable, 0);
    for (UINT key : {VK_ESCAPE, VK_RETURN}) {
        MSG press{embedded.m_hWnd, WM_KEYDOWN, key, 0, 0, {0, 0}};
        EXPECT_TRUE(AfxPreTranslateMessage(&press)) << "swallowed";
    }
    // Any hiding still waiting in the message queue would happen here, before visibility is
    // checked.
    h.ui.Pump();
    EXPECT_TRUE(embedded.IsWindowVisible());
    h.ui.SavePng(h.frame, "embedded-panel.png");
}

TEST(ChildDialog, DerivedPanelStopsItsThreadBeforeItsPartIsGone)
{
    Host h;
    int stops = 0;
    {
        PollingPanel panel(&h.frame, &stops);
        panel.ShowChild(nullptr);
    }
    // At least one call is required, not exactly one: what matters is that the override was
    // reached during destruction.
    EXPECT_GE(stops, 1) << "the derived OnHideChild ran from the derived destructor";
}

TEST(ChildDialog, ControlColoursOfTheScheme)
{
    Host h;
    int stops = 0;
    PollingPanel panel(&h.frame, &stops);
    panel.ShowChild(nullptr);
    CClientDC dc(&panel);
    CWnd* text = panel.GetDlgItem(IDC_WARNING_TEXT);
    ASSERT_NE(text, nullptr);
    // The message is sent by hand, as a control does before painting. The panel answers in two
    // ways, with the returned brush and with colours set on the DC, and both are checked.
    const HBRUSH edit = (HBRUSH)panel.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)text->m_hWnd);
    EXPECT_EQ(edit, (HBRUSH)panel.m_EditBrush.m_hObject);
    EXPECT_EQ(dc.GetBkColor(), COLOR_BK_TEXT_EDIT);
    const HBRUSH dialog = (HBRUSH)panel.SendMessage(WM_CTLCOLORDLG, (WPARAM)dc.m_hDC, (LPARAM)panel.m_hWnd);
    EXPECT_EQ(dialog, (HBRUSH)panel.m_BackgroundBrush.m_hObject);
    EXPECT_EQ(dc.GetBkColor(), RGB(96, 96, 96));
    EXPECT_EQ(dc.GetTextColor(), COLOR_FG_TEXT);
    // Set before Shot, whose repaint erases the background in the new mode.
    panel.m_EraseMode = 2;
    const QImage shot = h.Shot(panel, "panel-gradient.png");
    EXPECT_GT(qRed(shot.pixel(2, 1)), qRed(shot.pixel(2, shot.height() - 2))) << "erase mode 2: light to dark";
}
