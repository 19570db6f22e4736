// The clip commands in the running program: their keys and menus through
// the window layer's input, their real dialogs answered as a person would,
// the razor tool's keys, and on the demo project a mute that the output
// hears within the frames the kernel mixed ahead.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "editing/ClipPanningDialog.h"
#include "platform/ui/CmdUI.h"
#include "timeline/TimelineDialog.h"
#include "timeline/TimelinesView.h"
#include "kernel/AppPlayKernel.h"
#include "kernel/OutputQueue.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "platform/ui/Mfc.h"
#include "platform/win32/Path.h"
#include "res/ClipCommandIds.h"
#include "res/ClipDialogIds.h"
#include "tests/platform/dshow/TestMedia.h"
#include "timeline/EditState.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

template <class T>
T Val(T value)
{
    return value;
}

// V1 "Pic" 0-4 s, A1 "Snd" 0-4 s and "Late" 6-8 s.
std::vector<TimelineSpec> PictureAndSound()
{
    return {{"Clips",
             "Clips",
             20000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 4000, "Pic"}}},
              {TRACK_AUDIO, {{COMPONENT_AUDIO, 0, 4000, "Snd"}, {COMPONENT_AUDIO, 6000, 8000, "Late"}}}}}};
}

int64_t IdOf(CTimelineView* view, int track, int index)
{
    const int64_t id = view->m_Timeline.m_Tracks.GetAt(track)->m_Components.GetAt(index)->id;
    return id;
}

// The project's clip with the id, copied out.
bool ProjectClip(int64_t id, CComponent* out)
{
    CComponentList all;
    g_pProject->GetAllComponents(&all);
    const CComponent* found = all.FindById(id);
    if (found)
        *out = *found;
    return found != nullptr;
}

void ClickButton(CDialog& d, int id)
{
    if (CWnd* button = d.GetDlgItem(id))
        button->SendMessage(BM_CLICK);
    else
        ADD_FAILURE() << "no button " << id;
}

// The dialog with this template, once it is up: act gives it a person's
// input, then OK is clicked.
void AnswerWithOk(int templateId, std::function<void(CDialog&)> act)
{
    UiTestHooks::AnswerDialogWhen(templateId, [act](CDialog& d, int* result) {
        act(d);
        ClickButton(d, IDOK);
        *result = d.ModalResult();
        return true;
    });
}

} // namespace

// Shift+A on the current sound clip opens the panning dialog; a cut made
// on the timeline while it is open survives its OK, and one undo entry
// takes the mute away again.
TEST(ClipCommandsView, PanningKeyMutesTheClipAndKeepsAnEditMadeMeanwhile)
{
    TimelineSession s(PictureAndSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestHooks::Reset();
    const int64_t sound = IdOf(view, 1, 0), late = IdOf(view, 1, 1);
    view->FocusComponent(sound);
    float shownPan = -1;
    AnswerWithOk(IDD_CLIP_PANNING, [&](CDialog& d) {
        shownPan = static_cast<ClipPanningDialog&>(d).m_Pan;
        ClickButton(d, IDC_PAN_MUTE);
        // Meanwhile: the later clip moves on the timeline.
        CTimeline now;
        now.id = view->m_Timeline.id;
        g_pProject->GetTimeline(&now);
        now.m_Tracks.GetAt(1)->m_Components.GetAt(1)->start = 10000;
        now.m_Tracks.GetAt(1)->m_Components.GetAt(1)->stop = 12000;
        g_pProject->SetTimeline(&now);
    });
    view->SetFocus();
    s.program->ui.KeyPress(view->m_hWnd, 'A', false, true);
    s.program->ui.Pump();
    EXPECT_FLOAT_EQ(shownPan, 0.0f) << "a clip never panned starts at its channel's side, not the middle";

    CComponent muted, moved;
    ASSERT_TRUE(ProjectClip(sound, &muted));
    ASSERT_TRUE(ProjectClip(late, &moved));
    EXPECT_EQ(Val(muted.audioDisabled), 1);
    EXPECT_EQ(Val(muted.bindSetting3B8), 1);
    EXPECT_DOUBLE_EQ(Val(moved.start), 10000) << "the move made while the dialog was open stays";
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);

    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    ASSERT_TRUE(ProjectClip(sound, &muted));
    ASSERT_TRUE(ProjectClip(late, &moved));
    EXPECT_EQ(Val(muted.audioDisabled), 0);
    EXPECT_DOUBLE_EQ(Val(moved.start), 10000) << "undo goes back to the timeline from just before";

    // The picture is no sound clip: Shift+A does nothing on it.
    view->UnselectAll();
    view->FocusComponent(IdOf(view, 0, 0));
    UiTestHooks::AnswerDialog(IDD_CLIP_PANNING, IDOK);
    s.program->ui.KeyPress(view->m_hWnd, 'A', false, true);
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
}

