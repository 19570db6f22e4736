// The frames of the trim preview, multicam preview and VU meters in the
// running program: closing only puts them aside, they take their places from
// the project's layout slots inside the main window's client area (or their
// default places), their views cover their client areas, and they carry
// their icons.

#include "app/ChildFrames.h"
#include "model/Project.h"
#include "platform/ui/Resources.h"
#include "res/MonitorIds.h"
#include "tests/app/AppTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Frame {
    const char* name;
    CMDIChildWnd* frame;
    int slot;
    double defaultWidth;   // share of the area's width without a saved place
    void Restore() const
    {
        if (auto* f = dynamic_cast<CPreviewTrimFrame*>(frame))
            f->RestoreLayout(0);
        else if (auto* f = dynamic_cast<CPreviewMulticamFrame*>(frame))
            f->RestoreLayout(0);
        else if (auto* f = dynamic_cast<CVUMeterFrame*>(frame))
            f->RestoreLayout(0);
    }
};

std::vector<Frame> MonitorFrames()
{
    return {{"Preview", g_pPreviewTrimFrame, LAYOUT_SLOT_TRIM, 0.65},
            {"Multicam", g_pPreviewMulticamFrame, LAYOUT_SLOT_MULTICAM, 0.65},
            {"VUMeter", g_pVUMeterFrame, LAYOUT_SLOT_VUMETER, 0.2}};
}

RECT Place(CWnd* wnd)
{
    WINDOWPLACEMENT p{};
    wnd->GetWindowPlacement(&p);
    return p.rcNormalPosition;
}

void SetSlot(int slot, RECT r)
{
    const int32_t leftRight[2] = {r.left, r.right};
    const int32_t topBottom[2] = {r.top, r.bottom};
    g_pProject->SetWindowPlacement(slot, leftRight, topBottom, 0);
}

struct MonitorFramesTest : ::testing::Test {
    std::string file = WriteTestProject(WorkFolder("monitor-frames"), "Frames", 2);
    ProgramSession s{file};
    SIZE area{0, 0};

    void SetUp() override
    {
        ASSERT_TRUE(s.started);
        ASSERT_TRUE(g_pPreviewTrimFrame && g_pPreviewMulticamFrame && g_pVUMeterFrame);
        RECT r;
        g_pPreviewTrimFrame->GetParent()->GetClientRect(&r);
        area = SIZE{r.right, r.bottom};
        ASSERT_GT(area.cx, 400);
        ASSERT_GT(area.cy, 300);
    }
};

TEST_F(MonitorFramesTest, ClosingMinimisesAndTheFrameStays)
{
    for (const Frame& f : MonitorFrames()) {
        CView* view = f.frame->GetActiveView();
        ASSERT_NE(view, nullptr) << f.name;
        f.frame->SetFocus();
        EXPECT_EQ(::GetFocus(), view->m_hWnd) << f.name << ": the focus goes on to the view";

        const RECT before = Place(f.frame);
        f.frame->SendMessage(WM_CLOSE);
        s.ui.Pump();
        EXPECT_TRUE(::IsWindow(f.frame->m_hWnd)) << f.name;
        EXPECT_FALSE(f.frame->IsWindowVisible()) << f.name << ": out of the way";

        // A window button brings it back where it was.
        f.frame->ShowWindow(SW_RESTORE);
        EXPECT_TRUE(f.frame->IsWindowVisible()) << f.name;
        EXPECT_EQ(Place(f.frame).left, before.left) << f.name;
        EXPECT_EQ(Place(f.frame).right, before.right) << f.name;

        f.frame->SendMessage(WM_COMMAND, 57602);   // the close command
        s.ui.Pump();
        EXPECT_TRUE(::IsWindow(f.frame->m_hWnd)) << f.name;
        EXPECT_FALSE(f.frame->IsWindowVisible()) << f.name;
        f.frame->ShowWindow(SW_RESTORE);
    }
    EXPECT_TRUE(g_pPreviewTrimFrame && g_pPreviewMulticamFrame && g_pVUMeterFrame);
}

TEST_F(MonitorFramesTest, PlacesComeFromTheSlotsInsideTheMainWindow)
{
    struct Case { const char* what; RECT saved; RECT placed; };
    const Case cases[] = {
        {"inside", {10, 20, 310, 220}, {10, 20, 310, 220}},
        {"past the right and bottom edges", {area.cx - 100, area.cy - 50, area.cx + 200, area.cy + 150},
         {area.cx - 300, area.cy - 200, area.cx, area.cy}},
        {"left of and above the area", {-500, -40, -200, 160}, {0, 0, 300, 200}},
        {"larger than the area", {100, 100, area.cx + 900, area.cy + 700}, {0, 0, area.cx, area.cy}},
    };
    for (const Frame& f : MonitorFrames()) {
        for (const Case& c : cases) {
            SetSlot(f.slot, c.saved);
            f.Restore();
            s.ui.Pump();
            const RECT r = Place(f.frame);
            EXPECT_EQ(r.left, c.placed.left) << f.name << " " << c.what;
            EXPECT_EQ(r.top, c.placed.top) << f.name << " " << c.what;
            EXPECT_EQ(r.right, c.placed.right) << f.name << " " << c.what;
            EXPECT_EQ(r.bottom, c.placed.bottom) << f.name << " " << c.what;
        }
        // An empty slot, or one of no width: the default place at the top left.
        for (RECT empty : {RECT{0, 0, 0, 0}, RECT{50, 50, 50, 400}}) {
            SetSlot(f.slot, empty);
            f.Restore();
            s.ui.Pump();
            const RECT r = Place(f.frame);
            EXPECT_EQ(r.left, 0) << f.name;
            EXPECT_EQ(r.top, 0) << f.name;
            EXPECT_EQ(r.right, int(float(area.cx) * f.defaultWidth)) << f.name;
            EXPECT_EQ(r.bottom, area.cy - 1) << f.name << ": one pixel less than the area";
        }
        // The view covers the frame's client area, and the picture area the
        // view's width (no scroll bar is left beside it).
        RECT client, view;
        f.frame->GetClientRect(&client);
        CView* v = f.frame->GetActiveView();
        v->GetWindowRect(&view);
        f.frame->ScreenToClient(&view);
        EXPECT_EQ(view.left, client.left) << f.name;
        EXPECT_EQ(view.top, client.top) << f.name;
        EXPECT_EQ(view.right, client.right) << f.name;
        EXPECT_EQ(view.bottom, client.bottom) << f.name;
        // (the surface the output device draws into, over the marker static)
        if (CWnd* picture = f.slot != LAYOUT_SLOT_VUMETER ? v->GetDlgItem(IDC_PICTURE_AREA + 0x4000) : nullptr) {
            RECT inner, area;
            v->GetClientRect(&inner);
            picture->GetWindowRect(&area);
            v->ScreenToClient(&area);
            EXPECT_EQ(area.right, inner.right) << f.name;
        }
    }
    s.ui.SavePng(*s.Frame(), "monitor-frames-default-places.png");
}

TEST_F(MonitorFramesTest, FramesCarryTheirIcons)
{
    for (int id : {IDI_PREVIEW_FRAME, IDI_MULTICAM_FRAME, IDI_VUMETER_FRAME}) {
        const UiImageRes* icon = UiFindImageResource(id, UiImage_Icon);
        ASSERT_NE(icon, nullptr) << id;
    }
}

}  // namespace
