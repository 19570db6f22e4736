// The level-handle and DMX value commands: their changes on the points of
// clip copies, the ranges of each clip type, the envelope refitted to a
// partner's length; then in the running program the undo entries they make,
// a held Up key and the fresh timeline each entry keeps.

#include "tests/timeline/TimelineTestSupport.h"

#include "editing/LevelCommands.h"
#include "kernel/AppPlayKernel.h"
#include "model/Track.h"
#include "model/UndoData.h"
#include "res/CommandIds.h"
#include "res/ClipDialogIds.h"
#include "res/LevelMenuIds.h"
#include "platform/ui/TestHooks.h"
#include "timeline/ComponentBase.h"
#include "timeline/EditState.h"
#include "timeline/TimelineBaseTrack.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Time, value and selected byte of each point; the first and last are the anchors.
struct P {
    int64_t time;
    float value;
    uint8_t selected;
};

// Replaces the clip's whole envelope. A point's kind comes from its place in the list, not from
// its data: index 0 becomes the start anchor, the last index the end anchor and the rest plain.
// Index 0 is tested first, so a list of one point gives a start anchor and no end anchor.
void SetPoints(CComponent* clip, const std::vector<P>& points)
{
    clip->m_LevelPoints.RemoveAll();
    for (size_t i = 0; i < points.size(); ++i) {
        auto* p = new CLevelPoint;
        p->time = points[i].time;
        p->value = points[i].value;
        p->selected = points[i].selected;
        p->kind = i == 0 ? LEVEL_POINT_START_ANCHOR : i + 1 == points.size() ? LEVEL_POINT_END_ANCHOR : LEVEL_POINT_PLAIN;
        clip->m_LevelPoints.Add(p);
    }
}

// Walks the points until GetAt returns null past the end. Only time and value are kept, so a
// comparison with this result says nothing about the selected bytes or the kinds.
std::vector<std::pair<int64_t, float>> PointsOf(const CComponent& clip)
{
    std::vector<std::pair<int64_t, float>> out;
    for (int32_t i = 0; const CLevelPoint* p = clip.m_LevelPoints.GetAt(i); ++i)
        out.emplace_back(p->time, p->value);
    return out;
}

}  // namespace

TEST(LevelCommands, CommandsChangeTheSelectedPointsWithinEachTypesRange)
{
    using Points = std::vector<std::pair<int64_t, float>>;
    // The value matters to the LEVEL_SET_VALUE rows and is 0 elsewhere. changed is the expected
    // return of ApplyLevelCommand: true as soon as one selected point moves, as in the row where
    // 255 stays put but 254 rises to 255.
    struct Case {
        const char* name;
        int32_t type;
        std::vector<P> before;
        LevelCommand command;
        float value;
        Points after;
        bool changed;
    };
    // Inverting fits top minus value: 255 - 200 = 55 for DMX and 100 - 100 = 0 for sound, while
    // unselected anchors stay. Clearing ignores the selection: it drops the points between the
    // anchors and sets both anchors to the type's default, 80 for sound and 0 for DMX. A selected
    // anchor survives a delete; the selected point at 500 does not.
    const Case cases[] = {
        {"invert dmx", COMPONENT_DMX, {{0, 0, 0}, {500, 200, 1}, {1000, 0, 0}}, LEVEL_INVERT, 0,
         {{0, 0}, {500, 55}, {1000, 0}}, true},
        {"invert audio above the default", COMPONENT_AUDIO, {{0, 80, 0}, {500, 100, 1}, {1000, 80, 0}}, LEVEL_INVERT,
         0, {{0, 80}, {500, 0}, {1000, 80}}, true},
        {"delete keeps a selected anchor", COMPONENT_AUDIO, {{0, 80, 1}, {500, 60, 1}, {1000, 80, 0}},
         LEVEL_DELETE_SELECTED, 0, {{0, 80}, {1000, 80}}, true},
        {"clear audio", COMPONENT_AUDIO, {{0, 30, 0}, {300, 60, 0}, {600, 10, 1}, {1000, 90, 0}}, LEVEL_CLEAR_ALL, 0,
         {{0, 80}, {1000, 80}}, true},
        {"clear dmx", COMPONENT_DMX, {{0, 30, 0}, {300, 60, 0}, {1000, 90, 0}}, LEVEL_CLEAR_ALL, 0,
         {{0, 0}, {1000, 0}}, true},
        {"up at the dmx top", COMPONENT_DMX, {{0, 255, 1}, {1000, 254, 1}}, LEVEL_UP, 0, {{0, 255}, {1000, 255}},
         true},
        {"up at the audio top", COMPONENT_AUDIO, {{0, 100, 1}, {1000, 80, 0}}, LEVEL_UP, 0, {{0, 100}, {1000, 80}},
         false},
        {"down at zero", COMPONENT_DMX, {{0, 0, 1}, {1000, 0, 1}}, LEVEL_DOWN, 0, {{0, 0}, {1000, 0}}, false},
        {"nothing selected", COMPONENT_AUDIO, {{0, 80, 0}, {1000, 80, 0}}, LEVEL_SET_MIN, 0, {{0, 80}, {1000, 80}},
         false},
        {"mute", COMPONENT_AUDIO, {{0, 80, 0}, {500, 60, 1}, {1000, 80, 0}}, LEVEL_SET_MIN, 0,
         {{0, 80}, {500, 0}, {1000, 80}}, true},
        {"default", COMPONENT_AUDIO, {{0, 20, 1}, {1000, 80, 0}}, LEVEL_SET_DEFAULT, 0, {{0, 80}, {1000, 80}}, true},
        {"dmx value past the top", COMPONENT_DMX, {{0, 20, 1}, {1000, 80, 0}}, LEVEL_SET_VALUE, 300,
         {{0, 255}, {1000, 80}}, true},
        {"audio value past the scale", COMPONENT_AUDIO, {{0, 20, 1}, {1000, 80, 0}}, LEVEL_SET_VALUE, 300,
         {{0, 100}, {1000, 80}}, true},
    };
    for (const Case& c : cases) {
        CComponent clip;
        // The type has to be set before the command runs, since it decides the range: the same
        // typed 300 ends at 255 on a DMX clip and at 100 on a sound clip.
        clip.type = c.type;
        SetPoints(&clip, c.before);
        EXPECT_EQ(ApplyLevelCommand(&clip, c.command, c.value), c.changed) << c.name;
        EXPECT_EQ(PointsOf(clip), c.after) << c.name;
    }
}

