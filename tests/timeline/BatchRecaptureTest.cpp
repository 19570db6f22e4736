// Batch recapture from the I/O menu's command in the running program: a
// recapture timeline joins the project, its capture list and folders are
// written, and a second run in the same second gets folders of its own.

#include "tests/timeline/TimelineTestSupport.h"

#include "model/Component.h"
#include "model/Project.h"
#include "model/Track.h"
#include "res/CommandIds.h"
#include "res/MonitorIds.h"
#include "platform/win32/Path.h"
#include "timeline/TimelinesView.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Sends the batch recapture command twice to a running program and checks what it leaves in the
// project and on disk. The session starts with one timeline of one clip, which MakeTapeBased then
// alters in place. A scripted answer fills in the dialog each time it opens, and its first file
// name is refused, so two commands open three dialogs. Afterwards the timelines are read from
// g_pProject, and the lists and folders from the project's misc and av folders.
std::vector<TimelineSpec> OneTapeTimeline()
{
    return {{"Main", "Concert", 20000, {{TRACK_VIDEO, {{COMPONENT_VIDEO, 0, 8000, "Cam 1"}}}}}};
}

// Marks the project's clip as captured from tape, as a capture tool leaves it.
void MakeTapeBased()
{
    // Reaches the live clip through g_pProject, so the session must have started first.
    CComponent* clip = g_pProject->m_Timelines.GetAt(0)->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    // The hex escape ends at the O, which is no hex digit, so the name is "Tape", the byte 7 and
    // "One".
    std::snprintf(clip->tapeName, sizeof clip->tapeName, "Tape\x07One");
    std::snprintf(clip->mediaPath, sizeof clip->mediaPath, "C:\\Media\\Cam1.DVA");
    clip->mediaStartTimecode = 3600000;
}

// The project gives its folders as Windows paths; std::filesystem needs them as host paths.
std::string Host(const char* folder)
{
    return MapToHostPath(folder);
}

}  // namespace

TEST(BatchRecapture, MenuCommandAddsTheRecaptureTimelineAndWritesItsList)
{
    TimelineSession s(OneTapeTimeline());
    ASSERT_TRUE(s.program->started);
    MakeTapeBased();
    UiTestHooks::Reset();
    UiTestHooks::SetUnattended(true);
    int runs = 0;
    auto answer = [&](CDialog& d, int* result) {
        ++runs;
        d.SetDlgItemText(IDC_RECAP_TITLE, "Recaptured");
        if (runs == 1)
            d.SetDlgItemText(IDC_RECAP_FILE_NAME, "..\\escape");   // refused: the dialog comes again
        s.program->ui.Click(d, IDOK);
        *result = IDOK;
        return true;
    };
    // One answer for each dialog expected: the refused one, its repeat, and the second command's.
    for (int i = 0; i < 3; ++i)
        UiTestHooks::AnswerDialogWhen(IDD_TIMELINE_RECAPTURE, answer);
    for (int pass = 0; pass < 2; ++pass)
        s.program->Frame()->SendMessage(WM_COMMAND, ID_BATCH_RECAPTURE, 0);
    s.program->ui.Pump();

    EXPECT_EQ(runs, 3) << "the unsafe name was refused once";
    ASSERT_EQ(g_pProject->m_Timelines.GetCount(), 3);
    char misc[MAX_PATH], av[MAX_PATH];
    ASSERT_EQ(g_pProject->GetMiscFolder(misc), 0);
    ASSERT_EQ(g_pProject->GetAvFolder(av), 0);
    std::vector<std::string> lists, folders;
    for (const auto& entry : fs::directory_iterator(Host(misc)))
        if (entry.path().extension() == ".brt")
            lists.push_back(entry.path().string());
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    for (const auto& entry : fs::directory_iterator(Host(av)))
        if (entry.is_directory() && entry.path().filename().string().rfind("RECAP_", 0) == 0)
            folders.push_back(entry.path().filename().string());
    EXPECT_EQ(lists.size(), 2u) << "each run has a list of its own";
    EXPECT_EQ(folders.size(), 2u) << "and a folder of its own";
    ASSERT_FALSE(lists.empty());
    // Binary mode keeps the \r\n line ends that the checks look for. Directory order is
    // unspecified, so this may be the list of either run, and only lines that both contain can be
    // checked.
    std::ifstream in(lists.front(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("REEL_NAME=Tape One\r\n"), std::string::npos) << "a control character became a blank";
    EXPECT_NE(text.str().find("NAME=Cam1_0001\r\n"), std::string::npos);

    // Index 0 is still the original timeline; the recaptured ones follow it.
    const CTimeline* recaptured = g_pProject->m_Timelines.GetAt(1);
    EXPECT_STREQ(recaptured->description, "Recaptured");
    const CComponent* clip = recaptured->m_Tracks.GetAt(0)->m_Components.GetAt(0);
    EXPECT_NE(std::string(clip->mediaPath).find("Cam1_0001.dps"), std::string::npos);
    EXPECT_TRUE(clip->offline);
    const int64_t newId = recaptured->id, oldId = g_pProject->m_Timelines.GetAt(0)->id;
    EXPECT_NE(newId, oldId) << "new ids";
}
