// The effect-file and marker-file commands in the running program with the
// real file dialog answered as a person would: a transition saved to an
// effect file and loaded onto another transition, and a clip's markers
// exported under a marker file's name whatever was typed.

#include "tests/timeline/TimelineTestSupport.h"

#include "app/ChildFrames.h"
#include "model/Project.h"
#include "model/RecordText.h"
#include "model/Track.h"
#include "platform/ui/CommonDialogTemplates.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Mfc.h"
#include "platform/ui/TestHooks.h"
#include "platform/win32/Path.h"
#include "timeline/TimelineView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The next file dialog gets `typed` (a host path) and OK; its proposal is kept.
void AnswerFileDialog(const fs::path& typed, std::string* proposed = nullptr)
{
    // The hook is asked repeatedly until it returns true. The captures are copies, but `proposed`
    // is a copied pointer, so the caller's string must outlive the dialog. `done` is kept between
    // calls, so the name is typed and OK pressed only once.
    UiTestHooks::AnswerDialogWhen(UI_IDD_FILEDIALOG, [=, done = false](CDialog& d, int* result) mutable {
        if (!done) {
            // Read first, before the typed name and OK can replace the proposal.
            if (proposed)
                *proposed = static_cast<CFileDialog&>(d).m_ofn.lpstrFile;
            static_cast<CFileDialog&>(d).SetFileNameText(HostToStoredPath(typed.string()).c_str());
            d.SendMessage(WM_COMMAND, IDOK);
            done = true;
        }
        // While the dialog is still up the answer is not final; its result is taken once OK has
        // hidden it.
        if (d.IsWindowVisible())
            return false;
        *result = d.ModalResult();
        return true;
    });
}

std::vector<TimelineSpec> TwoTransitions()
{
    // The two transitions differ in length, 2000 and 1000 ms, so the effect is loaded onto a clip
    // of another duration than its source.
    return {{"Fx", "Fx", 20000,
             {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Pic"}}},
              {TRACK_EFFECT, {{COMPONENT_EFFECT, 1000, 3000, "One"}, {COMPONENT_EFFECT, 5000, 6000, "Two"}}}}}};
}

struct Folder {
    // The process id keeps parallel runs apart, and the space and the dot in the folder's name put
    // both into every path the dialog gets.
    fs::path path = fs::temp_directory_path() / ("tessaro fx.d " + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    // Runs on a failed ASSERT too, since that returns from the test body.
    ~Folder() { fs::remove_all(path); }
};

TEST(EffectFilesView, TransitionSavedToAFileAndLoadedOntoAnother)
{
    TimelineSession s(TwoTransitions());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    Folder folder;
    CTimeline now;
    // The id selects which timeline GetTimeline copies out. Edits to the copy reach the project
    // only through SetTimeline, and the view only through the reload after it.
    now.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    CComponent* one = now.m_Tracks.GetAt(1)->m_Components.GetAt(0);
    // The ids are kept because `now` is filled again later, after which pointers into it must be
    // looked up anew.
    const int64_t oneId = one->id, twoId = now.m_Tracks.GetAt(1)->m_Components.GetAt(1)->id;
    auto* wipe = new CEffect;
    wipe->type = 2;
    wipe->duration = 2000;
    one->m_Effects.Add(wipe);
    g_pProject->SetTimeline(&now);
    view->ReloadTimeline(TRUE);

    view->FocusComponent(oneId);
    // The answer has to be in place before the command is sent, because the command opens the
    // dialog.
    AnswerFileDialog(folder.path / "wipe");
    view->SendMessage(WM_COMMAND, 33004, 0);
    s.program->ui.Pump();
    // "wipe" was typed without an extension; the save added it.
    ASSERT_TRUE(fs::exists(folder.path / "wipe.Efx"));
    // Zero also shows that the SetTimeline above left no undo entry, so the count of 1 after the
    // load belongs to the load alone.
    EXPECT_EQ(g_pProject->GetUndoCount(), 0) << "a save changes nothing on the timeline";

    // Clears the first transition's selection, so that the load has only the second as its target.
    view->UnselectAll();
    view->FocusComponent(twoId);
    AnswerFileDialog(folder.path / "wipe.Efx");
    view->SendMessage(WM_COMMAND, 33005, 0);
    s.program->ui.Pump();
    g_pProject->GetTimeline(&now);
    const CComponent* two = now.m_Tracks.GetAt(1)->m_Components.GetAt(1);
    // The unary plus hands the macro a value instead of a reference to the record's field.
    ASSERT_EQ(+two->id, twoId);
    ASSERT_EQ(two->m_Effects.GetCount(), 1);
    EXPECT_EQ(+two->m_Effects.GetAt(0)->type, 2);
    EXPECT_EQ(g_pProject->GetUndoCount(), 1);
}

TEST(EffectFilesView, MarkerExportAlwaysWritesAMarkerFile)
{
    TimelineSession s(TwoTransitions());
    CTimelineView* view = s.View();
    ASSERT_NE(view, nullptr);
    Folder folder;
    const fs::path media = folder.path / "take.avi";
    // The temporary stream closes at the end of the statement, so the contents are on disk before
    // the export runs.
    std::ofstream(media) << "media";
    CTimeline now;
    now.id = view->m_Timeline.id;
    g_pProject->GetTimeline(&now);
    CComponent* pic = now.m_Tracks.GetAt(0)->m_Components.GetAt(0);
    SetRecordText(pic->mediaPath, sizeof pic->mediaPath, HostToStoredPath(media.string()).c_str());
    auto* m = new CMarkerPoint;
    m->time = 1000;
    m->number = 1;
    pic->m_Markers.Add(m);
    const int64_t id = pic->id;
    g_pProject->SetTimeline(&now);
    view->ReloadTimeline(TRUE);
    view->FocusComponent(id);
    std::string proposed;
    AnswerFileDialog(media, &proposed);   // the user picks the media file itself
    view->SendMessage(WM_COMMAND, 33270, 0);
    s.program->ui.Pump();
    EXPECT_EQ(proposed, "take.MRK");
    // Had the export used the typed name as it was, the media file would now hold markers instead
    // of its own text.
    std::ifstream kept(media);
    std::string text((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(text, "media");
    ASSERT_TRUE(fs::exists(folder.path / "take.MRK"));
    std::ifstream written(folder.path / "take.MRK");
    std::string markers((std::istreambuf_iterator<char>(written)), {});
    EXPECT_NE(markers.find("#MARKER_START"), std::string::npos);
}

} // namespace