TEST(LevelCommands, RangesAndChannels)
{
    CComponent audio, dmx;
    audio.type = COMPONENT_AUDIO;
    dmx.type = COMPONENT_DMX;
    EXPECT_FLOAT_EQ(LevelValueMax(audio), 100);
    audio.levelScale = 0;
    EXPECT_FLOAT_EQ(LevelValueMax(audio), 100) << "a scale of 0 counts as 100";
    EXPECT_FLOAT_EQ(LevelValueMax(dmx), 255);
    // Answers count from 1 and channels from 0, so the channel is the answer minus one, held
    // within 0 to 511: 2 gives 1, 512 gives 511, while 0 and -4 give 0 and 9999 gives 511.
    const std::pair<int, int32_t> answers[] = {{1, 0}, {0, 0}, {-4, 0}, {2, 1}, {512, 511}, {513, 511}, {9999, 511}};
    for (const auto& [answer, channel] : answers)
        EXPECT_EQ(DmxChannelFromAnswer(answer), channel) << "answer " << answer;
}

// The times are scaled by the ratio of the source durations, here 2000 / 4000: 1000 becomes 500
// and 3000 becomes 1500. The values are carried over as they are.
TEST(LevelCommands, EnvelopeRefitsToAPartnerOfHalfTheLength)
{
    CComponent from, to;
    from.type = to.type = COMPONENT_AUDIO;
    from.sourceDuration = 4000;
    to.sourceDuration = 2000;
    SetPoints(&from, {{0, 80, 0}, {1000, 40, 0}, {3000, 60, 0}, {4000, 70, 0}});
    // These two points are replaced, not merged: the result holds the four refitted ones and the
    // 80 at the end gives way to 70.
    SetPoints(&to, {{0, 80, 0}, {2000, 80, 0}});
    CopyEnvelopeRefitted(from, &to);
    EXPECT_EQ(PointsOf(to), (std::vector<std::pair<int64_t, float>>{{0, 80}, {500, 40}, {1500, 60}, {2000, 70}}));
    EXPECT_EQ(PointsOf(from).back().first, 4000) << "the source keeps its own";
}

// --- In the program ---