// Ctrl+D fades the selected sound from the dialog's lengths; a fade longer
// than the clip is refused with a message and leaves the envelope and the
// undo stack alone.
TEST(ClipCommandsView, FadeKeyFadesTheSoundAndRefusesATooLongFade)
{
    TimelineSession s(PictureAndSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestHooks::Reset();
    const int64_t sound = IdOf(view, 1, 0);
    view->FocusComponent(sound);
    auto fade = [&](const char* in, const char* out) {
        AnswerWithOk(IDD_CLIP_FADE, [=](CDialog& d) {
            d.SetDlgItemText(IDC_FADE_IN, in);
            d.SetDlgItemText(IDC_FADE_OUT, out);
        });
        view->SetFocus();
        s.program->ui.KeyPress(view->m_hWnd, 'D', true);
        s.program->ui.Pump();
    };
    fade("00:00:01:00", "00:00:00:00");
    CComponent clip;
    ASSERT_TRUE(ProjectClip(sound, &clip));
    ASSERT_EQ(clip.m_LevelPoints.GetCount(), 3);
    const int64_t fadeEnd = clip.m_LevelPoints.GetAt(1)->time;
    const float startLevel = clip.m_LevelPoints.GetAt(0)->value;
    EXPECT_EQ(fadeEnd, 1000);
    EXPECT_FLOAT_EQ(startLevel, 0.0f);
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);

    fade("00:00:03:00", "00:00:02:00");
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("longer than the clip"), std::string::npos) << texts[0];
    ASSERT_TRUE(ProjectClip(sound, &clip));
    EXPECT_EQ(clip.m_LevelPoints.GetCount(), 3) << "the envelope stays as it was";
    EXPECT_EQ(g_pProject->GetUndoCount(), 1) << "no entry for a refusal";
}

// S opens the speed dialog; 200 % halves the clip, and its sound with it
// when both are selected; Ctrl+Z takes it back. At normal speed the dialog
// offers its remembered frame mode: left as offered, it is no choice, and
// the clip keeps its own.
TEST(ClipCommandsView, SpeedKeyChangesTheSelectedClipsAndUndoRestoresThem)
{
    TimelineSession s(PictureAndSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    UiTestHooks::Reset();
    const int64_t picture = IdOf(view, 0, 0), sound = IdOf(view, 1, 0);
    CTimeline now;
    now.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    now.m_Tracks.GetAt(0)->m_Components.GetAt(0)->fieldSelection = 2;
    g_pProject->SetTimeline(&now);
    view->ReloadTimeline(TRUE);
    view->FocusComponent(picture);
    view->SetComponentSelState(sound, 1);
    AnswerWithOk(IDD_CLIP_SPEED, [](CDialog& d) { d.SetDlgItemText(IDC_SPEED_NEW, "200"); });
    view->SetFocus();
    s.program->ui.KeyPress(view->m_hWnd, 'S');
    s.program->ui.Pump();
    for (int64_t id : {picture, sound}) {
        CComponent clip;
        ASSERT_TRUE(ProjectClip(id, &clip));
        EXPECT_DOUBLE_EQ(Val(clip.stop), 2000) << id;
        EXPECT_FLOAT_EQ(Val(clip.speed), 2.0f) << id;
        EXPECT_EQ(Val(clip.fieldSelection), id == picture ? 2 : 0) << id;
    }
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    s.program->ui.KeyPress(view->m_hWnd, 'Z', true);
    CComponent clip;
    ASSERT_TRUE(ProjectClip(picture, &clip));
    EXPECT_DOUBLE_EQ(Val(clip.stop), 4000);
    EXPECT_FLOAT_EQ(Val(clip.speed), 1.0f);
}

// X arms the razor on the current clip: the pointer lands in the middle of
// the clip's span on the timeline (a half-speed clip is twice its media
// long) and the clip is shown alone in the preview. Enter cuts it at the
// play position; Esc ends the tool and the preview.
TEST(ClipCommandsView, RazorKeyArmsTheToolEnterCutsAtThePlayPositionEscEndsIt)
{
    TimelineSession s(PictureAndSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    const int64_t picture = IdOf(view, 0, 0);
    CTimeline now;
    now.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    CComponent* slow = now.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    slow->speed = 0.5f;
    slow->duration = 2000;
    g_pProject->SetTimeline(&now);
    view->ReloadTimeline(TRUE);
    view->FocusComponent(picture);
    g_DragContext.Clear();
    g_DragContext.currentFrame = 500;   // the pointer away from the clip

    view->SetFocus();
    s.program->ui.KeyPress(view->m_hWnd, 'X');
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_RAZOR);
    EXPECT_EQ(g_DragContext.currentFrame, 50) << "the middle of 0-4 s on the timeline";
    EXPECT_NE(g_pPlayKernel->clipPreviewMode.load(), 0);

    s.program->ui.KeyPress(view->m_hWnd, VK_ESCAPE);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_IDLE);
    EXPECT_EQ(g_pPlayKernel->clipPreviewMode.load(), 0) << "Esc ends the clip preview";
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);

    s.program->ui.KeyPress(view->m_hWnd, 'X');
    ASSERT_EQ(g_EditState.load(), EDIT_STATE_RAZOR);
    g_pPlayKernel->LocateFrame(25);
    s.program->ui.Pump();
    s.program->ui.KeyPress(view->m_hWnd, VK_RETURN);
    EXPECT_EQ(g_EditState.load(), EDIT_STATE_IDLE);
    EXPECT_EQ(g_pPlayKernel->clipPreviewMode.load(), 0);
    g_pProject->GetTimeline(&now);
    ASSERT_EQ(now.m_Tracks.GetAt(0)->m_Components.GetCount(), 2);
    CComponent left;
    ASSERT_TRUE(ProjectClip(picture, &left));
    EXPECT_DOUBLE_EQ(Val(left.stop), 1000) << "cut at the play position, frame 25";
    char label[101] = {};
    ASSERT_TRUE(g_pProject->GetUndoInfo(label));
    EXPECT_STREQ(label, "Scissor");
}

