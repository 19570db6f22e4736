// A camera key held down on the desktop: its repeats arrive through the
// presenter as release and press pairs marked as repeats, and make no cuts.

#include "tests/timeline/TimelineTestSupport.h"

#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

// Takes the first visible top-level window, or null if none is shown, which the caller must check.
QWidget* ShownWidget()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            return w;
    return nullptr;
}

void SendKey(QWidget* widget, QEvent::Type type, bool repeat, int key = Qt::Key_2)
{
    // The text is worked out from the key, Qt::Key_2 giving "2", which holds for the digit keys
    // only.
    QKeyEvent event(type, key, Qt::NoModifier, QString(QChar('0' + key - Qt::Key_0)), repeat);
    QCoreApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(HeldCameraKey, RepeatsFromTheDesktopCutOnce)
{
    TimelineSession s({{"Angles",
                        "Angles",
                        8000,
                        {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "One"}}},
                         {TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Two"}}}}}});
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    {
        CTimeline copy;
        copy.id = view->m_Timeline.id;
        g_pProject->GetTimeline(&copy);
        CComponent* clip = copy.m_Tracks.GetAt(1)->m_Components.GetAt(0);
        // The second angle gets plenty of source and is switched off in picture and sound, so
        // angle one is showing and key 2 asks for a real change.
        clip->sourceDuration = 100000;
        clip->videoDisabled = clip->audioDisabled = 1;
        g_pProject->SetTimeline(&copy);
        view->ReloadTimeline(TRUE);
    }
    // 2000 ms lies inside both clips, so there is something to cut on either angle.
    g_pPlayKernel->Locate(2000, 0);
    StepOutput(2);
    s.program->ui.Pump();
    QWidget* widget = ShownWidget();
    ASSERT_NE(widget, nullptr);
    // The keys enter through the Qt widget but go on to the focused window, which must be the
    // view.
    SetFocus(view->m_hWnd);

    SendKey(widget, QEvent::KeyPress, false);
    // Six presses arrive in all, but only the first is not marked as a repeat.
    for (int i = 0; i < 5; ++i) {
        SendKey(widget, QEvent::KeyRelease, true);
        SendKey(widget, QEvent::KeyPress, true);
    }
    SendKey(widget, QEvent::KeyRelease, false);
    s.program->ui.Pump();
    EXPECT_EQ(g_pProject->GetUndoCount(), 1) << "one press, one cut";
    // The high bit of GetKeyState means the key is down.
    EXPECT_FALSE(::GetKeyState('2') & 0x8000) << "the real release lets the key go";

    // The next press is a press again: back to angle one.
    SendKey(widget, QEvent::KeyPress, false, Qt::Key_1);
    SendKey(widget, QEvent::KeyRelease, false, Qt::Key_1);
    s.program->ui.Pump();
    EXPECT_EQ(g_pProject->GetUndoCount(), 2);
}