namespace {

// A DMX clip and a sound clip, each with a plain point at 1000 ms.
std::vector<TimelineSpec> Tracks()
{
    // The order of the tracks is relied on below: window 0 is the DMX clip, 1 the sound and 2 the
    // picture. The points themselves are put in by Session, not by this layout.
    return {{"Values",
             "Values",
             20000,
             {{TRACK_DMX, {{COMPONENT_DMX, 0, 4000, "Light"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "Sound"}}},
              {TRACK_VIDEO, {{COMPONENT_VIDEO, 6000, 8000, "Picture"}}}}}};
}

// Runs the program on the timeline from Tracks and gives the DMX and the sound clip the same known
// envelope, in the project and in the view alike. The helpers then select a point in the view,
// send a command and read the outcome back from the project.
struct Session {
    Session() : s(Tracks()), view(s.View())
    {
        // Edit state and drag context are globals that outlive a test, so whatever an earlier test
        // left there is cleared before the first command.
        g_EditState = 0;
        g_DragContext.Clear();
        // The points are set on a copy fetched by id and written back with SetTimeline. The view
        // keeps a timeline of its own, so it has to reload afterwards, or its items would lack the
        // new points.
        CTimeline copy;
        copy.id = view->m_Timeline.id;
        g_pProject->GetTimeline(&copy);
        for (int32_t t = 0; t < 2; ++t) {
            CComponent* clip = copy.m_Tracks.GetAt(t)->m_Components.GetAt(0);
            // Matches the end anchor at 4000 and the clip's length on the timeline, so the
            // envelope spans the clip exactly.
            clip->sourceDuration = 4000;
            SetPoints(clip, {{0, 80, 0}, {1000, 80, 0}, {4000, 80, 0}});
        }
        g_pProject->SetTimeline(&copy);
        view->ReloadTimeline(TRUE);
        s.program->ui.Pump();
    }
    ~Session() { g_EditState = 0; }
    CComponentBase* Item(int window) { return view->GetTrackWindow(window)->GetItem(0); }
    // The clip selected with its middle point, as a click on the handle leaves it.
    void SelectPoint(int window)
    {
        // The selected byte is set on the item's clip inside the view and is not written to the
        // project here, so the command has to take the selection from the view.
        view->FocusComponent(Item(window)->GetId());
        CLevelPoint* p = Item(window)->m_Clip.m_LevelPoints.GetAt(1);
        p->selected = 1;
    }
    // Asks the project by id instead of looking at the view's item, so a passing check shows that
    // the command stored its change and did not just redraw it.
    float Value(int window)
    {
        CComponent clip;
        clip.id = Item(window)->GetId();
        g_pProject->GetComponent(&clip);
        return clip.m_LevelPoints.GetAt(1)->value;
    }
    void Command(UINT id)
    {
        // SendMessage returns when the handler is done; the pump afterwards lets messages that the
        // handler posted run before the test looks at the result.
        view->SendMessage(WM_COMMAND, id, 0);
        s.program->ui.Pump();
    }
    // Must stay declared above view: members are initialised in the order of their declaration,
    // and view is fetched from s.
    TimelineSession s;
    CTimelineView* view;
};

// Gives an empty string when there is no entry to describe, so a missing entry shows up as a label
// mismatch.
std::string TopUndoLabel()
{
    char label[kUndoLabelSize] = {};
    return g_pProject->GetUndoInfo(label) ? label : "";
}

}  // namespace