// The clip menus offer the commands where they apply; Variable Speed,
// which no drag of this view reads, is shown disabled.
TEST(ClipCommandsView, ClipMenusShowTheCommandsWhereTheyApply)
{
    TimelineSession s(PictureAndSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    view->FocusComponent(IdOf(view, 1, 0));
    struct State {
        UINT id;
        bool enabled;
    };
    const State states[] = {{ID_TIMELINE_AUDIO_PANNING, true}, {ID_TIMELINE_CLIP_SPEED, true},
                            {ID_TIMELINE_RAZOR, true},         {ID_TIMELINE_AUDIO_FADE_DIALOG, true},
                            {ID_TIMELINE_RESYNC, false},       {ID_TIMELINE_VARIABLE_SPEED, false}};
    for (const State& state : states) {
        struct Recorder : CCmdUI {
            BOOL enabled = -1;
            void Enable(BOOL on) override { enabled = on; }
        } ui;
        ui.m_nID = state.id;
        ui.DoUpdate(view, FALSE);
        EXPECT_EQ(ui.enabled != FALSE, state.enabled) << state.id;
    }
    view->FocusComponent(IdOf(view, 0, 0));
    view->SetComponentSelState(IdOf(view, 1, 0), 0);
    struct Recorder : CCmdUI {
        BOOL enabled = -1;
        void Enable(BOOL on) override { enabled = on; }
    } panning;
    panning.m_nID = ID_TIMELINE_AUDIO_PANNING;
    panning.DoUpdate(view, FALSE);
    EXPECT_FALSE(panning.enabled) << "panning is for sound clips";
}

// On the demo project playing on the null output: muting angle 1's sound
// through the panning dialog silences the output within the frames the
// kernel had mixed ahead.
namespace {

std::string MakeAngle(int angle)
{
    const std::string name = "angle" + std::to_string(angle) + ".mp4";
    return testmedia::Ffmpeg(name, "-f lavfi -i testsrc=size=320x180:rate=25 -f lavfi -i sine=frequency=" +
                                       std::to_string(300 + 100 * angle) +
                                       ":sample_rate=48000 -ac 2 -t 4 -c:v libx264 -preset ultrafast -c:a aac");
}

std::string MakeDemoProject()
{
    for (int angle = 1; angle <= 4; ++angle)
        if (!testmedia::Exists(MakeAngle(angle)))
            return "";
    const std::string root = WorkFolder("demo");
    const std::string command = "'" + std::string(DEMO_TOOL) + "' '" + root + "' '" + testmedia::WorkFolder() + "' 4";
    FILE* out = popen(command.c_str(), "r");
    if (!out)
        return "";
    std::array<char, 512> line{};
    std::string path = fgets(line.data(), line.size(), out) ? line.data() : "";
    if (pclose(out) != 0)
        return "";
    if (!path.empty() && path.back() == '\n')
        path.pop_back();
    CProject project;
    if (project.LoadProject(HostToStoredPath(path).c_str(), 1) != 0)
        return "";
    SetRecordText(project.m_DeviceModes[0].deviceName, sizeof project.m_DeviceModes[0].deviceName, "Null Output");
    char file[MAX_PATH] = {};
    if (project.GetProjectFilePath(file) != 0 || project.SaveProject(file, 0) != 0)
        return "";
    return path;
}

// The loudest sample of the last sound buffer the output took; -1 for none.
int LastOutputPeak()
{
    const fs::path link = fs::path(GetProgramFolderHostPath()) / "MixDevices" / "Device_Null.so";
    void* module = dlopen(link.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return -1;
    auto copyLast = reinterpret_cast<int (*)(int, void*, int)>(dlsym(module, "NullDevice_CopyLast"));
    static std::vector<int16_t> samples(48000);
    const int bytes = copyLast ? copyLast(0, samples.data(), int(samples.size() * 2)) : -1;
    dlclose(module);
    if (bytes <= 0)
        return -1;
    int peak = 0;
    for (size_t i = 0; i < std::min(samples.size(), size_t(bytes) / 2); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

} // namespace

TEST(ClipCommandsOutput, MuteReachesTheOutputWithinTheFramesMixedAhead)
{
    InstallNullOutput();
    const std::string file = MakeDemoProject();
    ASSERT_FALSE(file.empty()) << "ffmpeg or the demo tool made no project";
    ProgramSession program(file);
    ASSERT_TRUE(program.started);
    program.ui.Pump(500);
    CTimelinesView* tabs = g_pTimelineFrame ? g_pTimelineFrame->GetTimelinesView() : nullptr;
    TimelineDialog* dialog = tabs ? tabs->GetActiveDialog() : nullptr;
    CTimelineView* view = dialog ? dialog->GetView() : nullptr;
    ASSERT_NE(view, nullptr);
    int32_t soundTrack = -1;
    for (int32_t t = 0; const CTrack* track = view->m_Timeline.m_Tracks.GetAt(t); ++t)
        if (track->type == TRACK_AUDIO && soundTrack < 0)
            soundTrack = t;
    ASSERT_GE(soundTrack, 0);
    const int64_t sound = IdOf(view, soundTrack, 0);

    view->SetFocus();
    program.ui.KeyPress(view->m_hWnd, VK_SPACE);
    program.ui.Pump();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool heard = false;
    while (!heard && std::chrono::steady_clock::now() < deadline) {
        StepOutput(1);
        program.ui.Pump(0);
        heard = LastOutputPeak() > 1000;
        if (!heard)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(heard) << "angle 1's tone never reached the output";

    view->FocusComponent(sound);
    UiTestHooks::Reset();
    AnswerWithOk(IDD_CLIP_PANNING, [](CDialog& d) { ClickButton(d, IDC_PAN_MUTE); });
    view->SetFocus();
    program.ui.KeyPress(view->m_hWnd, 'A', false, true);
    bool flagged = false;
    for (const CompPlayerBind& binding : g_pPlayKernel->CopyBindings())
        flagged |= binding.clipId == sound && binding.audioDisabled != 0;
    EXPECT_TRUE(flagged) << "the bound clip's flags follow at once, not at the kernel's next pass";
    // Sound may still come from the frames mixed ahead, the one being mixed
    // and the buffer the device's audio side had taken meanwhile; from
    // there on, and for good, none.
    constexpr int kHeardAtMost = QUEUE_RUN_AHEAD + 2;
    std::vector<int> peaks;
    for (int frame = 0; frame < kHeardAtMost + 4; ++frame) {
        ASSERT_EQ(StepOutput(1), 1);
        program.ui.Pump(0);
        peaks.push_back(LastOutputPeak());
    }
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
    std::string shown;
    for (int peak : peaks)
        shown += std::to_string(peak) + " ";
    for (size_t i = kHeardAtMost; i < peaks.size(); ++i)
        EXPECT_LT(peaks[i], 50) << "heard " << i + 1 << " frames after the mute; peaks: " << shown;
}

// The track menu's "Clear Reference TC" clears the timeline's and every
// track's reference time; it makes no undo entry.
TEST(ClipCommandsView, TrackMenuClearsTheReferenceTime)
{
    TimelineSession s(PictureAndSound());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    CTimeline now;
    now.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    now.referenceTime = 5000;
    for (int32_t t = 0; CTrack* track = now.m_Tracks.GetAt(t); ++t)
        track->referenceTime = 5000;
    g_pProject->SetTimeline(&now);
    view->ReloadTimeline(TRUE);

    RECT track{};
    ASSERT_EQ(view->GetTrackScreenRect(0, &track), 0);
    POINT empty{track.right - 20, (track.top + track.bottom) / 2};
    view->ScreenToClient(&empty);
    UiTestHooks::Reset();
    UiTestHooks::AnswerPopupMenu(ID_TIMELINE_CLEAR_REFERENCE_TC);
    s.program->ui.Click(view->m_hWnd, empty, true);
    s.program->ui.Pump();
    g_pProject->GetTimeline(&now);
    EXPECT_EQ(Val(now.referenceTime), 0);
    for (int32_t t = 0; const CTrack* track = now.m_Tracks.GetAt(t); ++t)
        EXPECT_EQ(Val(track->referenceTime), 0) << t;
    EXPECT_EQ(g_pProject->GetUndoCount(), 0);
}