TEST(LevelCommands, EachCommandMakesOneEntryAndNoneWhenNothingChanges)
{
    Session t;
    ASSERT_NE(t.view, nullptr);
    const int32_t before = g_pProject->GetUndoCount();
    t.Command(ID_LEVEL_INVERT_VALUES);
    EXPECT_EQ(g_pProject->GetUndoCount(), before) << "no clip selected";
    // Now a clip is current but none of its points is selected, which must not make an entry
    // either.
    t.view->FocusComponent(t.Item(0)->GetId());
    t.Command(ID_LEVEL_UP);
    EXPECT_EQ(g_pProject->GetUndoCount(), before) << "no point selected";

    struct Step { UINT command; const char* label; int window; float value; };
    // The points start at 80, so inverting the DMX one gives 255 - 80 = 175. The order of the two
    // sound rows matters: the handle must first go to 0, or setting the default of 80 would change
    // nothing and make no entry. Both sound commands share one undo label.
    const Step steps[] = {
        {ID_LEVEL_INVERT_VALUES, "Invert Values", 0, 175},
        {ID_LEVEL_SET_HANDLES_MIN, "Set Default Values", 1, 0},
        {ID_LEVEL_SET_HANDLES_DEFAULT, "Set Default Values", 1, 80},
    };
    for (const Step& step : steps) {
        // Clears the selection of the previous step, so that each command acts on the one point
        // chosen for it.
        t.view->UnselectAll();
        t.SelectPoint(step.window);
        const int32_t count = g_pProject->GetUndoCount();
        const int stamp = g_pPlayKernel->structureStamp.load();
        t.Command(step.command);
        EXPECT_EQ(g_pProject->GetUndoCount(), count + 1) << step.label;
        EXPECT_EQ(TopUndoLabel(), step.label);
        EXPECT_FLOAT_EQ(t.Value(step.window), step.value) << step.label;
        // The play kernel must hear of each change; only a rise of the stamp is asked for here,
        // not by how much.
        EXPECT_GT(g_pPlayKernel->structureStamp.load(), stamp) << step.label;
    }
    // Select All Values takes every point of the clip, with no entry;
    // Delete Selected then leaves the anchors.
    t.view->UnselectAll();
    t.view->FocusComponent(t.Item(0)->GetId());
    const int32_t beforeSelect = g_pProject->GetUndoCount();
    t.Command(ID_LEVEL_SELECT_ALL_VALUES);
    // Both anchors and the middle point count as selected, yet the delete that follows leaves two
    // points, because anchors are not removed.
    EXPECT_EQ(t.Item(0)->CountSelectedLevelPoints(), 3);
    EXPECT_EQ(g_pProject->GetUndoCount(), beforeSelect);
    t.Command(ID_LEVEL_DELETE_SELECTED_VALUES);
    EXPECT_EQ(t.Item(0)->m_Clip.m_LevelPoints.GetCount(), 2);
    EXPECT_EQ(TopUndoLabel(), "Delete Selected");

    // Mute again on a muted handle changes nothing.
    t.view->UnselectAll();
    t.SelectPoint(1);
    // The last table row left this handle at 80, so this first press does change it. The count is
    // taken after it, so that only the second press is measured.
    t.Command(ID_LEVEL_SET_HANDLES_MIN);
    const int32_t count = g_pProject->GetUndoCount();
    t.Command(ID_LEVEL_SET_HANDLES_MIN);
    EXPECT_EQ(g_pProject->GetUndoCount(), count);
}

TEST(LevelCommands, HeldUpKeyMakesOneEntryAndOneKernelUpdate)
{
    Session t;
    ASSERT_NE(t.view, nullptr);
    t.SelectPoint(0);
    // The keys are injected without naming a window, so the view needs the focus to receive them.
    SetFocus(t.view->m_hWnd);
    const int32_t count = g_pProject->GetUndoCount();
    const int stamp = g_pPlayKernel->structureStamp.load();
    // The first press and 99 repeats through the accelerators.
    InjectKey(WM_KEYDOWN, VK_UP, 1);
    // Bit 30 of a key message's lParam says that the key was already down, which marks the message
    // as an auto-repeat; the low bits hold a repeat count of 1.
    for (int i = 0; i < 99; ++i)
        InjectKey(WM_KEYDOWN, VK_UP, 1 | (1u << 30));
    t.s.program->ui.Pump();
    EXPECT_EQ(g_pProject->GetUndoCount(), count + 1);
    EXPECT_EQ(TopUndoLabel(), "Change Value");
    EXPECT_EQ(g_pPlayKernel->structureStamp.load(), stamp) << "the kernel waits for the key to go up";
    InjectKey(WM_KEYUP, VK_UP, 1);
    // The update may arrive some time after the key goes up. This waits up to 50 times 20 ms,
    // about a second, pumping messages meanwhile, and leaves as soon as the stamp moves.
    for (int i = 0; i < 50 && g_pPlayKernel->structureStamp.load() == stamp; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        t.s.program->ui.Pump();
    }
    // 80 plus 100 steps of one, from the first press and its 99 repeats; the sum stays below 255,
    // so no step is lost at the top.
    EXPECT_FLOAT_EQ(t.Value(0), 180);
    EXPECT_EQ(g_pProject->GetUndoCount(), count + 1);
    EXPECT_EQ(g_pPlayKernel->structureStamp.load(), stamp + 1);
    // The next press is a run of its own.
    t.s.program->ui.KeyPress(VK_DOWN);
    EXPECT_FLOAT_EQ(t.Value(0), 179);
    EXPECT_EQ(g_pProject->GetUndoCount(), count + 2);
}

TEST(LevelCommands, UndoEntryKeepsChangesMadeSinceTheViewLoaded)
{
    Session t;
    ASSERT_NE(t.view, nullptr);
    t.SelectPoint(1);
    // A change the view's own copy has not seen: the picture clip renamed.
    {
        // The new title goes to the project alone and the view is not reloaded, so the two now
        // disagree about this clip.
        CComponent picture;
        picture.id = t.view->GetTrackWindow(2)->GetItem(0)->GetId();
        g_pProject->GetComponent(&picture);
        std::strcpy(picture.title, "Renamed");
        g_pProject->UpdateComponent(&picture);
    }
    t.Command(ID_LEVEL_SET_HANDLES_MIN);
    CUndoData undo;
    ASSERT_TRUE(g_pProject->PopUndo(&undo));
    // The entry holds the state before the command. The new title shows that it was taken from the
    // project, as the view's copy would still say "Picture"; the level of 80 shows that it was
    // taken before the handle went to 0.
    EXPECT_STREQ(undo.m_Timeline.m_Tracks.GetAt(2)->m_Components.GetAt(0)->title, "Renamed");
    EXPECT_FLOAT_EQ(undo.m_Timeline.m_Tracks.GetAt(1)->m_Components.GetAt(0)->m_LevelPoints.GetAt(1)->value, 80);
}

// The dialog's next run gets the text typed into its field and its OK button clicked.
void TypeAndConfirm(int dialogId, int fieldId, const char* text)
{
    // Has to be registered before the command is sent, because a modal dialog keeps the command
    // from returning until it closes. The lambda copies the pointer and not the characters, so the
    // text must live until then; string literals do.
    UiTestHooks::AnswerDialogWhen(dialogId, [=](CDialog& d, int* result) {
        d.SetDlgItemText(fieldId, text);
        // Clicking the real button sends the text through the dialog's own OK handling. If the
        // dialog is still visible after that, it did not accept the text and is ended as
        // cancelled.
        if (CWnd* ok = d.GetDlgItem(IDOK))
            ok->SendMessage(BM_CLICK);
        *result = d.IsWindowVisible() ? IDCANCEL : d.ModalResult();
        return true;
    });
}

TEST(LevelCommands, DmxDialogsSetTheValueAndTheChannelInRange)
{
    Session t;
    ASSERT_NE(t.view, nullptr);
    t.SelectPoint(0);
    // The dialogs run modally; the answers are typed into their fields.
    TypeAndConfirm(IDD_DMX_SET_VALUE, IDC_DMX_VALUE, "300");
    t.Command(ID_DMX_SET_VALUES);
    EXPECT_FLOAT_EQ(t.Value(0), 255) << "DMX values stop at 255";
    EXPECT_EQ(TopUndoLabel(), "Change Value");

    struct Case { const char* typed; int32_t channel; };
    // The typed number counts from 1 and the stored channel from 0, so 17 is kept as 16. Each row
    // differs from the one before, so a command that did nothing would be noticed.
    const Case cases[] = {{"512", 511}, {"1", 0}, {"17", 16}};
    for (const Case& c : cases) {
        TypeAndConfirm(IDD_DMX_SET_CHANNEL, IDC_DMX_CHANNEL, c.typed);
        t.Command(ID_DMX_SET_CHANNEL);
        CComponent clip;
        clip.id = t.Item(0)->GetId();
        g_pProject->GetComponent(&clip);
        const int32_t channel = clip.dmxChannel;   // packed
        EXPECT_EQ(channel, c.channel) << c.typed;
    }
    // A cancelled dialog changes nothing.
    const int32_t count = g_pProject->GetUndoCount();
    UiTestHooks::AnswerDialog(IDD_DMX_SET_CHANNEL, IDCANCEL);
    t.Command(ID_DMX_SET_CHANNEL);
    EXPECT_EQ(g_pProject->GetUndoCount(), count);
}

// Both DMX dialogs open from the DMX clip's own menu, chosen as a person would.
TEST(LevelCommands, DmxClipMenuOpensBothDmxDialogs)
{
    Session t;
    ASSERT_NE(t.view, nullptr);
    const struct {
        const char* item;
        int dialog;
    } cases[] = {{"Set Selected DMX Values\tALT+D", IDD_DMX_SET_VALUE}, {"Set DMX Channel\tALT+C", IDD_DMX_SET_CHANNEL}};
    for (const auto& c : cases) {
        t.SelectPoint(0);
        bool shown = false;
        // The handler only records that the dialog came up, then cancels it. It holds shown by
        // reference, so it must run within this pass of the loop, which the click and the pump
        // below see to.
        UiTestHooks::AnswerDialogWhen(c.dialog, [&](CDialog&, int* result) {
            shown = true;
            *result = IDCANCEL;
            return true;
        });
        UiTestHooks::AnswerPopupMenuText(c.item);
        const RECT r = t.Item(0)->m_Rect;
        // The answer for the menu is already waiting when this click, 20 to the right of and 5
        // below the clip's top left corner, opens it.
        t.s.program->ui.Click(t.view->m_hWnd, POINT{r.left + 20, r.top + 5}, true);
        t.s.program->ui.Pump();
        EXPECT_TRUE(shown) << c.item;
    }
}
